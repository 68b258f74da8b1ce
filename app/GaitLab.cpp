#include "app/GaitLab.h"

#include <cstdio>

namespace app {

int RunGaitLab(int, char**) {
    std::fprintf(stderr, "zorbatek-sim gait: the ragdoll controller is not built yet\n");
    return 2;
}

}  // namespace app
