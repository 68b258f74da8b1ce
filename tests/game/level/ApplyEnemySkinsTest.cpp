// How the level dresses a challenger: the spawner's own skins, else a random set of the catalogue
// with a limb pair (now and then both) from other sets, and nothing from an empty catalogue.
#include "game/level/LevelFixture.h"

#include "engine/core/Random.h"
#include "game/enemies/EnemyChallenger.h"
#include "game/progression/SkinTable.h"

#include <map>
#include <set>
#include <string>

using game::EnemyChallenger;
using game::SkinData;
using game::SkinTable;
using Type = SkinData::Type;
using namespace level_test;

namespace {

// A controller without a body that keeps the skins it is given.
class SkinRecordingControl final : public game::ManControl {
    ZB_COMPONENT(SkinRecordingControl)
public:
    void SetSkins(const std::vector<SkinData>& skins) override {
        ++calls;
        last = skins;
    }
    int calls = 0;
    std::vector<SkinData> last;
};

std::shared_ptr<SkinTable> TablePtr(const char* json) {
    auto t = std::make_shared<SkinTable>();
    engine::ReadContext ctx;
    engine::ReadRecord(*t, engine::Json::parse(json), ctx);
    return t;
}

// Three sets of four parts; set k has ids 10k + type.
const char* kThreeSets = R"({"entries": [
  {"id": 10, "type": 0, "materialName": "Red"}, {"id": 11, "type": 1, "materialName": "Red"},
  {"id": 12, "type": 2, "materialName": "Red"}, {"id": 13, "type": 3, "materialName": "Red"},
  {"id": 20, "type": 0, "materialName": "Blue"}, {"id": 21, "type": 1, "materialName": "Blue"},
  {"id": 22, "type": 2, "materialName": "Blue"}, {"id": 23, "type": 3, "materialName": "Blue"},
  {"id": 30, "type": 0, "materialName": "Gold"}, {"id": 31, "type": 1, "materialName": "Gold"},
  {"id": 32, "type": 2, "materialName": "Gold"}, {"id": 33, "type": 3, "materialName": "Gold"}]})";

}  // namespace

class ApplyEnemySkinsTest : public LevelTest {
protected:
    void SetUp() override {
        LevelTest::SetUp();
        engine::GameObject* g = scene.CreateGameObject("Challenger", levelObject->GetTransform());
        control = g->AddComponent<SkinRecordingControl>();
        challenger = g->AddComponent<EnemyChallenger>();
        challenger->control = control;
    }
    SkinRecordingControl* control = nullptr;
    EnemyChallenger* challenger = nullptr;
};

TEST_F(ApplyEnemySkinsTest, AnEmptyCatalogueDressesNobody) {
    const auto empty = TablePtr(R"({"entries": []})");
    engine::LogCapture log;
    level->ApplyEnemySkins(*challenger, *empty, {});
    EXPECT_EQ(control->calls, 0);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 0) << "no set is drawn from an empty table";
    // The spawner's own skins need no catalogue entries.
    const std::vector<SkinData> own = TablePtr(R"({"entries": [{"id": 7, "type": 1, "materialName": "Own"}]})")->Entries();
    level->ApplyEnemySkins(*challenger, *empty, own);
    ASSERT_EQ(control->calls, 1);
    ASSERT_EQ(control->last.size(), 1u);
    EXPECT_EQ(control->last[0].Id(), 7);
}

TEST_F(ApplyEnemySkinsTest, ARandomSetWithLimbsFromOtherSetsAThirdOfTheTime) {
    const auto tablePtr = TablePtr(kThreeSets);
    const SkinTable& table = *tablePtr;
    engine::Random::InitState(7);
    const int draws = 900;
    int oneMixed = 0, bothMixed = 0;
    std::set<int> heads;
    for (int i = 0; i < draws; ++i) {
        level->ApplyEnemySkins(*challenger, table, {});
        ASSERT_EQ(control->last.size(), 4u);
        std::map<Type, int> id;
        for (const SkinData& s : control->last) id[s.SkinType()] = s.Id();
        ASSERT_EQ(id.size(), 4u) << "one of each part";
        const int set = id[Type::Head] / 10;
        heads.insert(set);
        EXPECT_EQ(id[Type::Body] / 10, set) << "head and body come from the drawn set";
        // A replaced limb may be drawn from the same set; count the ones that moved away.
        const int moved = (id[Type::Arms] / 10 != set) + (id[Type::Legs] / 10 != set);
        oneMixed += moved >= 1;
        bothMixed += moved == 2;
    }
    EXPECT_EQ(control->calls, draws);
    EXPECT_EQ(heads.size(), 3u);
    // 2/9 replace one limb pair, 1/9 both; a replacement leaves the set two times in three:
    // 2/9 x 2/3 + 1/9 x (1 - 1/9) = 20/81 with a limb from elsewhere, 1/9 x 4/9 with both.
    EXPECT_NEAR(double(oneMixed) / draws, 20.0 / 81, 0.04);
    EXPECT_NEAR(double(bothMixed) / draws, 4.0 / 81, 0.02);
}

TEST_F(ApplyEnemySkinsTest, OverridingALimbWithoutSuchSkinsChangesNothing) {
    const auto headsOnly = TablePtr(R"({"entries": [{"id": 1, "type": 0, "materialName": "A"},
                                                     {"id": 2, "type": 0, "materialName": "B"}]})");
    std::vector<SkinData> skins = TablePtr(kThreeSets)->Entries();
    skins.resize(4);
    const std::vector<SkinData> before = skins;
    game::Level::OverrideRandomSkin(skins, true, *headsOnly);
    game::Level::OverrideRandomSkin(skins, false, *headsOnly);
    for (size_t i = 0; i < skins.size(); ++i) EXPECT_EQ(skins[i].Id(), before[i].Id());
    // With arms in the catalogue only the first arms entry is replaced.
    game::Level::OverrideRandomSkin(skins, true, *TablePtr(R"({"entries": [{"id": 99, "type": 2, "materialName": "Z"}]})"));
    EXPECT_EQ(skins[2].Id(), 99);
    EXPECT_EQ(skins[3].Id(), 13);
}
