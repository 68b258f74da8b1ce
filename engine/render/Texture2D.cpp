/*
 * Keeps an RGBA8 image in memory and uploads it to OpenGL only when its handle is first asked for.
 * The resource loader decodes PNG bytes into a pixel buffer and moves it into a new texture;
 * Handle later flips the rows and builds the mipmaps. The pixels stay after the upload, so Release
 * can drop the GPU copy and the next Handle call makes it again.
 */
#include "engine/render/Texture2D.h"

#include "engine/core/Log.h"
#include "engine/render/GlContext.h"
#include "engine/resources/Resources.h"

#include <epoxy/gl.h>
#include <png.h>

#include <cstdio>

namespace engine {

namespace {
constexpr png_uint_32 kMaxPngSide = 8192;
}

// Handle finds the rows by these sizes, so rgba must hold width * height * 4 bytes.
Texture2D::Texture2D(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

Texture2D::~Texture2D() { Release(); }

unsigned Texture2D::Handle() {
    // A repeated call returns here without binding; only the first upload changes the bound
    // texture.
    if (handle_ || pixels_.empty()) return handle_;
    glGenTextures(1, &handle_);
    glBindTexture(GL_TEXTURE_2D, handle_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // GL's first row is the bottom one; the shaders' uv has v up, so upload bottom row first.
    std::vector<std::uint8_t> flipped(pixels_.size());
    size_t row = size_t(width_) * 4;
    // With width 2 and height 3 a row is 8 bytes, and y = 0 copies source row 2, from byte 16.
    for (int y = 0; y < height_; ++y)
        std::copy_n(&pixels_[size_t(height_ - 1 - y) * row], row, &flipped[size_t(y) * row]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    return handle_;
}

void Texture2D::Release() {
    // Deleting needs a live context; without one the name is only forgotten, and the next Handle
    // call uploads afresh.
    if (handle_ && GlContext::Alive()) glDeleteTextures(1, &handle_);
    handle_ = 0;
}

bool Texture2D::DecodePng(const std::string& bytes, int& outW, int& outH, std::vector<std::uint8_t>& outRgba, std::string& outError) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        outError = std::string("not a readable PNG: ") + image.message;
        return false;
    }
    // A few bytes of header can claim gigabytes of pixels; no GPU takes such a texture anyway.
    if (image.width > kMaxPngSide || image.height > kMaxPngSide) {
        outError = "the image is " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                   " pixels, more than " + std::to_string(kMaxPngSide) + " on a side";
        // A successful begin leaves decoder state in image; this exit skips the finishing read, so
        // it must free that state itself.
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    // The side limit caps this buffer at 8192 * 8192 * 4 bytes, or 256 MiB.
    outRgba.assign(size_t(image.width) * size_t(image.height) * 4, 0);
    if (!png_image_finish_read(&image, nullptr, outRgba.data(), 0, nullptr)) {
        outError = std::string("PNG decoding failed: ") + image.message;
        png_image_free(&image);
        return false;
    }
    outW = int(image.width);
    outH = int(image.height);
    return true;
}

bool Texture2D::WritePng(const std::string& file, int width, int height, const std::vector<std::uint8_t>& rgba) {
    // Widening to size_t before multiplying keeps large sides from overflowing int.
    if (width <= 0 || height <= 0 || rgba.size() < size_t(width) * size_t(height) * 4) {
        Log::ErrorF("Texture2D.WritePng: no image to write to {}", file);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, file.c_str(), 0, rgba.data(), 0, nullptr)) {
        Log::ErrorF("Texture2D.WritePng: cannot write {}: {}", file, image.message);
        return false;
    }
    return true;
}

std::shared_ptr<Texture2D> ResourceLoader<Texture2D>::Load(const AssetSource& src) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> px;
    std::string error;
    if (!Texture2D::DecodePng(src.text, w, h, px, error)) {
        Resources::ReportLoadError(src, "", error);
        return nullptr;
    }
    return std::make_shared<Texture2D>(w, h, std::move(px));
}

}  // namespace engine
