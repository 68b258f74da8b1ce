/*
 * Drives the game from start-up to the endless sequence of levels. StartUp connects the services,
 * loads the tables and the saved user data, and must succeed before the per-frame calls do their
 * work. DriverUpdate starts one CoLevel run at a time: it loads a level, waits for an end or a
 * move request, shows the result, updates and saves the progress, and may show an advertisement.
 * The skin and avatar methods change the same user data and request a reload, while the sound
 * methods share a throttle measured on playTime.
 */
#include "game/flow/Main.h"

#include "engine/core/AsyncOperation.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Canvas.h"
#include "game/enemies/EnemyTable.h"
#include "game/flow/LevelComplete.h"
#include "game/flow/LevelFailedBanner.h"
#include "game/flow/LevelTable.h"
#include "game/gimmicks/GimmickUtilities.h"
#include "game/level/Level.h"
#include "game/player/FullScreenInputHandler.h"
#include "game/progression/AvatarTable.h"
#include "game/progression/ChallengerProfileTable.h"
#include "game/progression/SkinTable.h"
#include "game/progression/ViewTable.h"
#include "services/framework/SystemService.h"
#include "services/sound/SoundManager.h"
#include "services/sound/SoundSettings.h"
#include "services/sound/SoundTable.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace game {

using engine::Log;
using Quarn::Vimmo::SoundManager;

namespace {

// Prefers the hub's manager and falls back to the global instance, which callers check for null.
SoundManager* SoundManagerOf(Quarn::Vimmo::SystemService* service) {
    if (service)
        if (SoundManager* m = service->GetSoundManager()) return m;
    return SoundManager::Instance();
}

// The result points into the table's entries and must not outlive them. When an id occurs twice,
// the first entry wins.
const AvatarData* FindAvatar(const AvatarTable& table, std::int32_t id) {
    for (const AvatarData& a : table.Entries())
        if (a.Id() == id) return &a;
    return nullptr;
}

const SkinData* FindSkin(const SkinTable& table, std::int32_t id) {
    for (const SkinData& s : table.Entries())
        if (s.Id() == id) return &s;
    return nullptr;
}

bool Contains(const std::vector<std::int32_t>& ids, std::int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The component of an instance that implements I, if any.
template <class I>
engine::InterfaceRef<I> FindInterface(engine::GameObject& root) {
    // Checks the object's own components before descending into its children, so a match on the
    // root wins over a deeper one.
    for (auto& c : root.Components())
        if (auto r = engine::InterfaceRef<I>::FromComponent(c.get())) return r;
    for (int i = 0; i < root.GetTransform()->ChildCount(); ++i)
        if (auto r = FindInterface<I>(*root.GetTransform()->GetChild(i)->GetGameObject())) return r;
    return {};
}

}  // namespace

Main::Main() = default;

Main::~Main() {
    // The hub may outlive the driver; its buttons must not call into a dead one.
    if (systemService) {
        systemService->OnPrevLevelButton = nullptr;
        systemService->OnNextLevelButton = nullptr;
    }
}

void Main::Reflect(engine::FieldList& f) {
    f("mainUiCanvas", mainUiCanvas);
    f("levelComplete", levelComplete);
    f("levelFailed", levelFailed);
    f("inputHandler", inputHandler);
    f("mainCamera", mainCamera);
}

const game::GameSettings& Main::GameSettings() const {
    // Lets callers read settings before a table is loaded, or after loading failed. Being static,
    // the defaults stay valid for the reference returned.
    static const game::GameSettings defaults;
    return levelTable ? levelTable->Settings() : defaults;
}

Level* Main::GetLevel() const { return level.Get(); }

// A report of 59940/1000 is 59.94 Hz and gives 60.
std::optional<int> Main::TargetFrameRateOf(RefreshRate rate) {
    if (rate.denominator == 0) return std::nullopt;
    // nearbyint rounds exact halves to the even neighbour in the default rounding mode.
    return static_cast<int>(std::nearbyint(static_cast<double>(rate.numerator) / rate.denominator));
}

// 30 steps per second give 1/60 s, 120 give 1/120 s and 1000 give 1/480 s.
float Main::FixedIntervalOf(std::int32_t physicsFps) {
    if (physicsFps < 60) return 1.0f / 60.0f;
    return 1.0f / static_cast<float>(std::min(physicsFps, 480));
}

// --- Start-up ---------------------------------------------------------------------------------

void Main::DriverStart() { started = StartUp(); }

// The order matters: the hub must run before the A/B values are fetched, those values choose the
// level table, and the table names everything loaded after it. A false result leaves started
// unset, so the fixed and rendered updates do nothing for the game.
bool Main::StartUp() {
    // 1. Frame rate from the display; a broken report (denominator 0) keeps the platform's default.
    if (auto fps = TargetFrameRateOf(refreshRate)) {
        engine::Time::SetTargetFrameRate(*fps);
    } else {
        Log::WarningF("Main: the display reports a refresh rate of {}/0; the frame rate is left to the platform",
                      refreshRate.numerator);
    }

    // 2. The services hub with the A/B entries, and the debug level moves.
    if (!systemService) {
        Stop("Main: no SystemService was given; the game cannot save and does not start");
        return false;
    }
    // Hands the hub the A/B entries whose assigned values are read back further down to choose the
    // level table.
    systemService->ManualStart(nullptr, abTests.CreateEntries());
    // Both callbacks capture this, which is why the destructor clears them.
    systemService->OnPrevLevelButton = [this] { RequestPreviousLevel(); };
    systemService->OnNextLevelButton = [this] { RequestNextLevel(); };
    // 3.
    systemService->SetShadowDistanceOverride(16);
    // 4.
    abTests.FetchAssigned(systemService->GetAbTestValueList());

    // 5. A table given beforehand (tools, tests) is kept.
    if (!levelTable) levelTable = LevelTable::Load(abTests.LevelTableName());
    if (!levelTable) {
        Stop("LevelTable_" + abTests.LevelTableName() + " is not found.");
        return false;
    }
    const game::GameSettings& settings = levelTable->Settings();

    // 6.
    engine::Time::SetFixedDeltaTime(FixedIntervalOf(settings.PhysicsFps()));

    // 7.
    if (settings.EnableOverrideMainUiRenderMode())
        if (engine::Canvas* canvas = mainUiCanvas.Get())
            canvas->renderMode = static_cast<engine::Canvas::RenderMode>(settings.OverrideMainUiRenderMode());

    // 8.
    defaultPlayerPrefab = levelTable->LoadPlayerPrefab();
    // The default is kept apart from the current player so that SetSkins and SetAvatar can return
    // to it without loading it again.
    playerPrefab = defaultPlayerPrefab;
    if (!soundTable) soundTable = levelTable->LoadSoundTable();
    enemyTable = levelTable->LoadEnemyTable();
    challengerProfileTable = levelTable->LoadChallengerProfileTable();
    skinTable = levelTable->LoadSkinTable();
    avatarTable = levelTable->LoadAvatarTable();
    auto viewTable = levelTable->LoadViewTable();
    if (viewRoot) viewRoot->SetViewTable(viewTable);
    if (auto cursorPrefab = levelTable->LoadTargetCursorPrefab()) {
        engine::Canvas* canvas = mainUiCanvas.Get();
        // Without a main canvas the cursor is created with no parent.
        engine::GameObject* cursor = engine::Instantiate(*cursorPrefab, canvas ? canvas->GetTransform() : nullptr);
        if (cursor) targetCursor = FindInterface<ITargetCursor>(*cursor);
        if (targetCursor) {
            targetCursor->ManualStart(mainCamera.Get());
        } else {
            // The cursor component comes with the cursors' own work; until then the template is inert.
            Log::Warning("Main: the target cursor template has no cursor component; the cursor is off");
        }
    }

    // 9.
    if (enemyCursorView) enemyCursorView->ManualStart(settings.EnableEnemyCursor(), mainCamera.Get());

    // 10.
    if (soundTable)
        if (SoundManager* sound = SoundManagerOf(systemService)) sound->SetMasterVolume(soundTable->MasterVolume());

    // 11., 12.
    playTime = 0;
    // The stored times are compared with playTime, which was just set back to 0. Old entries would
    // keep their sounds silent until the clock caught up.
    soundNextPlayAllowTimes.clear();
    // An authored 0.5 becomes 1, while 2 stays 2.
    engine::Time::SetTimeScale(std::max(settings.TimeScale(), 1.0f));

    // 13.
    GimmickUtilities::Initialize();

    // 14.
    userData = systemService->LoadUserData<game::UserData>();

    // 15.
    if (settings.PseudoRankingPlayersCount() > 0 && challengerProfileTable && pseudoRankingService)
        pseudoRankingService->ManualStart(viewRoot ? viewRoot->AsViewRoot() : nullptr, *challengerProfileTable,
                                          settings.PseudoRankingPlayersCount(), userData.PseudoRankingScore());

    // 16.
    if (avatarTable && userData.ApplyingAvatarId() != 0) {
        if (const AvatarData* avatar = FindAvatar(*avatarTable, userData.ApplyingAvatarId())) {
            // A failed load keeps the default player for now but leaves the saved id alone, unlike
            // an id that has no table entry.
            if (auto prefab = engine::Resources::Load<engine::Template>(avatar->PrefabPath())) {
                playerPrefab = prefab;
            } else {
                Log::Error("Avatar prefab not found: " + avatar->PrefabPath());
            }
        } else {
            Log::WarningF("Applying avatar not found: {}", userData.ApplyingAvatarId());
            // Changes only the copy in memory; the next Save writes it.
            userData.SetApplyingAvatarId(0);
        }
    }
    return true;
}

// A non-empty stopError keeps DriverUpdate from starting CoLevel and makes a running one leave
// right after LoadLevel. The logging call returns, so callers must leave by themselves.
void Main::Stop(const std::string& error) {
    Log::Exception(error);
    stopError = error;
}

// --- Engine calls -----------------------------------------------------------------------------

void Main::DriverFixedUpdate() {
    Level* l = level.Get();
    // LoadLevel deactivates the old level before destroying it, and this test keeps such a level
    // from being stepped.
    if (!started || !l || !l->GetGameObject()->ActiveInHierarchy()) return;

    bool down = false;
    engine::Vec2 position{0, 0};
    if (FullScreenInputHandler* input = inputHandler.Get()) {
        // GetPointers is in id order: the first is the smallest id.
        auto pointers = input->GetPointers();
        // With no pointer on the screen the level is still stepped, with down false and position
        // (0, 0).
        if (!pointers.empty()) {
            down = pointers.front()->Down();
            position = pointers.front()->NormalizedScreenPosition();
        }
    }
    // While the flag is set, neither the level nor the physics advances. DriverUpdate clears it,
    // so it holds back fixed steps until the next rendered frame at the latest.
    if (skipPhysicsSimulate) return;
    const float dt = engine::Time::FixedDeltaTime();
    // The level goes first so that whatever it changes on its bodies takes part in the simulation
    // of this same step.
    l->ManualFixedUpdate(dt, down, position, GameSettings().PointerSensitivityX(),
                         enemyCursorView ? enemyCursorView->AsEnemyCursorView() : nullptr);
    if (engine::Scene* scene = GetGameObject()->GetScene()) engine::PhysicsWorld::Of(*scene).Simulate(dt);
}

void Main::DriverUpdate() {
    skipPhysicsSimulate = false;
    if (!started) return;
    // The hub's own frame (the engine would call it; here the driver does, first).
    systemService->ManualUpdate(std::min(engine::Time::UnscaledDeltaTime(), 1.0f / 3.0f));
    // CoLevel clears the flag at its end, so a later update starts the next level. After a stop
    // the flag stays set, and stopError blocks a new start as well.
    if (!coLevelRunning && stopError.empty()) {
        coLevelRunning = true;
        StartRoutine(CoLevel());
    }
    const float dt = engine::Time::DeltaTime();
    // Runs on scaled time and advances even when no level is active; the sound throttle depends on
    // it.
    playTime += dt;
    // Looked up afresh in each update because CoLevel replaces the level between frames.
    if (Level* l = level.Get(); l && l->GetGameObject()->ActiveInHierarchy())
        l->ManualUpdate(dt, targetCursor ? targetCursor->AsTargetCursor() : nullptr,
                        enemyCursorView ? enemyCursorView->AsEnemyCursorView() : nullptr);
    if (targetCursor) targetCursor->ManualUpdate(dt);
    if (pseudoRankingService) pseudoRankingService->ManualUpdate(dt);
    if (skinView) {
        skinView->ManualUpdate(dt);
        if (!skinView) skinView.Reset();
    }
}

void Main::DriverAfterFrame() {
    if (FullScreenInputHandler* input = inputHandler.Get()) input->ManualLateUpdate();
}

// --- Level sequence ---------------------------------------------------------------------------

engine::Routine Main::CoLevel() {
    using engine::WaitForSeconds;
    using engine::WaitUntil;
    // 1.
    LoadLevel();
    if (!stopError.empty()) co_return;  // stays "running": the sequence has stopped for good
    // 2.
    // A named awaitable: GCC 12 destroys a temporary one holding a shared_ptr twice.
    auto unloaded = engine::WaitFor(engine::Resources::UnloadUnusedAssets());
    // The new level is already loaded at this point, so the assets it uses are not among the
    // unused ones.
    co_await unloaded;
    // 3. A level destroyed by someone else ends like a reload.
    co_await WaitUntil([this] {
        // Fetched on each check instead of being captured, since the level can be destroyed during
        // the wait.
        Level* l = level.Get();
        return levelMoveRequest.has_value() || !l || l->State() != Level::StateType::None;
    });
    // 4.
    if (targetCursor) targetCursor->Hide();

    const AdsSettings& ads = GameSettings().AdsSettings();
    // Stays empty after a move, which is how step 8 knows to show no advertisement.
    std::optional<float> interval;
    Level* l = level.Get();
    if (levelMoveRequest || !l) {
        // 5. A move is no end of the level: no results, no report, no advertisement. A challenger
        // left this way is over too, so the level that loads next is not taken for one.
        // The index still names the ordinary level due after a challenger: a move on from one
        // loads that level rather than skipping it.
        const std::int32_t move = levelMoveRequest.value_or(0);
        // With index 7 due after a challenger, a move of +1 becomes 0 and loads level 7, while -1
        // still goes back to level 6.
        ApplyLevelMove(isChallengerLevel && move > 0 ? 0 : move);
        levelMoveRequest.reset();
        // Also stores what SetSkins or SetAvatar changed, as they end the level with a move of 0.
        Save();
        skipChallengerCutIn = false;
        matchingPlayer.reset();
        isChallengerLevel = false;
    } else if (l->State() == Level::StateType::Failed) {
        // 6.
        if (LevelFailedBanner* banner = levelFailed.Get()) banner->Show();
        co_await WaitForSeconds(1.5f);
        // The level may have been destroyed during the wait, so the old pointer must not be used.
        // A missing level counts as one without ForceNextOnFailure.
        l = level.Get();
        // A challenger is not retried: its opponent was drawn for one try, and retrying would load
        // an ordinary level in its place.
        if ((l && l->ForceNextOnFailure()) || isChallengerLevel) {
            if (isChallengerLevel) {
                // Its start was reported like any level's, so its end is too.
                systemService->OnLevelFail(true);
                // Records a loss, so LoseInterval sets the wait for the next challenger. The level
                // index stays where it was.
                EndChallenger(2);
            } else {
                // A failure that moves on is reported both as a failure and as an end, and the
                // index advances as after a win.
                systemService->OnLevelFail(true);
                systemService->OnLevelEnd(true);
                IncrementLevelIndex();
            }
            skipChallengerCutIn = false;
            matchingPlayer.reset();
            interval = ads.IntrIntervalCleared();
        } else {
            systemService->OnLevelFail(true);
            // A retry keeps the index and the matched opponent, so LoadLevel brings back the same
            // level and only the cut-in is left out.
            skipChallengerCutIn = true;
            interval = ads.IntrIntervalFailed();
        }
    } else {
        // 7.
        if (LevelComplete* banner = levelComplete.Get()) banner->Show();
        // Taken before the bookkeeping moves the index. With 20 listed levels it is true at index
        // 19 only, not when the loop later reaches its own last entry.
        const bool lastListed = levelTable && userData.LevelIndex() + 1 == static_cast<std::int32_t>(levelTable->LevelNames().size());
        // The bookkeeping of a challenger is done whichever branch its end takes.
        auto levelEnd = [this, lastListed] {
            // Records a win and leaves before IncrementLevelIndex, so the ordinary level that was
            // due comes next.
            if (isChallengerLevel) {
                systemService->OnLevelEnd(true);
                EndChallenger(1);
                return;
            }
            if (cpiTestKit) cpiTestKit->OnLevelEnd(lastListed);
            systemService->OnLevelEnd(true);
            IncrementLevelIndex();
        };
        const AvatarData* unlockAvatar = nullptr;
        // Stays null for id 0, for an avatar already unlocked and for an id the table does not
        // hold; the end then takes one of the other branches.
        if (l->UnlockAvatarId() != 0 && avatarTable && !userData.IsUnlockedAvatar(l->UnlockAvatarId()))
            unlockAvatar = FindAvatar(*avatarTable, l->UnlockAvatarId());
        // The ranking is tested first, so a level with both a ranking and an avatar to unlock
        // shows the ranking.
        if (pseudoRankingService && pseudoRankingService->Enabled() && l->EnableChallenger()) {
            co_await WaitForSeconds(1.0f);
            // Both ranks and the new score are worked out from the old score, before it is
            // overwritten below.
            const std::int32_t rankBefore = pseudoRankingService->CalcPlayerRank(userData.PseudoRankingScore());
            const std::int32_t newScore = pseudoRankingService->CalcWinnerScore(userData.PseudoRankingScore());
            const std::int32_t newRank = pseudoRankingService->CalcPlayerRank(newScore);
            pseudoRankingService->ShowPseudoRanking(*this, newScore, newRank, rankBefore);
            userData.SetPseudoRankingScore(newScore);
            // Both ways through levelEnd save, so the new score is stored before the waits for the
            // ranking and the skin chance.
            levelEnd();
            co_await engine::WaitWhile([this] { return pseudoRankingService && pseudoRankingService->IsShowingRanking(); });
            if (viewRoot) co_await viewRoot->CoSkinGetChance(*this);
        } else if (unlockAvatar) {
            // The id is copied before the waits, so nothing after them needs the pointer into the
            // table.
            const std::int32_t avatarId = unlockAvatar->Id();
            co_await WaitForSeconds(2.0f);
            if (viewRoot) co_await viewRoot->CoAvatarUnlock(*this, avatarId);
            // Comes after the unlock view here, so the index moves and the end is reported once
            // that view is done.
            levelEnd();
        } else {
            co_await WaitForSeconds(3.0f);
            levelEnd();
        }
        skipChallengerCutIn = false;
        matchingPlayer.reset();
        interval = ads.IntrIntervalCleared();
    }
    // 8. The index is read after the level's end moved it.
    if (interval && userData.LevelIndex() >= ads.IntrSkipLevels())
        co_await systemService->CoTryShowInterstitial(*interval, std::nullopt);
    // Lets the next DriverUpdate start the following level.
    coLevelRunning = false;
}

// Replaces the current level. A level already placed under this object comes first, then a
// challenger that is due, then the ordinary level at the saved index. When none can be made, Stop
// is called and level stays empty, which callers detect through stopError.
void Main::LoadLevel() {
    // 1.
    if (LevelComplete* b = levelComplete.Get()) b->Hide();
    if (LevelFailedBanner* b = levelFailed.Get()) b->Hide();
    // 2.
    if (Level* old = level.Get()) {
        // Deactivated at once because Destroy takes effect only at the end of the frame.
        old->GetGameObject()->SetActive(false);
        old->ManualOnDestroy();
        engine::Destroy(old->GetGameObject());
    }
    level.Reset();

    // 3. The one just destroyed is inactive until the frame's end; a placed level is active.
    Level* placed = nullptr;
    for (int i = 0; i < GetTransform()->ChildCount() && !placed; ++i) {
        engine::GameObject* child = GetTransform()->GetChild(i)->GetGameObject();
        if (child->ActiveSelf()) placed = child->GetComponentInChildren<Level>();
    }
    if (placed) {
        Log::Warning("シーンに置いてあるレベルを使います。Resourcesからロードしません。");
        // A placed level leaves the saved index and the challenger record untouched.
        level.Reset(placed);
    } else {
        // 4.
        std::shared_ptr<engine::Template> prefab = LoadChallengerLevelPrefabIfEnable();
        if (prefab) {
            isChallengerLevel = true;
            // The record is cleared and saved when the challenger starts, not when it ends. If the
            // game closes midway, the next one comes after WinInterval level ends, counted from 0.
            userData.SetLastChallengerResult(0);
            userData.SetLevelEndCountSinceLastChallenger(0);
            Save();
        } else {
            // 5.
            isChallengerLevel = false;
            // From index 4 the loop tries 4, 5 and 6, then leaves the index at 7 if none of them
            // loads.
            for (int attempt = 0; attempt < 3 && !prefab; ++attempt) {
                prefab = levelTable->LoadLevelPrefab(userData.LevelIndex());
                // Skipping a level also counts as a level end toward the next challenger, and the
                // new index is saved at once.
                if (!prefab) IncrementLevelIndex();
            }
            if (!prefab) {
                Stop("3回リトライしてもダメだった: " + std::to_string(userData.LevelIndex()));
                return;
            }
        }
        // 6.
        engine::GameObject* instance = engine::Instantiate(*prefab, GetTransform());
        // Looks at the root only; a Level on a child object does not count.
        Level* made = instance ? instance->GetComponent<Level>() : nullptr;
        if (!made) {
            // Removes the unusable instance so that it does not stay in the scene.
            if (instance) engine::Destroy(instance);
            Stop("Main: the level template has no Level component on its root (level index " +
                 std::to_string(userData.LevelIndex()) + ")");
            return;
        }
        level.Reset(made);
    }
    Level* l = level.Get();

    // 7. An opponent kept from a failed try stays.
    if (!matchingPlayer && challengerProfileTable) {
        // The opponent is sought in a fixed order: a ranked match for a challenger-enabled level,
        // then a random ranking player, then a profile drawn from the table.
        if (pseudoRankingService && pseudoRankingService->Enabled() && l->EnableChallenger())
            matchingPlayer = pseudoRankingService->Matching();
        if (!matchingPlayer && pseudoRankingService) matchingPlayer = pseudoRankingService->RandomPlayer();
        // Without the ranking the opponent is still drawn from the profile table.
        if (!matchingPlayer)
            matchingPlayer = PseudoPlayer{-1, 0, std::make_shared<ChallengerProfile>(challengerProfileTable->GetRandomProfile())};
    }
    // 8.
    std::vector<SkinData> skins;
    // Keeps the order of the applied ids and drops those that the table no longer holds.
    if (skinTable)
        for (std::int32_t id : userData.ApplyingSkinIds())
            if (const SkinData* s = FindSkin(*skinTable, id)) skins.push_back(*s);
    // 9.
    bool enableSkinView = false;
    // One unlocked skin or avatar that is still in its table is enough; unlocked ids without an
    // entry do not count.
    if (skinTable)
        for (const SkinData& s : skinTable->Entries()) enableSkinView |= Contains(userData.UnlockedSkinIds(), s.Id());
    if (avatarTable)
        for (const AvatarData& a : avatarTable->Entries()) enableSkinView |= userData.IsUnlockedAvatar(a.Id());
    const bool existsNewSkin = !userData.UncheckedSkinIds().empty() || !userData.UncheckedAvatarIds().empty();
    // 10.
    if (SoundManager* sound = SoundManagerOf(systemService)) sound->StopAll(false);
    // 11.
    l->ManualStart(*this, viewRoot ? viewRoot->AsViewRoot() : nullptr, mainCamera.Get(), playerPrefab.get(), skins,
                   enemyTable.get(), skinTable.get(), matchingPlayer ? matchingPlayer->Profile.get() : nullptr,
                   skinPreviewCaptureService ? skinPreviewCaptureService->AsCaptureService() : nullptr,
                   skipChallengerCutIn, enableSkinView, existsNewSkin);
    // 12.
    if (cpiTestKit) cpiTestKit->OnLevelStart();
    // Looked up again because ManualStart may have ended the level; one that is gone is not
    // reported as started.
    if (Level* started = level.Get()) systemService->OnLevelStart(true, started->EnableOpaqueTexture());
    // Cleared only after ManualStart has received it, so it holds for a single retry.
    skipChallengerCutIn = false;
}

std::shared_ptr<engine::Template> Main::LoadChallengerLevelPrefabIfEnable() {
    const game::ChallengerSettings& challenger = GameSettings().ChallengerSettings();
    if (!challenger.Enable()) return nullptr;
    // With an interval of 3, a count of 2 still gives an ordinary level and a count of 3 inserts
    // the challenger.
    if (userData.LevelEndCountSinceLastChallenger() < challenger.GetInterval(userData)) return nullptr;
    auto name = challenger.GetRandomLevelName();
    if (!name) return nullptr;
    // A template that fails to load gives null, and LoadLevel then takes the ordinary level.
    return engine::Resources::Load<engine::Template>("Levels/" + *name);
}

void Main::IncrementLevelIndex() {
    // Both counters stop at INT_MAX, since adding 1 there would overflow. They are tested apart
    // because challengers reset only the second.
    if (userData.LevelIndex() < INT_MAX) userData.SetLevelIndex(userData.LevelIndex() + 1);
    if (userData.LevelEndCountSinceLastChallenger() < INT_MAX)
        userData.SetLevelEndCountSinceLastChallenger(userData.LevelEndCountSinceLastChallenger() + 1);
    Save();
}

void Main::ApplyLevelMove(std::int32_t move) {
    // No level lies before the first: a move back from index 0 stays there.
    const std::int64_t to = static_cast<std::int64_t>(userData.LevelIndex()) + move;
    // The sum is 64-bit, so index INT_MAX with a move of 1 is clamped to INT_MAX instead of
    // overflowing. Saving is left to the caller.
    userData.SetLevelIndex(static_cast<std::int32_t>(std::clamp<std::int64_t>(to, 0, INT_MAX)));
}

// The result is 1 for a win and 2 for a loss, as ChallengerSettings::GetInterval reads it.
// Resetting the count starts the new wait from here.
void Main::EndChallenger(std::int32_t result) {
    userData.SetLastChallengerResult(result);
    userData.SetLevelEndCountSinceLastChallenger(0);
    Save();
    isChallengerLevel = false;
}

void Main::Save() {
    if (systemService) systemService->SaveUserData(userData);
}

// --- Skins and avatars ------------------------------------------------------------------------

void Main::UnlockSkin(std::int32_t skinId) {
    // An id unknown to the table, or a missing table, changes and saves nothing.
    if (!skinTable || !FindSkin(*skinTable, skinId)) return;
    userData.UnlockSkin(skinId);
    Save();
}

void Main::SetSkins(const std::vector<SkinData>& skins) {
    // Skins and avatars exclude each other: choosing skins brings back the default player and
    // clears the avatar id, while SetAvatar clears the skins.
    playerPrefab = defaultPlayerPrefab;
    std::vector<std::int32_t> ids;
    ids.reserve(skins.size());
    for (const SkinData& s : skins) ids.push_back(s.Id());
    userData.SetApplyingSkinIds(std::move(ids));
    userData.SetUncheckedSkinIds({});
    userData.SetUncheckedAvatarIds({});
    userData.SetApplyingAvatarId(0);
    Save();
    // A move of 0 ends the running level without a result and reloads the same index, this time
    // with the new look.
    levelMoveRequest = 0;
}

void Main::UnlockAvatar(std::int32_t avatarId) {
    if (!avatarTable || !FindAvatar(*avatarTable, avatarId)) return;
    userData.UnlockAvatar(avatarId);
    Save();
}

void Main::SetAvatar(const AvatarData* avatar) {
    if (!avatar) {
        playerPrefab = defaultPlayerPrefab;
        userData.SetApplyingAvatarId(0);
    } else if (auto prefab = engine::Resources::Load<engine::Template>(avatar->PrefabPath())) {
        playerPrefab = prefab;
        userData.SetApplyingAvatarId(avatar->Id());
    } else {
        Log::Error("Avatar prefab not found: " + avatar->PrefabPath());
    }
    userData.SetUncheckedAvatarIds({});
    userData.SetApplyingSkinIds({});
    userData.SetUncheckedSkinIds({});
    Save();
    levelMoveRequest = 0;
}

void Main::OpenSkinView() {
    // An open view is kept, so repeated calls do not stack a second one.
    if (!skinTable || skinView || !viewRoot) return;
    skinView = viewRoot->OpenSkinView(*this, skinPreviewCaptureService ? skinPreviewCaptureService->AsCaptureService() : nullptr,
                                      userData, skinTable.get(), avatarTable.get());
}

// --- Sound ------------------------------------------------------------------------------------

void Main::PlaySe(SE se) {
    if (!soundTable) return;
    // Sounds that are missing or disabled are dropped before the throttle, so they leave no entry
    // in it.
    if (const SoundSettings* s = soundTable->GetSound(se); s && s->Enable()) PlaySoundSettings(*s, 0);
}

void Main::PlayPlayerSe(SE se, const std::string& name, float volumeAttenuation) {
    if (!soundTable) return;
    if (const SoundSettings* s = soundTable->GetPlayerSound(se, name); s && s->Enable())
        PlaySoundSettings(*s, volumeAttenuation);
}

void Main::PlayEnemySe(SE se, const std::string& name, float volumeAttenuation) {
    if (!soundTable) return;
    if (const SoundSettings* s = soundTable->GetEnemySound(se, name); s && s->Enable())
        PlaySoundSettings(*s, volumeAttenuation);
}

bool Main::PassSoundThrottle(const SoundSettings& s) {
    // An interval of 0, below 0 or NaN means no throttle.
    if (!(s.Interval() > 0)) return true;
    // The key is the address of the settings record, so sounds that resolve to the same record
    // share one limit, and the records must stay in place while entries exist.
    auto it = soundNextPlayAllowTimes.find(&s);
    // With an interval of 0.1, a sound played at 2.0 is refused up to and including 2.1. Refused
    // calls do not extend the wait.
    if (it != soundNextPlayAllowTimes.end() && !(playTime > it->second)) return false;
    soundNextPlayAllowTimes[&s] = playTime + s.Interval();
    return true;
}

void Main::PlaySoundSettings(const SoundSettings& s, float volumeAttenuation) {
    // A passed throttle is used up even when no manager is found below. The attenuation is added
    // to the volume, so a negative value makes the sound quieter.
    if (!PassSoundThrottle(s)) return;
    if (auto* manager = SoundManagerOf(systemService))
        manager->PlaySe(s.ClipName(), s.Volume() + volumeAttenuation, false, true, s.Pitch(), 0, false);
}

}  // namespace game
