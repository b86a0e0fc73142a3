#pragma once
// A climbable column of tiles, anchored at the middle of its foot.
#include <cstdint>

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
};

} // namespace qrn
