/*
 * Turns the scene's canvases into Dear ImGui draw lists and draws them with one small OpenGL
 * program. After a successful Init, a frame runs from BeginFrame, through building debug windows,
 * to Render, which collects and sorts the canvases. DrawCanvas lays out one canvas and has each
 * visible Graphic write quads or text through a UiDrawContext into a pooled list. The lists are
 * then uploaded in order, with Dear ImGui's own windows last. UI coordinates have y pointing up
 * and Dear ImGui's point down, so y is flipped wherever one meets the other.
 */
#include "engine/ui/UiRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/GlContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <fstream>

namespace engine {

namespace {

// Init puts the version line in front, so the source must not contain one. Pixels count from the
// top left: on an 800x600 screen (0, 0) becomes (-1, 1) and (800, 600) becomes (1, -1).
const char* kVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// Flat shapes use this shader too: Dear ImGui gives their vertices the uv of a white texel in the
// font atlas, so the product is just the vertex colour.
const char* kFs = R"(
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = vColor * texture(uTex, vUv); }
)";

// Red goes into the lowest byte, the order Dear ImGui uses by default and vertex attribute 2 reads
// back. Adding 0.5 rounds to nearest: 0.5 gives 128. Values outside 0 to 1 are clamped so they
// can't spill into a neighbouring channel.
ImU32 ToU32(const Vec4& c) {
    auto b = [](float v) { return ImU32(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return b(c.r) | b(c.g) << 8 | b(c.b) << 16 | b(c.a) << 24;
}

// Returns 0 on failure, which GL never uses as a shader name, so Init can test the result
// directly.
GLuint CompileStage(GLenum type, const std::string& src) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::ErrorF("UiRenderer: shader does not compile: {}", log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

// Kept behind a pointer so the header needs no GL types. A null ctx means there is nothing to shut
// down or render.
struct UiRenderer::Gl {
    GLuint program = 0, vao = 0, vbo = 0, ibo = 0, fontTex = 0;
    GLint uScreen = -1, uTex = -1;
    ImGuiContext* ctx = nullptr;
};

UiRenderer::UiRenderer() : gl_(std::make_unique<Gl>()) {}
UiRenderer::~UiRenderer() { Shutdown(); }

bool UiRenderer::Init(const std::string& version, const std::string& fontFile, float fontPixels) {
    gl_->ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null file names keep Dear ImGui from writing its settings and log files to disk.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Dear ImGui asserts when it can't open a font file, so the file is opened here first and a
    // missing one leads to the built-in font.
    std::ifstream probe(fontFile, std::ios::binary);
    ImFont* font = probe ? io.Fonts->AddFontFromFileTTF(fontFile.c_str(), fontPixels, nullptr, io.Fonts->GetGlyphRangesJapanese()) : nullptr;
    if (!font) {
        Log::WarningF("UiRenderer: font {} is missing; texts fall back to the built-in Latin font", fontFile);
        io.Fonts->AddFontDefault();
    }
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // This builds the atlas, so fonts must be added before it. The atlas owns the pixels, which
    // stay valid until ClearTexData after the upload.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);

    GLuint vs = CompileStage(GL_VERTEX_SHADER, version + kVs), fs = CompileStage(GL_FRAGMENT_SHADER, version + kFs);
    if (!vs || !fs) return false;
    gl_->program = glCreateProgram();
    glAttachShader(gl_->program, vs);
    glAttachShader(gl_->program, fs);
    glLinkProgram(gl_->program);
    // Attached shaders are only marked for deletion and go together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    gl_->uScreen = glGetUniformLocation(gl_->program, "uScreen");
    gl_->uTex = glGetUniformLocation(gl_->program, "uTex");

    glGenTextures(1, &gl_->fontTex);
    glBindTexture(GL_TEXTURE_2D, gl_->fontTex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    // The GL texture name itself travels as the texture id; Render casts it back when binding.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(gl_->fontTex)));
    io.Fonts->ClearTexData();

    glGenVertexArrays(1, &gl_->vao);
    glGenBuffers(1, &gl_->vbo);
    glGenBuffers(1, &gl_->ibo);
    // The vertex array must be bound first: it records the index buffer binding and, for each
    // attribute, the vertex buffer bound at that moment.
    glBindVertexArray(gl_->vao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    // Normalised, so a colour byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    ImGui::StyleColorsDark();
    return true;
}

void UiRenderer::Shutdown() {
    if (!gl_->ctx) return;
    // The lists point into the context's shared data, so they go before the context does.
    lists_.clear();
    // GL names can be deleted only while the GL context exists; the Dear ImGui side is torn down
    // either way.
    if (GlContext::Alive()) {
        glDeleteProgram(gl_->program);
        glDeleteTextures(1, &gl_->fontTex);
        glDeleteVertexArrays(1, &gl_->vao);
        glDeleteBuffers(1, &gl_->vbo);
        glDeleteBuffers(1, &gl_->ibo);
    }
    ImGui::DestroyContext(gl_->ctx);
    *gl_ = Gl{};
}

void UiRenderer::BeginFrame(float w, float h, float dt, const Vec2& mouse, bool mouseDown) {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(w, h);
    // Dear ImGui needs a positive time step, so a zero or negative one becomes a sixtieth of a
    // second.
    io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
    // The mouse arrives with y up: at a height of 600, y = 590 becomes 10 from the top.
    io.MousePos = ImVec2(mouse.x, h - mouse.y);
    io.MouseDown[0] = mouseDown;
    ImGui::NewFrame();
}

bool UiRenderer::WantsPointer() const { return gl_->ctx && ImGui::GetIO().WantCaptureMouse; }

// Goes from the node's local space to the canvas, then to the screen, then flips y. On false, out
// is left untouched and the callers draw nothing.
bool UiDrawContext::ToImGui(const Vec2& local, Vec2& out) const {
    Vec2 s;
    if (!layout->CanvasToScreen(node->toCanvas.Apply(local), s)) return false;
    out = {s.x, screenH - s.y};
    return true;
}

// If one corner has no screen position the whole quad is dropped. Rounding applies only to flat
// quads.
void UiDrawContext::Quad(const Rect& r, const Vec4& color, unsigned texture, const Vec2& uv0, const Vec2& uv1, float rounding) {
    Vec2 p[4];
    // Top-left, top-right, bottom-right, bottom-left (screen order for ImGui).
    if (!ToImGui({r.x, r.Max().y}, p[0]) || !ToImGui(r.Max(), p[1]) || !ToImGui({r.Max().x, r.y}, p[2]) || !ToImGui(r.Min(), p[3])) return;
    ImU32 c = ToU32(color);
    auto iv = [](const Vec2& v) { return ImVec2(v.x, v.y); };
    if (!texture) {
        // AddRectFilled takes just two opposite corners, so rounding needs edges within 0.01 pixel
        // of the screen axes; a rotated quad is drawn with square corners.
        bool axisAligned = std::fabs(p[0].y - p[1].y) < 0.01f && std::fabs(p[0].x - p[3].x) < 0.01f;
        if (rounding > 0 && axisAligned) {
            // Pixels per local unit: a width of 100 shown over 200 pixels gives 2, so a rounding
            // of 8 becomes 16 pixels. The lower bound avoids dividing by zero.
            float k = glm::length(p[1] - p[0]) / std::max(r.width, 1e-3f);
            list->AddRectFilled(iv(glm::min(p[0], p[2])), iv(glm::max(p[0], p[2])), c, rounding * k);
        } else {
            list->AddQuadFilled(iv(p[0]), iv(p[1]), iv(p[2]), iv(p[3]), c);
        }
        return;
    }
    list->AddImageQuad(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture)), iv(p[0]), iv(p[1]), iv(p[2]), iv(p[3]),
                       ImVec2(uv0.x, uv0.y), ImVec2(uv1.x, uv0.y), ImVec2(uv1.x, uv1.y), ImVec2(uv0.x, uv1.y), c);
}

void UiDrawContext::TextLine(const Rect& r, const std::string& text, float size, int alignment, const Vec4& color, const Vec4& outline) {
    if (text.empty() || !font) return;
    // Texts are laid out on the screen unrotated: the element's scale sets the pixel size.
    Vec2 a, b;
    if (!ToImGui(r.Min(), a) || !ToImGui(r.Max(), b)) return;
    // A height of 50 units covering 100 pixels gives 2, so size 20 is drawn at 40 pixels.
    float pxPerUnit = std::fabs(b.y - a.y) / std::max(r.height, 1e-3f);
    float px = size * pxPerUnit;
    if (px < 1) return;
    ImVec2 ext = font->CalcTextSizeA(px, 1e9f, 0, text.c_str());
    float left = std::min(a.x, b.x), right = std::max(a.x, b.x), top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
    // 0 aligns left, 2 right, and other values centre. Between 100 and 300, a text 80 wide starts
    // at 100, 220 or 160.
    float x = alignment == 0 ? left : alignment == 2 ? right - ext.x : (left + right - ext.x) * 0.5f;
    float y = (top + bottom - ext.y) * 0.5f;
    if (outline.a > 0) {
        // The outline is eight shifted copies, 6% of the text size away but at least one pixel: 3
        // pixels at size 50. The text itself must come last to cover their middle.
        float o = std::max(1.0f, px * 0.06f);
        ImU32 oc = ToU32(outline);
        for (auto [dx, dy] : {std::pair{-o, 0.0f}, {o, 0.0f}, {0.0f, -o}, {0.0f, o}, {-o, -o}, {o, o}, {-o, o}, {o, -o}})
            list->AddText(font, px, ImVec2(x + dx, y + dy), oc, text.c_str());
    }
    list->AddText(font, px, ImVec2(x, y), ToU32(color), text.c_str());
}

void Image::Draw(UiDrawContext& ctx, const Rect& r, const Vec4& tint) const {
    // Stays 0 when there is no sprite or it doesn't resolve, and Quad then draws a flat rectangle
    // in the image's colour.
    unsigned tex = 0;
    if (!sprite.empty() && ctx.textures)
        if (Texture2D* t = ctx.textures->Resolve(*this, sprite)) tex = t->Handle();
    // Textures are stored bottom row first, so the top of the image is v = 1.
    ctx.Quad(r, color * tint, tex, {0, 1}, {1, 0}, cornerRadius);
}

void RawImage::Draw(UiDrawContext& ctx, const Rect& r, const Vec4& tint) const {
    if (!texture_ || !texture_->ColorTexture()) return;
    // uvRect holds x, y, width and height with v up, so the top edge is y + height: (0, 0, 1, 1)
    // gives (0, 1) and (1, 0).
    ctx.Quad(r, color * tint, texture_->ColorTexture(), {uvRect.x, uvRect.y + uvRect.w}, {uvRect.x + uvRect.z, uvRect.y});
}

void Text::Draw(UiDrawContext& ctx, const Rect& r, const Vec4& tint) const {
    Vec4 o = outlineColor;
    // The outline fades with the text: 0.8 with a text alpha of 0.5 and a tint of 0.5 gives 0.2.
    o.a *= tint.a * color.a;
    ctx.TextLine(r, text, fontSize, int(alignment), color * tint, o);
}

void UiRenderer::DrawCanvas(Canvas& canvas, float w, float h) {
    // layout_ is shared by the canvases and rebuilt for each. The finished lists hold screen
    // positions, so they don't depend on it afterwards.
    layout_.Build(canvas, w, h);
    // Lists are reused across frames; the pool grows only when a frame has more canvases than any
    // before it.
    if (usedLists_ == lists_.size()) lists_.push_back(std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData()));
    ImDrawList* list = lists_[usedLists_++].get();
    list->_ResetForNewFrame();
    // A reset list has no texture or clip rectangle. Text and flat shapes both sample the atlas,
    // so it must be the base texture.
    list->PushTextureID(ImGui::GetIO().Fonts->TexID);
    list->PushClipRect(ImVec2(0, 0), ImVec2(w, h));
    UiDrawContext ctx;
    ctx.list = list;
    ctx.font = ImGui::GetIO().Fonts->Fonts.Size ? ImGui::GetIO().Fonts->Fonts[0] : nullptr;
    ctx.layout = &layout_;
    ctx.screenH = h;
    ctx.textures = &textures_;
    const auto& nodes = layout_.Nodes();
    // Node order is paint order, since depth testing is off: later nodes cover earlier ones.
    for (const UiNode& n : nodes) {
        GameObject* go = n.rect->GetGameObject();
        if (!go->ActiveInHierarchy() || n.alpha <= 0.001f) continue;
        Graphic* g = go->GetComponent<Graphic>();
        if (!g || !g->Enabled()) continue;
        // Masks clip with the screen box of the masking rectangle.
        bool clipped = false;
        if (n.mask >= 0 && canvas.renderMode != Canvas::RenderMode::WorldSpace) {
            const UiNode& m = nodes[size_t(n.mask)];
            Vec2 a, b;
            layout_.CanvasToScreen(m.toCanvas.Apply(m.local.Min()), a);
            layout_.CanvasToScreen(m.toCanvas.Apply(m.local.Max()), b);
            // Flipping y swaps top and bottom: at a height of 600, y from 100 to 300 becomes 300
            // to 500. The last argument intersects the box with the current clip rectangle.
            list->PushClipRect(ImVec2(std::min(a.x, b.x), h - std::max(a.y, b.y)), ImVec2(std::max(a.x, b.x), h - std::min(a.y, b.y)), true);
            clipped = true;
        }
        Vec4 tint{1, 1, 1, n.alpha};
        if (auto* button = go->GetComponent<Button>()) tint *= button->StateTint();
        ctx.node = &n;
        g->Draw(ctx, n.local, tint);
        if (clipped) list->PopClipRect();
    }
}

void UiRenderer::Render(Scene& scene, float w, float h) {
    if (!gl_->ctx) return;
    canvases_.clear();
    for (auto& root : scene.Roots()) root->GetComponentsInChildren(canvases_);
    canvases_.erase(std::remove_if(canvases_.begin(), canvases_.end(), [](Canvas* c) { return !c->Enabled(); }), canvases_.end());
    // Camera and world canvases first, then overlays by sorting order.
    std::stable_sort(canvases_.begin(), canvases_.end(), [](Canvas* a, Canvas* b) {
        // Overlays go after other canvases whatever their sortingOrder: an overlay at -1 still
        // follows a world canvas at 5. Equal canvases keep their scene order because the sort is
        // stable.
        bool oa = a->renderMode == Canvas::RenderMode::ScreenSpaceOverlay, ob = b->renderMode == Canvas::RenderMode::ScreenSpaceOverlay;
        if (oa != ob) return !oa;
        return a->sortingOrder < b->sortingOrder;
    });
    // Rewinds the pool; lists past this count may hold an older frame and are not drawn.
    usedLists_ = 0;
    textures_.DropDeadOwners();
    for (Canvas* c : canvases_) DrawCanvas(*c, w, h);
    // Ends the frame that BeginFrame started, so each Render needs its own BeginFrame.
    ImGui::Render();
    ImDrawData* dd = ImGui::GetDrawData();

    glUseProgram(gl_->program);
    glUniform2f(gl_->uScreen, w, h);
    glUniform1i(gl_->uTex, 0);
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up: 0.5 drawn over 0.5 leaves 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_SCISSOR_TEST);
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    glBindVertexArray(gl_->vao);
    auto draw = [&](const ImDrawList* list) {
        glBindBuffer(GL_ARRAY_BUFFER, gl_->vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list->VtxBuffer.Size * int(sizeof(ImDrawVert))), list->VtxBuffer.Data, GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list->IdxBuffer.Size * int(sizeof(ImDrawIdx))), list->IdxBuffer.Data, GL_STREAM_DRAW);
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback || cmd.ElemCount == 0) continue;
            ImVec4 c = cmd.ClipRect;
            if (c.z <= c.x || c.w <= c.y) continue;
            // GL counts scissor rows from the bottom: at a height of 600, a clip from (10, 20) to
            // (110, 70) gives y = 530 and a size of 100 by 50. The test above keeps negative
            // sizes, a GL error, from getting here.
            glScissor(GLint(c.x), GLint(h - c.w), GLsizei(c.z - c.x), GLsizei(c.w - c.y));
            glBindTexture(GL_TEXTURE_2D, GLuint(reinterpret_cast<intptr_t>(cmd.TextureId)));
            // The index type follows how Dear ImGui was configured. IdxOffset counts indices while
            // GL wants bytes, so 6 becomes 12 with 16-bit indices.
            glDrawElements(GL_TRIANGLES, GLsizei(cmd.ElemCount), sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(size_t(cmd.IdxOffset) * sizeof(ImDrawIdx)));
        }
    };
    for (size_t i = 0; i < usedLists_; ++i) draw(lists_[i].get());
    if (dd)
        for (int i = 0; i < dd->CmdListsCount; ++i) draw(dd->CmdLists[i]);
    // A scissor left on would also limit later clears. Depth testing and culling stay off, so
    // later passes that need them must enable them.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace engine
