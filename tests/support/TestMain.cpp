// Shared main of every test binary: quiet stderr log, a fixed seed, the engine's registries filled.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    engine::Log::SetStderr(true, engine::LogLevel::Error);
    engine::Random::InitState(12345);
    return RUN_ALL_TESTS();
}
