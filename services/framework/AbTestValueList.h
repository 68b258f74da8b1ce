#pragma once
// Read-only view of the stored A/B groups, with typed reads that fall back to defaults, so a test
// added by a later version (no group on old installs) reads its default.
#include "services/framework/AbTestEntry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vimmo {

/// The stored group texts, element i for test index i ("" where no test has that index).
class AbTestValueList {
public:
    /// A view over a copy of the stored list.
    explicit AbTestValueList(std::vector<std::string> values) : values_(std::move(values)) {}

    /// The stored text at index, or none when the list is shorter (or index is negative).
    std::optional<std::string> GetTestGroupRawValue(int index) const;
    /// True when the text at index starts with prefix + "_"; outValue is then the rest.
    bool TryGetTestGroupStringValue(std::string& outValue, int index, const std::string& prefix) const;
    /// Whether a group is stored for the entry (false for an absent entry).
    bool HasTestGroupValue(const std::optional<AbTestEntry>& entry) const;

    /// The group at index under prefix, or defaultValue.
    std::string GetTestGroupStringValue(int index, const std::string& prefix, const std::string& defaultValue) const;
    /// The entry's group, defaulting to its first value ("" when it has none).
    std::string GetTestGroupStringValue(const AbTestEntry& entry) const;
    /// The entry's group, or defaultValue (also for an absent entry).
    std::string GetTestGroupStringValue(const std::optional<AbTestEntry>& entry, const std::string& defaultValue) const;

    /// The group at index under prefix read as a bool (see ToBool), or defaultValue.
    bool GetTestGroupBoolValue(int index, const std::string& prefix, bool defaultValue) const;
    /// The entry's group as a bool, default false.
    bool GetTestGroupBoolValue(const AbTestEntry& entry) const;
    /// The entry's group as a bool, or defaultValue (also for an absent entry).
    bool GetTestGroupBoolValue(const std::optional<AbTestEntry>& entry, bool defaultValue) const;

    /// The group at index under prefix read as an int (see ToInt), or defaultValue.
    int GetTestGroupIntValue(int index, const std::string& prefix, int defaultValue) const;
    /// The entry's group as an int, default 0.
    int GetTestGroupIntValue(const AbTestEntry& entry) const;
    /// The entry's group as an int, or defaultValue (also for an absent entry).
    int GetTestGroupIntValue(const std::optional<AbTestEntry>& entry, int defaultValue) const;

    /// "on" is true and "off" false, in any letter case; empty or anything else gives defaultValue.
    static bool ToBool(std::string_view text, bool defaultValue = false);
    /// A decimal 32-bit integer (optional sign, surrounding spaces allowed); empty, anything else
    /// or out of range gives defaultValue.
    static int ToInt(std::string_view text, int defaultValue = 0);

    /// The stored texts.
    const std::vector<std::string>& Values() const { return values_; }

private:
    std::vector<std::string> values_;
};

}  // namespace Quarn::Vimmo
