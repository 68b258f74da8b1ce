#pragma once
// One call that registers every component and data asset type of the engine and the game, so
// that templates and data files can name them.

namespace app {

void RegisterAllTypes();

}  // namespace app
