#pragma once
// An image texture loaded by path from a PNG file ("UI/Button" finds UI/Button.png). Pixels stay
// in memory so the texture can be uploaded whenever a context exists (and in tests, never).
#include "engine/resources/Resource.h"
#include "engine/resources/ResourceLoader.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// An RGBA8 image with its GPU copy.
class Texture2D : public Resource {
public:
    Texture2D() = default;
    /// An image of width x height RGBA8 pixels, rows from the top.
    Texture2D(int width, int height, std::vector<std::uint8_t> rgba);
    ~Texture2D() override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    /// RGBA8 pixels, rows from the top.
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

    /// GL texture name, uploading on first use; 0 without pixels.
    unsigned Handle();
    /// Free the GPU copy.
    void Release();

    /// Decode PNG bytes; false (and outError set) when they are not a readable PNG.
    static bool DecodePng(const std::string& bytes, int& outW, int& outH, std::vector<std::uint8_t>& outRgba, std::string& outError);
    /// Write RGBA8 pixels (rows from the top) as a PNG file; false with one error logged.
    static bool WritePng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba);

private:
    int width_ = 0, height_ = 0;
    std::vector<std::uint8_t> pixels_;
    unsigned handle_ = 0;
};

/// PNG textures through the resource loader.
template <>
struct ResourceLoader<Texture2D> {
    static std::vector<std::string> Extensions() { return {".png"}; }
    static std::shared_ptr<Texture2D> Load(const AssetSource& src);
};

}  // namespace engine
