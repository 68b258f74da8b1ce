#pragma once
// One A/B test: its slot in the stored group list, its name and the groups it can draw.
#include <string>
#include <vector>

namespace Quarn::Vimmo {

/// An A/B test definition. Its stored group text is prefix + "_" + the drawn value.
struct AbTestEntry {
    /// Slot of the test in the stored group list (0 to 99).
    int index = 0;
    /// Name of the test.
    std::string prefix;
    /// Groups to draw from.
    std::vector<std::string> values;

    /// A test at a slot with its groups.
    AbTestEntry(int index, std::string prefix, std::vector<std::string> values)
        : index(index), prefix(std::move(prefix)), values(std::move(values)) {}
    /// An on/off test: the groups "on" and "off".
    static AbTestEntry CreateBool(int index, std::string prefix) {
        return AbTestEntry(index, std::move(prefix), {"on", "off"});
    }
};

}  // namespace Quarn::Vimmo
