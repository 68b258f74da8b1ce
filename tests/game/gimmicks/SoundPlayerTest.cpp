// The gimmicks' SoundPlayer: its call limit holds for the component's life, its cooldown counts
// game time, and a silent play still counts.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "game/gimmicks/SoundPlayer.h"
#include "services/sound/FakeAudio.h"
#include "services/sound/SoundManager.h"

namespace {

// Each test gets a fresh fake backend, an active scene and a clock at zero. The sound manager is
// left out of the setup, so a test decides with StartManager when plays can be heard.
class GimmickSoundPlayer : public testing::Test {
protected:
    void SetUp() override {
        auto b = std::make_unique<sound_test::FakeBackend>();
        // A plain pointer stays behind because b hands the fake over to AudioBackend below.
        backend = b.get();
        backend->lengths["p1"] = 1.0f;
        engine::AudioBackend::Set(std::move(b));
        engine::Time::Reset();
        engine::Scene::SetActive(&scene);
    }
    void TearDown() override {
        // The manager goes first, while the backend and scene it ran with are still in place.
        manager.reset();
        engine::AudioBackend::Set(nullptr);
        engine::Scene::SetActive(nullptr);
        engine::Time::Reset();
    }
    void StartManager() {
        manager = std::make_unique<Quarn::Vimmo::SoundManager>();
        manager->ManualStart();
    }
    // Needs StartManager first, as manager is null until then. The cast holds because the
    // installed backend is the fake one.
    int Heard() { return static_cast<sound_test::FakeSource&>(manager->SeChannel(0).Source()).playCount; }

    engine::Scene scene{"SoundPlayerTest"};
    sound_test::FakeBackend* backend = nullptr;
    std::unique_ptr<Quarn::Vimmo::SoundManager> manager;
};

TEST_F(GimmickSoundPlayer, TheCallLimitHoldsAcrossDisableAndEnable) {
    StartManager();
    engine::GameObject* g = scene.CreateGameObject("Speaker");
    // Inactive while it is set up, so the play on activation already sees the clip and the limit.
    g->SetActive(false);
    auto* player = g->AddComponent<game::SoundPlayer>();
    player->clipNames = {"p1"};
    player->useMaxCallLimit = true;
    player->maxPlayCalls = 1;
    g->SetActive(true);  // plays on becoming active
    EXPECT_EQ(Heard(), 1);
    g->SetActive(false);
    g->SetActive(true);
    player->Play();
    EXPECT_EQ(Heard(), 1);
    EXPECT_EQ(player->CurrentPlayCount(), 1);
}

TEST_F(GimmickSoundPlayer, ASilentPlayCountsForTheLimitAndTheCooldown) {
    game::SoundPlayer player;
    player.manual = true;
    player.clipNames = {"p1"};
    player.useMaxCallLimit = true;
    player.maxPlayCalls = 1;
    engine::Time::BeginFrame(2.5f);
    player.Play();  // no sound manager: nothing heard, yet accepted
    EXPECT_EQ(player.CurrentPlayCount(), 1);
    EXPECT_FLOAT_EQ(player.LastPlayTime(), 2.5f);
    StartManager();
    // The silent play used up the limit of 1, so nothing is heard even with a manager running.
    player.Play();
    EXPECT_EQ(Heard(), 0);
}

TEST_F(GimmickSoundPlayer, TheCooldownCountsGameTimeFromTheLastAcceptedPlay) {
    StartManager();
    game::SoundPlayer player;
    player.clipNames = {"p1"};
    player.useCooldown = true;
    player.cooldownSeconds = 1;
    struct Call {
        float advance;  // game seconds since the previous call
        bool accepted;
    };
    int expectedCount = 0;
    // The calls fall at 0, 0.5, 1, 1.75 and 2 s, and those at 0, 1 and 2 are accepted. Exactly one
    // second is enough, and a refused call does not restart the wait: counted from 0.5, the call
    // at 1 would come too early.
    for (const Call& c : {Call{0, true}, Call{0.5f, false}, Call{0.5f, true}, Call{0.75f, false}, Call{0.25f, true}}) {
        if (c.advance > 0) engine::Time::BeginFrame(c.advance);
        player.Play();
        expectedCount += c.accepted ? 1 : 0;
        EXPECT_EQ(player.CurrentPlayCount(), expectedCount) << "at " << engine::Time::TimeSinceStart();
        EXPECT_EQ(Heard(), expectedCount);
    }
}

}  // namespace
