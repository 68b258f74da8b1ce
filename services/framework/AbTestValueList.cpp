/*
 * Reads stored texts of the form prefix_value as strings, bools or ints. The overloads that take
 * an entry unpack its index and prefix and pass them to the index overloads, which meet in
 * TryGetTestGroupStringValue, where the prefix is checked and cut off. A missing slot, a text of
 * another test or an unreadable value ends in the default.
 */
#include "services/framework/AbTestValueList.h"

#include <charconv>

namespace Quarn::Vimmo {

std::optional<std::string> AbTestValueList::GetTestGroupRawValue(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= values_.size()) return std::nullopt;
    return values_[static_cast<std::size_t>(index)];
}

bool AbTestValueList::TryGetTestGroupStringValue(std::string& outValue, int index, const std::string& prefix) const {
    const std::optional<std::string> raw = GetTestGroupRawValue(index);
    const std::string head = prefix + "_";
    // With the underscore in the comparison, prefix "Level" does not match "LevelTable_on". The ""
    // of an unused slot fails too, and a failure leaves outValue as it was.
    if (!raw || raw->compare(0, head.size(), head) != 0) return false;
    outValue = raw->substr(head.size());
    return true;
}

bool AbTestValueList::HasTestGroupValue(const std::optional<AbTestEntry>& entry) const {
    std::string value;
    return entry && TryGetTestGroupStringValue(value, entry->index, entry->prefix);
}

std::string AbTestValueList::GetTestGroupStringValue(int index, const std::string& prefix,
                                                     const std::string& defaultValue) const {
    std::string value;
    return TryGetTestGroupStringValue(value, index, prefix) ? value : defaultValue;
}

std::string AbTestValueList::GetTestGroupStringValue(const AbTestEntry& entry) const {
    return GetTestGroupStringValue(entry.index, entry.prefix, entry.values.empty() ? std::string() : entry.values[0]);
}

std::string AbTestValueList::GetTestGroupStringValue(const std::optional<AbTestEntry>& entry,
                                                     const std::string& defaultValue) const {
    return entry ? GetTestGroupStringValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

bool AbTestValueList::GetTestGroupBoolValue(int index, const std::string& prefix, bool defaultValue) const {
    std::string value;
    // The default serves twice: when no group is stored, and inside ToBool when the stored group
    // is neither on nor off.
    return TryGetTestGroupStringValue(value, index, prefix) ? ToBool(value, defaultValue) : defaultValue;
}

bool AbTestValueList::GetTestGroupBoolValue(const AbTestEntry& entry) const {
    return GetTestGroupBoolValue(entry.index, entry.prefix, false);
}

bool AbTestValueList::GetTestGroupBoolValue(const std::optional<AbTestEntry>& entry, bool defaultValue) const {
    return entry ? GetTestGroupBoolValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

int AbTestValueList::GetTestGroupIntValue(int index, const std::string& prefix, int defaultValue) const {
    std::string value;
    return TryGetTestGroupStringValue(value, index, prefix) ? ToInt(value, defaultValue) : defaultValue;
}

int AbTestValueList::GetTestGroupIntValue(const AbTestEntry& entry) const {
    return GetTestGroupIntValue(entry.index, entry.prefix, 0);
}

int AbTestValueList::GetTestGroupIntValue(const std::optional<AbTestEntry>& entry, int defaultValue) const {
    return entry ? GetTestGroupIntValue(entry->index, entry->prefix, defaultValue) : defaultValue;
}

bool AbTestValueList::ToBool(std::string_view text, bool defaultValue) {
    // Only texts as long as "on" or "off" can match, so others skip the copy. The folding below
    // covers ASCII letters only and does not depend on the locale.
    if (text.size() == 2 || text.size() == 3) {
        std::string lower(text);
        for (char& c : lower) {
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        }
        if (lower == "on") return true;
        if (lower == "off") return false;
    }
    return defaultValue;
}

int AbTestValueList::ToInt(std::string_view text, int defaultValue) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    const bool plus = !text.empty() && text.front() == '+';  // from_chars takes '-' only
    if (plus) text.remove_prefix(1);
    // With its plus removed, "+-5" would parse as -5, so it is refused here; a lone "+" is empty
    // by now.
    if (text.empty() || (plus && text.front() == '-')) return defaultValue;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must use up the whole text: "12a" stops after 12 and gives the default, and
    // 3000000000 fails with a range error.
    if (ec != std::errc() || end != text.data() + text.size()) return defaultValue;
    return value;
}

}  // namespace Quarn::Vimmo
