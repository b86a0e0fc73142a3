#pragma once
// A ship on the space map. It walks a route of nodes leg by leg: an anchor point runs along each
// edge at a fixed rate and the ship's position eases toward it.
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/ObjectPool.h"

namespace qrn {

class InputArchive;
class OutputArchive;
class SpaceActorDefinition;
struct SpaceMapNode;

class SpaceActor : public PooledObjectThreadSafe
{
public:
    // Every edge takes this long of anchor travel, whatever its length.
    static constexpr float kLegsPerSecond = 4.0f;

    explicit SpaceActor(std::shared_ptr<const SpaceActorDefinition> definition);
    virtual ~SpaceActor();
    SpaceActor(const SpaceActor&) = delete;
    SpaceActor& operator=(const SpaceActor&) = delete;

    // The actor block of the map's save section: version, id, heading, rotation.
    virtual void Save(OutputArchive& archive) const;
    virtual void Load(InputArchive& archive);

    // Advances the anchor along the route while moving, then eases the position toward it.
    void StepAlongPath(float dt);

    // Nodes still to visit, the next at the back.
    std::vector<SpaceMapNode*> path;
    SpaceMapNode* legStart = nullptr;
    SpaceMapNode* legEnd = nullptr;
    float legProgress = 0.0f;
    bool moving = false;
    fpVector2 legPoint;
    // Unit direction of travel; the sign of x says which way the ship faces.
    fpVector2 heading{1.0f, 0.0f};
    fpVector2 visualOffset;
    fpVector2 position;
    float rotation = 0.0f; // radians in [0, 2 pi)
    std::shared_ptr<const SpaceActorDefinition> definition;
    uint32_t id = 0;
    bool alive = true;
};

} // namespace qrn
