#pragma once
// A climbable column of tiles, anchored at the middle of its foot.
#include <cstdint>
#include <string>

#include "Game/World/Entity.h"

namespace qrn {

class Ladder : public Entity
{
public:
    Ladder();
    ~Ladder() override;

    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    // Height in tiles.
    std::int32_t length = 0;
    // What the ladder's tileset gives the units on it; not saved. A climb speed (rows per second)
    // of 0 or less leaves the unit's own; empty names leave the plain climb.
    float climbSpeed = 0.0f;
    std::string climbAnimation;
    std::string climbEffect;
    // Not saved: a unit of the player's side has stood on it.
    bool discovered = false;
};

} // namespace qrn
