/*
 * Runs the battle: builds it over given ports, steps it, hands out its members and takes it down
 * again. The World carries the shared state, and the parts reach one another through the getters
 * here, which stop with a release error when a member is absent. Update is the one entry for a
 * step and works in a fixed order: debug requests and the encounter first, then movement, physics
 * and the other members, and last the input freeze, the entity queues and the physics wrap-up.
 * Without the members of Init the ports and the entity-side members still run, and the rest is
 * skipped.
 */
#include "Game/Battle/Simulator.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Battle/BattleMembers.h"
#include "Game/Battle/ChildSpawnSimulator.h"
#include "Game/Battle/EffectSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Presentation/Camera/TacticsCursor.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// What the "cash" debug command adds.
constexpr std::int32_t kCashCheatMoney = 5000;

// Turns a member pointer into a reference or stops with an error that names it, for example
// "Simulator: the loot member is missing" for the name "loot". The getters rely on it, so their
// callers need no null check.
template <class Member>
Member& Require(Member* member, const char* name)
{
    if (member == nullptr)
        ThrowAssertReleaseError(std::string("Simulator: the ") + name + " member is missing");
    return *member;
}

// A member of the running game's record; missing while Init has not run.
template <class Member>
Member& Require(const std::unique_ptr<BattleMembers>& members, std::unique_ptr<Member> BattleMembers::*field,
                const char* name)
{
    // The record is tested before the field is read, so a battle without a record and a record
    // with an empty slot end in the same error.
    return Require(members ? ((*members).*field).get() : nullptr, name);
}

} // namespace

BattleTrace::~BattleTrace() = default;

// Only the cursor exists after this. The ports and the entity-side members stay empty until Init,
// and Update refuses to run while the entity member is null.
Simulator::Simulator(World& world, IUserInterface* userInterface)
    : world_(&world), userInterface_(userInterface), cursor_(std::make_unique<TacticsCursor>(world))
{}

// The user interface and the record of real members stay null here, so getters that read the
// record throw even where the matching port is set: GetPhysicsSimulator fails while GetPhysics
// works.
Simulator::Simulator(World& world, const SimulatorPorts& ports)
    : world_(&world), ports_(ports), cursor_(std::make_unique<TacticsCursor>(world))
{
    // All eleven ports are tested before anything is built over them, as Update and the port
    // getters later dereference them without a test.
    if (!ports.physics || !ports.tileMaps || !ports.locomotion || !ports.rigidCharacters || !ports.combat ||
        !ports.projectiles || !ports.loot || !ports.scripts || !ports.tactics || !ports.modifiers ||
        !ports.levelBuilding)
        ThrowAssertReleaseError("Simulator: a battle member is missing");
    entities_ = std::make_unique<EntitySimulator>(*this, world);
    childSpawn_ = std::make_unique<ChildSpawnSimulator>(*this, world);
    effects_ = std::make_unique<EffectSimulator>(*this, world);
}

Simulator::~Simulator()
{
    // The user interface outlives the battle: its portraits must not reach the turn member.
    if (userInterface_ != nullptr)
        userInterface_->SetCrewSelectCallback(nullptr);
    // Entities go while every member is still alive, because their removal may reach into any of
    // them. The pointer is null when Init never ran.
    if (entities_)
        entities_->DestroyAllEntities();
    // The entity-side members go first (nothing is left for them), then the rest in reverse.
    effects_.reset();
    childSpawn_.reset();
    entities_.reset();
    // Released only now, since the entity-side members work through the ports, whose adapters live
    // in this record.
    members_.reset();
    // Cleared by hand because the list is declared first and would otherwise be destroyed last,
    // after the cursor and the other fields were already gone.
    connections_.clear();
}

EntitySimulator& Simulator::GetEntitySimulator() const
{
    return Require(entities_.get(), "entity");
}

ChildSpawnSimulator& Simulator::GetChildSpawnSimulator() const
{
    return Require(childSpawn_.get(), "child-spawn");
}

EffectSimulator& Simulator::GetEffectSimulator() const
{
    return Require(effects_.get(), "effect");
}

PhysicsSimulator& Simulator::GetPhysicsSimulator() const
{
    return Require(members_, &BattleMembers::physics, "PhysicsSimulator");
}

TileMapSimulator& Simulator::GetTileMapSimulator() const
{
    return Require(members_, &BattleMembers::tileMaps, "TileMapSimulator");
}

TacticsController& Simulator::GetTacticsController() const
{
    return Require(members_, &BattleMembers::tactics, "TacticsController");
}

EncounterSimulator& Simulator::GetEncounterSimulator() const
{
    return Require(members_, &BattleMembers::encounter, "EncounterSimulator");
}

MissionCompleteSimulator& Simulator::GetMissionCompleteSimulator() const
{
    return Require(members_, &BattleMembers::missionComplete, "MissionCompleteSimulator");
}

ProjectileSimulator& Simulator::GetProjectileSimulator() const
{
    return Require(members_, &BattleMembers::projectiles, "ProjectileSimulator");
}

CrewSimulator& Simulator::GetCrewSimulator() const
{
    return Require(members_, &BattleMembers::crew, "CrewSimulator");
}

ExperienceSimulator& Simulator::GetExperienceSimulator() const
{
    return Require(members_, &BattleMembers::experience, "ExperienceSimulator");
}

ScriptSimulator& Simulator::GetScriptSimulator() const
{
    // The record holds a wrapper around the script simulator: Update steps the wrapper, while
    // callers get the simulator inside it.
    return Require(members_, &BattleMembers::scripts, "ScriptSimulator").GetScriptSimulator();
}

LootSimulator& Simulator::GetLootSimulator() const
{
    return Require(members_, &BattleMembers::loot, "LootSimulator");
}

ModalSimulator& Simulator::GetModalSimulator() const
{
    return Require(members_, &BattleMembers::modal, "ModalSimulator");
}

MissionSimulator& Simulator::GetMissionSimulator() const
{
    return Require(members_, &BattleMembers::missions, "MissionSimulator");
}

AvailabilitySimulator& Simulator::GetAvailabilitySimulator() const
{
    return Require(members_, &BattleMembers::availability, "AvailabilitySimulator");
}

EvacuationSimulator& Simulator::GetEvacuationSimulator() const
{
    return Require(members_, &BattleMembers::evacuation, "EvacuationSimulator");
}

TweenSimulator& Simulator::GetTweenSimulator() const
{
    return Require(members_, &BattleMembers::tweens, "TweenSimulator");
}

SequenceSimulator& Simulator::GetSequenceSimulator() const
{
    return Require(members_, &BattleMembers::sequence, "SequenceSimulator");
}

TrapSimulator& Simulator::GetTrapSimulator() const
{
    return Require(members_, &BattleMembers::traps, "TrapSimulator");
}

TipSimulator& Simulator::GetTipSimulator() const
{
    return Require(members_, &BattleMembers::tips, "TipSimulator");
}

PointerSimulator& Simulator::GetPointerSimulator() const
{
    return Require(members_, &BattleMembers::pointers, "PointerSimulator");
}

ProximityModifierSimulator& Simulator::GetProximityModifierSimulator() const
{
    return Require(members_, &BattleMembers::proximityModifiers, "ProximityModifierSimulator");
}

BattleMusic& Simulator::GetBattleMusic() const
{
    return Require(members_, &BattleMembers::music, "BattleMusic");
}

MarkerSimulator& Simulator::GetMarkerSimulator() const
{
    return Require(members_, &BattleMembers::markers, "MarkerSimulator");
}

TurnSimulator& Simulator::GetTurnSimulator() const
{
    return Require(members_, &BattleMembers::standIns, "TurnSimulator").turn;
}

CombatSimulator& Simulator::GetCombatSimulator() const
{
    return Require(members_, &BattleMembers::standIns, "CombatSimulator").combat;
}

InteractionSimulator& Simulator::GetInteractionSimulator() const
{
    return Require(members_, &BattleMembers::standIns, "InteractionSimulator").interaction;
}

TacticsCamera& Simulator::GetTacticsCamera() const
{
    return Require(members_, &BattleMembers::standIns, "TacticsCamera").camera;
}

TacticsCamera* Simulator::FindTacticsCamera() const
{
    // Tests each level in turn, so that callers may ask at any time, even before Init, and get
    // null instead of the error GetTacticsCamera would raise.
    if (members_ == nullptr || members_->standIns == nullptr || !members_->standIns->camera.Exists())
        return nullptr;
    return &*members_->standIns->camera;
}

WorldTextSimulator& Simulator::GetWorldTextSimulator() const
{
    return Require(members_, &BattleMembers::standIns, "WorldTextSimulator").worldTexts;
}

ConversationSimulator& Simulator::GetConversationSimulator() const
{
    return Require(members_, &BattleMembers::standIns, "ConversationSimulator").conversations;
}

AbilitySimulator& Simulator::GetAbilitySimulator() const
{
    return Require(members_, &BattleMembers::standIns, "AbilitySimulator").abilities;
}

TutorialSimulator& Simulator::GetTutorialSimulator() const
{
    return Require(members_, &BattleMembers::standIns, "TutorialSimulator").tutorials;
}

EventActionSimulator& Simulator::GetEventActionSimulator() const
{
    return Require(members_, &BattleMembers::standIns, "EventActionSimulator").eventActions;
}

RigidCharacterSimulator& Simulator::GetRigidCharacterSimulator() const
{
    // Taken from the World and not from the battle's record, so it is missing until the World has
    // been given its rigid characters, whether or not Init has run.
    return Require(world_->rigidCharacters.get(), "rigid-character");
}

LocomotionSimulator& Simulator::GetLocomotionSimulator() const
{
    // Locomotion belongs to the tactics controller, so a missing controller is reported under the
    // name "locomotion".
    return Require(members_, &BattleMembers::tactics, "locomotion").GetLocomotion();
}

PatchsetCache& Simulator::GetPatchsetCache() const
{
    // The caches are a plain field of the record and not a pointer, so the record itself is what
    // must exist.
    if (!members_)
        throw AssertReleaseError("The battle has no patch caches");
    return members_->patches;
}

void Simulator::RefreshCrewAboard()
{
    // The queues run before the flush request, so entities waiting to be destroyed no longer count
    // as users of their assets. Without an event hub the queues still run and no request is
    // raised.
    ProcessQueues();
    if (GameEvents* events = GameEvents::GetInstance())
        events->assetFlushRequested.Raise();
}

void Simulator::ProcessQueues()
{
    // Removals come before additions. Both calls need the entity member, so this must not run
    // before it is built.
    entities_->ProcessDestroyQueue();
    entities_->ProcessPendingEntities();
}

void Simulator::UpdateUnits(float dt)
{
    // A unit's motion may remove entities at once, so the list is taken first.
    unitScratch_.clear();
    for (const auto& [id, unit] : world_->registry.Actors())
        unitScratch_.push_back(unit->id);
    for (const Entity::ID id : unitScratch_) {
        // Each id is looked up again, since an earlier unit's motion may have removed this one.
        // The actor test guards the cast below. A unit added during the loop waits for the next
        // step.
        Entity* unit = world_->registry.Find(id);
        if (unit != nullptr && unit->IsActor())
            ports_.locomotion->UpdateUnit(dt, static_cast<Actor&>(*unit));
    }
}

void Simulator::UpdateTileMaps(const FrameTime& frame)
{
    GameSession* session = world_->gameSession;
    // Without a session or the real members there is no travel state to exchange, and the tile
    // maps update on their own.
    ShipTravel* travel = members_ ? &members_->travel : nullptr;
    if (session == nullptr || travel == nullptr) {
        ports_.tileMaps->Update(frame);
        return;
    }
    // Ships fly by the session's mode and travel speed; the navigation member hands both back.
    travel->gameState = session->GetGameState();
    // Speed goes both ways: it is copied in before the update and read back after it. The mode
    // only goes in and the approach only comes out, so the update must stay between the two
    // halves.
    travel->speed = session->shipSpeed;
    ports_.tileMaps->Update(frame);
    session->shipSpeed = travel->speed;
    session->travelValue = travel->approach;
}

void Simulator::Update(const FrameTime& frame)
{
    if (!entities_)
        ThrowAssertReleaseError("Simulator: updated before its members were built");
    BattleMembers* m = members_.get();
    // The level build runs on the worker: nothing may touch the World meanwhile.
    if (m != nullptr && m->encounter->IsBusy())
        return;
    // Counted after the busy test, so steps skipped during a level build leave the count
    // unchanged.
    ++world_->stepCount;
    Note(1);
    ProcessDebugRequests();
    Note(2);
    ConfirmDefeat(frame);
    Note(3);
    if (m != nullptr) {
        m->encounter->Update(frame);
        // The step in which the build was posted ends here.
        if (m->encounter->IsBusy())
            return;
    }
    Note(4);
    ports_.physics->UpdateActiveEntities();
    Note(5);
    if (m != nullptr)
        m->loot->Update();
    Note(6);
    UpdateTileMaps(frame);
    Note(7);
    if (m != nullptr)
        m->standIns->combat->Update(frame);
    Note(8);
    // Exactly one of the two branches moves the units: the controller when there is one, else the
    // plain walk along their paths.
    if (m != nullptr)
        m->tactics->Update(frame.dt);
    else
        UpdateUnits(frame.dt);
    Note(9);
    if (m != nullptr)
        m->standIns->turn->Update(frame.dt);
    Note(10);
    ports_.physics->Step(frame);
    Note(11);
    if (m != nullptr)
        m->projectiles->Update(frame);
    Note(12);
    if (m != nullptr)
        m->standIns->worldTexts->Update(frame);
    Note(13);
    // Entities removed or added by the steps so far are settled here, so the camera and the
    // members after it see the current World. ProcessQueues does the same again near the end for
    // what the later steps queue.
    entities_->ProcessDestroyQueue();
    Note(14);
    entities_->ProcessPendingEntities();
    Note(15);
    if (m != nullptr)
        m->standIns->camera->Update(frame);
    Note(16);
    if (m != nullptr)
        m->standIns->conversations->Update();
    Note(17);
    if (m != nullptr)
        m->experience->Update();
    Note(18);
    if (m != nullptr)
        m->standIns->interaction->Update();
    Note(19);
    if (m != nullptr)
        m->evacuation->Update(frame);
    if (m != nullptr)
        m->standIns->menus.Update(frame.dt);
    // Number 20 is noted only while the mission is complete; in other steps a trace goes from 19
    // straight to 21.
    if (world_->missionComplete) {
        Note(20);
        if (m != nullptr)
            m->missionComplete->Update();
    }
    Note(21);
    if (m != nullptr)
        m->sequence->Update(frame.dt);
    Note(22);
    if (m != nullptr)
        m->traps->Update();
    Note(23);
    if (m != nullptr)
        m->tips->Update(frame);
    Note(24);
    if (m != nullptr)
        m->standIns->tutorials->Update();
    Note(25);
    if (m != nullptr)
        m->music->Update(frame);
    Note(26);
    if (m != nullptr)
        m->standIns->eventActions->Update(frame);
    Note(27);
    if (m != nullptr)
        m->standIns->abilities->Update();
    Note(28);
    if (m != nullptr)
        m->markers->Update();
    Note(29);
    if (m != nullptr)
        m->crew->Update();
    Note(30);
    ports_.tileMaps->UpdateReveal();
    Note(31);
    if (m != nullptr)
        m->missions->Update(frame);
    Note(32);
    if (m != nullptr)
        m->scripts->Update(frame.dt);
    Note(33);
    if (m != nullptr)
        m->tweens->Update(frame.dt);
    Note(34);
    if (m != nullptr)
        m->pointers->Update(frame);
    Note(35);
    ports_.rigidCharacters->UpdateCharacters(frame);
    Note(36);
    childSpawn_->Update();
    Note(37);
    if (m != nullptr)
        m->proximityModifiers->Update();
    Note(38);
    ports_.rigidCharacters->UpdateChildren(frame);
    Note(39);
    effects_->Update();
    // Three numbers are noted in a row for the single call below, so a trace still counts up to 44
    // without a gap here.
    Note(40);
    Note(41);
    Note(42);
    UpdateInputFreeze(frame.dt);
    Note(43);
    // Runs before the physics wrap-up, so PostStep works on the World without entities that were
    // queued for removal during this step.
    ProcessQueues();
    Note(44);
    ports_.physics->PostStep();
}

void Simulator::UpdateInputFreeze(float dt)
{
    World& world = *world_;
    world.interfaceTookInput = false;
    // The timer may end slightly below zero, for example 0.01 less a step of 0.016 gives -0.006,
    // and then rests there. Readers should test for greater than zero.
    if (world.actionHoldTimer > 0.0f)
        world.actionHoldTimer -= dt;
    world.tacticsCursor.mouseBlocked = false;
    if (world.tacticsCursor.keyMoveDelay > 0.0f)
        world.tacticsCursor.keyMoveDelay -= dt;

    // Read before the countdown can change the freeze. Together with the test further down it
    // finds the one step in which the countdown turns a free state into a frozen one.
    const bool wasFree = world.inputFreeze == 0;
    // The new freeze is taken only when the countdown reaches zero. From 2, the first step leaves
    // 1 and changes nothing; the second leaves 0 and takes the highest source, so sources 0, 1, 0
    // and 3 give 3. The leading 0 keeps negative sources from getting through.
    if (world.inputFreezeCountdown > 0) {
        --world.inputFreezeCountdown;
        if (world.inputFreezeCountdown <= 0)
            world.inputFreeze = std::max({0, world.encounterInputFreeze, world.inputFreezeMode, world.cameraInputFreeze,
                                          world.conversationInputFreeze});
    }

    // A freeze that begins while roaming stops the walking unit, unless a ship is docking or boarding.
    const GameSession* session = world.gameSession;
    if (session == nullptr || session->GetGameState() != GameState::Roaming || !wasFree || world.inputFreeze == 0)
        return;
    if (world.encounterPhase == EncounterState::Docking || world.encounterPhase == EncounterState::Boarding)
        return;
    Actor* active = world.GetActiveActor();
    if (active != nullptr && members_ != nullptr)
        members_->tactics->GetLocomotion().ClearPath(*active);
}

void Simulator::ProcessDebugRequests()
{
    GameSession* session = world_->gameSession;
    if (debugRequests_.cash) {
        // The flag is lowered before the work, so one request pays once, even when no campaign is
        // there to receive it.
        debugRequests_.cash = false;
        if (session != nullptr && session->persistent != nullptr) {
            std::int32_t& money = session->persistent->Stash.Money;
            // The clamp holds both ends: a balance of -6000 becomes -1000 after the gift and is
            // lifted to 0, and a rich campaign stops at the maximum.
            money = std::clamp(money + kCashCheatMoney, 0, CampaignRules::kMaxMoney);
        }
    }
    if (debugRequests_.unfreezeInput) {
        debugRequests_.unfreezeInput = false;
        // The four sources are cleared along with the freeze itself, because a running countdown
        // would otherwise take the highest of them and freeze the input again.
        world_->inputFreeze = 0;
        world_->encounterInputFreeze = 0;
        world_->inputFreezeMode = 0;
        world_->cameraInputFreeze = 0;
        world_->conversationInputFreeze = 0;
    }
    // The Game has read the request before this step.
    if (session != nullptr)
        session->resetRequest = false;
    UpdateManualPlacement();
}

} // namespace qrn
