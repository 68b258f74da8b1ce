#include "engine/platform/HeapPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The flags of the mapping that holds p ("hg": large pages asked for), from /proc/self/smaps.
std::string MappingFlags(const void* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::ifstream in("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        unsigned long long from = 0, to = 0;
        if (std::sscanf(line.c_str(), "%llx-%llx ", &from, &to) == 2 && line.find('-') < 17) {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0) return line.substr(8);
    }
    return "";
}

}  // namespace

TEST(HeapPages, WhatTheHeapHoldsAfterwardsLiesOnLargePagesAndStillWorks) {
    EXPECT_FALSE(engine::UseLargeHeapPages(0));
    if (!engine::UseLargeHeapPages()) GTEST_SKIP() << "no large pages here (another allocator or system)";
    EXPECT_FALSE(engine::UseLargeHeapPages()) << "a second call changes nothing";

    // A block bigger than any the heap has had back comes from its top, which was set up.
    auto block = std::make_unique<char[]>(1 << 20);
    std::memset(block.get(), 1, 1 << 20);
    std::istringstream flags(MappingFlags(block.get()));
    std::vector<std::string> words;
    for (std::string w; flags >> w;) words.push_back(w);
    EXPECT_NE(std::find(words.begin(), words.end(), "hg"), words.end());

    // The heap goes on growing, shrinking and reusing as before.
    std::vector<std::unique_ptr<char[]>> many;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 2000; ++i) many.push_back(std::make_unique<char[]>(static_cast<size_t>(16 + (i * 97) % 40000)));
        for (size_t i = 0; i < many.size(); i += 2) many[i].reset();
        many.erase(std::remove(many.begin(), many.end(), nullptr), many.end());
    }
    auto big = std::make_unique<char[]>(std::size_t(64) << 20);  // beyond the reserve: a mapping of its own
    big[0] = 1;
    SUCCEED();
}
