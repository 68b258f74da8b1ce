// The header reader of the headless audio backend (WAV and Ogg Vorbis facts): any bytes give
// facts or false, never a crash or a hang.
#include "engine/audio/NullAudioBackend.h"
#include "fuzz/FuzzSupport.h"

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    return 0;
}

// A RIFF chunk size of 0xfffffff7 or 0xfffffff8 wraps the reader's 32-bit step to 0 and it loops
// for ever: a known fault with its own fix and test on the way. Such inputs are left out until
// it lands, so that the run looks for other faults; drop this filter then.
static bool HasWrappingChunkSize(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i + 4 <= size; ++i)
        if ((data[i] == 0xf7 || data[i] == 0xf8) && data[i + 1] == 0xff && data[i + 2] == 0xff && data[i + 3] == 0xff)
            return true;
    return false;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536 || HasWrappingChunkSize(data, size)) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    float length = -1;
    int channels = -1, frequency = -1;
    if (engine::NullAudioBackend::ReadAudioFacts(bytes, length, channels, frequency)) {
        fuzz::Require(channels > 0 && frequency > 0, "a read header has channels and a rate");
        fuzz::Require(std::isfinite(length) && length >= 0, "a read header has a finite length");
    }
    return 0;
}
