// Textures resolved once per owner: a missing or broken texture is looked for once and reported
// once however many frames draw it; a changed path is resolved again; a destroyed owner lets go.
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/resources/Material.h"
#include "engine/resources/Resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace engine;

namespace {

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // One folder per test process: ctest runs this fixture's tests side by side.
        root_ = fs::path(testing::TempDir()) / ("zb_texture_cache_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Tex");
        ASSERT_TRUE(Texture2D::WritePng((root_ / "Tex/Good.png").string(), 1, 1, {255, 255, 255, 255}));
        ASSERT_TRUE(Texture2D::WritePng((root_ / "Tex/Other.png").string(), 1, 1, {0, 0, 0, 255}));
        std::ofstream((root_ / "Tex/Broken.png").string(), std::ios::binary) << "\x89PNG\r\n\x1a\n truncated";
        saved_ = Resources::Roots();
        Resources::SetRoots({root_.string()});
        Resources::ClearCache();
    }
    void TearDown() override {
        Resources::ClearCache();
        Resources::SetRoots(saved_);
        std::filesystem::remove_all(root_);
    }
    std::filesystem::path root_;
    std::vector<std::string> saved_;
};

TEST_F(TextureCacheTest, AFailedTextureIsLookedForAndReportedOnceOverManyFrames) {
    struct Case {
        const char* path;
        LogLevel level;
        const char* says;
    } cases[] = {
        {"Tex/Missing", LogLevel::Warning, "\"Tex/Missing\" not found"},
        {"Tex/Broken", LogLevel::Error, "Tex/Broken"},
        {"../Tex/Good", LogLevel::Warning, "../Tex/Good"},  // refused by the loader
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TextureCache cache;
        Material a, b;
        a.texture = b.texture = c.path;
        LogCapture log;
        for (int frame = 0; frame < 200; ++frame) {
            EXPECT_EQ(cache.Resolve(a), nullptr);
            EXPECT_EQ(cache.Resolve(b), nullptr);  // a second material of the same path too
        }
        EXPECT_EQ(log.Entries().size(), 1u);
        EXPECT_TRUE(log.Contains(c.level, c.says));
    }
}

TEST_F(TextureCacheTest, ResolvesAgainOnlyWhenThePathChangesAndLetsGoOfDestroyedOwners) {
    TextureCache cache;
    std::weak_ptr<Texture2D> good;
    {
        auto m = std::make_shared<Material>();
        m->texture = "Tex/Good";
        Texture2D* t = cache.Resolve(*m);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t, Resources::Load<Texture2D>("Tex/Good").get());
        good = Resources::Load<Texture2D>("Tex/Good");
        EXPECT_EQ(cache.Resolve(*m), t);

        m->texture = "Tex/Other";
        Texture2D* other = cache.Resolve(*m);
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, t);
        m->texture = "";
        EXPECT_EQ(cache.Resolve(*m), nullptr);
        m->texture = "Tex/Good";
        EXPECT_EQ(cache.Resolve(*m), t);
        EXPECT_EQ(cache.OwnerCount(), 1u);

        // Held by the cache for its material: unloading unused assets keeps it.
        Resources::UnloadUnusedAssets();
        Resources::ClearCache();
        EXPECT_FALSE(good.expired());
    }
    cache.DropDeadOwners();
    EXPECT_EQ(cache.OwnerCount(), 0u);
    EXPECT_TRUE(good.expired());

    // A new material (perhaps at the freed one's address) is resolved afresh.
    Material fresh;
    fresh.texture = "Tex/Good";
    EXPECT_NE(cache.Resolve(fresh), nullptr);
}

}  // namespace
