// The A/B group draw of the services hub.
#include "engine/core/Log.h"
#include "services/framework/SystemService.h"

#include <unistd.h>

#include <chrono>
#include <random>

namespace Quarn::Vimmo {

std::uint64_t SystemService::EntropySeed() {
    try {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (const std::exception& e) {
        // Without an entropy source, time and process still tell installs apart.
        engine::Log::WarningF("SystemService: no entropy source for the A/B draw ({}); seeding from the clock",
                              e.what());
        return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) ^
               (static_cast<std::uint64_t>(::getpid()) << 40);
    }
}

void SystemService::InitializeAbTests(const AbTestEntryList& entries) {
    std::vector<std::string>& groups = saveData_.testGroupValues;
    for (const std::optional<AbTestEntry>& entry : entries) {
        if (!entry) continue;
        if (entry->values.empty()) {
            engine::Log::Error(fmt::format("SystemService.InitializeAbTest(): Entry has no value. index={} prefix={}",
                                           entry->index, entry->prefix));
            continue;
        }
        if (entry->index < 0 || entry->index >= 100) {
            engine::Log::ErrorF("SystemService.InitializeAbTest(): index out of range. index={} prefix={}",
                                entry->index, entry->prefix);
            continue;
        }
        // Uniform in [0, size): the top bits of a 32-bit draw times the count.
        const int pick = static_cast<int>((static_cast<std::uint64_t>(abTestDraw_.Next()) * entry->values.size()) >> 32);
        const std::string group = entry->prefix + "_" + entry->values[static_cast<std::size_t>(pick)];
        const auto index = static_cast<std::size_t>(entry->index);
        // Element i belongs to test i even when the list already holds more elements.
        if (groups.size() < index) groups.resize(index);
        if (groups.size() == index) {
            groups.push_back(group);
        } else {
            groups[index] = group;
        }
    }
    saveData_.testGroupAssigned = true;
    Save();
}

}  // namespace Quarn::Vimmo
