/*
 * Exposes the body's whole parts record to reflection as one nested field.
 */
#include "game/ragdoll/Man.h"

#include "engine/core/Reflection.h"

namespace game {

void Man::Reflect(engine::FieldList& f) { f("parts", parts); }

}  // namespace game
