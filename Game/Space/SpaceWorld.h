#pragma once
// The model of the space map: its ships, its camera and scripted camera move, the camera tour, the
// territory transition and the map bounds. The renderer and the status overlay share it.
#include <cstdint>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/Camera2D.h"
#include "Game/Space/SpaceActor.h"
#include "Game/World/SpaceGameState.h"

namespace qrn {

class GameSession;
class InputArchive;
class OutputArchive;
struct SpaceMapNode;

class SpaceWorld
{
public:
    explicit SpaceWorld(GameSession* session);
    ~SpaceWorld();
    SpaceWorld(const SpaceWorld&) = delete;
    SpaceWorld& operator=(const SpaceWorld&) = delete;

    // A new actor of the definition (which must exist) at the position, with the next id not in
    // use; raises actorSpawned.
    SpaceActor& SpawnActor(const std::string& definitionName, const fpVector2& position);
    // Drops the pending encounter request and every actor.
    void Clear();
    // Deletes the queued actors, raising actorDestroyed for each; handlers may queue more.
    void PurgeDestroyed();
    // Queues a live actor for deletion.
    void Destroy(SpaceActor& actor);
    // A camera move runs or a conversation is on.
    bool IsBusy() const;
    // The nearest node within the distance (reachable nodes only unless the distance is the largest
    // float), else a reachable node whose picture holds the point; null when none.
    SpaceMapNode* FindNodeAt(const fpVector2& point, float maxDistance) const;
    SpaceActor* FindActor(uint32_t id) const;

    // The world block of the map's save section; a player ship must exist.
    void Save(OutputArchive& archive) const;
    // InputArchive::CorruptData for an unknown definition, a repeated actor id or a player ship id
    // that names no loaded actor; actors read before the failure stay.
    void Load(InputArchive& archive);

    static constexpr float kAnyDistance = std::numeric_limits<float>::max();

    Event<SpaceActor&> actorSpawned;
    Event<SpaceActor&> actorDestroyed;
    GameSession* session = nullptr;
    Camera2D camera;
    float targetZoom = 1.0f;
    // The camera's scripted move, saved ahead of the world block.
    SpaceGameState cameraMove;
    fpRect viewport;
    // Consumed from the back.
    std::vector<fpVector2> tourPoints;
    bool cameraDetached = false;
    int32_t cameraMotion = 0; // 0 still, 1 panning with momentum, 2 dragged
    fpRect bounds;
    bool holdInteraction = false;
    int32_t transitionState = 0; // 0 none, 1 leaving, 2 arriving
    float transitionTimer = 0.0f;
    float transitionDuration = 0.0f;
    std::unordered_map<uint32_t, std::unique_ptr<SpaceActor>> actors;
    // The last id handed out.
    uint32_t nextActorId = 0;
    SpaceActor* playerShip = nullptr;
    std::vector<SpaceActor*> pendingDestroy;
};

} // namespace qrn
