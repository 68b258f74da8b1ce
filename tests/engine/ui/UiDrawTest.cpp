// Drawing images: a sprite that cannot be loaded is looked for and reported once, not per frame.
#include "engine/core/Log.h"
#include "engine/resources/Resources.h"
#include "engine/ui/UiRenderer.h"
#include "engine/ui/UiTestScene.h"

#include <imgui.h>

#include <filesystem>
#include <fstream>

using namespace engine;

namespace {

TEST(UiImage, ABrokenSpriteIsReportedOnceOverManyFrames) {
    namespace fs = std::filesystem;
    fs::path root = fs::path(testing::TempDir()) / "zb_ui_sprites";
    fs::create_directories(root / "UI");
    // The data starts like a PNG and then breaks off, so the file is found but cannot be decoded.
    // Binary mode keeps the line-end bytes as written.
    std::ofstream((root / "UI/Broken.png").string(), std::ios::binary) << "\x89PNG\r\n\x1a\n truncated";
    // The roots are shared by all tests in the process; they are kept here and put back at the
    // end.
    auto saved = Resources::Roots();
    Resources::SetRoots({root.string()});

    UiTestScene t(1000, 1000);
    Canvas* canvas = t.MakeCanvas("Canvas");
    RectTransform* rt = t.MakeRect(canvas, "Icon", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    // The sprite is named by its path without the extension, relative to the root set above.
    rt->GetGameObject()->GetComponent<Image>()->sprite = "UI/Broken";

    // The draw list uses data owned by this context. The inner block makes sure the list is
    // destroyed before the context is.
    ImGuiContext* imgui = ImGui::CreateContext();
    {
        ImDrawList list(ImGui::GetDrawListSharedData());
        TextureCache textures;
        UiLayout layout;
        layout.Build(*canvas, 1000, 1000);
        UiDrawContext ctx;
        ctx.list = &list;
        ctx.layout = &layout;
        // The node belongs to the layout, so the layout has to be built first and must outlive the
        // drawing.
        ctx.node = layout.Find(rt);
        ctx.screenH = 1000;
        ctx.textures = &textures;
        LogCapture log;
        for (int frame = 0; frame < 100; ++frame) {
            // No ImGui window prepares this list, so each frame clears it and pushes the clip
            // rectangle and texture that drawing relies on.
            list._ResetForNewFrame();
            list.PushClipRect(ImVec2(0, 0), ImVec2(1000, 1000));
            list.PushTextureID(ImTextureID{});
            rt->GetGameObject()->GetComponent<Image>()->Draw(ctx, ctx.node->local, Vec4(1));
        }
        // The texture cache lives across all 100 frames, and it is what remembers that the sprite
        // failed.
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        // The list is cleared every frame, so these vertices come from the last one: the image
        // goes on being drawn long after the error.
        EXPECT_GT(list.VtxBuffer.Size, 0);  // still drawn, as a flat quad
    }
    ImGui::DestroyContext(imgui);
    Resources::ClearCache();
    Resources::SetRoots(saved);
}

}  // namespace
