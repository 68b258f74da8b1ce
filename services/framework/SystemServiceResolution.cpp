// The services hub's resolution tuning: a randomised step search over dots per inch, sample
// count and shadow cascades from the measured frame rate, applied to the render pipeline.
#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "services/framework/SystemService.h"

#include <algorithm>
#include <cmath>

namespace Quarn::Vimmo {

using engine::Log;

namespace {
// Tunes picture quality to the measured frame rate. TryChangeResolution weighs the present setting
// against one neighbour below and one above, draws one at random by weight and hands it to
// TryApplyResolution, which has ApplyResolution turn it into pixel size, samples and shadow values
// in pipeline_. ApplyPipeline then passes pipeline_ to the renderer. The search keeps its memory
// in saveData_: the setting in use, the last measured setting with its frame rate, and the learned
// slope of frame rate against score.
int RoundUp4(float v) {
    const int whole = static_cast<int>(std::ceil(v));
    return (whole + 3) / 4 * 4;
}

}  // namespace

// Gives up one thing per call, in the order cascades, samples, dpi: 440 dpi with 4 samples and
// cascades first loses the cascades, then drops to 2 samples, then 1, and only then to 400 dpi.
SystemService::ResolutionSetting SystemService::DownCandidate() const {
    const ResolutionSetting cur{saveData_.urpDpi, saveData_.msaa, saveData_.shadowCascadeEnabled};
    ResolutionSetting down = cur;
    if (cur.cascades) {
        down.cascades = false;
    } else if (cur.msaa > 1) {
        down.msaa = cur.msaa / 2;
    } else {
        down.dpi = cur.dpi / 1.1f;
    }
    return down;
}

// Climbs in the reverse order: dpi up to the physical value, then samples up to 4, then cascades
// if resolutionSettings_ allows them. At the top it returns the present setting unchanged, which
// TryChangeResolution tests for.
SystemService::ResolutionSetting SystemService::UpCandidate() const {
    const ResolutionSetting cur{saveData_.urpDpi, saveData_.msaa, saveData_.shadowCascadeEnabled};
    const float physicalDpi = PhysicalDpi();
    ResolutionSetting up = cur;
    if (cur.dpi < physicalDpi) {
        up.dpi = std::min(cur.dpi * 1.1f, physicalDpi);
    } else if (cur.msaa < 4) {
        up.msaa = cur.msaa * 2;
    } else if (!cur.cascades && resolutionSettings_.shadowCascadeEnabled) {
        up.cascades = true;
    }
    return up;
}

// A zero in either half of the refresh fraction gives 60, so callers can divide by the result.
float SystemService::MaxFps() const {
    if (screen_.refreshDenominator == 0 || screen_.refreshNumerator == 0) return 60;
    return static_cast<float>(screen_.refreshNumerator) / static_cast<float>(screen_.refreshDenominator);
}

// One number for the cost of a setting, equal to the dpi at one sample without cascades. With a
// resoScoreMsaaPower of 0.5, 400 dpi at 4 samples scores 400 * 2 = 800.
float SystemService::Score(float dpi, std::int32_t msaa, bool cascades) const {
    const ResolutionSettings& r = resolutionSettings_;
    return dpi * std::pow(static_cast<float>(msaa), r.resoScoreMsaaPower) * (cascades ? r.resoScoreCascadeFactor : 1.0f);
}

void SystemService::TryChangeResolution(float avgFrameTimeMs, bool downOnly) {
    // 1.
    if (!(avgFrameTimeMs > 0) || !std::isfinite(avgFrameTimeMs)) return;
    const ResolutionSettings& r = resolutionSettings_;
    const float maxFps = MaxFps();
    const float fps = 1000.0f / avgFrameTimeMs;
    const float physicalDpi = PhysicalDpi();
    SaveData& d = saveData_;
    using Setting = ResolutionSetting;
    const Setting cur{d.urpDpi, d.msaa, d.shadowCascadeEnabled};

    // 2.
    const Setting down = DownCandidate();
    const Setting up = UpCandidate();
    // At the top, up is the same as staying; leaving it in would count the present setting twice
    // in the draw.
    if (up == cur) downOnly = true;

    // 3.
    const auto S = [this](const Setting& s) { return Score(s.dpi, s.msaa, s.cascades); };
    if (d.prevFps <= 0) d.prevFps = maxFps;
    if (d.prevUrpDpi <= 0) d.prevUrpDpi = cur.dpi;
    const Setting prev{d.prevUrpDpi, d.prevMsaa, d.prevShadowCascadeEnabled};

    // 4.
    const float scoreStep = S(cur) - S(prev);
    float slope = d.dFpsPerReso * (1 - r.fpsResoRatioUpdate);
    if (scoreStep > 0) slope += r.fpsResoRatioUpdate * (fps - d.prevFps) / scoreStep;
    // A NaN or infinite slope would be carried into each later blend, so the old value stays.
    if (std::isfinite(slope)) d.dFpsPerReso = slope;
    // Noise can make a higher score look faster. The stored slope keeps that sign, but the
    // prediction treats it as 0, so the three frame rates come out equal.
    const float used = std::min(d.dFpsPerReso, 0.0f);

    // 5. A steep slope predicts frame rates below zero; no setting runs slower than standing still.
    const float fpsDown = std::max(0.0f, fps + used * (S(down) - S(cur)));
    const float fpsUp = std::max(0.0f, fps + used * (S(up) - S(cur)));

    // 6.
    const auto weight = [&](float f, float score) {
        // With physicalDpi 400, score 400, 30 of 60 fps and a resoScorePower of 2, q is 1 and w is
        // 0.5 squared, 0.25.
        const double q = std::pow(static_cast<double>(score) / physicalDpi, static_cast<double>(r.resolutionPremium));
        const double w = std::pow(static_cast<double>(f) / maxFps * q, static_cast<double>(r.resoScorePower));
        return std::isfinite(w) ? w : 0.0;
    };
    TuningWeights w{weight(fpsDown, S(down)), weight(fps, S(cur)), weight(fpsUp, S(up)), downOnly};
    lastWeights_ = w;
    const double total = w.down + w.stay + (downOnly ? 0.0 : w.up);

    // 7.
    const double pick = tuningRandom_.Next01();
    double toDown, toStay;
    if (total > 0) {
        // Cumulative limits: weights 1, 2, 1 give 0.25 and 0.75, so a pick of 0.6 stays. With
        // downOnly, toStay is exactly 1 and up has no share.
        toDown = w.down / total;
        toStay = (w.down + w.stay) / total;
    } else {
        toDown = downOnly ? 0.5 : 1.0 / 3.0;
        toStay = downOnly ? 1.0 : 2.0 / 3.0;
    }
    const Setting choice = pick < toDown ? down : pick < toStay ? cur : up;
    Log::InfoF("TryChangeResolution: fps={:.2f} maxFps={:.2f} slope={:.4f} w(down,stay,up)=({:.3g},{:.3g},{:.3g}){} -> {}",
               fps, maxFps, used, w.down, w.stay, w.up, downOnly ? " down only" : "",
               choice == cur ? "stay" : choice == down ? "down" : "up");

    // 8.
    d.prevFps = fps;
    d.prevUrpDpi = cur.dpi;
    d.prevMsaa = cur.msaa;
    d.prevShadowCascadeEnabled = cur.cascades;
    TryApplyResolution(choice.dpi, choice.msaa, choice.cascades, fps);
}

void SystemService::TryApplyResolution(float newDpi, std::int32_t newMsaa, bool newCascades, float fps) {
    SaveData& d = saveData_;
    if (newDpi == d.urpDpi && newMsaa == d.msaa && newCascades == d.shadowCascadeEnabled) return;
    const float oldDpi = d.urpDpi;
    const std::int32_t oldMsaa = d.msaa;
    const bool oldCascades = d.shadowCascadeEnabled;
    // The dpi that took effect is kept, since ApplyResolution can limit or raise the request; the
    // next candidates start from it.
    d.urpDpi = ApplyResolution(newDpi, newMsaa, newCascades);
    Log::Info(fmt::format("TryApplyResolution: fps={:.2f} dpi: {} -> {} aa: {} -> {} shadow: {} -> {}", fps, oldDpi,
                          d.urpDpi, oldMsaa, newMsaa, oldCascades, newCascades));
    d.msaa = newMsaa;
    d.shadowCascadeEnabled = newCascades;
    Save();
}

float SystemService::ApplyResolution(float dpi, std::int32_t msaa, bool cascades) {
    const ResolutionSettings& r = resolutionSettings_;
    const float physicalDpi = PhysicalDpi();
    const int pw = screen_.width, ph = screen_.height;
    if (pw <= 0 || ph <= 0) {
        Log::ErrorF("SetReso: the screen is {}x{}; the resolution is left as it is", pw, ph);
        return dpi;
    }
    // 1.
    float scale = dpi / physicalDpi;
    // A physical dpi of zero makes the ratio unusable; full size serves instead.
    if (!std::isfinite(scale) || scale <= 0) scale = 1;
    float w = scale * static_cast<float>(pw), h = scale * static_cast<float>(ph);
    // On a screen taller than wide, minVmin is a floor for the width. A 1080x2400 screen of 400
    // dpi, asked for 200 with a floor of 720, goes from 540 to 720 wide and 1600 high; the dpi
    // returned is about 267.
    if (w < h && w < r.minVmin) {
        scale = r.minVmin / static_cast<float>(pw);
        w = r.minVmin;
        h = scale * static_cast<float>(ph);
    }
    const float longer = std::max(w, h);
    // 2.
    int index = -1;
    for (std::size_t i = 0; i < r.urpAssets.size(); ++i) {
        const int res = r.urpAssets[i]->mainLightShadowmapResolution;
        // Looks for the smallest shadow map strictly larger than the longer side: among 1024, 2048
        // and 4096, a side of 1600 takes 2048, and one of exactly 2048 takes 4096.
        if (static_cast<float>(res) > longer &&
            (index < 0 || res < r.urpAssets[static_cast<std::size_t>(index)]->mainLightShadowmapResolution))
            index = static_cast<int>(i);
    }
    int shadowResolution = pipeline_.shadowResolution;
    if (index >= 0) {
        shadowResolution = r.urpAssets[static_cast<std::size_t>(index)]->mainLightShadowmapResolution;
    } else if (!r.urpAssets.empty()) {
        // None is large enough: the largest; the log names the fallback's index as -1.
        shadowResolution = 0;
        for (const auto& asset : r.urpAssets) shadowResolution = std::max(shadowResolution, asset->mainLightShadowmapResolution);
    } else {
        Log::Error(fmt::format("解像度がありえない: {}", longer));
    }
    // 3.
    const int samples = msaa == 1 || msaa == 2 || msaa == 4 ? msaa : 1;
    const float shadowDistance = shadowDistanceOverride_ > 0 ? shadowDistanceOverride_ : r.GetShadowDistance(cascades);
    // 4.
    const float finalScale = std::min(scale, 1.0f);
    // 1080 wide at a scale of 0.75 is 810 and becomes 812.
    const int pixelW = RoundUp4(static_cast<float>(pw) * finalScale);
    const int pixelH = RoundUp4(static_cast<float>(ph) * finalScale);
    // 5.
    Log::Info(fmt::format("SetReso: {}x{} physicalDpi={} settingDpi={} {}x{} scale={} shadow={} msaa={} index={} cascadeS={}",
                          pixelW, pixelH, physicalDpi, dpi, pw, ph, finalScale, shadowResolution, samples, index, cascades));
    // 6.
    pipeline_.renderScale = finalScale;
    pipeline_.pixelWidth = pixelW;
    pipeline_.pixelHeight = pixelH;
    pipeline_.msaa = samples;
    pipeline_.cascadeCount = cascades ? 2 : 1;
    pipeline_.shadowDistance = shadowDistance;
    pipeline_.shadowResolution = shadowResolution;
    pipeline_.assetIndex = index;
    ApplyPipeline();
    return physicalDpi * finalScale;
}

// Reads pipeline_, so its fields must be filled first. A set renderPipelineApplier_ replaces all
// the RenderQuality calls.
void SystemService::ApplyPipeline() {
    if (renderPipelineApplier_) {
        renderPipelineApplier_(pipeline_);
        return;
    }
    using engine::RenderQuality;
    // The desktop cannot change the screen's mode: the renderer draws the scene at the tuned size
    // and scales it to the window.
    if (screen_.width > 0 && pipeline_.pixelWidth > 0)
        RenderQuality::SetRenderScale(static_cast<float>(pipeline_.pixelWidth) / static_cast<float>(screen_.width));
    RenderQuality::SetMsaaSamples(pipeline_.msaa);
    RenderQuality::SetShadowCascades(pipeline_.cascadeCount);
    RenderQuality::SetShadowDistance(pipeline_.shadowDistance);
    if (pipeline_.shadowResolution > 0) RenderQuality::SetShadowResolution(pipeline_.shadowResolution);
    RenderQuality::SetOpaqueTexture(pipeline_.opaqueTexture);
}

}  // namespace Quarn::Vimmo
