// The hub's resolution tuning: when it runs, its steps, the minimum width, the preset choice, and
// the guards against negative predicted frame rates and a screen without a density.
#include "services/framework/SystemService.h"

#include "../../engine/platform/TempFolder.h"
#include "engine/core/Log.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using Quarn::Vimmo::QualityPreset;
using Quarn::Vimmo::SystemService;
using Setting = SystemService::ResolutionSetting;

namespace {

// The tests drive a started hub through one fixture, which gives it a fake screen, three shadow
// presets and an applier that appends each pipeline state to a list. A setting travels from the
// save data, or straight from a call, through the resolution step into that state, so a test can
// check either end. Tuning tests overwrite the stored setting first, then read the candidates or
// the weights of the last tuning.
std::shared_ptr<QualityPreset> Preset(int resolution) {
    auto p = std::make_shared<QualityPreset>();
    p->mainLightShadowmapResolution = resolution;
    return p;
}

class TuningTest : public testing::Test {
protected:
    // The data folder is process-wide, so it is pointed at this test's temporary folder before the
    // hub starts and cleared afterwards. Otherwise a later test would inherit the path.
    void SetUp() override { engine::DataFolder::SetPath(folder.Path()); }
    void TearDown() override { engine::DataFolder::SetPath(""); }
    // A started hub on a portrait phone of the given density.
    SystemService& Start(float dpi = 400, int width = 1080, int height = 1920) {
        // Nothing in the fixture creates these install folders.
        service.SetInstallFolders(folder.Join("gone/app"), folder.Join("gone/app/assets"));
        SystemService::ScreenFacts screen;
        screen.width = width;
        screen.height = height;
        screen.dpi = dpi;
        // Screen, presets and applier all go in before ManualStart, because the start itself
        // applies the stored setting and a test expects that in the first recorded state.
        service.SetScreen(screen);
        service.GetResolutionSettings().urpAssets = {Preset(1024), Preset(2048), Preset(4096)};
        service.SetRenderPipelineApplier([this](const SystemService::RenderPipelineState& s) { applied.push_back(s); });
        service.ManualStart(nullptr, SystemService::AbTestEntryList{});
        return service;
    }
    // Frames of the given length.
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) service.ManualUpdate(dt);
    }
    // Writes the save data without applying it, so the candidates start from these values while
    // the render pipeline keeps its earlier state.
    void SetStored(float dpi, int msaa, bool cascades) {
        auto& d = service.CurrentSaveData();
        d.urpDpi = dpi;
        d.msaa = msaa;
        d.shadowCascadeEnabled = cascades;
    }

    // Declaration order matters: the store's path comes from the folder and the hub holds on to
    // the store, so each is built after what it needs and destroyed before it.
    zorbatek_test::TempFolder folder;
    engine::PreferenceStore store{folder.Join("prefs.json")};
    SystemService service{store};
    std::vector<SystemService::RenderPipelineState> applied;
};

// Counts log entries, not occurrences: an entry that holds the text twice still adds one.
int Count(const engine::LogCapture& log, const char* text) {
    int n = 0;
    for (const auto& e : log.Entries()) n += e.text.find(text) != std::string::npos;
    return n;
}

}  // namespace

TEST_F(TuningTest, TheStoredSettingIsAppliedAtStart) {
    Start();
    ASSERT_FALSE(applied.empty());
    // A fresh save holds 250 dpi, so on a 400 dpi screen the scale is 0.625. That is 675 pixels
    // wide, above the 480 minimum, so the width limit does not interfere.
    EXPECT_FLOAT_EQ(applied.front().renderScale, 250.0f / 400.0f);
    EXPECT_EQ(applied.front().msaa, 1);
    EXPECT_FLOAT_EQ(service.CurrentSaveData().urpDpi, 250);
}

TEST_F(TuningTest, AShortLevelKeepsTheSettingAndALongOneTunesOnceAtEightSecondsAndAgainAtTheNextStart) {
    Start();
    engine::LogCapture log;
    service.OnLevelStart(false, false);
    Frames(7 * 60, 1.0f / 60);  // 7 s
    service.OnLevelStart(false, false);
    EXPECT_EQ(Count(log, "TryChangeResolution"), 0);

    // 480 frames of 1/60 s add up to 8 s only within float rounding; the extra frame makes sure
    // the threshold is passed.
    Frames(8 * 60 + 1, 1.0f / 60);  // passes 8 s once
    EXPECT_EQ(Count(log, "TryChangeResolution"), 1);
    // The tuning in the middle of a level may not step up; the one at the next level start, below,
    // may.
    EXPECT_TRUE(service.LastTuningWeights().downOnly);
    Frames(120, 1.0f / 60);
    EXPECT_EQ(Count(log, "TryChangeResolution"), 1);
    service.OnLevelStart(false, false);
    EXPECT_EQ(Count(log, "TryChangeResolution"), 2);
    EXPECT_FALSE(service.LastTuningWeights().downOnly);
}

TEST_F(TuningTest, StepsGoUpInDensityThenSamplesThenCascadesWhenAllowedAndDownTheOtherWay) {
    Start(400);
    struct Case {
        Setting cur;
        bool cascadesAllowed;
        Setting up, down;
    };
    // Up multiplies the density by 1.1 and stops at the physical 400, so 390 gives 400 and not
    // 429. Then samples double up to 4, and cascades come last if allowed. Down undoes this in
    // reverse: cascades off, samples halved, and the density divided by 1.1 once samples are at 1.
    const Case cases[] = {
        {{250, 1, false}, false, {275, 1, false}, {250 / 1.1f, 1, false}},
        {{390, 2, false}, false, {400, 2, false}, {390, 1, false}},
        {{400, 1, false}, false, {400, 2, false}, {400 / 1.1f, 1, false}},
        {{400, 4, false}, false, {400, 4, false}, {400, 2, false}},  // nothing left: up is the same
        {{400, 4, false}, true, {400, 4, true}, {400, 2, false}},
        {{400, 4, true}, true, {400, 4, true}, {400, 4, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cur.dpi << " " << c.cur.msaa << " " << c.cur.cascades);
        service.GetResolutionSettings().shadowCascadeEnabled = c.cascadesAllowed;
        SetStored(c.cur.dpi, c.cur.msaa, c.cur.cascades);
        EXPECT_EQ(service.UpCandidate(), c.up);
        EXPECT_EQ(service.DownCandidate(), c.down);
    }
    // With no step up left the tuning goes down only.
    service.GetResolutionSettings().shadowCascadeEnabled = false;
    SetStored(400, 4, false);
    // The caller allows a step up here, yet the up candidate equals the current setting, so the
    // tuning must turn to down only by itself.
    service.TryChangeResolution(16.7f, false);
    EXPECT_TRUE(service.LastTuningWeights().downOnly);
}

// The weights raised (predicted fps / max fps x Q) to the 64th power: a negative prediction gave
// a huge positive weight, so a slow device stepped up.
TEST_F(TuningTest, ANegativePredictedFrameRateWeighsNothing) {
    Start(400);
    auto& d = service.CurrentSaveData();
    int ups = 0;
    for (int i = 0; i < 40; ++i) {
        // Each round resets the setting and the history, since the tuning before it may have
        // stored another setting and slope.
        SetStored(250, 1, false);
        // The previous setting is the current one, so the slope keeps half of -10: -5 fps per dpi.
        d.prevUrpDpi = 250;
        d.prevMsaa = 1;
        d.prevShadowCascadeEnabled = false;
        d.prevFps = 40;
        d.dFpsPerReso = -10;
        service.TryChangeResolution(25, false);  // 40 fps
        EXPECT_FLOAT_EQ(d.dFpsPerReso, -5);
        // A step up to 275 dpi predicts 40 - 25 x 5 = -85 fps. An even power would turn that
        // positive, so the weight has to be zero before the power can count.
        EXPECT_EQ(service.LastTuningWeights().up, 0);
        EXPECT_GT(service.LastTuningWeights().down, 0);
        ups += service.CurrentSaveData().urpDpi > 250;
    }
    EXPECT_EQ(ups, 0);
}

TEST_F(TuningTest, AScreenWithoutADensityTunesAgainstTheDefaultAndStoresFiniteValues) {
    // The render scale divides by the physical density, so a density of 0 has to be replaced
    // before the start applies anything; otherwise infinity or NaN could reach the save data.
    Start(0);
    EXPECT_FLOAT_EQ(service.PhysicalDpi(), SystemService::DefaultPhysicalDpi);
    const auto& d = service.CurrentSaveData();
    EXPECT_TRUE(std::isfinite(d.urpDpi));
    EXPECT_GT(d.urpDpi, 0);
    service.TryChangeResolution(20, false);
    const auto& w = service.LastTuningWeights();
    EXPECT_TRUE(std::isfinite(w.down) && std::isfinite(w.stay) && std::isfinite(w.up));
    EXPECT_TRUE(std::isfinite(service.CurrentSaveData().urpDpi));
    EXPECT_TRUE(std::isfinite(applied.back().renderScale));
}

TEST_F(TuningTest, APortraitScreenNeverRendersNarrowerThanTheMinimumWidth) {
    Start(400);
    engine::LogCapture log;
    // 120 dpi of 400 would be 324 pixels wide. The scale is raised until the width is 480, and the
    // call returns the density really used, about 177.8, rather than the one asked for.
    const float effective = service.ApplyResolution(0.3f * 400, 1, false);
    const auto& s = service.RenderPipeline();
    EXPECT_FLOAT_EQ(s.renderScale, 480.0f / 1080.0f);
    EXPECT_EQ(s.pixelWidth, 480);
    EXPECT_EQ(s.pixelHeight % 4, 0);
    EXPECT_EQ(s.pixelHeight, 856);  // 1920 x 480 / 1080 = 853.3, up to a multiple of 4
    EXPECT_FLOAT_EQ(effective, 400 * 480.0f / 1080.0f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "SetReso: 480x856 physicalDpi=400"));
}

TEST_F(TuningTest, ThePresetIsTheSmallestShadowMapAboveTheLongerSideOrElseTheLargest) {
    Start(400, 1080, 1920);
    struct Case {
        float dpi;
        int index, shadow;
    };
    const Case cases[] = {
        {250, 1, 2048},  // 1200 long
        {140, 0, 1024},  // 480 wide by the minimum: 853 long
        {400, 1, 2048},  // 1920 long
    };
    for (const Case& c : cases) {
        service.ApplyResolution(c.dpi, 1, false);
        EXPECT_EQ(service.RenderPipeline().assetIndex, c.index) << c.dpi;
        EXPECT_EQ(service.RenderPipeline().shadowResolution, c.shadow) << c.dpi;
    }
    // Full density is 1920 long and neither map exceeds that. No preset is selected, hence index
    // -1, but the shadow resolution still takes the larger map, which is first in this list.
    service.GetResolutionSettings().urpAssets = {Preset(1024), Preset(512)};
    service.ApplyResolution(400, 1, false);
    EXPECT_EQ(service.RenderPipeline().assetIndex, -1);
    EXPECT_EQ(service.RenderPipeline().shadowResolution, 1024);
    service.GetResolutionSettings().urpAssets.clear();
    // Starts after the earlier calls, so the error can only come from the empty preset list.
    engine::LogCapture log;
    service.ApplyResolution(400, 3, true);  // 3 samples are not a count: 1
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "解像度がありえない: 1920"));
    EXPECT_EQ(service.RenderPipeline().msaa, 1);
    EXPECT_EQ(service.RenderPipeline().cascadeCount, 2);
    EXPECT_FLOAT_EQ(service.RenderPipeline().shadowDistance, 256);
}

TEST_F(TuningTest, AnAppliedChoiceIsLoggedStoredAndSavedAndTheShadowOverrideWins) {
    Start(400);
    engine::LogCapture log;
    // The request is compared with the stored setting and an equal one returns without a log line,
    // so the frame rate passed along has no effect.
    service.TryApplyResolution(250, 1, false, 60);  // the stored one: nothing
    EXPECT_FALSE(log.Contains("TryApplyResolution"));
    service.TryApplyResolution(275, 2, false, 59.5f);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "TryApplyResolution: fps=59.50 dpi: 250 -> 275 aa: 1 -> 2 shadow: false -> false"));
    EXPECT_EQ(service.CurrentSaveData().msaa, 2);
    // Reads the serialized text in the store, which shows that the choice was saved and not just
    // changed in memory.
    EXPECT_NE(store.GetString(SystemService::SaveDataKey).find("\"urpDpi\":275"), std::string::npos);
    service.SetShadowDistanceOverride(16);
    // Setting the override sends a new state to the applier at once, with no ApplyResolution call
    // in between.
    EXPECT_FLOAT_EQ(applied.back().shadowDistance, 16);
    // Cascades on would give a distance of 256; the override must hold through a fresh apply.
    service.ApplyResolution(275, 2, true);
    EXPECT_FLOAT_EQ(applied.back().shadowDistance, 16);
    // Clearing recomputes from the stored setting. ApplyResolution above did not store its
    // cascades, so the distance falls back to 64 and not 256.
    service.ClearShadowDistanceOverride();
    EXPECT_FLOAT_EQ(applied.back().shadowDistance, 64);  // the stored cascade state is off
}
