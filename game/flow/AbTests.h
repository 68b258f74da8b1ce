#pragma once
// The game's A/B tests. One test chooses the level table.
#include "services/framework/AbTestsBase.h"

#include <string>
#include <string_view>
#include <utility>

namespace game {

/// The game's A/B test definitions and the groups this installation drew.
class AbTests : public Quarn::Vimmo::AbTestsBase {
public:
    /// The tests; each value is the test's slot in the stored group list.
    enum class Test : int { LevelTable = 0 };

    /// The level table test: its slot, name and groups.
    static Quarn::Vimmo::AbTestEntry LevelTableEntry();

    /// Group value of the level table test, once fetched ("53ma2" or "55ma"); empty before.
    const std::string& LevelTableName() const { return levelTableName; }

    /// Read the drawn groups; a missing group reads as the test's first value.
    void FetchAssigned(const Quarn::Vimmo::AbTestValueList& values) override;

protected:
    void OnCreateEntries() override;

private:
    std::string levelTableName;
};

}  // namespace game

template <>
struct Quarn::Vimmo::AbTestEnumNames<game::AbTests::Test> {
    static constexpr std::pair<std::string_view, game::AbTests::Test> members[] = {
        {"LevelTable", game::AbTests::Test::LevelTable}};
};
