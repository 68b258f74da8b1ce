/*
 * Builds the level table test in one place and uses that entry both to register it and to read its
 * group, so the two cannot disagree.
 */
#include "game/flow/AbTests.h"

namespace game {

Quarn::Vimmo::AbTestEntry AbTests::LevelTableEntry() {
    return Quarn::Vimmo::AbTestEntry(static_cast<int>(Test::LevelTable), "LevelTable", {"53ma2", "55ma"});
}

void AbTests::OnCreateEntries() {
    const Quarn::Vimmo::AbTestEntry e = LevelTableEntry();
    Set<Test>(e.prefix, e.values);
}

void AbTests::FetchAssigned(const Quarn::Vimmo::AbTestValueList& values) {
    levelTableName = values.GetTestGroupStringValue(LevelTableEntry());
}

}  // namespace game
