/*
 * Checks the chunking, shuffling and component-override helpers against small inputs whose results
 * can be worked out by hand. The chunk tests flatten the range into plain vectors, or feed it a
 * source that counts its reads, so lazy evaluation shows up as a number. Shuffle draws from the
 * engine's global random state, so the shuffle tests seed that state before drawing and their
 * results repeat from run to run.
 */
#include "game/flow/Utilities.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <string>
#include <vector>

using game::Utilities;

namespace {

using Runs = std::vector<std::vector<int>>;

template <class Seq>
Runs Collect(Seq&& chunks) {
    Runs out;
    for (const auto& run : chunks) out.push_back(run);
    return out;
}

// A single-pass source of 0, 1, 2, ... that counts how many elements were pulled from it.
struct CountingSource {
    int size;
    int* pulled;
    struct End {};
    struct Iterator {
        int i;
        int* pulled;
        // Counts on the read, not on the increment, so reading one element twice would also raise
        // the total.
        int operator*() const {
            ++*pulled;
            return i;
        }
        Iterator& operator++() {
            ++i;
            return *this;
        }
        int limit;
        // The end is a separate sentinel type, so Chunk has to accept a range whose begin and end
        // types differ.
        bool operator!=(End) const { return i < limit; }
    };
    Iterator begin() const { return Iterator{0, pulled, size}; }
    End end() const { return {}; }
};

}  // namespace

TEST(UtilitiesChunk, RunsOfCountWithAShorterLastRun) {
    struct Case {
        int n, count;
        Runs runs;
    } cases[] = {
        {7, 3, {{0, 1, 2}, {3, 4, 5}, {6}}},
        {6, 3, {{0, 1, 2}, {3, 4, 5}}},
        {2, 3, {{0, 1}}},
        {0, 3, {}},
        {3, 1, {{0}, {1}, {2}}},
    };
    for (const Case& c : cases) {
        std::vector<int> v(static_cast<std::size_t>(c.n));
        std::iota(v.begin(), v.end(), 0);
        EXPECT_EQ(Collect(Utilities::Chunk(v, c.count)), c.runs) << c.n << " by " << c.count;
    }
}

TEST(UtilitiesChunk, PullsElementsOnlyAsRunsAreReached) {
    int pulled = 0;
    auto chunks = Utilities::Chunk(CountingSource{1000000, &pulled}, 3);
    EXPECT_EQ(pulled, 0);
    auto it = chunks.begin();
    // Taking begin() already builds the first run: three reads, with no look-ahead to a fourth
    // element.
    EXPECT_EQ(pulled, 3);
    EXPECT_EQ(*it, (std::vector<int>{0, 1, 2}));
    ++it;
    EXPECT_EQ(pulled, 6);
    EXPECT_EQ(*it, (std::vector<int>{3, 4, 5}));
}

TEST(UtilitiesChunk, TemporariesAreKeptAliveAndElementsCopied) {
    // The source vector dies at the end of this statement, before the loop reads it, so the range
    // must hold its own copy.
    auto chunks = Utilities::Chunk(std::vector<std::string>{"a", "b", "c", "d"}, 3);
    std::vector<std::vector<std::string>> runs;
    for (const auto& run : chunks) runs.push_back(run);
    EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"d"}}));
}

TEST(UtilitiesChunk, CountBelowOneYieldsNothingAndLogs) {
    std::vector<int> v{1, 2, 3};
    for (int count : {0, -2}) {
        // A fresh capture for each count, so the expected single error belongs to that count
        // alone.
        engine::LogCapture log;
        EXPECT_TRUE(Collect(Utilities::Chunk(v, count)).empty());
        EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
    }
}

TEST(UtilitiesShuffle, SameSeedSameOrderAndAPermutation) {
    std::vector<int> base(20);
    std::iota(base.begin(), base.end(), 0);
    auto a = base, b = base;
    engine::Random::InitState(42);
    Utilities::Shuffle(a);
    engine::Random::InitState(42);
    Utilities::Shuffle(b);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, base);
    // Sorting back to 0..19 proves that nothing was lost or doubled.
    std::sort(a.begin(), a.end());
    EXPECT_EQ(a, base);

    std::vector<int> empty, one{7};
    Utilities::Shuffle(empty);
    Utilities::Shuffle(one);
    EXPECT_EQ(one, std::vector<int>{7});
}

TEST(UtilitiesShuffle, EveryOrderOfThreeIsEquallyLikely) {
    // A draw from the wrong range (0..last, or i+1..last) skews or forbids some orders.
    engine::Random::InitState(7);
    std::map<std::vector<int>, int> counts;
    for (int i = 0; i < 6000; ++i) {
        std::vector<int> v{0, 1, 2};
        Utilities::Shuffle(v);
        ++counts[v];
    }
    ASSERT_EQ(counts.size(), 6u);
    // 6000 shuffles over 6 orders average 1000 each with a standard deviation near 29, so the
    // bounds of 120 either way lie about four deviations out.
    for (const auto& [order, n] : counts) {
        EXPECT_GT(n, 880);
        EXPECT_LT(n, 1120);
    }
}

TEST(UtilitiesOverride, ReplacesOneComponent) {
    const engine::Vec3 v{1, 2, 3};
    EXPECT_EQ(Utilities::OverrideX(v, 9), engine::Vec3(9, 2, 3));
    EXPECT_EQ(Utilities::OverrideY(v, 9), engine::Vec3(1, 9, 3));
    EXPECT_EQ(Utilities::OverrideZ(v, 9), engine::Vec3(1, 2, 9));
    EXPECT_EQ(Utilities::OverrideAlpha(engine::Vec4(0.1f, 0.2f, 0.3f, 1), 0.5f), engine::Vec4(0.1f, 0.2f, 0.3f, 0.5f));
}
