// Building the battle members of a running game and wiring what each asks of the others.
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/AimSimulator.h"
#include "Game/Battle/AlertSimulator.h"
#include "Game/Battle/BattleMembers.h"
#include "Game/Battle/ChildSpawnSimulator.h"
#include "Game/Battle/EffectSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/InteractionSimulator.h"
#include "Game/Battle/ModifierSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Navigation/WorldMaps.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Physics/MapChains.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/World.h"

namespace qrn {

// Joins the battle's members into one working set. Init builds them in dependency order inside a
// BattleMembers record and gives them the world, usually with the simulator itself, while lambdas
// carry requests between members that would otherwise need each other at construction. Those
// lambdas look their target up through the simulator when called, so the target may be built
// later. Ports starts from the inert set and replaces the entries that have a real member behind
// them, handing out raw pointers while ownership stays with the record. It dereferences the
// tactics controller, so it can run only once that exists, and Init calls it near its end.
SimulatorPorts BattleMembers::Ports()
{
    SimulatorPorts ports = inert.Ports();
    // Entries that are not assigned below keep what the inert set supplied.
    ports.physics = physicsPort.get();
    ports.tileMaps = tileMapPort.get();
    ports.locomotion = &tactics->GetLocomotion();
    ports.rigidCharacters = rigidCharacterPort.get();
    // The same LocomotionSimulator serves both the locomotion and the tactics entry, so a change
    // to it reaches users of either.
    ports.tactics = &tactics->GetLocomotion();
    ports.levelBuilding = shipGeneration.get();
    ports.scripts = scripts.get();
    ports.projectiles = projectiles.get();
    ports.combat = combatPort.get();
    ports.loot = loot.get();
    ports.modifiers = &tactics->GetModifiers();
    return ports;
}

void Simulator::Init()
{
    // entities_ doubles as the mark that the build has run, so a second call throws before it can
    // replace members that others already point to.
    if (entities_)
        ThrowAssertReleaseError("Simulator: the battle members are built already");
    World& world = *world_;
    // The player's faction is data; the World's own default serves worlds built without definitions.
    if (const Constants* constants = TableOf<Constants>().Find("default"))
        world.playerFactionName = constants->PlayerFaction.str();
    // The record is stored in members_ before anything is put in it, because the hooks below reach
    // their targets through members_ and not through the local reference.
    members_ = std::make_unique<BattleMembers>();
    BattleMembers& members = *members_;
    // These two are needed much later, when the SequenceSimulator takes both by reference. They
    // must outlive it, which is why the record owns them.
    members.sequenceWorld = std::make_unique<WorldSequencePort>(world);
    members.sequenceCamera = std::make_unique<WorldCameraFocus>(world);

    members.scripts = std::make_unique<SimulatorScriptBattle>(*this);
    NoteCreated("ScriptSimulator");

    // The hooks reach members built later only when they are called, after Init.
    PhysicsLifeCycle lifeCycle;
    // entities_ is still null at this point. Capturing this, and not the pointer's present value,
    // is what lets the hook find the simulator built a few lines down.
    lifeCycle.replaceWhenStill = [this](PhysicalObject& object) { entities_->SettlePhysicalObject(object); };
    lifeCycle.destroyEntityImmediate = [this](Entity& entity) { entities_->DestroyEntityImmediate(entity); };
    lifeCycle.actorAtTile = [this](const iVector2& tile) -> Actor* {
        GameObject* found = members_->tactics->GetActorAtTile(tile, nullptr, false);
        // The tile lookup can return an object that is no unit. The type check keeps the cast
        // valid and turns that case into null, the same answer as for an empty tile.
        return found != nullptr && found->IsActor() ? static_cast<Actor*>(found) : nullptr;
    };
    members.physics = std::make_unique<PhysicsSimulator>(world, std::move(lifeCycle));
    members.physicsPort = std::make_unique<PhysicsSimulatorPort>(*members.physics, world);
    NoteCreated("PhysicsSimulator");
    entities_ = std::make_unique<EntitySimulator>(*this, world);
    NoteCreated("EntitySimulator");

    TileMapHooks tileMapHooks;
    // The flag arrives as an integer, and any value other than zero counts as true.
    tileMapHooks.leaveEncounter = [this](std::int32_t flag) { members_->encounter->LeaveEncounter(flag != 0); };
    tileMapHooks.markRangeDirty = [this] { members_->tactics->GetLocomotion().MarkRangeDirty(); };
    tileMapHooks.alertVisibleEnemies = [this] { members_->tactics->GetAlert().AlertVisibleEnemies(); };
    tileMapHooks.revealToEnemies = [this](Entity::ID id) { members_->tactics->GetAiTurn().RevealToEnemies(id); };
    tileMapHooks.sendEvent = [this](const std::string& name) { effects_->SendEvent(name.c_str()); };
    tileMapHooks.destroyEntityImmediate = [this](Entity& entity) { entities_->DestroyEntityImmediate(entity); };
    tileMapHooks.processDestroyQueue = [this] { entities_->ProcessDestroyQueue(); };
    // The list of maps is gathered at the time of the call, so maps added or removed since Init
    // are taken into account.
    tileMapHooks.removeMapChainCopies = [this](TileMap& map) { RemoveMapChainCopies(map, TileMapsOf(*world_)); };
    tileMapHooks.shake = [this](const fpVector2& force) { members_->physics->Shake(force); };
    // Docking doors open and close with their animation and sound, and pass their room links on.
    tileMapHooks.setDoorActive = [this](Door& door, bool open, bool locked) {
        // The last argument asks for the animation and is fixed to true here. The locomotion hook
        // of the same name passes on its caller's choice instead.
        GetInteractionSimulator().SetActive(door, open, locked, true);
    };
    tileMapHooks.blocksUndocking = [this](const Actor& unit) { return members_->crew->BlocksUndocking(unit); };
    tileMapHooks.debugRect = [this](const fpRect& rect, float seconds) {
        if (debugDraw_ != nullptr)
            debugDraw_->AddRect(rect, seconds, PackedColor::Red());
    };
    // A plain pointer into the record. It stays valid because the record lives on the heap and is
    // not moved while members_ holds it.
    tileMapHooks.travel = &members.travel;
    members.tileMaps = std::make_unique<TileMapSimulator>(world, std::move(tileMapHooks));
    members.tileMapPort = std::make_unique<TileMapSimulatorPort>(*members.tileMaps);
    NoteCreated("TileMapSimulator");

    LocomotionHooks locomotionHooks;
    locomotionHooks.currentAnimation = [this](const GameObject& object) {
        // Without rigid characters in the world the answer is an empty name, so callers must
        // expect one.
        return world_->rigidCharacters ? world_->rigidCharacters->GetCurrentAnimation(object) : std::string();
    };
    locomotionHooks.setCharacterInput = [this](GameObject& object, const std::string& input) {
        return world_->rigidCharacters && world_->rigidCharacters->SetCharacterInput(object, input);
    };
    locomotionHooks.footLift = [this](const Actor& unit, const fpVector2& point, bool restFeet) {
        // The characters take the unit as the registry holds it.
        Entity* held = world_->registry.Find(unit.id);
        // A unit whose id is no longer registered, or a world without rigid characters, gives no
        // lift at all, and nothing is dereferenced.
        if (!world_->rigidCharacters || held == nullptr || !held->IsActor())
            return 0.0f;
        return world_->rigidCharacters->GetFootLift(static_cast<Actor&>(*held), point, restFeet);
    };
    locomotionHooks.sequenceStepUnfinished = [this] { return HasUnfinishedStep(world_->sequenceQueue); };
    locomotionHooks.skipMovementEnabled = [] {
        const SettingsHandler* settings = SettingsHandler::GetInstance();
        return settings != nullptr && settings->GetBool("Game.SkipMovement");
    };
    locomotionHooks.sessionMode = [this] {
        // With no game session the mode reported is GameState::None, so locomotion gets a defined
        // number in either case.
        return ToNumber(world_->gameSession != nullptr ? world_->gameSession->GetGameState() : GameState::None);
    };
    locomotionHooks.objectAtTile = [this](const iVector2& tile, const Actor* ignored) {
        return members_->tactics->GetActorAtTile(tile, ignored, false);
    };
    locomotionHooks.hasAdjacentEnemies = [this](const iVector2& tile, const Actor& unit) {
        return members_->tactics->HasAdjacentEnemies(tile, unit);
    };
    // A unit of the crew that starts a walk (0) or arrives on a tile (1) uses what it walks over:
    // a chest, a pickup (the interaction member is built below).
    locomotionHooks.findInteractableAt = [this](Actor& unit, std::int32_t kind) {
        GetInteractionSimulator().FindInteractableAt(unit, kind != 0);
    };
    // A door opened on a walk plays its animation and sound (unless skipping) and passes its room
    // links on.
    locomotionHooks.setDoorActive = [this](Door& door, bool active, bool disabled, bool animate) {
        GetInteractionSimulator().SetActive(door, active, disabled, animate);
    };
    locomotionHooks.canInteract = [this](Actor& unit, GameObject& object, std::int32_t triggers) {
        return GetInteractionSimulator().CanInteract(&unit, object, triggers, true, true, false);
    };
    locomotionHooks.playModifierAnimation = [this](Actor& unit) {
        return members_->tactics->GetModifiers().PlayModifierAnimation(unit);
    };
    locomotionHooks.splitAimAngle = [this](Actor& unit) { members_->tactics->GetAim().FaceChargeAngle(unit); };
    // Built as a local because its owner, the tactics controller, does not exist yet; ownership
    // moves there below. It takes the tile maps and physics by reference, so both have to be built
    // before this line.
    auto locomotion = std::make_unique<LocomotionSimulator>(*this, world, *members.tileMaps, *members.physics,
                                                            std::move(locomotionHooks));
    // The controller holds the record of the members it reaches; each is built at its own place.
    members.standIns = std::make_unique<BattleStandIns>(world, this);
    // The controller is given this record while many of its slots are still empty. The Create
    // calls further down fill the same object, so the controller sees each member as soon as it is
    // made.
    BattleStandIns& reached = *members.standIns;
    reached.menus.userInterface = userInterface_;
    members.tactics =
        std::make_unique<TacticsController>(*this, world, *members.physics, reached, std::move(locomotion));
    NoteCreated("TacticsController");
    // The controller reaches the turn member through the record, and the turn member needs the
    // controller in return. The second half of that link can be set only now that both exist.
    reached.turn.Create(world, nullptr).SetTactics(members.tactics.get());
    // A crew portrait's click asks for its unit as the next to act.
    if (userInterface_ != nullptr)
        userInterface_->SetCrewSelectCallback([&turn = *reached.turn](Entity::ID unit) { turn.PostNextActorId(unit); });
    NoteCreated("TurnSimulator");
    members.encounter = std::make_unique<EncounterSimulator>(*this, world);
    NoteCreated("EncounterSimulator");
    members.combatPort = std::make_unique<CombatSimulatorPort>(reached.combat.Create(world, this));
    NoteCreated("CombatSimulator");
    reached.interaction.Create(*this, world);
    NoteCreated("InteractionSimulator");
    members.projectiles = std::make_unique<ProjectileSimulator>(*this, world);
    NoteCreated("ProjectileSimulator");
    reached.camera.Create(world, this);
    NoteCreated("TacticsCamera");
    reached.worldTexts.Create(world, this);
    NoteCreated("WorldTextSimulator");
    members.crew = std::make_unique<CrewSimulator>(*this, world);
    NoteCreated("CrewSimulator");
    reached.conversations.Create(*this, world);
    NoteCreated("ConversationSimulator");
    members.experience = std::make_unique<ExperienceSimulator>(*this, world);
    NoteCreated("ExperienceSimulator");
    // Like entities_ and childSpawn_, this one is owned by the simulator directly and not by the
    // members record, so the hooks above reach it as effects_.
    effects_ = std::make_unique<EffectSimulator>(*this, world);
    NoteCreated("EffectSimulator");
    members.loot = std::make_unique<LootSimulator>(*this, world);
    NoteCreated("LootSimulator");
    members.missionComplete = std::make_unique<MissionCompleteSimulator>(*this, world);
    NoteCreated("MissionCompleteSimulator");
    members.modal = std::make_unique<ModalSimulator>(*this, world);
    NoteCreated("ModalSimulator");
    reached.abilities.Create(world, this);
    NoteCreated("AbilitySimulator");
    members.missions = std::make_unique<MissionSimulator>(*this, world);
    NoteCreated("MissionSimulator");
    members.availability = std::make_unique<AvailabilitySimulator>(*this, world);
    NoteCreated("AvailabilitySimulator");
    members.evacuation = std::make_unique<EvacuationSimulator>(*this, world);
    NoteCreated("EvacuationSimulator");
    members.tweens = std::make_unique<TweenSimulator>(*this, world);
    NoteCreated("TweenSimulator");
    // Unlike its neighbours this member gets neither the simulator nor the world, just the two
    // ports made at the top of Init.
    members.sequence = std::make_unique<SequenceSimulator>(*members.sequenceWorld, *members.sequenceCamera);
    // The turn member was built long before the sequence member, so it is told about it
    // afterwards.
    reached.turn->SetSequence(members.sequence.get());
    NoteCreated("SequenceSimulator");
    members.traps = std::make_unique<TrapSimulator>(*this, world);
    NoteCreated("TrapSimulator");
    members.tips = std::make_unique<TipSimulator>(*this, world);
    NoteCreated("TipSimulator");
    members.pointers = std::make_unique<PointerSimulator>(*this, world);
    NoteCreated("PointerSimulator");
    reached.tutorials.Create(*this, world);
    NoteCreated("TutorialSimulator");
    members.proximityModifiers = std::make_unique<ProximityModifierSimulator>(*this, world);
    NoteCreated("ProximityModifierSimulator");
    childSpawn_ = std::make_unique<ChildSpawnSimulator>(*this, world);
    NoteCreated("ChildSpawnSimulator");
    members.music = std::make_unique<BattleMusic>(*this, world);
    NoteCreated("BattleMusic");
    reached.eventActions.Create(*this, world);
    NoteCreated("EventActionSimulator");
    members.markers = std::make_unique<MarkerSimulator>(*this, world);
    NoteCreated("MarkerSimulator");

    members.rigidCharacterPort = std::make_unique<RigidCharacterSimulatorPort>(world);
    members.shipGeneration = std::make_unique<ShipGeneration>(members.patches, world.tilesets);
    // Taken after the last source of a port has been built. The result is a set of plain pointers,
    // so replacing a member later means calling Ports again, or ports_ would still point to the
    // old one.
    ports_ = members.Ports();

    debugCommands_ = {{DebugKeyKind::Command, "game", "cash"},
                      {DebugKeyKind::Command, "game debug", "unfreezeInput"},
                      {DebugKeyKind::Command, "system", "resetSession"},
                      {DebugKeyKind::Switch, "game", "spawnManual"}};
    // A reset request left over from before the build ends here. While it is set, BeginLevel
    // starts no pending quest and builds no player ship.
    if (world.gameSession != nullptr)
        world.gameSession->resetRequest = false;
}

} // namespace qrn
