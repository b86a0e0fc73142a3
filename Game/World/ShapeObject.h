#pragma once
// A named point or rectangle placed by a level file, looked up by name by scripts and map rules.
#include <cstdint>
#include <string>

#include "Game/World/Entity.h"

namespace qrn {

class ShapeObject : public Entity
{
public:
    static constexpr std::int32_t kPoint = 0;
    static constexpr std::int32_t kRectangle = 1;

    explicit ShapeObject(std::int32_t kind);
    ~ShapeObject() override;

    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    // Width and height; (1, 1) for a point.
    fpVector2 size;
    std::string name;
    std::int32_t shapeKind;
    // Set by the physics step while an actor overlaps the rectangle.
    bool occupied = false;
};

} // namespace qrn
