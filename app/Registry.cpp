#include "app/Registry.h"

#include "app/SimContent.h"

namespace app {

void RegisterAllTypes() {
    // Each module adds its own registration call here as it lands.
    RegisterSimContent();
}

}  // namespace app
