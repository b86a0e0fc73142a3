/*
 * Fills the battle's sequence queue, empties it from the front and marks steps for skipping. A
 * posting function creates a step by its key, appends it to the World's queue, fills in its fields
 * and returns a plain pointer, while the queue keeps ownership. Update counts down only "wait"
 * steps itself; a step of another kind holds the queue until its done flag has been set elsewhere.
 * A skip press only sets a flag on a step, which Update then reads for waits. The World and the
 * camera are reached through two ports, which must outlive the simulator.
 */
#include "Game/Battle/SequenceSimulator.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Battle/SequencePorts.h"
#include "Game/Definitions/Base/Constants.h"

namespace qrn {
namespace {

// Points the move at target; the camera works out the rest when it starts.
void Aim(CameraMove& camera, const fpVector2& target, float speed, float duration = 0.0f)
{
    // Most callers give either a speed with duration 0 or a duration with speed 0. Fields not set
    // here, such as cinematic and toZoom, keep the values the step was created with.
    camera.to = target;
    camera.elapsed = 0.0f;
    camera.duration = duration;
    camera.linger = 0.0f;
    camera.speed = speed;
    camera.easing = EasingType::SmoothStep;
}

// The presses that skip the pending step; only "cancel_or_pause" is taken from later receivers.
constexpr const char* kSkipActions[] = {"skip", "cancel", "cancel_or_pause"};
constexpr const char* kConsumedSkipAction = "cancel_or_pause";

// A posted self-destruct runs shorter than a new step's default.
constexpr float kPostedSelfDestructSeconds = 2.0f;

} // namespace

SequenceSimulator::SequenceSimulator(SequenceWorldPort& world, SequenceCameraPort& camera)
    : m_world(&world), m_camera(&camera)
{}

// The step is already in the queue when the caller fills in its fields. The returned pointer does
// not own it: once Update has removed the step, the pointer may dangle, so it should not be kept
// across updates.
template <class Step>
Step* SequenceSimulator::Post(const char* key, const std::string& label)
{
    std::shared_ptr<Sequence> step = Sequence::Wrap(Sequence::Create(key));
    auto* typed = dynamic_cast<Step*>(step.get());
    // Every key posted here is registered at start-up with its class.
    QRN_ASSERT(typed != nullptr, "a posted key has no step class of its own");
    typed->label = label;
    // Moving the shared pointer hands over ownership but leaves the step where it is, so typed
    // stays valid.
    m_world->GetSequenceQueue().push_back(std::move(step));
    return typed;
}

// The unit becomes busy at once, not when the wait reaches the front. A 1.5 second wait posted
// behind a camera step therefore keeps its unit busy through both, until Update finishes the wait.
SequenceWait* SequenceSimulator::PostWait(float duration, Entity::ID unit, const std::string& label)
{
    SequenceWait* step = Post<SequenceWait>("wait", label);
    step->timeLeft = duration;
    step->unit = unit;
    // An id that is not in the World, or is not a unit, gives a plain pause with nobody marked
    // busy. HasEntity comes first so that IsUnit is asked only about entities the World holds.
    if (m_world->HasEntity(unit) && m_world->IsUnit(unit))
        m_world->SetBusy(unit, true);
    return step;
}

// The unit's focus point is read once, at posting, even if other steps are still to run before
// this one.
SequenceActorEffect* SequenceSimulator::PostActorEffect(Entity::ID unit, float cameraSpeed, const std::string& label)
{
    SequenceActorEffect* step = Post<SequenceActorEffect>("actorEffect", label);
    step->unit = unit;
    Aim(step->camera, m_camera->GetActorFocusPoint(unit), cameraSpeed);
    return step;
}

SequenceActorEffect* SequenceSimulator::PostActorEffectDefault(Entity::ID unit, const std::string& label)
{
    return PostActorEffect(unit, Constants::GetDefault().ActorEffectCameraSpeed, label);
}

// While this step is unfinished, wherever it stands in the queue, GetUnitActionGate withholds the
// check of the unit's turn end.
SequenceTurn* SequenceSimulator::PostTurn(TurnEvent event, Entity::ID actorId, std::int32_t delta,
                                          const std::string& label)
{
    SequenceTurn* step = Post<SequenceTurn>("turn", label);
    step->event = event;
    step->actorId = actorId;
    step->delta = delta;
    return step;
}

SequenceCamera* SequenceSimulator::PostCamera(const fpVector2& target, float duration, EasingType easing,
                                              const std::string& label)
{
    // Takes effect at posting, even when the new step has to wait behind others.
    m_camera->EndOverride();
    SequenceCamera* step = Post<SequenceCamera>("camera", label);
    Aim(step->camera, target, 0.0f, duration);
    // Has to follow Aim, which sets the easing to SmoothStep.
    step->camera.easing = easing;
    return step;
}

SequenceEnemyIntro* SequenceSimulator::PostEnemyIntro(const std::vector<Entity::ID>& units, const fpVector2& target,
                                                      float cameraSpeed, const std::string& label)
{
    SequenceEnemyIntro* step = Post<SequenceEnemyIntro>("enemyIntro", label);
    step->units = units;
    Aim(step->camera, target, cameraSpeed);
    return step;
}

SequenceEvacIntro* SequenceSimulator::PostEvacIntro(Entity::ID unit, float cameraSpeed, const std::string& label)
{
    SequenceEvacIntro* step = Post<SequenceEvacIntro>("evacIntro", label);
    step->unit = unit;
    Aim(step->camera, m_camera->GetActorFocusPoint(unit), cameraSpeed);
    return step;
}

// The camera goes to the spawner, not to the units. Until the step is done, IsSequenceQueueIdle
// reports false.
SequenceSpawn* SequenceSimulator::PostSpawn(const std::vector<Entity::ID>& units, Entity::ID spawner, float cameraSpeed,
                                            const std::string& label)
{
    SequenceSpawn* step = Post<SequenceSpawn>("spawn", label);
    step->spawner = spawner;
    step->units = units;
    Aim(step->camera, m_camera->GetActorFocusPoint(spawner), cameraSpeed);
    return step;
}

// Needs no camera setup to count as cinematic: GetCinematicLevel recognises the key "evac", as it
// does "alarm".
SequenceEvac* SequenceSimulator::PostEvac(const std::string& label)
{
    return Post<SequenceEvac>("evac", label);
}

// Units go on acting while this step is the first unfinished one, since "projectile" is among the
// keys the action gate lets through.
SequenceProjectile* SequenceSimulator::PostProjectile()
{
    return Post<SequenceProjectile>("projectile");
}

SequenceBoard* SequenceSimulator::PostBoard()
{
    return Post<SequenceBoard>("board");
}

SequenceConversation* SequenceSimulator::PostConversation(mapped_const_string_ref name)
{
    SequenceConversation* step = Post<SequenceConversation>("conversation");
    step->name = name;
    // Aims at the point the camera is focused on when the conversation is posted, with a fixed
    // duration in place of a speed.
    Aim(step->camera, m_world->GetCameraFocusPoint(), 0.0f, Constants::GetDefault().ConversationCameraTimeMin);
    return step;
}

// Fills in the move by hand because Aim would overwrite its target. Being cinematic, the step
// raises the cinematic level to 2 while it is the first unfinished one.
SequenceObjective* SequenceSimulator::PostObjective(ObjectiveMode mode)
{
    SequenceObjective* step = Post<SequenceObjective>("objective");
    step->mode = mode;
    // No target: with speed and duration 0 the camera stays where it is.
    step->camera.cinematic = true;
    step->camera.speed = 0.0f;
    step->camera.duration = 0.0f;
    step->camera.easing = EasingType::SmoothStep;
    return step;
}

SequenceAlarm* SequenceSimulator::PostAlarm()
{
    return Post<SequenceAlarm>("alarm");
}

// Common base of the object effect functions below. Called directly, it leaves type at Nothing and
// target unset.
SequenceGameObjectEffect* SequenceSimulator::PostGameObjectEffect(const fpVector2& target,
                                                                  const std::string& effectName, float lingerTime,
                                                                  const std::string& label)
{
    const Constants& constants = Constants::GetDefault();
    SequenceGameObjectEffect* step = Post<SequenceGameObjectEffect>("gameObjectEffect", label);
    // Interned so that the step's reference does not depend on the lifetime of the caller's
    // string.
    step->effectName = mapped_const_string_ref::Intern(effectName.c_str());
    // Zero or a negative time selects the constant, so 0.5 is kept but 0 cannot ask for no linger.
    // This is the step's own time; Aim sets the move's linger to 0.
    step->lingerTime = lingerTime > 0.0f ? lingerTime : constants.TeleportCameraLingerTime;
    Aim(step->camera, target, constants.TeleportCameraSpeed);
    return step;
}

// The object is given by name and place, with no entity id, so target keeps its default value.
SequenceGameObjectEffect* SequenceSimulator::PostSpawnObjectEffect(const fpVector2& target,
                                                                   const std::string& objectName,
                                                                   const std::string& effectName, float lingerTime,
                                                                   const std::string& label)
{
    SequenceGameObjectEffect* step = PostGameObjectEffect(target, effectName, lingerTime, label);
    step->type = GameObjectEffectType::SpawnObject;
    step->objectName = objectName;
    return step;
}

// For an object already in the World: its focus point becomes the camera target and its id is
// stored for the step. The five functions after this one differ only in the type and the effect
// name they pass.
SequenceGameObjectEffect* SequenceSimulator::PostObjectEffect(Entity::ID object, GameObjectEffectType type,
                                                              const std::string& effectName, float lingerTime,
                                                              const std::string& label)
{
    SequenceGameObjectEffect* step =
        PostGameObjectEffect(m_camera->GetActorFocusPoint(object), effectName, lingerTime, label);
    step->type = type;
    step->target = object;
    return step;
}

// The only one of these five that takes an effect name from its caller.
SequenceGameObjectEffect* SequenceSimulator::PostRemoveObjectEffect(Entity::ID object, const std::string& effectName,
                                                                    float lingerTime, const std::string& label)
{
    return PostObjectEffect(object, GameObjectEffectType::RemoveObject, effectName, lingerTime, label);
}

SequenceGameObjectEffect* SequenceSimulator::PostActivateObjectEffect(Entity::ID object, float lingerTime,
                                                                      const std::string& label)
{
    return PostObjectEffect(object, GameObjectEffectType::ActivateObject, std::string(), lingerTime, label);
}

SequenceGameObjectEffect* SequenceSimulator::PostDisableEffect(Entity::ID object, float lingerTime,
                                                               const std::string& label)
{
    return PostObjectEffect(object, GameObjectEffectType::Disable, std::string(), lingerTime, label);
}

SequenceGameObjectEffect* SequenceSimulator::PostUnlockEffect(Entity::ID object, float lingerTime,
                                                              const std::string& label)
{
    return PostObjectEffect(object, GameObjectEffectType::Unlock, std::string(), lingerTime, label);
}

// Posts DisableObject (7), a separate type from the Disable (5) of PostDisableEffect; the two are
// not interchangeable.
SequenceGameObjectEffect* SequenceSimulator::PostDisableObjectEffect(Entity::ID object, float lingerTime,
                                                                     const std::string& label)
{
    return PostObjectEffect(object, GameObjectEffectType::DisableObject, std::string(), lingerTime, label);
}

SequenceTeleport* SequenceSimulator::PostTeleport(Entity::ID unit, const iVector2& tile,
                                                  const std::string& vanishEffect, const std::string& appearEffect,
                                                  const std::string& label)
{
    SequenceTeleport* step = Post<SequenceTeleport>("teleport", label);
    step->unit = unit;
    step->tile = tile;
    step->vanishEffect = vanishEffect;
    step->appearEffect = appearEffect;
    // Looks at the place the unit leaves, not at the landing tile, which is given in tiles.
    Aim(step->camera, m_camera->GetActorFocusPoint(unit), Constants::GetDefault().TeleportCameraSpeed);
    // Units go on acting and the HUD stays while a unit teleports.
    step->camera.cinematic = false;
    return step;
}

// The trap must exist when this is called, since the port gives a position and a box only for
// existing entities. Until the step is done, the queue does not count as idle for saving.
SequenceTriggerTrap* SequenceSimulator::PostTriggerTrap(Entity::ID trap)
{
    SequenceTriggerTrap* step = Post<SequenceTriggerTrap>("triggerTrap");
    step->trap = trap;
    const fpVector2 position = m_world->GetEntityPosition(trap);
    const fpRect box = m_world->GetEntityBox(trap);
    // The box is an offset from the position. A trap at (100, 200) with box offset (-8, -30) and
    // size 16 by 40 has its centre at (100, 190); with bounds 400 high, the target below becomes
    // (100, 90).
    const fpVector2 centre{position.x + box.x + box.width * 0.5f, position.y + box.y + box.height * 0.5f};
    // Raised (towards smaller y) so the trap sits in the lower part of the view.
    const fpVector2 target{centre.x, centre.y - m_world->GetBounds().height * 0.25f};
    Aim(step->camera, target, Constants::GetDefault().TrapCameraSpeed);
    return step;
}

// No target is set, and the step keeps its class default duration of 4.
SequenceEndGame* SequenceSimulator::PostEndGame()
{
    return Post<SequenceEndGame>("endGame");
}

SequenceNewGamePlus* SequenceSimulator::PostNewGamePlus()
{
    return Post<SequenceNewGamePlus>("newGamePlus");
}

SequenceEvent* SequenceSimulator::PostEvent(const EventEntry& entry)
{
    SequenceEvent* step = Post<SequenceEvent>("event");
    step->entry = entry;
    return step;
}

// FindActiveHurtStep finds this step as soon as it is posted, even with others ahead of it.
SequenceHurt* SequenceSimulator::PostHurt()
{
    return Post<SequenceHurt>("hurt");
}

// The timings are copied from the constants into the step and saved with it, so a loaded victory
// keeps those it was posted with. The music level stays at its default of 1.
SequenceVictory* SequenceSimulator::PostVictory(const fpVector2& target, const std::string& musicName,
                                                const std::string& bannerName, const std::string& bannerHeader,
                                                const std::string& bannerText, const std::string& label)
{
    const Constants& constants = Constants::GetDefault();
    SequenceVictory* step = Post<SequenceVictory>("victory", label);
    step->musicName = musicName;
    step->bannerName = bannerName;
    step->bannerHeader = bannerHeader;
    step->bannerText = bannerText;
    Aim(step->camera, target, 0.0f, constants.VictoryCameraApproachTime);
    step->camera.cinematic = true;
    // Aim leaves the zoom alone, so the closer or wider view has to be set here.
    step->camera.toZoom = constants.VictoryCameraZoom;
    step->completeTime = constants.VictoryCompleteTime;
    step->fanfareTime = constants.VictoryFanfareTime;
    step->bannerTime = constants.VictoryBannerTime;
    step->musicTime = constants.VictoryMusicTime;
    step->slowMotionPending = true;
    return step;
}

// Keeps the camera's focus point of this moment as the target and borrows the victory's approach
// time.
SequenceSelfDestruct* SequenceSimulator::PostSelfDestruct()
{
    SequenceSelfDestruct* step = Post<SequenceSelfDestruct>("selfDestruct");
    Aim(step->camera, m_world->GetCameraFocusPoint(), 0.0f, Constants::GetDefault().VictoryCameraApproachTime);
    step->camera.cinematic = true;
    step->elapsed = 0.0f;
    step->duration = kPostedSelfDestructSeconds;
    return step;
}

// Several steps can leave in one call, and each wait reached gets the full dt, not what the one
// before left over. With dt 0.2, a wait of 0.1 ends and is removed, a finished step behind it goes
// too, and a following wait of 1.0 drops to 0.8 and stops the loop.
void SequenceSimulator::Update(float dt)
{
    SequenceQueue& queue = m_world->GetSequenceQueue();
    while (!queue.empty()) {
        // Held for the pass: removing the front must not destroy the step being looked at.
        const std::shared_ptr<Sequence> front = queue.front();
        // Both class and key must match, so a step derived from SequenceWait but posted under
        // another key is not counted down here.
        if (auto* wait = dynamic_cast<SequenceWait*>(front.get()); wait != nullptr && front->key == "wait") {
            wait->timeLeft -= dt;
            // A skip ends the wait whatever time is left.
            if (wait->timeLeft <= 0.0f || wait->skip) {
                wait->done = true;
                // Asked again because the unit may have left the World since the wait was posted.
                if (wait->unit.IsValid() && m_world->HasEntity(wait->unit) && m_world->IsUnit(wait->unit))
                    m_world->SetBusy(wait->unit, false);
            }
        }
        // An unfinished front holds everything behind it, even steps that are already done.
        if (!front->done)
            return;
        queue.erase(queue.begin());
    }
}

// One call marks at most one step. Steps already marked are passed over, so a second press reaches
// the next one even if the first is still in the queue. The result is false whether or not a step
// was marked; later receivers are kept from the press by consuming it.
bool SequenceSimulator::HandleInput(UserInput& input)
{
    bool pressed = false;
    for (const char* action : kSkipActions)
        pressed = pressed || input.IsPressed(action);
    if (!pressed)
        return false;
    for (const std::shared_ptr<Sequence>& step : m_world->GetSequenceQueue()) {
        if (step->done || step->skip)
            continue;
        // Consumed only when there is a step to skip; otherwise the press stays available to later
        // receivers.
        input.ConsumePressed(kConsumedSkipAction);
        // Only a request: the step stays in the queue until it is done. For a wait, Update sees to
        // that when the wait is at the front.
        step->skip = true;
        break;
    }
    return false;
}

} // namespace qrn
