#pragma once
// The battle member through which every member appends steps to the World's sequence queue, one
// posting function per key, and which keeps the queue moving: it counts down the "wait" step at
// the front, removes finished steps from the front and turns the player's skip input into a skip.
// It owns no steps and saves nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Game/Battle/EventEntry.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/World/Entity.h"

namespace qrn {

class SequenceWorldPort;
class SequenceCameraPort;
struct UserInput;

class SequenceSimulator
{
public:
    SequenceSimulator(SequenceWorldPort& world, SequenceCameraPort& camera);

    // Each returns the new step, owned by the queue, for the caller to fill further. Camera speeds
    // are world units per second, durations and linger times seconds; a unit or object is its id.
    SequenceWait* PostWait(float duration, Entity::ID unit, const std::string& label);
    SequenceActorEffect* PostActorEffect(Entity::ID unit, float cameraSpeed, const std::string& label);
    SequenceActorEffect* PostActorEffectDefault(Entity::ID unit, const std::string& label);
    SequenceTurn* PostTurn(TurnEvent event, Entity::ID actorId, std::int32_t delta, const std::string& label);
    SequenceCamera* PostCamera(const fpVector2& target, float duration, EasingType easing, const std::string& label);
    SequenceEnemyIntro* PostEnemyIntro(const std::vector<Entity::ID>& units, const fpVector2& target, float cameraSpeed,
                                       const std::string& label);
    SequenceEvacIntro* PostEvacIntro(Entity::ID unit, float cameraSpeed, const std::string& label);
    SequenceSpawn* PostSpawn(const std::vector<Entity::ID>& units, Entity::ID spawner, float cameraSpeed,
                             const std::string& label);
    SequenceEvac* PostEvac(const std::string& label);
    SequenceProjectile* PostProjectile();
    SequenceBoard* PostBoard();
    SequenceConversation* PostConversation(mapped_const_string_ref name);
    SequenceObjective* PostObjective(ObjectiveMode mode);
    SequenceAlarm* PostAlarm();
    SequenceGameObjectEffect* PostGameObjectEffect(const fpVector2& target, const std::string& effectName,
                                                   float lingerTime, const std::string& label);
    SequenceGameObjectEffect* PostSpawnObjectEffect(const fpVector2& target, const std::string& objectName,
                                                    const std::string& effectName, float lingerTime,
                                                    const std::string& label);
    SequenceGameObjectEffect* PostRemoveObjectEffect(Entity::ID object, const std::string& effectName, float lingerTime,
                                                     const std::string& label);
    SequenceGameObjectEffect* PostActivateObjectEffect(Entity::ID object, float lingerTime, const std::string& label);
    SequenceGameObjectEffect* PostDisableEffect(Entity::ID object, float lingerTime, const std::string& label);
    SequenceGameObjectEffect* PostUnlockEffect(Entity::ID object, float lingerTime, const std::string& label);
    SequenceGameObjectEffect* PostDisableObjectEffect(Entity::ID object, float lingerTime, const std::string& label);
    // The unit lands on the tile (world tiles) between the two effects.
    SequenceTeleport* PostTeleport(Entity::ID unit, const iVector2& tile, const std::string& vanishEffect,
                                   const std::string& appearEffect, const std::string& label);
    SequenceTriggerTrap* PostTriggerTrap(Entity::ID trap);
    SequenceEndGame* PostEndGame();
    SequenceNewGamePlus* PostNewGamePlus();
    SequenceEvent* PostEvent(const EventEntry& entry);
    SequenceHurt* PostHurt();
    SequenceVictory* PostVictory(const fpVector2& target, const std::string& musicName, const std::string& bannerName,
                                 const std::string& bannerHeader, const std::string& bannerText,
                                 const std::string& label);
    SequenceSelfDestruct* PostSelfDestruct();

    // Counts down the front "wait" step and removes done steps from the front.
    void Update(float dt);
    // Marks the first pending step skipped on a skip press; always false, so later receivers run.
    bool HandleInput(UserInput& input);

private:
    template <class Step>
    Step* Post(const char* key, const std::string& label = std::string());
    // An object effect aimed at the object's focus point.
    SequenceGameObjectEffect* PostObjectEffect(Entity::ID object, GameObjectEffectType type,
                                               const std::string& effectName, float lingerTime,
                                               const std::string& label);

    SequenceWorldPort* m_world;
    SequenceCameraPort* m_camera;
};

} // namespace qrn
