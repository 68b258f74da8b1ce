/*
 * Collects a game's test definitions and lays them out by slot. CreateEntries empties the list,
 * OnCreateEntries refills it through Set and AddEntry, and the slot table is then built and
 * logged. entries_ also keeps tests that get no slot.
 */
#include "services/framework/AbTestsBase.h"

#include "engine/core/Log.h"

#include <algorithm>

namespace Quarn::Vimmo {

void AbTestsBase::AddEntry(std::optional<int> index, const std::string& prefix, std::vector<std::string> values) {
    if (!index) {
        engine::Log::ErrorF("AbTestsBase.Set(): \"{}\" is not a member of the test enumeration", prefix);
        return;
    }
    // Only the prefix must be unique here; two tests sharing an index are sorted out in
    // CreateEntries.
    const bool known = std::any_of(entries_.begin(), entries_.end(),
                                   [&](const AbTestEntry& e) { return e.prefix == prefix; });
    if (known) {
        engine::Log::ErrorF("AbTestsBase.Set(): \"{}\" is already set", prefix);
        return;
    }
    entries_.emplace_back(*index, prefix, std::move(values));
}

AbTestsBase::EntryList AbTestsBase::CreateEntries() {
    entries_.clear();
    OnCreateEntries();

    int largest = -1;
    for (const AbTestEntry& e : entries_) largest = std::max(largest, e.index);
    // One index of 100 or more empties the whole table: largest falls back to -1, slots gets size
    // 0 and the loop below skips each entry.
    if (largest >= 100) {
        engine::Log::Error("AB Test index over 100. BUG!");
        largest = -1;
    }
    EntryList slots(static_cast<std::size_t>(largest + 1));
    for (const AbTestEntry& e : entries_) {
        if (e.index < 0 || e.index >= static_cast<int>(slots.size())) continue;
        std::optional<AbTestEntry>& slot = slots[static_cast<std::size_t>(e.index)];
        // A test with fewer than two groups draws nothing, so a real test may take its slot.
        if (!slot || slot->values.size() < 2) {
            slot = e;
        } else if (e.values.size() >= 2) {
            // The first test with two or more groups keeps the slot; a later one is logged and
            // left out.
            engine::Log::ErrorF("AB Test Index Duplication: {}: {} and {} values:{}", e.index, slot->prefix, e.prefix,
                                e.values.size());
        }
    }
    std::string text = "[Active AB Tests]";
    for (std::size_t i = 0; i < slots.size(); ++i) {
        text += fmt::format("\n{}\t{}", i, slots[i] ? slots[i]->prefix : std::string());
    }
    engine::Log::Info(text);
    return slots;
}

}  // namespace Quarn::Vimmo
