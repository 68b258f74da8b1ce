// The analytics queue and its parameters, and the local back-end's JSON lines.
#include "services/framework/Analytics.h"

#include "../../engine/platform/TempFolder.h"
#include "ServiceFakes.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/JsonText.h"
#include "services/framework/AdjustWrapper.h"
#include "services/framework/FirebaseWrapper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

using Quarn::Vimmo::Analytics;
using Quarn::Vimmo::FirebaseWrapper;
using Param = Analytics::Param;
using zorbatek_test::RecordingFirebase;

// Text over 99 characters is cut: 150 becomes 99, while 98 stays whole. An absent string and a
// null pointer both become empty text, so the back-end gets a string value in either case.
TEST(AnalyticsParam, StringsAreCutAtNinetyNineCharactersAndNoneIsEmpty) {
    EXPECT_EQ(Param("p", std::optional(std::string(150, 'x'))).StringValue().size(), 99u);
    EXPECT_EQ(Param("p", std::optional(std::string(98, 'x'))).StringValue().size(), 98u);
    EXPECT_EQ(Param("p", std::optional<std::string>()).StringValue(), "");
    EXPECT_EQ(Param("p", static_cast<const char*>(nullptr)).StringValue(), "");
    struct Case {
        Param param;
        Analytics::ValueType type;
        const char* name;
    };
    // The value type follows from the C++ type of the argument, which is why the index is written
    // as std::int64_t. A ParamType is turned into its snake-case name, while a name given as text
    // goes through unchanged.
    const Case cases[] = {
        {Param(Analytics::ParamType::LevelName, std::optional<std::string>("Level_001")), Analytics::ValueType::String, "level_name"},
        {Param(Analytics::ParamType::Index, std::int64_t{3}), Analytics::ValueType::Int, "index"},
        {Param("revenue", 0.5), Analytics::ValueType::Float, "revenue"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.param.ValueType(), c.type);
        EXPECT_EQ(c.param.BackendName(), c.name);
    }
    // A custom name counts only for EventType::Custom. With another type it is dropped and the
    // back-end name comes from the type.
    EXPECT_EQ(Analytics::Event(Analytics::EventType::LevelStart, "dropped", {}).CustomName(), "");
    EXPECT_EQ(Analytics::Event(Analytics::EventType::AppOpen, "", {}).BackendName(), "app_open");
    EXPECT_EQ(Analytics::Event(Analytics::EventType::Custom, "vx_x", {}).BackendName(), "vx_x");
}

TEST(AnalyticsQueue, EventsWaitForTheBackEndThenGoInOrderAfterTheUserProperties) {
    Analytics analytics(nullptr);
    analytics.AddEvent("vx_one");
    // User properties are held apart from the events, so the queued count below stays at 1.
    analytics.SetUserProperty({{{"test_group_0", "LevelTable_55ma"}, {"test_group_1", ""}}});
    EXPECT_EQ(analytics.QueuedCount(), 1u);  // no back-end yet
    auto firebase = std::make_shared<RecordingFirebase>();
    // Set before the back-end is handed over, so that Analytics first meets it while it is
    // initialising and keeps the queue.
    firebase->initializing = true;
    analytics.SetFirebase(firebase);
    analytics.AddEvent(Analytics::EventType::LevelStart, {Param("total_play_time", 1.5)});
    EXPECT_EQ(analytics.QueuedCount(), 2u);  // still initialising
    firebase->initializing = false;
    // Changing the flag tells Analytics nothing; the queue moves only when a send is tried again.
    analytics.TrySend();
    EXPECT_EQ(analytics.QueuedCount(), 0u);
    ASSERT_EQ(firebase->events.size(), 2u);
    EXPECT_EQ(firebase->events[0].name, "vx_one");
    EXPECT_EQ(firebase->events[1].name, "level_start");
    ASSERT_EQ(firebase->properties.size(), 2u);
    EXPECT_EQ(firebase->properties[1].first, "test_group_1");
    analytics.TrySend();
    EXPECT_EQ(firebase->properties.size(), 2u);  // once per run
}

TEST(AnalyticsQueue, ABackEndThatIsNotReadyDropsTheQueueAndAFailureDropsOnlyItsEvent) {
    Analytics analytics(nullptr);
    auto dummy = std::make_shared<RecordingFirebase>();
    // Neither initialising nor ready means the back-end will not come, so the queue is emptied
    // instead of growing for the whole run. The properties count as sent too, though nothing was
    // recorded.
    dummy->ready = false;
    analytics.SetFirebase(dummy);
    analytics.AddEvent("vx_lost");
    analytics.SetUserProperty({{{"k", "v"}}});
    EXPECT_EQ(analytics.QueuedCount(), 0u);
    EXPECT_TRUE(dummy->events.empty());
    EXPECT_TRUE(dummy->properties.empty());
    EXPECT_TRUE(analytics.UserPropertySent());
    auto failing = std::make_shared<RecordingFirebase>();
    failing->fail = true;
    analytics.SetFirebase(failing);
    analytics.AddEvent("vx_a");
    // The failure used up vx_a when it was added. Once sending works again only vx_b arrives, so a
    // failed event is not retried and does not block the next.
    failing->fail = false;
    analytics.AddEvent("vx_b");
    ASSERT_EQ(failing->events.size(), 1u);
    EXPECT_EQ(failing->events[0].name, "vx_b");
}

TEST(AnalyticsRevenue, RevenueIsQueuedAndReportedToAttribution) {
    // Declared before analytics, which is given its address, so that it is destroyed after it.
    Quarn::Vimmo::AdjustWrapper adjust;
    Analytics analytics(&adjust);
    auto firebase = std::make_shared<RecordingFirebase>();
    analytics.SetFirebase(firebase);
    analytics.AddRevenueEvent("rewarded", 0.02, "house", "unit", "max");
    ASSERT_EQ(firebase->Count("vx_revenue"), 1);
    EXPECT_EQ(firebase->events[0].Find("placement")->StringValue(), "rewarded");
    EXPECT_DOUBLE_EQ(adjust.RevenueSum(), 0.02);
}

TEST(LocalAnalyticsBackEnd, EachEventIsOneJsonLineWithItsParametersTyped) {
    zorbatek_test::TempFolder folder;
    const std::string path = folder.Join("a/analytics.jsonl");
    {
        // The inner scope destroys the back-end before the file is read, so its lines are on disk
        // by then.
        FirebaseWrapper backend(false, path);
        EXPECT_TRUE(backend.Initializing());
        // Initialisation ends in a task on the main-thread queue, so the back-end is not ready
        // until the queue is drained.
        engine::MainThreadQueue::Drain();
        ASSERT_TRUE(backend.Ready());
        Analytics analytics(nullptr);
        // The back-end lives on the stack, so the shared pointer gets a deleter that does nothing;
        // the default one would delete a local variable.
        analytics.SetFirebase(std::shared_ptr<FirebaseWrapper>(&backend, [](FirebaseWrapper*) {}));
        analytics.AddEvent("vx_first_open", {Param("install_time", std::int64_t{1700000000000000})});
        // The quotes and the line break must be escaped in the file. A raw line break would split
        // the event over two lines, and the line-by-line parse below would fail.
        analytics.AddEvent("vx_error", {Param("arg", "say \"hi\"\n")});
        analytics.AddEvent(Analytics::EventType::LevelEnd, {Param("level_time", 2.5)});
        EXPECT_EQ(backend.LinesWritten(), 3);
    }
    std::ifstream in(path);
    std::string line;
    std::vector<engine::JsonText::Json> lines;
    while (std::getline(in, line)) lines.push_back(engine::JsonText::Json::parse(line));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "vx_first_open");
    EXPECT_TRUE(lines[0]["params"]["install_time"].is_number_integer());
    EXPECT_EQ(lines[1]["params"]["arg"], "say \"hi\"\n");
    EXPECT_EQ(lines[2]["event"], "level_end");
    EXPECT_TRUE(lines[2]["params"]["level_time"].is_number_float());
    // A dummy never gets ready; a folder that cannot be written is no back-end.
    FirebaseWrapper dummy(true);
    EXPECT_FALSE(dummy.Initializing());
    EXPECT_FALSE(dummy.Ready());
    // This path uses the log file written above as a folder, so it cannot be created. After the
    // drain the back-end must have stopped initialising, or Analytics would hold its events for
    // good.
    FirebaseWrapper blocked(false, folder.Join("a/analytics.jsonl/x"));
    engine::MainThreadQueue::Drain();
    EXPECT_FALSE(blocked.Initializing());
    EXPECT_FALSE(blocked.Ready());
}

TEST(Attribution, TheStandInReportsAnOrganicInstallAfterItsDelay) {
    Quarn::Vimmo::AdjustWrapper adjust;
    adjust.CheckNewAttStatus();
    adjust.ManualUpdate(1.0f);
    EXPECT_FALSE(adjust.Attribution());
    // The updates add up: nothing at 1.0 s, a result by 2.5 s.
    adjust.ManualUpdate(1.5f);
    ASSERT_TRUE(adjust.Attribution());
    EXPECT_EQ(adjust.Attribution()->Network, "Organic");
    const std::string text = adjust.Attribution()->ToString();
    // rfind with position 0 tests only the start of the text. The heading's spelling is part of
    // the expected output and has to match the code that builds it.
    EXPECT_EQ(text.rfind("[AttributeionInfo]\n\tAdId: \n\tNetwork: Organic\n", 0), 0u);
    EXPECT_NE(text.find("\tCostAmount: 0\n"), std::string::npos);
}
