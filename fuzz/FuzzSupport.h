#pragma once
// Shared parts of the libFuzzer targets: a quiet engine and a reader of raw input bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace fuzz {

/// Once per process: no log output (a million iterations would flood stderr) and a fixed seed.
inline void QuietEngine() {
    engine::Log::SetStderr(false);
    engine::Random::InitState(12345);
}

/// Stops the run with a message when an invariant of the code under test does not hold.
inline void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz: invariant broken: %s\n", what);
    std::abort();
}

/// Reads fixed-size values from the front of the input; past the end every read is 0.
class ByteReader {
public:
    /// A reader over size bytes at data (not copied).
    ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    /// The next byte.
    std::uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    /// The next two bytes as a little-endian signed number.
    std::int16_t I16() {
        const std::uint16_t lo = U8();
        const std::uint16_t hi = U8();
        return static_cast<std::int16_t>(lo | (hi << 8));
    }
    /// A finite float on a grid of 1/64 from -512 to 512: coarse enough that coincident points,
    /// points on the plane and collinear edges turn up often.
    float GridFloat() { return static_cast<float>(I16()) / 64.0f; }
    /// Whether bytes are left.
    bool More() const { return at_ < size_; }
    /// The bytes not read yet.
    std::string Rest() const { return at_ < size_ ? std::string(reinterpret_cast<const char*>(data_ + at_), size_ - at_) : std::string(); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

}  // namespace fuzz
