// The PNG decoder of Texture2D: any bytes decode to an image of the stated size or fail with an
// error, never a crash. libpng itself is not instrumented, so the search cannot see inside it;
// each input is also decoded with every chunk's checksum put right, so that mutated chunks reach
// the decoder instead of stopping at the checksum test.
#include "engine/render/Texture2D.h"
#include "fuzz/FuzzSupport.h"

#include <array>

namespace {

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) c = table[(c ^ p[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}

// The bytes with the checksum of every whole chunk after the signature recomputed.
std::string WithChunkChecksums(std::string bytes) {
    auto* b = reinterpret_cast<std::uint8_t*>(bytes.data());
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::size_t length = (std::size_t(b[at]) << 24) | (std::size_t(b[at + 1]) << 16) |
                                   (std::size_t(b[at + 2]) << 8) | std::size_t(b[at + 3]);
        if (length > bytes.size() - at - 12) break;
        const std::uint32_t crc = Crc32(b + at + 4, length + 4);
        std::uint8_t* out = b + at + 8 + length;
        out[0] = std::uint8_t(crc >> 24);
        out[1] = std::uint8_t(crc >> 16);
        out[2] = std::uint8_t(crc >> 8);
        out[3] = std::uint8_t(crc);
        at += 12 + length;
    }
    return bytes;
}

void Decode(const std::string& bytes) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
    std::string error;
    if (engine::Texture2D::DecodePng(bytes, w, h, rgba, error)) {
        fuzz::Require(w > 0 && h > 0, "a decoded image has a size");
        fuzz::Require(rgba.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4,
                      "a decoded image has four bytes per pixel");
    } else {
        fuzz::Require(!error.empty(), "a failed decode names its error");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    Decode(bytes);
    const std::string fixed = WithChunkChecksums(bytes);
    if (fixed != bytes) Decode(fixed);
    return 0;
}
