/*
 * Draws the ad, review, connection and debug screens over the game with ImGui and passes presses
 * on them back to the ad network, the review dialog or the service. Draw runs once a frame, inside
 * an ImGui frame, and picks the screens from the state those objects report. What carries over
 * between frames here is the smoothed frame time and the outcome of the last rewarded ad. Run
 * starts debug actions by name, and the ones that wait for an ad continue as routines on the
 * service. Sizes scale with the shorter screen side, 540 units across.
 */
#include "app/ServicesOverlay.h"

#include "engine/core/Log.h"
#include "engine/platform/Reachability.h"
#include "engine/render/RenderSettings.h"
#include "services/framework/AdService.h"
#include "services/framework/LocalAdNetwork.h"
#include "services/framework/StoreReview.h"
#include "services/framework/SystemService.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

namespace app {

using Quarn::Vimmo::AdFormat;

namespace {

// The game's palette: the banners' gold on dark brown, the night-blue backdrop.
const ImU32 kGold = IM_COL32(255, 219, 77, 255);
const ImU32 kGoldOutline = IM_COL32(89, 31, 13, 255);
const ImU32 kNight = IM_COL32(26, 31, 77, 235);
const ImU32 kPanel = IM_COL32(36, 44, 104, 250);
const ImU32 kWhite = IM_COL32(245, 245, 255, 255);
const ImU32 kRed = IM_COL32(242, 77, 77, 255);
const ImU32 kGreen = IM_COL32(90, 200, 110, 255);

// A full-screen, undecorated ImGui window whose draw list and buttons the screens use.
bool BeginLayer(const char* name, float w, float h, bool takesInput = true) {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(w, h));
    // NoBringToFrontOnFocus stops a press on one layer from raising it over the others, and
    // NoSavedSettings keeps these windows out of ImGui's settings file.
    ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                             ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (!takesInput) flags |= ImGuiWindowFlags_NoInputs;
    // Edge to edge: no padding or border clips the screen's margins.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    // ImGui needs an End for each Begin, whatever Begin returns, so callers may ignore the result
    // but must always call End.
    const bool shown = ImGui::Begin(name, nullptr, flags);
    // Begin has already taken both values, so they are popped here and don't leak into later
    // windows.
    ImGui::PopStyleVar(2);
    return shown;
}

// Text centred on a point, with the banners' outline.
void Label(ImDrawList* d, float size, ImVec2 centre, ImU32 colour, const std::string& text, ImU32 outline = kGoldOutline) {
    ImFont* font = ImGui::GetFont();
    // The huge maximum width and the zero wrap width measure the text as it stands, neither cut
    // nor wrapped.
    const ImVec2 extent = font->CalcTextSizeA(size, 1e9f, 0, text.c_str());
    const ImVec2 at(centre.x - extent.x / 2, centre.y - extent.y / 2);
    // The outline's offset grows with the text but stays at least one pixel: size 72 gives 4, and
    // size 18 or less gives 1.
    const float o = std::max(1.0f, size / 18);
    // An outline colour with zero alpha, such as plain 0, skips this step. Otherwise the text is
    // drawn eight times around its place, and the coloured copy must follow so that it lies on
    // top.
    if ((outline >> IM_COL32_A_SHIFT) != 0)
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (dx || dy) d->AddText(font, size, ImVec2(at.x + dx * o, at.y + dy * o), outline, text.c_str());
    d->AddText(font, size, at, colour, text.c_str());
}

// A rounded button drawn in the game's colours; true when clicked.
bool Button(ImDrawList* d, const char* id, ImVec2 min, ImVec2 max, ImU32 fill, const std::string& text, float size) {
    // ImGui places the next item at the cursor, so this puts the press area exactly under the
    // rectangle drawn below.
    ImGui::SetCursorScreenPos(min);
    const bool clicked = ImGui::InvisibleButton(id, ImVec2(max.x - min.x, max.y - min.y));
    const bool hovered = ImGui::IsItemHovered();
    // The shadow is the same rectangle moved down by 12% of the text size, drawn first so that the
    // button covers its upper part.
    d->AddRectFilled(ImVec2(min.x, min.y + size * 0.12f), ImVec2(max.x, max.y + size * 0.12f), IM_COL32(0, 0, 0, 120), size * 0.4f);
    // Hovering brightens the fill by setting bits in each colour channel, which can't overflow
    // into the next one as an addition could. The green (90, 200, 110) becomes (94, 222, 126), and
    // the zero alpha in the mask leaves the opacity unchanged.
    d->AddRectFilled(min, max, hovered ? (fill | IM_COL32(30, 30, 30, 0)) : fill, size * 0.4f);
    Label(d, size, ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2), kWhite, text, IM_COL32(0, 0, 0, 160));
    return clicked;
}

}  // namespace

float ServicesOverlay::BannerHeight(float w, float h) const {
    // On a 1080 x 1920 screen the scale is 2 and the banner takes 112 pixels; a hidden banner
    // takes none. A full-screen ad is not considered here, though Draw leaves the banner unpainted
    // during one.
    return network_.BannerVisible() ? 56 * std::min(w, h) / 540.0f : 0;
}

void ServicesOverlay::Tap(const engine::Vec2& position, float w, float h, double time) {
    service_.GetHiddenCommand().Tap(position, w, h, time);
}

// True means that the name was recognised, not that the action has finished: the two ad actions
// only start a routine here.
bool ServicesOverlay::Run(const std::string& action) {
    if (action == "interstitial") {
        service_.StartRoutine(CoShowInterstitialNow());
    } else if (action == "rewarded") {
        service_.StartRoutine(CoShowRewardedNow());
    } else if (action == "review") {
        service_.RequestInAppReviewForDebug();
    } else if (action == "debug") {
        service_.ShowDebugMenu();
    } else if (action == "offline") {
        // This is a toggle, so running the action a second time brings the connection back.
        engine::Reachability::SetReachable(!engine::Reachability::IsReachable());
    } else {
        return false;
    }
    return true;
}

engine::Routine ServicesOverlay::CoShowInterstitialNow() {
    // There is no time limit, so the routine waits for as long as no ad is ready. It reads members
    // through this, so the overlay must outlive it.
    co_await engine::WaitUntil([this] { return service_.InterstitialReady(); });
    // Interval 0: due now, whatever the pacing.
    co_await service_.CoTryShowInterstitial(0, std::string("debug"));
}

engine::Routine ServicesOverlay::CoShowRewardedNow() {
    // The load is requested before the wait and again at each check, so the wait doesn't hang on
    // one request alone.
    service_.LoadRewarded();
    co_await engine::WaitUntil([this] {
        service_.LoadRewarded();
        return service_.RewardedReady();
    });
    co_await service_.CoShowRewarded();
    // Read only after the show routine has ended, so that the flag speaks of this ad. The debug
    // menu prints the stored text.
    lastReward_ = service_.LastRewardedReceived() ? "reward granted" : "no reward";
    engine::Log::InfoF("ServicesOverlay: the rewarded ad ended: {}", lastReward_);
}

void ServicesOverlay::Draw(float w, float h, float frameMs) {
    // The first frame sets the average directly, and later ones move it 5% of the way: from 16 ms,
    // a 36 ms frame gives 17 ms. It is updated even while the frame rate view is off, so the
    // figure has settled when the view opens.
    smoothedMs_ = smoothedMs_ <= 0 ? frameMs : smoothedMs_ + (frameMs - smoothedMs_) * 0.05f;
    // The conditions are tested separately, so several screens can show in one frame. The
    // exception is the banner, which gives way to a full-screen ad.
    if (network_.BannerVisible() && !network_.Current()) DrawBanner(w, h);
    if (service_.LevelMoveDebugEnabled()) DrawLevelButtons(w, h);
    if (service_.FpsViewEnabled()) DrawFpsView(frameMs);
    if (network_.Current()) DrawFullScreenAd(w, h);
    const Quarn::Vimmo::AdService* ads = service_.GetAdService();
    // The ad service pointer may be null, in which case the emergency layer is left out.
    if (ads && ads->AnyVisible()) DrawEmergency(w, h);
    if (const auto* window = service_.GetNoConnectionWindow(); window && window->Shown()) DrawNoConnection(w, h);
    if (review_.DialogShown()) DrawReview(w, h);
    if (service_.DebugMenuShown()) DrawDebugMenu(w, h, frameMs);
}

void ServicesOverlay::DrawFullScreenAd(float w, float h) {
    // Dereferenced without a test: Draw calls this method only while an ad is current, and any
    // other caller must check the same.
    const auto& ad = *network_.Current();
    const float u = std::min(w, h) / 540.0f;  // the layout's unit: a 540-wide portrait screen
    BeginLayer("##fullscreen_ad", w, h);
    ImDrawList* d = ImGui::GetWindowDrawList();
    // A night sky with the game's field and a ragdoll's silhouette, as the house ads show.
    d->AddRectFilledMultiColor(ImVec2(0, 0), ImVec2(w, h), IM_COL32(40, 56, 130, 255), IM_COL32(40, 56, 130, 255),
                               IM_COL32(14, 18, 48, 255), IM_COL32(14, 18, 48, 255));
    // The field is a trapezoid, narrow at the top and 5% wider than the screen on each side at the
    // bottom, which gives it depth. The pale strip under it continues from the same lower corners.
    const float fieldTop = h * 0.62f;
    d->AddQuadFilled(ImVec2(w * 0.12f, fieldTop), ImVec2(w * 0.88f, fieldTop), ImVec2(w * 1.05f, h * 0.80f),
                     ImVec2(-w * 0.05f, h * 0.80f), IM_COL32(120, 190, 95, 255));
    d->AddQuadFilled(ImVec2(-w * 0.05f, h * 0.80f), ImVec2(w * 1.05f, h * 0.80f), ImVec2(w * 1.05f, h * 0.83f),
                     ImVec2(-w * 0.05f, h * 0.83f), IM_COL32(230, 240, 220, 255));
    // Draws a figure standing at x with scale s, measuring every part upwards from the ground line
    // y. At s = 1.2 and u = 1 the head's centre is 114 pixels above the ground.
    const auto figure = [&](float x, float s, ImU32 c) {
        const float y = fieldTop + 10 * u;
        d->AddCircleFilled(ImVec2(x, y - 95 * s * u), 16 * s * u, c);
        d->AddLine(ImVec2(x, y - 80 * s * u), ImVec2(x, y - 35 * s * u), c, 14 * s * u);
        d->AddLine(ImVec2(x, y - 35 * s * u), ImVec2(x - 18 * s * u, y), c, 10 * s * u);
        d->AddLine(ImVec2(x, y - 35 * s * u), ImVec2(x + 20 * s * u, y - 4 * s * u), c, 10 * s * u);
        d->AddLine(ImVec2(x, y - 70 * s * u), ImVec2(x - 30 * s * u, y - 55 * s * u), c, 8 * s * u);
        d->AddLine(ImVec2(x, y - 70 * s * u), ImVec2(x + 32 * s * u, y - 82 * s * u), c, 8 * s * u);
    };
    figure(w * 0.35f, 1.2f, IM_COL32(80, 150, 255, 255));
    figure(w * 0.66f, 1.0f, IM_COL32(240, 90, 80, 255));
    const auto [title, line] = network_.Creative(ad.creative);
    Label(d, 72 * u, ImVec2(w / 2, h * 0.22f), kGold, title);
    Label(d, 30 * u, ImVec2(w / 2, h * 0.31f), kWhite, line, IM_COL32(0, 0, 0, 200));
    // The body is the ad: a press on it is a click.
    ImGui::SetCursorScreenPos(ImVec2(0, h * 0.15f));
    // The press area runs from 15% to 75% of the height. The close button ends at 64 units, at
    // most 12% of the height, and the green button starts at 86%, so neither overlaps it.
    if (ImGui::InvisibleButton("##ad_body", ImVec2(w, h * 0.6f))) network_.Click(ad.format);
    Button(d, "##install", ImVec2(w * 0.25f, h * 0.86f), ImVec2(w * 0.75f, h * 0.86f + 64 * u), kGreen, "PLAY FREE", 34 * u);
    d->AddRectFilled(ImVec2(12 * u, 12 * u), ImVec2(60 * u, 40 * u), IM_COL32(0, 0, 0, 150), 6 * u);
    // Outline 0 has no alpha, so Label draws the text alone.
    Label(d, 20 * u, ImVec2(36 * u, 26 * u), kWhite, "AD", 0);
    if (ad.format == AdFormat::Rewarded) {
        const float length = network_.Settings().rewardedLength;
        // The lower bound on the length prevents a division by zero, and the clamp keeps the bar
        // within the screen. With a length of 30, an elapsed time of 7.5 fills a quarter of the
        // width.
        const float done = std::clamp(ad.elapsed / std::max(length, 0.01f), 0.0f, 1.0f);
        d->AddRectFilled(ImVec2(0, h - 10 * u), ImVec2(w * done, h), kGold);
        // Rounding up keeps the countdown from reading 0 while time is left: 4.2 seconds shows as
        // 5.
        const std::string state = ad.rewarded ? "REWARD GRANTED!" : "Reward in " + std::to_string(int(std::ceil(network_.SecondsLeft()))) + " s";
        Label(d, ad.rewarded ? 44 * u : 30 * u, ImVec2(w / 2, h * 0.40f), ad.rewarded ? kGold : kWhite, state,
              ad.rewarded ? kGoldOutline : IM_COL32(0, 0, 0, 200));
    }
    const ImVec2 closeMin(w - 64 * u, 12 * u), closeMax(w - 12 * u, 64 * u);
    if (network_.CanClose()) {
        // Nothing below reads ad any more, so closing it here can't leave the rest of the method
        // using an ad that has ended.
        if (Button(d, "##close", closeMin, closeMax, IM_COL32(0, 0, 0, 170), "X", 30 * u)) network_.Close();
    } else {
        // Until closing is allowed, the same spot shows the seconds left. These are shapes only,
        // with no ImGui item, so a press here closes nothing.
        d->AddCircleFilled(ImVec2((closeMin.x + closeMax.x) / 2, (closeMin.y + closeMax.y) / 2), 24 * u, IM_COL32(0, 0, 0, 140));
        Label(d, 26 * u, ImVec2((closeMin.x + closeMax.x) / 2, (closeMin.y + closeMax.y) / 2), kWhite,
              std::to_string(int(std::ceil(network_.SecondsLeft()))), 0);
    }
    ImGui::End();
}

void ServicesOverlay::DrawBanner(float w, float h) {
    const float u = std::min(w, h) / 540.0f;
    const float bh = BannerHeight(w, h);  // the layout leaves this strip at the bottom free
    (void)u;
    // The window covers just the strip, unlike the full-screen layers, so the screen above it
    // stays free for other input.
    ImGui::SetNextWindowPos(ImVec2(0, h - bh));
    ImGui::SetNextWindowSize(ImVec2(w, bh));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##banner", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::PopStyleVar(2);
    ImDrawList* d = ImGui::GetWindowDrawList();
    const engine::Vec4 bg = network_.BannerBackground();
    d->AddRectFilled(ImVec2(0, h - bh), ImVec2(w, h), ImGui::ColorConvertFloat4ToU32(ImVec4(bg.x, bg.y, bg.z, bg.w)));
    // The icon is a square set in by 8 units: with the banner 56 units high, its side is 40.
    d->AddRectFilled(ImVec2(8 * u, h - bh + 8 * u), ImVec2(8 * u + bh - 16 * u, h - 8 * u), kNight, 8 * u);
    Label(d, 22 * u, ImVec2(8 * u + (bh - 16 * u) / 2, h - bh / 2), kGold, "Z");
    const auto [title, line] = network_.Creative(network_.BannerCreative());
    // Both lines are placed by their distance from the bottom edge, so the title at 66% of the
    // strip's height sits above the text at 28%.
    Label(d, 24 * u, ImVec2(w / 2, h - bh * 0.66f), kNight, title, 0);
    Label(d, 17 * u, ImVec2(w / 2, h - bh * 0.28f), IM_COL32(30, 30, 40, 255), line, 0);
    ImGui::SetCursorScreenPos(ImVec2(0, h - bh));
    // The whole strip acts as one button. ImGui rejects an item of zero size, so this method
    // relies on Draw calling it only while the banner is visible and its height is above zero.
    if (ImGui::InvisibleButton("##banner_body", ImVec2(w, bh))) network_.Click(AdFormat::Banner);
    ImGui::End();
}

void ServicesOverlay::DrawEmergency(float w, float h) {
    const float u = std::min(w, h) / 540.0f;
    BeginLayer("##emergency", w, h);
    ImDrawList* d = ImGui::GetWindowDrawList();
    ImGui::SetCursorScreenPos(ImVec2(0, 0));
    // The press area is the entire screen, although the prompt takes up only the bottom 12%. The
    // service is fetched and tested again at the moment of the press.
    if (ImGui::InvisibleButton("##emergency_button", ImVec2(w, h)))
        if (auto* ads = service_.GetAdService()) ads->PressEmergencyButton();
    d->AddRectFilled(ImVec2(0, h * 0.88f), ImVec2(w, h), IM_COL32(0, 0, 0, 170));
    Label(d, 30 * u, ImVec2(w / 2, h * 0.94f), kWhite, "Tap to continue  >", 0);
    ImGui::End();
}

void ServicesOverlay::DrawReview(float w, float h) {
    const float u = std::min(w, h) / 540.0f;
    BeginLayer("##review", w, h);
    ImDrawList* d = ImGui::GetWindowDrawList();
    d->AddRectFilled(ImVec2(0, 0), ImVec2(w, h), IM_COL32(0, 0, 0, 140));
    // The panel is 440 by 340 units around the screen's centre, and what follows is placed from
    // its top or bottom edge.
    const ImVec2 min(w / 2 - 220 * u, h / 2 - 170 * u), max(w / 2 + 220 * u, h / 2 + 170 * u);
    d->AddRectFilled(ImVec2(min.x, min.y + 8 * u), ImVec2(max.x, max.y + 8 * u), IM_COL32(0, 0, 0, 120), 28 * u);
    d->AddRectFilled(min, max, kPanel, 28 * u);
    d->AddRect(min, max, kGold, 28 * u, 0, 4 * u);
    Label(d, 40 * u, ImVec2(w / 2, min.y + 55 * u), kGold, "Enjoying Zorbatek?");
    Label(d, 24 * u, ImVec2(w / 2, min.y + 110 * u), kWhite, "Tap a star to rate the game", 0);
    for (int i = 1; i <= 5; ++i) {
        // The third star is centred and the others are 72 units apart, so the first lies 144 units
        // to the left and the fifth as far to the right.
        const ImVec2 c(w / 2 + (i - 3) * 72 * u, min.y + 190 * u);
        ImGui::SetCursorScreenPos(ImVec2(c.x - 30 * u, c.y - 30 * u));
        // All five buttons share one label, so the pushed number is what gives each its own ImGui
        // id. Without it their presses would be mixed up.
        ImGui::PushID(i);
        if (ImGui::InvisibleButton("##star", ImVec2(60 * u, 60 * u))) review_.Answer(i);
        const bool hovered = ImGui::IsItemHovered();
        ImGui::PopID();
        ImVec2 points[10];
        for (int k = 0; k < 10; ++k) {
            // Ten points, 36 degrees apart, start straight up, since y grows downwards on the
            // screen. Even points lie 28 units out and odd ones 12, which makes the five tips and
            // the notches between them.
            const float a = -1.5708f + float(k) * 0.6283f;
            const float r = (k % 2 ? 12.0f : 28.0f) * u;
            points[k] = ImVec2(c.x + std::cos(a) * r, c.y + std::sin(a) * r);
        }
        d->AddConvexPolyFilled(points, 10, hovered ? kGold : IM_COL32(255, 219, 77, 200));
        // Triangles from the centre to each pair of neighbouring points follow the notches; the
        // remainder joins point 9 back to point 0.
        for (int k = 0; k < 10; ++k) d->AddTriangleFilled(c, points[k], points[(k + 1) % 10], hovered ? kGold : IM_COL32(255, 219, 77, 200));
    }
    // Declining is reported as 0, which no star can send, as they count from 1.
    if (Button(d, "##later", ImVec2(w / 2 - 110 * u, max.y - 80 * u), ImVec2(w / 2 + 110 * u, max.y - 26 * u),
               IM_COL32(90, 100, 160, 255), "Not now", 26 * u))
        review_.Answer(0);
    ImGui::End();
}

void ServicesOverlay::DrawNoConnection(float w, float h) {
    const float u = std::min(w, h) / 540.0f;
    // This layer has no button of its own. It goes away when Draw finds that the service's window
    // is no longer shown.
    BeginLayer("##no_connection", w, h);
    ImDrawList* d = ImGui::GetWindowDrawList();
    d->AddRectFilled(ImVec2(0, 0), ImVec2(w, h), kNight);
    Label(d, 52 * u, ImVec2(w / 2, h * 0.42f), kRed, "NO CONNECTION", IM_COL32(26, 5, 13, 255));
    Label(d, 24 * u, ImVec2(w / 2, h * 0.50f), kWhite, "The game goes on once you are online", 0);
    ImGui::End();
}

void ServicesOverlay::DrawLevelButtons(float w, float h) {
    const float u = std::min(w, h) / 540.0f;
    BeginLayer("##level_buttons", w, h);
    ImDrawList* d = ImGui::GetWindowDrawList();
    const float y = h * 0.5f;
    // Each button is a 60-unit square, 8 units from its side of the screen and centred on half the
    // height.
    if (Button(d, "##prev", ImVec2(8 * u, y - 30 * u), ImVec2(68 * u, y + 30 * u), IM_COL32(0, 0, 0, 150), "<", 30 * u))
        service_.PressPrevLevelButton();
    if (Button(d, "##next", ImVec2(w - 68 * u, y - 30 * u), ImVec2(w - 8 * u, y + 30 * u), IM_COL32(0, 0, 0, 150), ">", 30 * u))
        service_.PressNextLevelButton();
    ImGui::End();
}

void ServicesOverlay::DrawFpsView(float frameMs) {
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.5f);
    // NoInputs lets presses pass through the readout, and the window fits itself to its text.
    ImGui::Begin("##fps", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
    ImGui::SetWindowFontScale(0.5f);
    // The rate comes from the smoothed time, so it stays readable, while the milliseconds are this
    // frame's own. An average of 20 ms reads as 50 fps, and a zero average prints 0 instead of
    // dividing by it.
    ImGui::Text("%.0f fps  %.1f ms  scale %.2f", smoothedMs_ > 0 ? 1000.0 / double(smoothedMs_) : 0.0, double(frameMs),
                double(engine::RenderQuality::RenderScale()));
    ImGui::End();
}

void ServicesOverlay::DrawDebugMenu(float w, float h, float frameMs) {
    // Position and size are set only when the menu appears, so it can be dragged afterwards. The
    // height of 0 lets ImGui fit it to the content.
    ImGui::SetNextWindowPos(ImVec2(w * 0.06f, h * 0.08f), ImGuiCond_Appearing);
    ImGui::SetNextWindowSize(ImVec2(w * 0.88f, 0), ImGuiCond_Appearing);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0.1f, 0.12f, 0.3f, 0.95f));
    ImGui::PushStyleColor(ImGuiCol_TitleBgActive, ImVec4(0.35f, 0.12f, 0.05f, 1));
    ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.25f, 0.3f, 0.62f, 1));
    // Begin clears this flag when the title bar's close button is pressed, and the end of the
    // method acts on it.
    bool open = true;
    ImGui::Begin("Debug menu", &open, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse);
    ImGui::SetWindowFontScale(0.55f);
    const auto& record = service_.CurrentSaveData();
    const auto& pipe = service_.RenderPipeline();
    ImGui::Text("%.1f ms  (%.0f fps)   build %d", double(frameMs), frameMs > 0 ? 1000.0 / double(frameMs) : 0.0,
                service_.BuildVersion());
    ImGui::Text("resolution %d x %d  scale %.3f  dpi %.0f / %.0f", pipe.pixelWidth, pipe.pixelHeight, double(pipe.renderScale),
                double(record.urpDpi), double(service_.PhysicalDpi()));
    ImGui::Text("msaa %d  cascades %d  shadow %d px  %.0f m", pipe.msaa, pipe.cascadeCount, pipe.shadowResolution,
                double(pipe.shadowDistance));
    ImGui::Text("play %.0f s  level %.1f s  interstitial timer %.0f s", record.totalPlayTime, double(service_.LevelTime()),
                double(service_.InterstitialTimer()));
    // Without an ad service the whole row is left out, including the review state.
    if (const auto* ads = service_.GetAdService())
        ImGui::Text("interstitial %s  rewarded %s  review %s", ads->InterstitialReady() ? "ready" : "-",
                    ads->RewardedReady() ? "ready" : "-", record.reviewRequested ? "asked" : "not yet");
    for (std::size_t i = 0; i < record.testGroupValues.size(); ++i) ImGui::Text("test_group_%zu: %s", i, record.testGroupValues[i].c_str());
    // The error goes through %s, so a percent sign inside it is printed and not read as a format.
    if (!service_.LastError().empty()) ImGui::TextWrapped("last error: %s", service_.LastError().c_str());
    ImGui::Separator();
    // The buttons use the same action names as Run's other callers, so both take one path.
    if (ImGui::Button("Interstitial")) Run("interstitial");
    ImGui::SameLine();
    if (ImGui::Button("Rewarded")) Run("rewarded");
    ImGui::SameLine();
    if (ImGui::Button("Review")) Run("review");
    // Each checkbox edits a local copy read afresh every frame, and the setter runs only on a
    // change. The box therefore follows changes made elsewhere, such as the "offline" action
    // flipping "online".
    bool fps = service_.FpsViewEnabled();
    if (ImGui::Checkbox("frame rate", &fps)) service_.SetEnableFpsView(fps);
    ImGui::SameLine();
    bool levels = service_.LevelMoveDebugEnabled();
    if (ImGui::Checkbox("level buttons", &levels)) service_.SetEnableLevelMoveDebug(levels);
    bool online = engine::Reachability::IsReachable();
    if (ImGui::Checkbox("online", &online)) engine::Reachability::SetReachable(online);
    ImGui::SameLine();
    bool vibration = service_.Vibrator().VibrationEnabled();
    if (ImGui::Checkbox("vibration", &vibration)) service_.Vibrator().SetEnableVibration(vibration);
    if (ImGui::Button("Hide banner")) service_.HideBanner();
    ImGui::SameLine();
    if (ImGui::Button("Reset save data")) service_.ResetSaveData();
    // Empty until a rewarded ad started through Run has ended.
    if (!lastReward_.empty()) ImGui::Text("last rewarded ad: %s", lastReward_.c_str());
    ImGui::End();
    // Matches the three colours pushed above; a new push there must raise this count.
    ImGui::PopStyleColor(3);
    // Hiding waits until the window is ended and the colours are popped, so ImGui's stacks stay
    // balanced in the closing frame too.
    if (!open) service_.HideDebugMenu();
}

}  // namespace app
