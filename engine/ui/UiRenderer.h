#pragma once
// Draws canvases (and the Dear ImGui debug windows) with OpenGL. Elements become Dear ImGui draw
// lists: texts use the bundled font's atlas, images are textured quads; masks are scissor rects.
#include "engine/core/Math.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/UiLayout.h"

#include <memory>
#include <string>
#include <vector>

struct ImDrawList;
struct ImFont;

namespace engine {

class Scene;
class Canvas;

/// What a Graphic draws into.
class UiDrawContext {
public:
    /// A quad over a local rectangle, textured (0: flat) with uv of the top-left and bottom-right corners.
    void Quad(const Rect& local, const Vec4& color, unsigned texture, const Vec2& uvTopLeft, const Vec2& uvBottomRight, float rounding = 0);
    /// A text line centred vertically in the local rectangle.
    void TextLine(const Rect& local, const std::string& text, float size, int alignment, const Vec4& color, const Vec4& outline);

    ImDrawList* list = nullptr;
    ImFont* font = nullptr;
    const UiLayout* layout = nullptr;
    const UiNode* node = nullptr;
    float screenH = 0;
    /// Where images find their sprites.
    TextureCache* textures = nullptr;

private:
    bool ToImGui(const Vec2& local, Vec2& out) const;
};

/// The UI's GPU side and the Dear ImGui context.
class UiRenderer {
public:
    UiRenderer();
    ~UiRenderer();

    /// Set up Dear ImGui with a font file (Latin and Japanese glyphs) and compile the shader.
    bool Init(const std::string& shaderVersionLine, const std::string& fontFile, float fontPixels);
    void Shutdown();

    /// Start a Dear ImGui frame (debug windows may be built until Render).
    void BeginFrame(float screenW, float screenH, float deltaTime, const Vec2& mouse, bool mouseDown);
    /// Lay out and draw every active canvas of the scene, then the Dear ImGui windows, into the
    /// bound framebuffer.
    void Render(Scene& scene, float screenW, float screenH);
    /// True when Dear ImGui wants the pointer (a debug window is under it).
    bool WantsPointer() const;

private:
    void DrawCanvas(Canvas& canvas, float screenW, float screenH);
    struct Gl;
    std::unique_ptr<Gl> gl_;
    std::vector<Canvas*> canvases_;
    std::vector<std::unique_ptr<ImDrawList>> lists_;
    size_t usedLists_ = 0;
    UiLayout layout_;
    TextureCache textures_;
};

}  // namespace engine
