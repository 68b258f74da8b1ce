// The PNG decoder of Texture2D: any bytes decode to an image of the stated size or fail with an
// error, never a crash.
#include "engine/render/Texture2D.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 65536) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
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
    return 0;
}
