#pragma once
// The level side of a cut: severed pieces are handed to whoever keeps simulating them. The level
// implements it on a component of its root object; a cut finds the nearest one above the part.
namespace game {

class ManPart;

/// Keeps severed body parts alive after a cut (advances their countdowns, removes them later).
class IManPartPieceRegistry {
public:
    virtual ~IManPartPieceRegistry() = default;
    /// Take over a severed, dead piece; it already sits under the registry's object.
    virtual void RegisterManPartPiece(ManPart& piece) = 0;
};

}  // namespace game
