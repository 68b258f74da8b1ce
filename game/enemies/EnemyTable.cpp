/*
 * Looks names up by scanning the entries in order and remembers matches, so changed entries reach
 * an already matched name only after ResetCache.
 */
#include "game/enemies/EnemyTable.h"

namespace game {

std::string EnemyTable::Replace(const std::string& enemyName) {
    if (!cache) cache.emplace();
    if (auto it = cache->find(enemyName); it != cache->end()) return it->second;
    for (const Entry& e : entries)
        if (e.key == enemyName) {
            cache->emplace(enemyName, e.value);
            return e.value;
        }
    return enemyName;
}

}  // namespace game
