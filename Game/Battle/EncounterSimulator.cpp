/*
 * Takes an encounter from the session's request to its end. Update picks up the pending request,
 * which leads through briefing and loadout, or directly, to BeginEncounterLoading. That hands
 * BuildEncounterJob to the worker queue, and the job posts FinishEncounterLoading back to the main
 * queue; the busy flag spans the two and holds AdvancePhase still. BuildEncounter fills the World
 * and enters the docking phase, AdvancePhase then moves on through boarding to battle, and
 * LeaveEncounter ends in the free phase. An old encounter must be left with its ship destroyed
 * before the next can be built.
 */
#include "Game/Battle/EncounterSimulator.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Game/Battle/BarkSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/MissionCompleteSimulator.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/SequenceSteps.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Battle/TipSimulator.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Battle/GroupDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/Presentation/Camera/TacticsCamera.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

constexpr const char* kMasterLootName = "loot_master";
// Slots of a crew loadout row.
constexpr std::size_t kLoadoutWeapon = 0;
constexpr std::size_t kLoadoutHat = 3;

// Null when the id names nothing or names an entity that is not a tile map, so a stale ship id is
// harmless to look up.
TileMap* FindMap(const World& world, Entity::ID id)
{
    Entity* entity = world.registry.Find(id);
    return entity != nullptr && entity->type == EntityType::TileMap ? static_cast<TileMap*>(entity) : nullptr;
}

// The timer starts at the full duration, so the two together tell how far the docking state has
// run.
void SetDocking(TileMap& map, DockingState state, float seconds)
{
    map.Docking = state;
    map.DockingTimer = seconds;
    map.DockingDuration = seconds;
}

// The main loop's background-loading flag; tools and tests run without the program's services.
void SetBackgroundLoading(bool loading)
{
    if (ProgramServices::GetCurrent() != nullptr)
        System::SetLoading(loading);
}

void SetMode(GameSession* session, GameState state)
{
    if (session != nullptr)
        session->SetGameState(state);
}

// The flag is cleared first, so listeners of mapClosed already see the map as closed.
void CloseMap(GameSession& session)
{
    session.mapOpen = false;
    session.mapClosed.Raise();
}

} // namespace

EncounterSimulator::EncounterSimulator(Simulator& simulator, World& world)
    : simulator_(&simulator), world_(&world), debugCommands_{{DebugKeyKind::Command, "game", "combat"},
                                                             {DebugKeyKind::Command, "game", "resetEncounter"},
                                                             {DebugKeyKind::Command, "game", "resetEncounter1000x"}}
{
    // The handler captures this, so the connection is stored with the object.
    connections_.push_back(world.onRestartEncounter.Connect([this] { OnRestartRequested(); }));
}

EncounterSimulator::~EncounterSimulator() = default;

void EncounterSimulator::SetJobQueues(PostJob worker, PostJob mainThread)
{
    postWorker_ = std::move(worker);
    postMain_ = std::move(mainThread);
}

// Prefers the queue given to SetJobQueues, then the program's worker. With neither, the job runs
// inside this call, so callers must have their state complete before posting.
void EncounterSimulator::PostToWorkerQueue(Job job)
{
    if (postWorker_)
        postWorker_(std::move(job));
    else if (GetWorkerQueue() != nullptr)
        PostToWorker(job);
    else
        job();
}

// Same order of choice as PostToWorkerQueue. Without a main queue the job runs on the calling
// thread, which is the worker when the build posts its result.
void EncounterSimulator::PostToMainQueue(Job job)
{
    if (postMain_)
        postMain_(std::move(job));
    else if (GetMainThreadQueue() != nullptr)
        PostToMainThread(job);
    else
        job();
}

bool EncounterSimulator::IsBarMission() const
{
    return world_->encounter != nullptr && world_->encounter->MissionType == MissionType::Bar;
}

void EncounterSimulator::Update(const FrameTime&)
{
    ProcessDebugRequests();
    // An offer taken at once (no briefing screen) posts the build within this step; from then on
    // the World is the worker's.
    if (ProcessPendingRequest() || busy)
        return;
    AdvancePhase();
}

// Returns true when it has gone straight to loading, which ends the update step. A request for an
// unknown encounter is dropped. One for the encounter already running, without Restart, is dropped
// too and just closes the map.
bool EncounterSimulator::ProcessPendingRequest()
{
    GameSession* session = world_->gameSession;
    if (session == nullptr || session->pendingEncounter == nullptr)
        return false;
    // Shared ownership keeps the request alive even if the session lets go of it during the calls
    // below.
    const std::shared_ptr<EncounterRequest> request = session->pendingEncounter;
    const EncounterDefinition* encounter = EncounterDefinition::Find(request->EncounterName);
    if (encounter == nullptr) {
        session->pendingEncounter.reset();
        return false;
    }
    const bool running = world_->encounter != nullptr;
    if (!running || world_->encounter.get() != encounter || request->Restart) {
        // These cases skip the briefing and the loadout menu, so the party is chosen here without
        // the player.
        if (request->Restart || encounter->DockedFromStart || encounter->MissionType == MissionType::Bar) {
            PrepareCrewSelection(*encounter);
            BeginEncounterLoading();
            return true;
        }
        // The request stays pending while the menus are open, and this mark keeps the next updates
        // from opening the briefing again. It is set before the call because, without a user
        // interface, OfferEncounter goes on to the build at once.
        if (!request->Offered) {
            request->Offered = true;
            OfferEncounter();
        }
        return false;
    }
    session->pendingEncounter.reset();
    CloseMap(*session);
    return false;
}

// ---- Briefing and crew selection ----

void EncounterSimulator::OfferEncounter()
{
    GameSession* session = world_->gameSession;
    if (session == nullptr || session->pendingEncounter == nullptr)
        return;
    IUserInterface* ui = simulator_->GetUserInterface();
    // Without a user interface the offer counts as accepted, so the same path works with no menus.
    if (ui == nullptr) {
        OnBriefingAccepted();
        return;
    }
    ui->OpenMissionObjectivesMenu([this] { OnBriefingAccepted(); }, [this] { OnBriefingCancelled(); });
}

// Dropping the request is all that is needed: nothing in the World has changed yet, and the same
// encounter can be requested again.
void EncounterSimulator::OnBriefingCancelled()
{
    if (world_->gameSession != nullptr)
        world_->gameSession->pendingEncounter.reset();
}

void EncounterSimulator::OnBriefingAccepted()
{
    GameSession* session = world_->gameSession;
    // Checked again because the menu answers some time after the offer, when the session may have
    // dropped the request.
    if (session == nullptr || session->pendingEncounter == nullptr)
        return;
    const EncounterDefinition* encounter = EncounterDefinition::Find(session->pendingEncounter->EncounterName);
    if (encounter == nullptr)
        return;
    PrepareCrewSelection(*encounter);
    IUserInterface* ui = simulator_->GetUserInterface();
    if (ui == nullptr) {
        BeginEncounterLoading();
        return;
    }
    // The second callback leads back to the briefing. It calls OfferEncounter directly, so the
    // Offered mark does not stop it.
    ui->OpenLoadoutMenu(
        encounter->CharacterLimit, [this] { BeginEncounterLoading(); }, [this] { OfferEncounter(); });
}

// Rebuilds the party from scratch, up to the encounter's CharacterLimit: the player's CrewOrder
// comes first, then roster rows fill the free places. DeployCrew later turns the ids into units,
// so this has to run before the build.
void EncounterSimulator::PrepareCrewSelection(const EncounterDefinition& encounter)
{
    GameSession* session = world_->gameSession;
    if (session == nullptr || session->persistent == nullptr)
        return;
    CrewInventory& crew = session->persistent->Inventory;
    crew.Party.clear();
    if (session->resetRequest) {
        // A fixed test crew, a debug aid.
        crew.Rows.Entries.clear();
        crew.CrewTable.Entries.clear();
        crew.HatTable.Entries.clear();
        crew.ItemTable.Entries.clear();
        crew.CrewOrder.clear();
        crew.NextId = kTestCrewRosterCounter;
        static constexpr std::pair<const char*, const char*> kTestCrew[] = {
            {"piper", "scoped_00"}, {"sea_brass", "demo_revolver"}, {"billy_gill", "smg_01"}};
        for (const auto& [character, item] : kTestCrew)
            crew.ItemTable.Add(item);
        for (const auto& [character, item] : kTestCrew) {
            crew.CrewTable.Add(character);
            CrewLoadout& row = crew.Rows.FindOrAdd(character);
            row.Values[kLoadoutWeapon] = crew.ItemTable.FindId(item);
            if (const ActorDefinition* actor = ActorDefinition::Find(character);
                actor != nullptr && !actor->Hat.empty())
                row.Values[kLoadoutHat] = crew.HatTable.Add(actor->Hat.str());
        }
    }
    // A negative limit is raised to zero before the cast, which would otherwise turn it into a
    // huge count.
    const std::size_t limit = static_cast<std::size_t>(std::max(encounter.CharacterLimit, 0));
    const std::size_t fromOrder = std::min(limit, crew.CrewOrder.size());
    // With a limit of 3, a CrewOrder of 7, 4 and rows 4, 9, 2, this copies 7, 4; the loop below
    // passes over 4, adds 9 and stops. Duplicates inside CrewOrder are copied as they are, and
    // DeployCrew sorts them out.
    crew.Party.assign(crew.CrewOrder.begin(), crew.CrewOrder.begin() + static_cast<std::ptrdiff_t>(fromOrder));
    for (const CrewLoadout& row : crew.Rows.Entries) {
        if (crew.Party.size() >= limit)
            break;
        // An id of 0 stands for no character, so such a row takes no place in the party.
        if (row.NameId != 0 && std::find(crew.Party.begin(), crew.Party.end(), row.NameId) == crew.Party.end())
            crew.Party.push_back(row.NameId);
    }
}

// ---- The level build ----

namespace {

bool NamesAnActor(mapped_const_string_ref name)
{
    return ActorDefinition::Find(name.c_str()) != nullptr;
}

// The names the encounter's definition gives that the battle looks up and passes over when absent: each
// unresolved one is said once, naming the encounters file, the encounter, the element and the name.
void WarnUnresolvedNames(const EncounterDefinition& encounter)
{
    const std::string file = FindCatalogueEntry("EncounterDefinition").file;
    const std::string element = "encounter '" + encounter.Name.str() + "'";
    const auto warn = [&](const std::string& what) { WarnContent(file, element, what); };
    if (!encounter.Faction.empty() && TableOf<FactionDefinition>().Find(encounter.Faction.c_str()) == nullptr)
        warn("Faction '" + encounter.Faction.str() + "' names no faction definition");
    for (const auto& [field, name] : {std::pair{"StartConversation", encounter.StartConversation},
                                      std::pair{"EndConversation", encounter.EndConversation}}) {
        if (!name.empty() && TableOf<ConversationDefinition>().Find(name.c_str()) == nullptr)
            warn(std::string(field) + " '" + name.str() + "' names no conversation; none is held");
    }
    for (const mapped_const_string_ref& loot : encounter.MasterLoot) {
        if (!loot.empty() && ItemRegistry::Find(loot.str()) == nullptr)
            warn("MasterLoot '" + loot.str() + "' names no item; its chest holds nothing");
    }
    const LevelGenerationSettings& settings = encounter.GeneratorDefinition;
    for (const auto& [list, entries] :
         {std::pair{"EnemySpawn", &settings.EnemySpawn}, std::pair{"BonusSpawn", &settings.BonusSpawn}}) {
        for (const PatchEntry& entry : *entries) {
            // An entry is looked up as a group before it is tried as an actor, so a group hides an
            // actor of the same name. Members are checked as actors only; a group named inside a
            // group is reported.
            if (const GroupDefinition* group = TableOf<GroupDefinition>().Find(entry.Name.c_str())) {
                for (const mapped_const_string_ref& member : group->Entries) {
                    if (!NamesAnActor(member))
                        warn(std::string(list) + " Entry '" + entry.Name.str() + "': group member '" + member.str() +
                             "' names no actor and spawns nothing");
                }
            } else if (!NamesAnActor(entry.Name)) {
                warn(std::string(list) + " Entry '" + entry.Name.str() +
                     "' names no actor or group and spawns nothing");
            }
        }
    }
}

} // namespace

// The main thread's share of the build: all that must happen before the worker gets the World.
// Does nothing without a pending request or while another build is under way.
void EncounterSimulator::BeginEncounterLoading()
{
    GameSession* session = world_->gameSession;
    if (session == nullptr || session->pendingEncounter == nullptr || busy)
        return;
    // The job works from this member, so it keeps its request even if the session's pending one is
    // replaced meanwhile.
    buildRequest_ = session->pendingEncounter;
    session->spaceFlag = false;
    const EncounterDefinition* encounter = EncounterDefinition::Find(buildRequest_->EncounterName);
    if (encounter != nullptr)
        WarnUnresolvedNames(*encounter);
    // Set before the job is posted. Without queues the job and FinishEncounterLoading run inside
    // the post, and setting the flag afterwards would leave it raised for good.
    busy = true;
    barLoading = encounter != nullptr && encounter->MissionType == MissionType::Bar;
    CloseMap(*session);
    simulator_->GetTileMapSimulator().RemoveDepartingShips();
    if (!barLoading)
        ReplaceNonCrewWithDummies();
    // An encounter is still set only when this build is about to replace it; the first one after
    // none raises no event.
    if (world_->encounter != nullptr)
        world_->onEncounterEvent.Raise();
    if (MenuDefinition::GetDefault().FadeUiWhileFrozen)
        world_->screenFade = 0.0f;
    // A seed other than 0 restarts the global generator, so the build begins from the same random
    // state each time. With 0 the generator simply runs on. This comes before the post so that it
    // cannot interfere with a job already drawing numbers.
    if (const SettingsHandler* settings = SettingsHandler::GetInstance(); settings != nullptr) {
        Random* random = GetGlobalRandom();
        if (const std::int32_t seed = settings->GetInt(kRandomSeedSetting); seed != 0 && random != nullptr)
            *random = Random(static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed));
    }
    SetBackgroundLoading(true);
    PostToWorkerQueue([this] { BuildEncounterJob(); });
}

// Runs on the worker queue. It leaves the old encounter if there is one, builds the new one and
// reports back. Exceptions are caught and carried to the main queue as text, where
// FinishEncounterLoading throws them again.
void EncounterSimulator::BuildEncounterJob()
{
    std::string error;
    try {
        const std::shared_ptr<EncounterRequest> request = buildRequest_;
        if (request != nullptr) {
            if (world_->encounter != nullptr) {
                // Travelling on to another encounter docks the player's ship at once and puts the
                // crew back at their stations before the old ship goes. A restart skips this, as
                // PlaceCrew sets the crew on the new ship below.
                if (!request->Restart) {
                    SetDocking(simulator_->GetPlayerShip(0.0f), DockingState::Docked, 0.0f);
                    PlaceCrewAtStations();
                }
                // This also destroys the old encounter ship; while it exists BuildEncounter
                // returns null.
                LeaveEncounter(true);
            }
            BuildEncounter(request->NodeName, *request, request->Restart);
            // Cleared only if it is still the request just built. A different one made in the
            // meantime stays pending for a later update.
            if (world_->gameSession != nullptr && world_->gameSession->pendingEncounter == request)
                world_->gameSession->pendingEncounter.reset();
            // A restart has no approach, so the crew goes straight to the boarding positions. It
            // has to follow the build, which creates the ship that holds them.
            if (request->Restart)
                PlaceCrew();
        }
    } catch (const std::exception& e) {
        error = e.what();
        // FinishEncounterLoading takes an empty text for success, so an exception without a
        // message gets one here.
        if (error.empty())
            error = "The encounter could not be built";
    } catch (...) {
        error = "The encounter could not be built";
    }
    // Always posted, so a failed build never leaves the battle waiting.
    PostToMainQueue([this, error] { FinishEncounterLoading(error); });
}

// The main queue's end of the build. The flags and the request are released before the throw, so a
// failed build does not keep Update from working.
void EncounterSimulator::FinishEncounterLoading(const std::string& error)
{
    SetBackgroundLoading(false);
    busy = false;
    barLoading = false;
    buildRequest_.reset();
    if (!error.empty())
        throw AssertReleaseError(error);
}

// Builds at once on the calling thread, with no menus, queues or busy flag. Restart is set for its
// zero docking time. An encounter already there is not left first, so the result is null while its
// ship exists.
TileMap* EncounterSimulator::StartEncounterNow(const std::string& encounterName, const std::string& nodeName)
{
    const EncounterDefinition* encounter = EncounterDefinition::Find(encounterName);
    if (encounter == nullptr)
        return nullptr;
    PrepareCrewSelection(*encounter);
    EncounterRequest request;
    request.EncounterName = encounterName;
    request.NodeName = nodeName;
    request.Restart = true;
    return BuildEncounter(nodeName, request, true);
}

// Sets the World up for the encounter and returns its ship, or null when the definition is
// unknown, an encounter ship is still there or the level could not be populated. The World's
// encounter fields are set first because the steps after them read them.
TileMap* EncounterSimulator::BuildEncounter(const std::string& nodeName, const EncounterRequest& request, bool restart)
{
    std::shared_ptr<const EncounterDefinition> encounter =
        TableOf<EncounterDefinition>().GetShared(request.EncounterName);
    if (encounter == nullptr)
        return nullptr;
    // One encounter ship at a time: enemyShipId can name just one, so the caller must have
    // destroyed the last.
    if (FindMap(*world_, world_->enemyShipId) != nullptr)
        return nullptr;
    world_->encounter = encounter;
    world_->encounterNodeName = nodeName;
    world_->objectives.clear();
    world_->enemiesAlerted = false;

    EncounterProgress* record = world_->GetPlaceRecord(true);
    if (record != nullptr)
        record->Started = true;
    // The encounter's objectives become the level's records, numbered by the campaign's counter.
    QuestLog scratchIds;
    Persistent* campaign = CampaignOf(*world_);
    // Without a campaign a local log hands out the numbers and ends with this function.
    QuestLog& ids = campaign != nullptr ? campaign->Quests : scratchIds;
    for (const EncounterObjective& objective : encounter->MissionObjectives)
        QuestState::AddObjective(ids, objective.Name.c_str(), objective.Group, world_->objectives);
    PopulationContext context(&world_->objectives, record);
    // Comes before AssignMasterLoot, which looks through the context's entries for chests it can
    // use before it adds its own.
    AddEncounterObjectives(context);
    if (encounter->MissionType != MissionType::Bar)
        AssignMasterLoot(context, static_cast<std::int32_t>(encounter->MasterLoot.size()));

    // Zero seconds means the ship is there from the first step: no approach, no walk to the ready
    // room and, outside a bar, no docking sound.
    const float dockTime = restart || encounter->DockedFromStart ? 0.0f : kApproachSeconds;
    // The last mission's evacuation ship still lies where this encounter's ship docks: its cells
    // would block the new ship's objects (its spawn points, and with them the evacuation point).
    // The crew it brought home is handed to the map it stands on before the ship goes.
    if (TileMap* evac = FindMap(*world_, world_->evacShipId)) {
        for (const auto& [id, unit] : world_->registry.Actors()) {
            if (unit->ownerMapId != evac->id)
                continue;
            // A unit that stands on another map now belongs to that map. One still on the
            // evacuation ship goes to the player's ship, since its present owner is about to
            // vanish.
            const Entity::ID standsOn = world_->GetTileMapIdAt(*unit);
            unit->ownerMapId = standsOn == evac->id ? world_->playerShipId : standsOn;
        }
        simulator_->GetEntitySimulator().DestroyEntity(*evac, true);
        // Destruction is only queued, so the queue is worked off here; otherwise the old cells
        // would still be taken when PopulateLevel runs.
        simulator_->GetEntitySimulator().ProcessDestroyQueue();
    }
    TileMap* map =
        simulator_->GetEntitySimulator().PopulateLevel(context, encounter->GeneratorDefinition, dockTime, false);
    if (map == nullptr)
        return nullptr;
    // Must be set before EnterEncounter, which finds the ship through this id.
    world_->enemyShipId = map->id;
    StartObjectives();
    EnterEncounter();
    if (dockTime > 0.0f || encounter->MissionType == MissionType::Bar)
        world_->PlaySound(mapped_const_string_ref::Intern("docking_ambience"), 1.0f, 1.0f);
    world_->turretState = TurretState::State0;
    // One turret is enough to raise the state, so the search stops at the first. Activation
    // follows after the state is set.
    for (const auto& [id, entity] : world_->registry.All())
        if (const GameObject* object = world_->registry.GetGameObject(entity->id);
            object != nullptr && object->GetDefinition().SpecialType == SmartObjectType::Turret) {
            world_->turretState = TurretState::State1;
            break;
        }
    if (encounter->TurretsActive)
        simulator_->GetTacticsController().ActivateTurrets();
    return map;
}

// Gives each loot index its own chest entry. Existing loot_master entries are used from the back,
// and new ones are added when they run out. With three loot items and such entries at 2 and 5,
// item 0 goes to entry 5, item 1 to entry 2 and item 2 to a new entry.
void EncounterSimulator::AssignMasterLoot(PopulationContext& context, std::int32_t lootCount)
{
    std::vector<std::size_t> freeSlots;
    for (std::size_t i = 0; i < context.entries.size(); ++i)
        if (context.entries[i].name == kMasterLootName)
            freeSlots.push_back(i);
    for (std::int32_t index = 0; index < lootCount; ++index) {
        if (!freeSlots.empty()) {
            context.entries[freeSlots.back()].lootIndex = index;
            freeSlots.pop_back();
        } else {
            // One chest per entry: the population places as many objects as an entry counts.
            PopulationEntry entry;
            entry.name = mapped_const_string_ref::Intern(kMasterLootName);
            entry.count = 1;
            entry.lootIndex = index;
            context.entries.push_back(entry);
        }
    }
}

// ---- Phases ----

void EncounterSimulator::SettleCamera()
{
    // Docking and boarding settle the zoom every step; the player's own hold on the view stays, or
    // a pan across the minimap would be pulled back to the crew each frame.
    if (TacticsCamera* camera = simulator_->FindTacticsCamera()) {
        camera->SettleZoom();
        return;
    }
    // Before the camera is built only the World's part can settle.
    world_->camera.zoom = world_->cameraState.defaultZoom;
}

// Starts the docking phase on a World whose ship is already built. It clears the freezes left by
// the last encounter, deploys the crew and, if the ship takes time to dock, sends them to the
// ready room to wait.
void EncounterSimulator::EnterEncounter()
{
    const EncounterDefinition& encounter = *world_->encounter;
    world_->encounterPhase = EncounterState::Docking;
    world_->rewardList.count = static_cast<std::int32_t>(encounter.GeneratorDefinition.LootTier);
    world_->rewardList.entries.clear();
    SettleCamera();
    const bool bar = encounter.MissionType == MissionType::Bar;
    world_->inputFreeze = 0;
    world_->encounterInputFreeze = 0;
    world_->inputFreezeMode = 0;
    world_->cameraInputFreeze = 0;
    // Outside a bar the player's input is held from here until AdvancePhase leaves the boarding
    // phase and lifts the freeze.
    if (!bar) {
        world_->encounterInputFreeze = kFullInputFreeze;
        world_->inputFreezeCountdown = kInputFreezeSettleSteps;
    }
    DeployCrew();
    const TileMap* ship = GetEncounterShip();
    // A ship with no docking time skips the wait, because its crew is placed directly by
    // DeployCrew or after a restart by BuildEncounterJob.
    if (ship != nullptr && ship->DockingDuration != 0.0f && !bar) {
        WalkCrewToReadyRoom();
        world_->crewPlacementPending = true;
        simulator_->GetTipSimulator().ShowEncounterTip();
    }
}

// Turns the party's ids into equipped units and sets up the turn order. The World's crew lists are
// emptied first, so it can be called again on a running World, as the debug combat switch does.
// Without a campaign the lists stay empty and turnIndex stays -1.
void EncounterSimulator::DeployCrew()
{
    GameSession* session = world_->gameSession;
    world_->crewIds.clear();
    world_->turnOrder.clear();
    world_->fallenCrew.clear();
    world_->turnIndex = -1;
    companions_.clear();
    if (session == nullptr || session->persistent == nullptr)
        return;
    CrewInventory& crew = session->persistent->Inventory;
    const bool dockedFromStart = world_->encounter != nullptr && world_->encounter->DockedFromStart;
    companions_ = crew.Party;
    // The first mention of an id stays and later ones become 0, which the loop below passes over:
    // 7, 4, 7 becomes 7, 4, 0. Without this a character listed twice would be equipped and handled
    // twice.
    for (std::size_t i = 0; i < companions_.size(); ++i)
        if (std::find(companions_.begin(), companions_.begin() + static_cast<std::ptrdiff_t>(i), companions_[i]) !=
            companions_.begin() + static_cast<std::ptrdiff_t>(i))
            companions_[i] = 0;

    // The roster does not list the player's own unit, yet it is crew and takes its turns first.
    if (Actor* captain = world_->registry.FindActor(world_->playerActorId)) {
        world_->crewIds.push_back(static_cast<std::int32_t>(captain->id.value));
        world_->turnOrder.push_back(static_cast<std::int32_t>(captain->id.value));
    }
    TacticsController& tactics = simulator_->GetTacticsController();
    std::vector<mapped_const_string_ref> hatsSeen;
    std::unordered_map<std::string, std::int32_t> tally;
    std::vector<std::string> tallyOrder;
    for (const std::uint32_t characterId : companions_) {
        // 0: not a character, or one deployed already.
        if (characterId == 0 || !crew.CrewTable.ContainsId(characterId))
            continue;
        const std::string character = crew.CrewTable.GetName(characterId);
        Actor* unit = simulator_->GetCrewSimulator().SpawnCrewMember(character);
        if (unit == nullptr)
            continue;
        CrewLoadout& row = crew.Rows.FindOrAdd(character);
        const std::int32_t unitId = static_cast<std::int32_t>(unit->id.value);
        // SpawnCrewMember may hand back a unit already on the map, even the captain entered above,
        // so the id is checked before it gets a turn.
        if (std::find(world_->turnOrder.begin(), world_->turnOrder.end(), unitId) == world_->turnOrder.end())
            world_->turnOrder.push_back(unitId);
        // When docked from the start, PlaceCrew moves the units further down instead.
        if (!dockedFromStart)
            simulator_->GetLocomotionSimulator().PlaceActor(*unit, unit->position);

        const std::uint32_t weaponId = row.Values[kLoadoutWeapon];
        const std::string weapon = crew.ItemTable.ContainsId(weaponId) ? crew.ItemTable.GetName(weaponId) : "";
        // A loadout id missing from the item table, or a name that is no weapon, falls back to the
        // weapon of the unit's own definition.
        tactics.EquipWeapon(*unit, WeaponDefinition::Find(weapon.c_str()) != nullptr
                                       ? weapon
                                       : unit->GetActorDefinition().Weapon.str());

        const std::uint32_t hatId = row.Values[kLoadoutHat];
        const std::string hat = crew.HatTable.ContainsId(hatId) ? crew.HatTable.GetName(hatId) : "";
        // Unlike the weapon, a missing hat has no fallback; the empty name is passed on.
        tactics.SetActorHat(*unit, hat);
        // Follows both the weapon and the hat, so the actions are refreshed with the new equipment
        // in place.
        tactics.RefreshActions(*unit);

        unit->ResetHitPoints();

        const mapped_const_string_ref hatName = mapped_const_string_ref::Intern(hat.c_str());
        // Each different hat counts once, however many units wear it. Two units in one hat and a
        // third in another, both hats naming the same counter, give that counter 2.
        if (!hat.empty() && std::find(hatsSeen.begin(), hatsSeen.end(), hatName) == hatsSeen.end()) {
            hatsSeen.push_back(hatName);
            if (const HatDefinition* definition = HatDefinition::Find(hat.c_str()))
                for (const mapped_const_string_ref counter : definition->AchievementWearCounters) {
                    // The count is 0 at a counter's first sight, which is when its name is noted.
                    // The list keeps the updates in a fixed order, which the unordered map would
                    // not.
                    if (tally[counter.str()]++ == 0)
                        tallyOrder.push_back(counter.str());
                }
        }
    }
    for (const std::string& counter : tallyOrder)
        Achievements::UpdateCounter(counter.c_str(), tally[counter], false, true);
    if (!world_->turnOrder.empty())
        world_->turnIndex = 0;
    if (dockedFromStart) {
        PlaceCrew();
        if (!world_->crewIds.empty())
            if (Entity* first = world_->registry.Find(Entity::ID(world_->crewIds.front())); first != nullptr) {
                const fpRect bounds = first->GetBounds();
                const Constants& constants = Constants::GetDefault();
                const bool roaming = session->GetGameState() == GameState::Roaming;
                const float height = roaming ? constants.CameraHeightOffsetRoaming : constants.CameraHeightOffset;
                // The middle of the unit's bounds, shifted by the height offset. For y 200, height
                // 60 and an offset of 50 this gives 200 + 30 - 50 = 180.
                const fpVector2 centre(bounds.x + bounds.width * 0.5f, bounds.y + bounds.height * 0.5f - height);
                // Position, look point and look target get the same value, so the view starts on
                // the unit with none of them pointing to the old place.
                world_->camera.position = centre;
                world_->cameraState.lookPoint = centre;
                world_->cameraState.lookTarget = centre;
            }
    }
}

// Moves on by at most one phase per update, as the phase is read once at the top. Docking waits
// for the ship and boarding for the units; battle stays until LeaveEncounter sets the free phase.
void EncounterSimulator::AdvancePhase()
{
    const EncounterState phase = world_->encounterPhase;
    const bool bar = IsBarMission();
    GameSession* session = world_->gameSession;
    if ((phase == EncounterState::Docking || phase == EncounterState::Boarding) && !bar)
        SettleCamera();
    switch (phase) {
    case EncounterState::Docking: {
        const TileMap* ship = GetEncounterShip();
        if (world_->encounter == nullptr || ship == nullptr || ship->Docking != DockingState::Docked)
            return;
        world_->encounterPhase = EncounterState::Boarding;
        // For this mission type the switch to tactics comes as soon as the ship has docked, before
        // the crew has boarded.
        if (world_->encounter->MissionType == MissionType::Tolva) {
            if (!world_->encounter->DisableStartBark)
                simulator_->GetTacticsController().GetBarks().BarkMissionStart();
            SetMode(session, GameState::Tactics);
        }
        return;
    }
    case EncounterState::Boarding:
        // A bar skips the wait for the units, the departure of the player's ship and the mission
        // start, and goes to the battle phase on the first update after docking.
        if (!bar) {
            // Asked again on each update; the phase does not change until the units have come to
            // rest.
            if (!simulator_->GetTacticsController().AreUnitsSettled())
                return;
            MarkBoardStepDone(true);
            if (TileMap* player = FindMap(*world_, world_->playerShipId)) {
                // Has to come before the ship is set to undock, since units it still owns would
                // leave with it.
                simulator_->GetCrewSimulator().HandOverBoardedCrew();
                SetDocking(*player, DockingState::Undocking, kPlayerShipUndockSeconds);
                world_->PlaySound(mapped_const_string_ref::Intern("undocking_ambience"), 1.0f, 1.0f);
            }
            BeginMission();
            if (world_->encounter != nullptr && world_->encounter->AlarmActive)
                simulator_->GetTurnSimulator().TriggerAlarm();
        }
        Game::RequestSave(SaveGameFrequency::Soon);
        world_->encounterPhase = EncounterState::Battle;
        // Lifts the freeze set by EnterEncounter. The countdown starts again so that input returns
        // after the settling steps.
        if (world_->encounterInputFreeze != 0) {
            world_->encounterInputFreeze = 0;
            world_->inputFreezeCountdown = kInputFreezeSettleSteps;
        }
        world_->tipState.Clear();
        if (world_->encounter != nullptr && !world_->encounter->StartConversation.empty())
            simulator_->GetConversationSimulator().StartConversation(world_->encounter->StartConversation.str());
        return;
    case EncounterState::Battle:
        // The board step follows the units during battle: it is marked done once they are settled
        // and left open until then.
        MarkBoardStepDone(simulator_->GetTacticsController().AreUnitsSettled());
        return;
    case EncounterState::Free:
        return;
    }
}

// Applies to the first board step in the queue that is not done yet. Finished steps are passed
// over, so passing false never reopens one.
void EncounterSimulator::MarkBoardStepDone(bool done)
{
    for (const std::shared_ptr<Sequence>& step : world_->sequenceQueue)
        if (step != nullptr && !step->done && dynamic_cast<const SequenceBoard*>(step.get()) != nullptr) {
            step->done = done;
            return;
        }
}

// Ends the running encounter and does nothing without one. With destroyShip false the mission ends
// and the phase becomes free, but the World keeps the encounter and its ship.
void EncounterSimulator::LeaveEncounter(bool destroyShip)
{
    if (world_->encounter == nullptr)
        return;
    const bool bar = IsBarMission();
    GameSession* session = world_->gameSession;
    world_->alarmActive = false;
    world_->alarmTierIndex = -1;
    world_->alarmCountdown = -1;
    world_->alarmTierState = AlarmTierState{};
    world_->alarmTierState.third = std::numeric_limits<std::int32_t>::max();
    world_->dockingPause = 0.0f;
    world_->turretState = TurretState::State0;

    CrewSimulator& crew = simulator_->GetCrewSimulator();
    std::vector<Actor*> onBoard;
    crew.CollectCrewOnBoard(onBoard);
    for (Actor* unit : onBoard) {
        unit->ResetHitPoints();
        simulator_->GetLocomotionSimulator().ClearPath(*unit);
        // Comes after ClearPath, which would otherwise wipe out the new walk. The player's own
        // unit is left where it stands.
        if (bar && unit->id != world_->playerActorId)
            crew.WalkToCrewPosition(*unit);
    }
    if (bar)
        Game::RequestSave(SaveGameFrequency::AtOnce);
    SetMode(session, GameState::Roaming);
    if (bar)
        world_->PlaySound(mapped_const_string_ref::Intern("undocking_ambience"), 1.0f, 1.0f);
    // Runs while the World still has its encounter, which is dropped further down.
    EndMission(destroyShip);
    world_->encounterPhase = EncounterState::Free;
    RecordEncounterEnd();
    if (destroyShip) {
        world_->encounter.reset();
        // The ship is found by its id, so this works after the encounter is gone. The queue is
        // worked off at once because BuildEncounter, next in the job, refuses to build while the
        // ship exists.
        if (TileMap* ship = GetEncounterShip()) {
            simulator_->GetEntitySimulator().DestroyEntity(*ship, true);
            simulator_->GetEntitySimulator().ProcessDestroyQueue();
        }
    }
}

// Keeps the lowest difficulty index met so far: a stored 2 drops to 1 after an encounter at index
// 1 and stays 1 after one at index 3. An empty or unknown difficulty name changes nothing. The
// encounter's achievement counters are reset even without a session.
void EncounterSimulator::RecordEncounterEnd()
{
    GameSession* session = world_->gameSession;
    if (session != nullptr && session->persistent != nullptr) {
        SaveSummary& summary = session->persistent->Summary;
        if (!summary.DifficultyName.empty())
            if (const std::ptrdiff_t index = TableOf<DifficultyDefinition>().FindIndex(summary.DifficultyName);
                index >= 0)
                summary.DifficultyIndex = std::min(summary.DifficultyIndex, static_cast<std::int32_t>(index));
    }
    Achievements::ResetCounters(CounterTrackSpan::Encounter);
}

TileMap* EncounterSimulator::GetEncounterShip() const
{
    return FindMap(*world_, world_->enemyShipId);
}

// ---- Restart and debug ----

void EncounterSimulator::OnRestartRequested()
{
    GameSession* session = world_->gameSession;
    // A defeat state other than 0 is already running, and a second request must not set its timer
    // back to the start.
    if (world_->encounter == nullptr || session == nullptr || session->defeatState != 0)
        return;
    session->defeatState = 2;
    session->defeatTimer = kRestartDefeatSeconds;
    session->defeatDuration = kRestartDefeatSeconds;
}

// Puts a restart of the current encounter in the session, replacing any pending request.
// ProcessPendingRequest then loads it without a briefing. Bars cannot be restarted this way.
void EncounterSimulator::RequestRestart()
{
    GameSession* session = world_->gameSession;
    if (world_->encounter == nullptr || session == nullptr || IsBarMission())
        return;
    auto request = std::make_shared<EncounterRequest>();
    request->EncounterName = world_->encounter->Name.str();
    request->NodeName = world_->encounterNodeName;
    request->Restart = true;
    session->pendingEncounter = std::move(request);
}

// ---- What the crew, mission and completion members do for the encounter ----

void EncounterSimulator::ReplaceNonCrewWithDummies()
{
    simulator_->GetCrewSimulator().ReplaceNonCrewWithDummies();
}
void EncounterSimulator::PlaceCrewAtStations()
{
    simulator_->GetCrewSimulator().PlaceCrewAtStations();
}
void EncounterSimulator::PlaceCrew()
{
    simulator_->GetCrewSimulator().PlaceCrew();
}
void EncounterSimulator::WalkCrewToReadyRoom()
{
    simulator_->GetCrewSimulator().WalkCrewToReadyRoom();
}
void EncounterSimulator::AddEncounterObjectives(PopulationContext& context)
{
    simulator_->GetMissionSimulator().AddEncounterObjectives(context);
}
void EncounterSimulator::StartObjectives()
{
    simulator_->GetMissionSimulator().StartObjectives();
}
void EncounterSimulator::BeginMission()
{
    simulator_->GetMissionSimulator().BeginMission();
}
// The mission is ended before the interface finishes its objectives and before the banner is
// shown.
void EncounterSimulator::EndMission(bool destroyShip)
{
    simulator_->GetMissionSimulator().EndMission();
    if (IUserInterface* ui = simulator_->GetUserInterface())
        ui->FinishAllObjectives();
    simulator_->GetMissionCompleteSimulator().ShowBanner(destroyShip);
}

// Each request flag is cleared before it is acted on, so one command works once. Update calls this
// ahead of ProcessPendingRequest, so a restart asked for here is picked up in the same step.
void EncounterSimulator::ProcessDebugRequests()
{
    if (debugRequests_.combat) {
        debugRequests_.combat = false;
        GameSession* session = world_->gameSession;
        if (session != nullptr) {
            const bool toTactics = session->GetGameState() == GameState::Roaming;
            SetMode(session, toTactics ? GameState::Tactics : GameState::Roaming);
            if (toTactics && session->persistent != nullptr) {
                session->persistent->Inventory.Party.clear();
                // The names are gathered first, so the registry is not being walked while Recruit
                // changes the crew.
                std::vector<std::string> names;
                for (const auto& [id, unit] : world_->registry.Actors()) {
                    if (names.size() >= kDebugCombatUnits)
                        break;
                    if (unit->faction != world_->playerFactionName.c_str())
                        names.push_back(unit->GetActorDefinition().Name.str());
                }
                for (const std::string& name : names)
                    simulator_->GetCrewSimulator().Recruit(name);
                DeployCrew();
            }
        }
    }
    if (debugRequests_.resetEncounter) {
        debugRequests_.resetEncounter = false;
        RequestRestart();
    }
    if (debugRequests_.resetEncounter1000x) {
        debugRequests_.resetEncounter1000x = false;
        restartRepeatsLeft_ = kRestartRepeatUpdates;
    }
    // Asks for one restart per update until the count runs out. The count also drops on updates
    // where RequestRestart finds no encounter to restart.
    if (restartRepeatsLeft_ > 0) {
        --restartRepeatsLeft_;
        RequestRestart();
    }
}

} // namespace qrn
