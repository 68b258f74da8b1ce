#pragma once
// Base of a game's A/B test definitions. The game derives from it, registers its tests by the names
// of an enumeration whose values are the test slots, and reads its drawn groups back.
#include "services/framework/AbTestEntry.h"
#include "services/framework/AbTestValueList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quarn::Vimmo {

/// Member names of an enumeration of A/B tests, which C++ cannot list by itself. Specialise it
/// for each enumeration used with AbTestsBase::Set, e.g.
///   template <> struct AbTestEnumNames<game::AbTests::Test> {
///       static constexpr std::pair<std::string_view, game::AbTests::Test> members[] = {
///           {"LevelTable", game::AbTests::Test::LevelTable}};
///   };
template <class TEnum>
struct AbTestEnumNames;

/// The game's A/B tests, as entries keyed by prefix in the order registered.
class AbTestsBase {
public:
    /// Active entries by test index; slots without a test are empty.
    using EntryList = std::vector<std::optional<AbTestEntry>>;

    virtual ~AbTestsBase() = default;

    /// Clear the entries, let the derived class register its tests, and return the active ones.
    EntryList CreateEntries();
    /// Read the drawn groups (the derived class keeps what it needs).
    virtual void FetchAssigned(const AbTestValueList& values) { (void)values; }
    /// Entries in the order registered.
    const std::vector<AbTestEntry>& Entries() const { return entries_; }

protected:
    /// Register the tests with Set.
    virtual void OnCreateEntries() = 0;

    /// Add a test whose index is the value of the TEnum member named prefix. A name that is not a
    /// member, or a prefix already added, logs an error and adds nothing.
    template <class TEnum>
    void Set(const std::string& prefix, std::vector<std::string> values) {
        std::optional<int> index;
        for (const auto& member : AbTestEnumNames<TEnum>::members) {
            if (std::string_view(member.first) == prefix) {
                index = static_cast<int>(member.second);
                break;
            }
        }
        AddEntry(index, prefix, std::move(values));
    }

private:
    void AddEntry(std::optional<int> index, const std::string& prefix, std::vector<std::string> values);
    std::vector<AbTestEntry> entries_;
};

}  // namespace Quarn::Vimmo
