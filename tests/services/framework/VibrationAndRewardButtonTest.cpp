// The vibrator's switch and spacing, the toggle button, and the rewarded-ad button.
#include "services/framework/RewardButton.h"
#include "services/framework/SystemService.h"
#include "services/framework/VibrationToggleButton.h"
#include "services/framework/Vibrator.h"

#include "../../engine/platform/TempFolder.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"

#include <gtest/gtest.h>

using Quarn::Vimmo::RewardButton;
using Quarn::Vimmo::Vibrator;
using namespace std::chrono_literals;

namespace {

// Checks vibration and the rewarded-ad button without hardware or ads. A fake device writes each
// pulse into a list owned by the test, and a vibrator built over it takes its time from a clock
// the test moves by hand, so the spacing rule can be checked exactly. The button tests build a
// small scene, feed in ad readiness and pointer events, and look at the ids that the callback
// collected.
class CountingDevice : public Quarn::Vimmo::IVibrationDevice {
public:
    explicit CountingDevice(std::vector<int>& pulses, bool present = true) : pulses_(pulses), present_(present) {}
    bool Present() const override { return present_; }
    void Pulse(int ms) override {
        // Throws before recording, so a failed pulse leaves no trace in the list.
        if (ms < 0) throw std::runtime_error("negative");
        pulses_.push_back(ms);
    }
    // Pulse refuses negative lengths, so -1 can only mean a default pulse.
    void DefaultPulse() override { pulses_.push_back(-1); }

private:
    // The vibrator takes ownership of the device, so results go to a list outside it, which must
    // outlive the vibrator.
    std::vector<int>& pulses_;
    bool present_;
};

}  // namespace

TEST(Vibrator, PulsesCloserThanAnEighthOfASecondAreDroppedAndTheHubObeysTheSwitch) {
    std::vector<int> pulses;
    auto now = std::chrono::steady_clock::time_point{} + 10s;
    // The clock captures now by reference: time stands still until the test adds to it.
    Vibrator vibrator(std::make_unique<CountingDevice>(pulses), [&] { return now; });
    EXPECT_TRUE(vibrator.Enabled);
    vibrator.VibrateWeak();
    now += 50ms;
    vibrator.VibrateStrong();  // 0.05 s later: dropped
    now += 100ms;
    // This is 100 ms after the dropped pulse but 150 ms after the first. It passes because the 125
    // ms gap is measured from the last pulse that reached the device; a dropped one does not
    // restart it.
    vibrator.VibrateStrong();
    EXPECT_EQ(pulses, (std::vector<int>{16, 125}));

    zorbatek_test::TempFolder folder;
    engine::DataFolder::SetPath(folder.Path());
    engine::PreferenceStore store(folder.Join("prefs.json"));
    Quarn::Vimmo::SystemService hub(store);
    hub.SetInstallFolders("", "");
    hub.LoadSaveDataAtStart(std::nullopt);
    hub.SetVibrator(&vibrator);
    // A full second rules out the spacing rule, so the silence that follows must come from the
    // switch.
    now += 1s;
    hub.Vibrator().SetEnableVibration(false);
    hub.Vibrator().VibrateWeak();
    hub.Vibrator().VibrateStrong();
    EXPECT_EQ(pulses.size(), 2u);
    EXPECT_NE(store.GetString(Quarn::Vimmo::SystemService::SaveDataKey).find("\"vibrationEnabled\":false"), std::string::npos);
    hub.Vibrator().SetEnableVibration(true);
    // The clock has not moved since the two silenced calls, so this pulse also shows that those
    // did not count towards the spacing.
    hub.Vibrator().VibrateWeak();
    EXPECT_EQ(pulses.size(), 3u);
    engine::DataFolder::SetPath("");
}

TEST(Vibrator, WithoutADeviceThereIsNoVibratorAndTheToggleHides) {
    std::vector<int> pulses;
    Vibrator none(std::make_unique<CountingDevice>(pulses, false));
    EXPECT_FALSE(none.Enabled);
    none.VibrateUnityApi();
    EXPECT_TRUE(pulses.empty());
    Quarn::Vimmo::VibrationToggleButton hidden;
    // The first argument says whether a vibrator exists, the second whether the setting is on.
    // Without a vibrator the button hides even though the setting is on.
    hidden.ManualStart(none.Enabled, true);
    EXPECT_FALSE(hidden.Visible());
    // A hidden toggle ignores the click and does not report it.
    hidden.OnClick();
    EXPECT_FALSE(hidden.Clicked());

    Quarn::Vimmo::VibrationToggleButton toggle;
    toggle.ManualStart(true, true);
    EXPECT_EQ(toggle.Sprite(), toggle.onSprite);
    // A click flips the state and the sprite together; the clicked flag then stays up until
    // ResetClicked.
    toggle.OnClick();
    EXPECT_TRUE(toggle.Clicked());
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(toggle.Sprite(), toggle.offSprite);
    toggle.ResetClicked();
    EXPECT_FALSE(toggle.Clicked());
}

TEST(Vibrator, ADeviceErrorIsLoggedAndPassedOnNeverThrown) {
    std::vector<int> pulses;
    Vibrator vibrator(std::make_unique<CountingDevice>(pulses));
    // A length of -1 makes the fake device throw, which stands for a failing platform call.
    vibrator.AndroidWeakDuration = -1;
    std::string told;
    vibrator.OnError = [&](const std::exception& e) { told = e.what(); };
    EXPECT_NO_THROW(vibrator.VibrateWeak());
    EXPECT_EQ(told, "negative");
}

namespace {

// The scene owns the button and its icons, so the fixture keeps plain pointers that stay valid as
// long as the scene does.
class RewardButtonTest : public testing::Test {
protected:
    void SetUp() override {
        engine::GameObject* root = scene.CreateGameObject("Offer");
        button = root->AddComponent<RewardButton>();
        // Each icon gets its own child object, so the button can show or hide one without the
        // others.
        auto image = [&](const char* name) {
            engine::GameObject* o = engine::GameObject::Create(name, root->GetTransform());
            return o->AddComponent<engine::Image>();
        };
        button->baseImage = image("Base");
        button->movieIcon = image("Film");
        button->loadingIcon = image("Spinner");
    }
    void Start(bool free) { button->ManualStart([this](int id) { fired.push_back(id); }, free, "", 7, nullptr); }

    engine::Scene scene{"Ui"};
    RewardButton* button = nullptr;
    std::vector<int> fired;
    engine::PointerEventData e;
};

}  // namespace

TEST_F(RewardButtonTest, AFreeButtonFiresWithoutAnAdAndOneThatCostsAnAdWaitsForIt) {
    Start(true);
    // False means no ad is ready. A free button does not need one, so it neither shows loading nor
    // refuses the press.
    button->ManualUpdate(false, 0.1f);
    EXPECT_FALSE(button->Loading());
    button->OnPointerDown(e);
    EXPECT_EQ(fired, std::vector<int>{7});

    Start(false);
    button->movieIcon->GetGameObject()->SetActive(true);
    button->ManualUpdate(false, 0.25f);
    EXPECT_TRUE(button->Loading());
    EXPECT_TRUE(button->loadingIcon->GetGameObject()->ActiveSelf());
    EXPECT_EQ(button->baseImage->color, button->inactiveColorTint);
    // Pressing while the ad loads is ignored and not queued: the count stays at 1 even after the
    // ad becomes ready, until a new press.
    button->OnPointerDown(e);
    EXPECT_EQ(fired.size(), 1u);
    button->ManualUpdate(true, 0.1f);
    EXPECT_FALSE(button->loadingIcon->GetGameObject()->ActiveSelf());
    EXPECT_EQ(button->baseImage->color, engine::Vec4(1, 1, 1, 1));
    button->OnPointerDown(e);
    EXPECT_EQ(fired.size(), 2u);
    // With Pressed set, a further press does not fire although the ad is ready.
    button->Pressed = true;
    button->OnPointerDown(e);
    EXPECT_EQ(fired.size(), 2u);
}

TEST_F(RewardButtonTest, TheSpinnerTurnsOnceASecondWhileLoading) {
    Start(false);
    for (int i = 0; i < 4; ++i) button->ManualUpdate(false, 0.125f);  // half a turn
    const engine::Quat r = button->loadingIcon->GetTransform()->LocalRotation();
    // Half a turn about z is the quaternion with w = cos 90° = 0 and z = sin 90° = 1. The absolute
    // values are there because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::abs(r.w), 0.0f, 1e-4f);
    EXPECT_NEAR(std::abs(r.z), 1.0f, 1e-4f);
}

TEST_F(RewardButtonTest, WithClicksADragThatEndsOverTheButtonDoesNotFireIt) {
    Start(true);
    int begun = 0, ended = 0;
    // After this call the button fires on click instead of on pointer down, and drags are passed
    // to the two callbacks.
    button->EnableClick([&](engine::PointerEventData&) { ++begun; }, [&](engine::PointerEventData&) { ++ended; });
    button->OnPointerDown(e);
    EXPECT_TRUE(fired.empty());
    button->OnBeginDrag(e);
    e.dragging = true;
    // The click arrives before the drag ends, while the event is still marked as dragging, and
    // that mark is what stops it from firing.
    button->OnPointerClick(e);
    button->OnEndDrag(e);
    EXPECT_TRUE(fired.empty());
    EXPECT_EQ(begun, 1);
    EXPECT_EQ(ended, 1);
    e.dragging = false;
    button->OnPointerClick(e);
    EXPECT_EQ(fired, std::vector<int>{7});
}
