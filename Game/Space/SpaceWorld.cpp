#include "Game/Space/SpaceWorld.h"

#include <algorithm>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Assert.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/SpaceMapState.h"

namespace qrn {

SpaceWorld::SpaceWorld(GameSession* session_) : session(session_) {}

SpaceWorld::~SpaceWorld()
{
    for (auto& [id, actor] : actors)
        actor->alive = false;
    pendingDestroy.clear();
}

SpaceActor& SpaceWorld::SpawnActor(const std::string& definitionName, const fpVector2& position)
{
    // Get reports an unknown name; the shared lookup then cannot be empty.
    SpaceActorDefinition::Get(definitionName);
    auto actor = std::make_unique<SpaceActor>(SpaceActorDefinition::GetShared(definitionName));
    // A loaded world may hold ids above the counter: never hand out one in use.
    do {
        ++nextActorId;
        if (nextActorId == 0)
            nextActorId = 1;
    } while (actors.contains(nextActorId));
    actor->id = nextActorId;
    actor->position = position;
    SpaceActor& added = *actor;
    actors.emplace(added.id, std::move(actor));
    actorSpawned.Raise(added);
    return added;
}

void SpaceWorld::Destroy(SpaceActor& actor)
{
    if (!actor.alive)
        return;
    actor.alive = false;
    pendingDestroy.push_back(&actor);
}

void SpaceWorld::Clear()
{
    if (session != nullptr)
        session->pendingEncounter.reset();
    for (auto& [id, actor] : actors)
        Destroy(*actor);
    PurgeDestroyed();
}

void SpaceWorld::PurgeDestroyed()
{
    while (!pendingDestroy.empty()) {
        std::vector<SpaceActor*> batch;
        batch.swap(pendingDestroy);
        for (SpaceActor* actor : batch) {
            if (playerShip == actor)
                playerShip = nullptr;
            const auto found = actors.find(actor->id);
            if (found == actors.end() || found->second.get() != actor)
                continue;
            std::unique_ptr<SpaceActor> owned = std::move(found->second);
            actors.erase(found);
            actorDestroyed.Raise(*owned);
        }
    }
}

bool SpaceWorld::IsBusy() const
{
    return cameraMove.active || (session != nullptr && session->conversationActive);
}

SpaceActor* SpaceWorld::FindActor(uint32_t id) const
{
    const auto found = actors.find(id);
    return found != actors.end() ? found->second.get() : nullptr;
}

SpaceMapNode* SpaceWorld::FindNodeAt(const fpVector2& point, float maxDistance) const
{
    if (session == nullptr)
        return nullptr;
    std::vector<SpaceMapNode>& nodes = session->spaceMap.GetNodes();
    const bool anyNode = maxDistance == kAnyDistance;
    SpaceMapNode* best = nullptr;
    float bestDistance = maxDistance;
    for (SpaceMapNode& node : nodes) {
        if (!anyNode && !node.reachable)
            continue;
        const float distance = (node.position - point).Length();
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &node;
        }
    }
    if (best != nullptr || anyNode)
        return best;
    bestDistance = kAnyDistance;
    for (SpaceMapNode& node : nodes) {
        const fpRect& box = node.visualBounds;
        if (!node.reachable || box.IsZero())
            continue;
        if (point.x < box.x || point.x >= box.Right() || point.y < box.y || point.y >= box.Bottom())
            continue;
        const float distance = (node.position - point).Length();
        if (best == nullptr || distance < bestDistance) {
            bestDistance = distance;
            best = &node;
        }
    }
    return best;
}

void SpaceWorld::Save(OutputArchive& archive) const
{
    std::vector<const SpaceActor*> live;
    for (const auto& [id, actor] : actors)
        if (actor->alive)
            live.push_back(actor.get());
    std::stable_sort(live.begin(), live.end(), [](const SpaceActor* a, const SpaceActor* b) { return a->id < b->id; });
    const bool hasShip = playerShip != nullptr && playerShip->alive;
    QRN_ASSERT(hasShip, "the map is saved without a player ship");
    archive.WriteVarUInt(0);
    archive.WriteRaw4(nextActorId);
    archive.WriteRaw4(hasShip ? playerShip->id : 0u);
    archive.WriteVarUInt(static_cast<std::uint32_t>(live.size()));
    for (const SpaceActor* actor : live) {
        archive.WriteString(actor->definition ? actor->definition->Name.str() : std::string());
        actor->Save(archive);
    }
}

void SpaceWorld::Load(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    archive.ReadRaw4(nextActorId);
    std::uint32_t shipId = 0;
    archive.ReadRaw4(shipId);
    const std::uint32_t count = archive.ReadVarUInt();
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::string name = archive.ReadString();
        std::shared_ptr<const SpaceActorDefinition> definition = SpaceActorDefinition::GetShared(name);
        if (!definition)
            throw InputArchive::CorruptData("Invalid space actor definition");
        auto actor = std::make_unique<SpaceActor>(std::move(definition));
        actor->Load(archive);
        if (actors.contains(actor->id))
            throw InputArchive::CorruptData("Duplicate space actor id");
        // Later spawns must not reuse a loaded id.
        nextActorId = std::max(nextActorId, actor->id);
        SpaceActor& added = *actor;
        actors.emplace(added.id, std::move(actor));
        actorSpawned.Raise(added);
    }
    SpaceActor* ship = FindActor(shipId);
    playerShip = ship != nullptr && ship->alive ? ship : nullptr;
    if (playerShip == nullptr)
        throw InputArchive::CorruptData("Invalid player ship id");
}

} // namespace qrn
