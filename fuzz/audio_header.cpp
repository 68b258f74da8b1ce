// The header reader of the headless audio backend (WAV and Ogg Vorbis facts): any bytes give
// facts or false, never a crash or a hang.
#include "engine/audio/NullAudioBackend.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    float length = -1;
    int channels = -1, frequency = -1;
    if (engine::NullAudioBackend::ReadAudioFacts(bytes, length, channels, frequency)) {
        fuzz::Require(channels > 0 && frequency > 0, "a read header has channels and a rate");
        fuzz::Require(std::isfinite(length) && length >= 0, "a read header has a finite length");
    }
    return 0;
}
