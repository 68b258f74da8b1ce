#pragma once
// Registration of the progression and view types with the component and asset registries.

namespace game {

/// Registers the catalogues, the services and every view component. Idempotent.
void RegisterProgressionTypes();

}  // namespace game
