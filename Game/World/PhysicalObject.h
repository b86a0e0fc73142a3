#pragma once
// A free rigid body of the battle: debris, loose parts and props that fall and bounce. With a
// replacement named in its definition it becomes a game object once it rests.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/World/Entity.h"
#include "Game/World/FadeTimer.h"

namespace qrn {

// A rope of a hanging object, in world units: the end on the object follows it, the ceiling end stays.
struct RopeSegment
{
    fpVector2 objectEnd;
    fpVector2 ceilingEnd;
};

class PhysicalObject : public Entity
{
public:
    explicit PhysicalObject(std::shared_ptr<const PhysicalObjectDefinition> definition);
    ~PhysicalObject() override;

    // Saves the motion from the body when there is one; loading hands it back to a body that
    // is not static.
    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    const PhysicalObjectDefinition& GetDefinition() const;

    std::vector<fpRect> rects;
    mapped_const_string_ref rigidCharacter;
    fpVector2 scale{1.0f, 1.0f};
    // A part that came off a unit's rigid character: its image and its transform in the pose it
    // left (four columns of three floats, the translation's x and y zero).
    mapped_const_string_ref partImage;
    std::array<float, 12> partTransform{};
    std::int32_t renderPriority = 0;
    // Outline in world units relative to the position.
    std::vector<fpVector2> points;
    FadeTimer fade;
    bool checkSolidOnCreate = true;
    bool settles = false;
    mapped_const_string_ref lootName;
    std::int32_t workingValue = 0;
    // One per rope of the definition that was hung; rebuilt with the body, not saved.
    std::vector<RopeSegment> ropeSegments;
    // On the physics clock: when the last collision sound played.
    double lastImpactTime = 0.0;

private:
    std::shared_ptr<const PhysicalObjectDefinition> m_definition;
};

} // namespace qrn
