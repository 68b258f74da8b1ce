/*
 * Declares A/B tests, draws a group for them and reads the result back. A script registers tests
 * under names that an enum maps to slot indexes, and CreateEntries turns them into a list in which
 * a test sits at its index. InitializeAbTests draws one value per usable entry and stores it as
 * prefix_value in the save data, at the same index. AbTestValueList then parses such strings into
 * text, bool or int, with a fallback when nothing fits. The last tests check where the draw gets
 * its randomness, across separate data folders.
 */
#include "services/framework/AbTestsBase.h"

#include "../../engine/platform/TempFolder.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/PreferenceStore.h"
#include "services/framework/SystemService.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using engine::LogCapture;
using engine::LogLevel;
using Quarn::Vimmo::AbTestEntry;
using Quarn::Vimmo::AbTestsBase;
using Quarn::Vimmo::AbTestValueList;
using Quarn::Vimmo::SystemService;
using zorbatek_test::TempFolder;

namespace {
// The numbers are list indexes, picked for the edge cases: 1 is a gap, two names share 0, and 100
// is an index that CreateEntries refuses.
enum class Test { First = 0, Third = 2, AlsoFirst = 0, Far = 100 };
}

template <>
struct Quarn::Vimmo::AbTestEnumNames<Test> {
    // Registration finds a test by these strings, so a name absent here counts as unknown. The two
    // names for 0 stay distinct as strings although their enum values are equal.
    static constexpr std::pair<std::string_view, Test> members[] = {
        {"First", Test::First}, {"Third", Test::Third}, {"AlsoFirst", Test::AlsoFirst}, {"Far", Test::Far}};
};

namespace {

// Tests whose registration each case writes as a lambda.
class ScriptedTests : public AbTestsBase {
public:
    explicit ScriptedTests(std::function<void(ScriptedTests&)> script) : script_(std::move(script)) {}
    void Add(const std::string& prefix, std::vector<std::string> values) { Set<Test>(prefix, std::move(values)); }

protected:
    // Runs again on each CreateEntries call, so a script must be repeatable and must not move its
    // captures away.
    void OnCreateEntries() override { script_(*this); }

private:
    std::function<void(ScriptedTests&)> script_;
};

// Member order matters: the store's path comes from the folder, and the service is built on the
// store. Destruction runs the other way, so the folder outlives both.
class AbDrawTest : public testing::Test {
protected:
    void SetUp() override { engine::DataFolder::SetPath(folder.Path()); }
    void TearDown() override { engine::DataFolder::SetPath(""); }
    TempFolder folder;
    engine::PreferenceStore store{folder.Join("prefs.json")};
    SystemService service{store};
};

TEST_F(AbDrawTest, GapsStayEmptyInTheEntriesAndTheStoredGroups) {
    // Added in reverse on purpose: the order of the entries comes from the enum, not from the
    // calls. The highest index is 2, so the list has three slots.
    ScriptedTests tests([](ScriptedTests& t) {
        t.Add("Third", {"x", "y"});
        t.Add("First", {"a", "b"});
    });
    LogCapture log;
    const auto entries = tests.CreateEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0]->prefix, "First");
    EXPECT_FALSE(entries[1]);
    EXPECT_EQ(entries[2]->prefix, "Third");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "[Active AB Tests]\n0\tFirst\n1\t\n2\tThird"));

    service.InitializeAbTests(entries);
    const auto& groups = service.CurrentSaveData().testGroupValues;
    ASSERT_EQ(groups.size(), 3u);
    // The draw is not seeded here, so either group is a correct result.
    EXPECT_TRUE(groups[0] == "First_a" || groups[0] == "First_b") << groups[0];
    EXPECT_EQ(groups[1], "");
    EXPECT_TRUE(groups[2] == "Third_x" || groups[2] == "Third_y") << groups[2];
    EXPECT_TRUE(service.CurrentSaveData().testGroupAssigned);
    // Looks in the stored text itself, which shows that the draw was saved and not just kept in
    // memory.
    EXPECT_NE(store.GetString(SystemService::SaveDataKey).find("\"testGroupAssigned\":true"), std::string::npos);
}

TEST_F(AbDrawTest, SameIndexKeepsTheFirstRealTest) {
    LogCapture log;
    const auto dup = ScriptedTests([](ScriptedTests& t) {
                         t.Add("First", {"a", "b"});
                         t.Add("AlsoFirst", {"c", "d", "e"});
                     }).CreateEntries();
    EXPECT_EQ(dup[0]->prefix, "First");
    // The message gives the shared index, the test that keeps it, then the refused one with its
    // number of values (c, d, e makes 3).
    EXPECT_TRUE(log.Contains(LogLevel::Error, "AB Test Index Duplication: 0: First and AlsoFirst values:3"));

    // A test with fewer than two groups yields its slot, and never takes one from a real test.
    log.Clear();
    EXPECT_EQ(ScriptedTests([](ScriptedTests& t) {
                  t.Add("First", {"only"});
                  t.Add("AlsoFirst", {"c", "d"});
              }).CreateEntries()[0]->prefix,
              "AlsoFirst");
    EXPECT_EQ(ScriptedTests([](ScriptedTests& t) {
                  t.Add("First", {"a", "b"});
                  t.Add("AlsoFirst", {});
              }).CreateEntries()[0]->prefix,
              "First");
    // Counts from the Clear above: giving way because of too few groups is not reported as a
    // duplication.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(AbDrawTest, IndexOf100DisablesEveryTestButTheDrawStillCompletes) {
    LogCapture log;
    const auto entries = ScriptedTests([](ScriptedTests& t) {
                             t.Add("First", {"a", "b"});
                             t.Add("Far", {"a", "b"});
                         }).CreateEntries();
    // First is valid by itself, yet one index of 100 empties the whole list.
    EXPECT_TRUE(entries.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "AB Test index over 100. BUG!"));
    service.InitializeAbTests(entries);
    EXPECT_TRUE(service.CurrentSaveData().testGroupAssigned);
    EXPECT_TRUE(service.CurrentSaveData().testGroupValues.empty());
}

TEST_F(AbDrawTest, UnknownOrRepeatedNamesAreNotAdded) {
    LogCapture log;
    ScriptedTests tests([](ScriptedTests& t) {
        t.Add("Nope", {"a", "b"});
        t.Add("First", {"a", "b"});
        t.Add("First", {"c", "d"});
    });
    tests.CreateEntries();
    ASSERT_EQ(tests.Entries().size(), 1u);
    EXPECT_EQ(tests.Entries()[0].values[0], "a");
    // One error for the unknown name and one for the repeated First, whose later values do not
    // replace a and b.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
    // CreateEntries starts over each time.
    tests.CreateEntries();
    EXPECT_EQ(tests.Entries().size(), 1u);
}

TEST_F(AbDrawTest, EntryWithoutValuesIsSkippedWithAnError) {
    LogCapture log;
    // Calling the service directly bypasses the two-group minimum of CreateEntries, so the single
    // value v is accepted and the draw has just one possible outcome, T_v.
    service.InitializeAbTests({std::nullopt, AbTestEntry(1, "Empty", {}), AbTestEntry(2, "T", {"v"})});
    EXPECT_TRUE(log.Contains(LogLevel::Error, "SystemService.InitializeAbTest(): Entry has no value. index=1 prefix=Empty"));
    EXPECT_EQ(service.CurrentSaveData().testGroupValues, (std::vector<std::string>{"", "", "T_v"}));
}

TEST_F(AbDrawTest, DrawIsUniformAndLandsOnItsIndexInALongerList) {
    // Seeded once, before the loop: seeding inside it would repeat the same draw 900 times.
    service.SetAbTestDrawSeed(7);  // a repeatable draw
    store.SetSyncToDisk(false);  // many saves; durability is not what this checks
    std::map<std::string, int> counts;
    for (int i = 0; i < 900; ++i) {
        // Three old groups against two entries: slot 1 must be overwritten, while slot 2 lies past
        // the entries and must survive.
        service.CurrentSaveData().testGroupValues = {"old0", "old1", "old2"};
        service.InitializeAbTests({std::nullopt, AbTestEntry(1, "T", {"a", "b", "c"})});
        const auto& groups = service.CurrentSaveData().testGroupValues;
        ASSERT_EQ(groups.size(), 3u);
        EXPECT_EQ(groups[2], "old2");
        ++counts[groups[1]];
    }
    // Also proves that old1 was replaced in each round, as a leftover would be a fourth key.
    ASSERT_EQ(counts.size(), 3u);
    // 900 draws over 3 groups give 300 each, with a standard deviation of about 14 (the root of
    // 900 * 1/3 * 2/3), so 60 is a wide margin.
    for (const auto& [group, n] : counts) EXPECT_NEAR(n, 300, 60) << group;
}

TEST(AbTestValueListTest, TypedReadsFallBackToDefaults) {
    const AbTestValueList list({"LevelTable_55ma", "", "Flag_ON", "Count_12", "Count_12x", "Flag_maybe"});
    std::string value;
    EXPECT_TRUE(list.TryGetTestGroupStringValue(value, 0, "LevelTable"));
    EXPECT_EQ(value, "55ma");
    // The whole prefix up to the underscore must match; being the start of LevelTable is not
    // enough.
    EXPECT_FALSE(list.TryGetTestGroupStringValue(value, 0, "Level"));
    EXPECT_EQ(list.GetTestGroupStringValue(0, "Other", "dflt"), "dflt");
    EXPECT_EQ(list.GetTestGroupRawValue(1), std::optional<std::string>(""));
    EXPECT_FALSE(list.GetTestGroupRawValue(6));
    EXPECT_FALSE(list.GetTestGroupRawValue(-1));

    const AbTestEntry levelTable(0, "LevelTable", {"53ma2", "55ma"});
    const AbTestEntry later(9, "Later", {"first", "second"});
    EXPECT_EQ(list.GetTestGroupStringValue(levelTable), "55ma");
    // Index 9 is past the list, so the entry's own first value serves as the default.
    EXPECT_EQ(list.GetTestGroupStringValue(later), "first");
    EXPECT_EQ(list.GetTestGroupStringValue(std::optional<AbTestEntry>(), "dflt"), "dflt");
    EXPECT_TRUE(list.HasTestGroupValue(levelTable));
    EXPECT_FALSE(list.HasTestGroupValue(later));
    EXPECT_FALSE(list.HasTestGroupValue(std::nullopt));

    EXPECT_TRUE(list.GetTestGroupBoolValue(AbTestEntry(2, "Flag", {})));
    // "maybe" is neither on nor off, so the caller's default decides; the entry overload below has
    // false as its default.
    EXPECT_TRUE(list.GetTestGroupBoolValue(5, "Flag", true));
    EXPECT_FALSE(list.GetTestGroupBoolValue(AbTestEntry(5, "Flag", {})));
    EXPECT_TRUE(list.GetTestGroupBoolValue(std::optional<AbTestEntry>(), true));
    EXPECT_EQ(list.GetTestGroupIntValue(AbTestEntry(3, "Count", {})), 12);
    EXPECT_EQ(list.GetTestGroupIntValue(4, "Count", 3), 3);
    EXPECT_EQ(list.GetTestGroupIntValue(AbTestEntry(4, "Count", {})), 0);
    EXPECT_EQ(list.GetTestGroupIntValue(std::optional<AbTestEntry>(), 8), 8);
}

TEST(AbTestValueListTest, BoolAndIntParsing) {
    struct BoolCase {
        const char* text;
        bool dflt, expected;
    };
    // Case is ignored but spaces are not: " on" yields the default, whereas ToInt below accepts "
    // -7 ".
    for (const BoolCase& c : {BoolCase{"ON", false, true}, BoolCase{"on", false, true}, BoolCase{"Off", true, false},
                              BoolCase{"maybe", true, true}, BoolCase{"", true, true}, BoolCase{"", false, false},
                              BoolCase{"onn", false, false}, BoolCase{" on", false, false}}) {
        EXPECT_EQ(AbTestValueList::ToBool(c.text, c.dflt), c.expected) << '"' << c.text << '"';
    }
    struct IntCase {
        const char* text;
        int dflt, expected;
    };
    // The whole text must be one number within int range: 2147483648 is one too large and gives
    // the default, while -2147483648 just fits. The minimum is written as a subtraction because
    // 2147483648 is not an int literal.
    for (const IntCase& c : {IntCase{"12", 0, 12}, IntCase{"12x", 3, 3}, IntCase{"", 4, 4}, IntCase{" -7 ", 0, -7},
                             IntCase{"+5", 0, 5}, IntCase{"+-5", 1, 1}, IntCase{"--5", 1, 1},
                             IntCase{"2147483648", 2, 2}, IntCase{"-2147483648", 0, -2147483647 - 1},
                             IntCase{"1.5", 6, 6}}) {
        EXPECT_EQ(AbTestValueList::ToInt(c.text, c.dflt), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(AbTestEntry::CreateBool(3, "B").values, (std::vector<std::string>{"on", "off"}));
}

}  // namespace

namespace {

// Eight tests of 64 groups each: two installs that drew from one source would match.
SystemService::AbTestEntryList ManyTests() {
    // With 64 choices in each of 8 slots, two independent draws agree completely once in 2^48
    // times, so a match means a shared source.
    SystemService::AbTestEntryList entries;
    std::vector<std::string> values;
    for (int v = 0; v < 64; ++v) values.push_back(std::to_string(v));
    for (int i = 0; i < 8; ++i) entries.emplace_back(AbTestEntry(i, "T" + std::to_string(i), values));
    return entries;
}

// One install: a fresh data folder, the engine's random source seeded as the window seeds it.
std::vector<std::string> DrawOnFreshInstall(std::optional<std::uint64_t> drawSeed) {
    TempFolder folder;
    engine::DataFolder::SetPath(folder.Path());
    // The same seed for each install: a draw taken from the engine's source would come out
    // identical every time.
    engine::Random::InitState(20240601);
    std::vector<std::string> groups;
    {
        // The inner scope destroys the service and the store while their folder still exists; the
        // groups are copied out before that.
        engine::PreferenceStore store(folder.Join("prefs.json"));
        SystemService service(store);
        if (drawSeed) service.SetAbTestDrawSeed(*drawSeed);
        service.InitializeAbTests(ManyTests());
        groups = service.CurrentSaveData().testGroupValues;
    }
    engine::DataFolder::SetPath("");
    return groups;
}

TEST(AbDrawSource, InstallsDrawApartAndASeededDrawRepeats) {
    const std::vector<std::string> first = DrawOnFreshInstall(std::nullopt);
    // The draw leaves the engine's seeded sequence alone, so seeded runs stay as they were.
    const int next = engine::Random::Range(0, 1 << 30);
    // Reseeding replays the sequence from its start. The number taken after the draw must equal
    // the first one here, so the draw used up none.
    engine::Random::InitState(20240601);
    EXPECT_EQ(engine::Random::Range(0, 1 << 30), next);

    const std::vector<std::string> second = DrawOnFreshInstall(std::nullopt);
    ASSERT_EQ(first.size(), 8u);
    EXPECT_NE(first, second);
    // rfind limited to position 0 is a starts-with check: slot 3 holds a group of test T3.
    EXPECT_EQ(first[3].rfind("T3_", 0), 0u) << first[3];

    EXPECT_EQ(DrawOnFreshInstall(7), DrawOnFreshInstall(7));
    EXPECT_NE(DrawOnFreshInstall(7), DrawOnFreshInstall(8));
}

}  // namespace
