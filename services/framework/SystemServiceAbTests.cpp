// The A/B group draw of the services hub.
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "services/framework/SystemService.h"

namespace Quarn::Vimmo {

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
        const int pick = engine::Random::Range(0, static_cast<int>(entry->values.size()));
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
