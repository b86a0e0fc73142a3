// A battle of the built Bundle/ without a window: the battle members the Simulator builds take the
// player's ship, the captain and an encounter from the request to the docked enemy and tactics.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/ActorActionSimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/EvacuationSimulator.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/InteractionSimulator.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Battle/LootList.h"
#include "Game/Battle/ModalSimulator.h"
#include "Game/Battle/Sequence.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/BarkDefinition.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MissionObjectiveDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Generation/PopulationContext.h"
#include "Game/Navigation/WorldMaps.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/Physics/MapChains.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Content/BundleContent.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Game/Battle/ScriptedActions.h"
#include "tests/Game/Persistence/Fixture.h"

namespace qrn::test {
namespace {

constexpr float kStep = 1.0f / 60.0f;

// A running game's battle: session, World with the bundle's tilesets and a view, the Simulator's
// members and the World's rigid characters, as the game builds them.
struct Battle
{
    Battle()
    {
        for (const auto& [path, tileset] : *BundleContent::tilesets_)
            world.tilesets[path] = tileset;
        world.camera.visibleRect = {-960.0f, -540.0f, 1920.0f, 1080.0f};
        simulator.Init();
        world.rigidCharacters = std::make_shared<RigidCharacterSimulator>(nullptr, world);
        modeChange = session.modeChanged.Connect([this] { modes.push_back(session.GetGameState()); });
        mapClose = session.mapClosed.Connect([this] { ++mapCloses; });
        mapOpen = session.mapOpened.Connect([this] { ++mapOpens; });
    }

    // One step; the frame's sounds are kept and the queue emptied, as the world audio does.
    void Step()
    {
        clock += kStep;
        simulator.Update({kStep, clock, false});
        for (const SoundRequest& request : session.soundRequests)
            sounds.push_back(request.cue.str());
        session.soundRequests.clear();
    }

    int CountSounds(const std::string& cue) const
    {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), cue));
    }

    TileMap* Map(Entity::ID id) const
    {
        Entity* entity = world.registry.Find(id);
        return entity != nullptr && entity->type == EntityType::TileMap ? static_cast<TileMap*>(entity) : nullptr;
    }

    void Request(const std::string& encounter)
    {
        session.pendingEncounter = std::make_shared<EncounterRequest>();
        session.pendingEncounter->EncounterName = encounter;
    }

    GameSession session{std::make_shared<Persistent>()};
    World world{&session};
    Simulator simulator{world};
    double clock = 0.0;
    std::vector<std::string> sounds;
    std::vector<GameState> modes;
    int mapCloses = 0;
    int mapOpens = 0;
    EventConnection modeChange;
    EventConnection mapClose;
    EventConnection mapOpen;
};

// Whether another map's body holds a copy of the map's collision chains.
bool HasChainCopyOn(const TileMap& source, const TileMap& target)
{
    if (target.body == nullptr)
        return false;
    for (const b2Fixture* fixture = target.body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        if (GetChainSource(*fixture) == &source)
            return true;
    }
    return false;
}

// The units that came with the map.
std::vector<const Actor*> UnitsOf(const World& world, const TileMap& map)
{
    std::vector<const Actor*> units;
    for (const auto& [id, unit] : world.registry.Actors()) {
        if (unit->originMapId == map.id)
            units.push_back(unit);
    }
    return units;
}

// Id, type and position of every entity (only those a save keeps, when asked), by id.
std::vector<std::string> Describe(const World& world, bool savedOnly)
{
    std::vector<std::string> lines;
    for (const auto& [id, entity] : world.registry.All()) {
        if (savedOnly && !EntitySimulator::IsSaved(*entity))
            continue;
        const fpVector2 position = entity->GetPosition();
        lines.push_back(std::to_string(id.value) + " " + std::to_string(ToNumber(entity->type)) + " " +
                        std::to_string(position.x) + "," + std::to_string(position.y));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

class HeadlessBattleTest : public ::testing::TestWithParam<const char*>
{
protected:
    static void SetUpTestSuite()
    {
        BundleContent::SetUpTestSuite();
        BuildAnimationMachines();
    }
    static void TearDownTestSuite()
    {
        ResetAnimationMachines();
        BundleContent::TearDownTestSuite();
    }

    HeadlessBattleTest() { SetGlobalRandom(&random); }
    ~HeadlessBattleTest() override
    {
        battle.reset();
        SetGlobalRandom(nullptr);
    }

    Random random{7, 11};
    std::unique_ptr<Battle> battle = std::make_unique<Battle>();
};

// The level starts on the player's ship; the requested encounter's ship is built in the first step,
// approaches, docks once and turns the battle to tactics.
TEST_P(HeadlessBattleTest, TheRequestedEncounterIsBuiltAndDocksBesideThePlayersShip)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    EXPECT_EQ(b.modes, std::vector<GameState>{GameState::Roaming});
    // The camera is on the captain at once, raised by the camera's height offset for roaming.
    const Entity* placed = b.world.registry.Find(b.world.playerActorId);
    ASSERT_NE(placed, nullptr);
    const fpRect bounds = placed->GetBounds();
    EXPECT_FLOAT_EQ(b.world.camera.position.x, bounds.x + bounds.width * 0.5f);
    EXPECT_FLOAT_EQ(b.world.cameraState.lookTarget.y,
                    bounds.y + bounds.height * 0.5f - Constants::GetDefault().CameraHeightOffsetRoaming);
    b.Request(GetParam());
    b.Step();

    // Without a user interface the briefing and crew selection are accepted; the build drops it.
    EXPECT_EQ(b.session.pendingEncounter, nullptr);
    EXPECT_FALSE(b.simulator.GetEncounterSimulator().IsBusy());
    EXPECT_EQ(b.mapCloses, 1);
    TileMap* ship = b.Map(b.world.playerShipId);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->Docking, DockingState::Docked);
    Entity* captain = b.world.registry.Find(b.world.playerActorId);
    ASSERT_NE(captain, nullptr);
    ASSERT_TRUE(captain->IsActor());
    const auto& unit = static_cast<const Actor&>(*captain);
    EXPECT_EQ(unit.GetActorDefinition().Name, "piper");
    EXPECT_EQ(unit.faction, "royalists");
    EXPECT_EQ(b.world.playerFactionName, "royalists");
    EXPECT_NE(unit.body, nullptr);
    ASSERT_NE(unit.locomotion.node, nullptr);
    EXPECT_EQ(unit.locomotion.node->graph, &ship->SearchGraph);

    TileMap* enemy = b.Map(b.world.enemyShipId);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(b.world.encounter->Name, GetParam());
    EXPECT_EQ(enemy->Docking, DockingState::Docking);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Docking);
    EXPECT_EQ(b.CountSounds("docking_ambience"), 1);
    ASSERT_NE(enemy->body, nullptr);
    EXPECT_TRUE(HasChainCopyOn(*enemy, *ship));
    // The ship's own units, the encounter's faction among them, stand on its graph.
    int cowbots = 0;
    for (const Actor* enemyUnit : UnitsOf(b.world, *enemy)) {
        SCOPED_TRACE(enemyUnit->GetActorDefinition().Name.str());
        cowbots += enemyUnit->faction == "cowbots" ? 1 : 0;
        EXPECT_NE(enemyUnit->body, nullptr);
        ASSERT_NE(enemyUnit->locomotion.node, nullptr);
        EXPECT_EQ(enemyUnit->locomotion.node->graph, &enemy->SearchGraph);
    }
    EXPECT_GE(cowbots, 2);
    EXPECT_EQ(b.session.GetGameState(), GameState::Roaming);

    for (int step = 0; step < 420; ++step)
        b.Step();
    EXPECT_EQ(enemy->Docking, DockingState::Docked);
    // The crew walks over to the boarding positions; the battle begins once everyone stands.
    for (int step = 0; step < 1200 && b.world.encounterPhase != EncounterState::Battle; ++step)
        b.Step();
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Battle);
    // Every sample ship has boarding positions beside its docking door: the captain is aboard.
    EXPECT_FALSE(enemy->PlayerStarts.empty());
    ASSERT_NE(unit.locomotion.node, nullptr);
    EXPECT_EQ(unit.locomotion.node->graph, &enemy->SearchGraph);
    EXPECT_EQ(b.session.GetGameState(), GameState::Tactics);
    EXPECT_EQ(b.modes, (std::vector<GameState>{GameState::Roaming, GameState::Tactics}));
    EXPECT_EQ(b.CountSounds("docking_impact"), 1);
    EXPECT_EQ(b.mapCloses, 1);
}

INSTANTIATE_TEST_SUITE_P(Encounters, HeadlessBattleTest, ::testing::Values("cowbot_outpost", "cowbot_derelict"));

class HeadlessRequestTest : public HeadlessBattleTest
{};

// An unknown encounter is dropped silently, the map left as it is; no request builds nothing.
TEST_F(HeadlessRequestTest, OnlyAKnownRequestBuildsAShip)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    b.Step();
    EXPECT_FALSE(b.world.enemyShipId.IsValid());
    EXPECT_EQ(b.mapCloses, 0);

    b.Request("no_such_encounter");
    b.Step();
    EXPECT_EQ(b.session.pendingEncounter, nullptr);
    EXPECT_EQ(b.mapCloses, 0);
    EXPECT_FALSE(b.world.enemyShipId.IsValid());
    EXPECT_EQ(b.world.encounter, nullptr);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Free);
    EXPECT_EQ(b.modes, std::vector<GameState>{GameState::Roaming});

    // A request whose briefing is showing already is not offered again and builds nothing.
    b.Request("cowbot_outpost");
    b.session.pendingEncounter->Offered = true;
    b.Step();
    EXPECT_FALSE(b.world.enemyShipId.IsValid());
}

// A battle read back from its world state and entities holds the same entities in the same places,
// and a save made with the space map open opens it again.
TEST_F(HeadlessRequestTest, ALoadedBattleHoldsWhatWasSaved)
{
    battle->simulator.BeginLevel();
    battle->Request("cowbot_outpost");
    battle->Step();
    OutputArchive output(1024);
    battle->world.Save(output);
    battle->simulator.GetEntitySimulator().SaveEntities(output);
    const std::vector<std::uint8_t> bytes = BytesOf(output);
    const std::vector<std::string> saved = Describe(battle->world, true);
    const Entity::ID enemyShip = battle->world.enemyShipId;

    for (const bool mapWasOpen : {false, true}) {
        auto loaded = std::make_unique<Battle>();
        loaded->session.mapOpen = mapWasOpen;
        InputArchive input(bytes);
        loaded->simulator.OnWorldLoaded(input);
        EXPECT_EQ(Describe(loaded->world, false), saved);
        EXPECT_EQ(loaded->world.enemyShipId, enemyShip);
        EXPECT_EQ(loaded->world.encounterPhase, EncounterState::Docking);
        EXPECT_EQ(loaded->mapOpens, mapWasOpen ? 1 : 0);
        // Saved again, the world block and the entities are the bytes that were read.
        OutputArchive again(1024);
        loaded->world.Save(again);
        loaded->simulator.GetEntitySimulator().SaveEntities(again);
        EXPECT_EQ(BytesOf(again), bytes);
    }
}

// The derelict's start room carries the dart trap, listed with its ship's traps, and the alarm panel
// whose destruction runs its event list.
TEST_F(HeadlessRequestTest, TheDerelictHoldsTheDartTrapAndTheAlarmPanel)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    b.Request("cowbot_derelict");
    b.Step();
    TileMap* enemy = b.Map(b.world.enemyShipId);
    ASSERT_NE(enemy, nullptr);
    std::vector<std::string> traps;
    for (const std::int32_t id : enemy->TrapObjectIds) {
        const GameObject* trap = b.world.registry.GetGameObject(Entity::ID(static_cast<std::uint32_t>(id)));
        ASSERT_NE(trap, nullptr);
        traps.push_back(trap->GetDefinition().Name.str());
    }
    EXPECT_EQ(traps, std::vector<std::string>{"dart_trap"});
    int panels = 0;
    for (const auto& [id, entity] : b.world.registry.View(EntityType::GameObject)) {
        const auto& object = static_cast<const GameObject&>(*entity);
        if (object.GetDefinition().Name == "alarm_panel") {
            ++panels;
            EXPECT_EQ(b.world.GetTileMapAt(object.GetTilePosition()), enemy);
            EXPECT_FALSE(object.GetDefinition().OnDeathTriggers.empty());
        }
    }
    EXPECT_EQ(panels, 1);
}

// The player's ship is built once: by the first level start, never by the next, nor by asking again.
TEST_F(HeadlessRequestTest, TheLevelStartBuildsThePlayersShipOnce)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    const Entity::ID ship = b.world.playerShipId;
    ASSERT_TRUE(ship.IsValid());
    const std::size_t maps = TileMapsOf(b.world).size();
    const Entity::ID captain = b.world.playerActorId;
    b.simulator.BeginLevel();
    EXPECT_EQ(&b.simulator.GetPlayerShip(2.0f), b.Map(ship));
    EXPECT_EQ(b.world.playerShipId, ship);
    EXPECT_EQ(TileMapsOf(b.world).size(), maps);
    EXPECT_EQ(b.world.playerActorId, captain);
    EXPECT_EQ(b.modes, std::vector<GameState>{GameState::Roaming});
    // The captain joined the crew, of the player's faction.
    const Actor* unit = b.world.registry.FindActor(captain);
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->faction, b.world.playerFactionName.c_str());
    EXPECT_EQ(b.world.crewIds, std::vector<std::int32_t>{static_cast<std::int32_t>(captain.value)});
    // Only a campaign that starts over shows its tutorials again.
    b.session.persistent->TutorialsOff = true;
    b.simulator.BeginLevel();
    EXPECT_TRUE(b.session.persistent->TutorialsOff);
    b.session.persistent->CampaignRestart = true;
    b.simulator.BeginLevel();
    EXPECT_FALSE(b.session.persistent->TutorialsOff);
}

// The own ship's map console stands on its floor beside the captain's start: the captain walks
// there, and using it opens the space map.
TEST_F(HeadlessRequestTest, TheOwnShipsMapConsoleIsAWalkFromTheStart)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    const TileMap* ship = b.Map(b.world.playerShipId);
    ASSERT_NE(ship, nullptr);
    std::vector<GameObject*> consoles;
    for (const auto& [id, entity] : b.world.registry.View(EntityType::GameObject)) {
        auto& object = static_cast<GameObject&>(*entity);
        if (object.GetDefinition().Name == "map_console")
            consoles.push_back(&object);
    }
    ASSERT_EQ(consoles.size(), 1u);
    GameObject& console = *consoles[0];
    const iVector2 at = console.GetTilePosition();
    EXPECT_EQ(b.world.GetTileMapAt(at), ship);
    Actor* captain = b.world.registry.GetActor(b.world.playerActorId);
    ASSERT_NE(captain, nullptr);
    const iVector2 start = captain->GetTilePosition();
    EXPECT_EQ(start.y, at.y);
    EXPECT_LE(std::abs(start.x - at.x), 2);
    ASSERT_TRUE(b.simulator.GetTacticsController().OrderWalkTo(*captain, at, true));
    for (int step = 0; step < 600 && captain->GetTilePosition() != at; ++step)
        b.Step();
    EXPECT_EQ(captain->GetTilePosition(), at);
    EXPECT_EQ(b.mapOpens, 0);
    EXPECT_TRUE(b.simulator.GetInteractionSimulator().CanInteract(captain->id, console.id, 2, true, false, false));
    EXPECT_EQ(b.mapOpens, 1);
    EXPECT_TRUE(b.session.mapOpen);
}

// The quartermaster's crate, answered yes: the price is taken and the crate given, whose coins
// are added at once; short of the price the answer is -1 and nothing changes hands. The question
// names the price in the money the HUD shows.
TEST_F(HeadlessRequestTest, TheQuartermastersCrateTakesItsPriceAndGivesTheCrate)
{
    BuildItemRegistry();
    struct ClearRegistry
    {
        ~ClearRegistry() { ItemRegistry::Clear(); }
    } clearRegistry;
    Battle& b = *battle;
    b.simulator.BeginLevel();
    const std::int32_t crateCoins = TableOf<LootDefinition>().Get("loot_crate_small").Money;
    ASSERT_GT(crateCoins, 0);
    struct Case
    {
        const char* name;
        std::int32_t money;
        std::int32_t answer;
        std::int32_t heard;
        std::int32_t left;
    };
    const Case cases[] = {
        {"yes with the price", 80, 1, 1, 80 - 50 + crateCoins},
        {"yes short of the price", 49, 1, -1, 49},
        {"no", 80, 0, 0, 80},
    };
    ModalSimulator& modal = b.simulator.GetModalSimulator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        b.session.persistent->Stash.Money = c.money;
        std::int32_t heard = 7;
        modal.Show("modal_buy_supplies", [&heard](std::int32_t answer) { heard = answer; });
        modal.OnAnswer(c.answer);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(b.session.persistent->Stash.Money, c.left);
    }
    SettingsHandler settings;
    settings.Declare("Language.Custom", "", Variant("en"), SettingPersistence::Temporary, SettingVisibility::Internal);
    LocalizationHandler strings;
    strings.SelectLanguage("Language");
    EXPECT_NE(FormatLocalized("modal_buy_supplies_text", "50").find(FormatLocalized("term_money", "50")),
              std::string::npos)
        << FormatLocalized("modal_buy_supplies_text", "50");
}

// With scripted actions: once the battle turns to tactics the controller activates the captain;
// his shot ends his activation, and after the shot's camera hold the turn passes on to the enemy,
// whose AI carries out its order and then guards.
TEST_F(HeadlessRequestTest, TheCaptainActsAndHandsTheTurnOn)
{
    Battle& b = *battle;
    ActionScript script;
    TacticsController& tactics = b.simulator.GetTacticsController();
    ActorActionSimulator& actions = tactics.GetActions();
    const ScriptedActionClasses scripted(script, {"walk", "roam", "shoot", "attack", "melee", "guard"});
    b.simulator.BeginLevel();
    b.Request("cowbot_outpost");
    for (int step = 0; step < 421 && b.session.GetGameState() != GameState::Tactics; ++step)
        b.Step();
    ASSERT_EQ(b.session.GetGameState(), GameState::Tactics);
    // An enemy of the docked ship has seen the crew.
    Actor* enemy = nullptr;
    for (const auto& [id, unit] : b.world.registry.Actors()) {
        if (unit->faction == "cowbots" && unit->HasAction("guard") && !unit->blockAlert)
            enemy = unit;
    }
    ASSERT_NE(enemy, nullptr);
    enemy->alerted = true;

    // The captain counts as crew, so the player's faction turn takes him; his activation.
    Actor* captain = b.world.registry.FindActor(b.world.playerActorId);
    ASSERT_NE(captain, nullptr);
    b.world.crewIds.assign(1, static_cast<std::int32_t>(captain->id.value));
    // The boarding conversation's step delays the turn steps behind it: the queue must be idle.
    const auto ready = [&] {
        const ActionPtr shot = captain->FindAction("shoot");
        return captain->GetCurrentActionName() == "walk" && shot != nullptr && shot->IsUsable() &&
               !HasUnfinishedStep(b.world.sequenceQueue) && b.world.inputFreeze == 0;
    };
    // The crew first walks over to the boarding positions.
    for (int step = 0; step < 900 && !ready(); ++step)
        b.Step();
    ASSERT_EQ(b.world.GetActiveActor(), captain);
    EXPECT_EQ(captain->actionPoints, 1);
    EXPECT_EQ(captain->GetCurrentActionName(), "walk");

    // The shot: chosen on the bar, confirmed by input, performed in one frame.
    const ActionPtr shoot = captain->FindAction("shoot");
    ASSERT_NE(shoot, nullptr);
    ASSERT_TRUE(shoot->IsUsable());
    tactics.GetStandIns().hud.actionChosen.Raise(captain->id, shoot.get());
    ASSERT_EQ(captain->currentAction, shoot);
    script.Answer("HandleInput", "shoot", {true});
    script.Answer("UpdatePerform", "shoot", {true});
    UserInput input;
    actions.HandleInput(*captain, input);
    EXPECT_EQ(captain->actionPhase, ActorActionSimulator::kPerforming);
    b.Step();
    EXPECT_EQ(captain->actionPoints, 0);
    EXPECT_EQ(captain->movementLeft, 0.0f);
    EXPECT_TRUE(captain->turnDone);

    // The shot's camera hold runs first, then the turn step hands over: no one else of his
    // faction can act, so the turn passes to the next faction.
    for (int step = 0; step < 240 && b.world.GetActiveActor() == captain; ++step)
        b.Step();
    EXPECT_NE(b.world.GetActiveActor(), captain);
    EXPECT_EQ(b.world.GetActiveFactionName(), "cowbots");

    // The enemy faction's turn: an alerted enemy is activated, plans with its AI's weights and selects
    // the action its order names. (The actions here are scripted, so the walk itself never ends; the
    // outpost golden plays a whole enemy turn with the real ones.)
    const auto enemyActive = [&] {
        const Actor* active = b.world.GetActiveActor();
        return active != nullptr && active->faction == "cowbots";
    };
    for (int step = 0; step < 240 && !enemyActive(); ++step)
        b.Step();
    ASSERT_TRUE(enemyActive());
    Actor& acting = *b.world.GetActiveActor();
    for (int step = 0; step < 120 && acting.aiTurnState != 2; ++step)
        b.Step();
    ASSERT_EQ(acting.aiTurnState, 2);
    // A chosen order is carried out by the action it names: a move by walking, an attack by its
    // action once the unit stands on the order's tile (walking there first), an idle by guarding.
    const bool onTile = acting.GetTilePosition() == acting.aiOrder.targetTile;
    const char* expected = "guard";
    switch (acting.aiOrder.kind) {
    case AIOrderKind::Flee:
    case AIOrderKind::Approach:
    case AIOrderKind::Move:
        expected = "walk";
        break;
    case AIOrderKind::Fire:
        expected = onTile ? "attack" : "walk";
        break;
    case AIOrderKind::Melee:
        expected = onTile ? "melee" : "walk";
        break;
    default:
        break;
    }
    // An attack waits for the camera to reach the unit.
    for (int step = 0; step < 240 && acting.GetCurrentActionName().empty(); ++step)
        b.Step();
    EXPECT_EQ(acting.GetCurrentActionName(), expected) << "order " << AIOrder::GetKindName(acting.aiOrder);
}

// The crew aboard greets the ship as it docks: the gunner's "mission_start" line is pending once
// the battle turns to tactics, and not before.
TEST_F(HeadlessRequestTest, TheCrewGreetsTheShipAsItDocks)
{
    Battle& b = *battle;
    // The bark always comes, so that the test does not hang on the generator.
    auto& greeting = const_cast<BarkDefinition&>(TableOf<BarkDefinition>().Get("mission_start"));
    struct Restore
    {
        float& value;
        float saved;
        ~Restore() { value = saved; }
    } restore{greeting.Probability, greeting.Probability};
    greeting.Probability = 1.0f;
    b.simulator.BeginLevel();
    const Actor* captain = b.world.registry.FindActor(b.world.playerActorId);
    ASSERT_NE(captain, nullptr);
    Actor* gunner = b.simulator.GetEntitySimulator().SpawnActorAt(captain->GetPosition(), "crew_gunner", false);
    ASSERT_NE(gunner, nullptr);
    // Beside the captain, in the room his sight uncovers.
    gunner->SetPosition(captain->GetPosition());
    // The gunner is in the campaign's crew, so the mission deploys it.
    CrewInventory& crew = b.session.persistent->Inventory;
    crew.CrewOrder.push_back(crew.CrewTable.Add("crew_gunner"));
    b.Request("cowbot_outpost");
    for (int step = 0; step < 421 && b.session.GetGameState() != GameState::Tactics; ++step) {
        b.Step();
        if (b.session.GetGameState() != GameState::Tactics) {
            EXPECT_TRUE(gunner->barkEvent.empty());
        }
    }
    ASSERT_EQ(b.session.GetGameState(), GameState::Tactics);
    EXPECT_EQ(gunner->barkEvent, "mission_start");
    EXPECT_GT(gunner->barkTimer, 0.0f);
    // The captain has no line for it.
    EXPECT_TRUE(b.world.registry.FindActor(b.world.playerActorId)->barkEvent.empty());
}

// A crew station is the first start of the player's ship that names it; a start another unit holds
// counts only when the unit is being placed. Without a usable station the level's player start serves.
TEST_F(HeadlessRequestTest, CrewPositionsPreferTheStationOfThePersona)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    TileMap* ship = b.Map(b.world.playerShipId);
    ASSERT_NE(ship, nullptr);
    const Actor* captain = b.world.registry.FindActor(b.world.playerActorId);
    ASSERT_NE(captain, nullptr);
    b.simulator.SpawnFromDebugMenu("crew_gunner", 1);
    const Actor* gunner = b.simulator.GetTacticsController().FindActorByDefinition("crew_gunner");
    ASSERT_NE(gunner, nullptr);
    // The captain asks; the gunner holds a start of its own.
    const iVector2 start = TileOfPoint(b.simulator.GetPlayerStartPosition(), captain->pivot);
    const iVector2 held = gunner->GetTilePosition();
    ASSERT_NE(held, start);
    const iVector2 free{held.x + 40, held.y + 40};
    CrewSimulator& crew = b.simulator.GetCrewSimulator();

    struct Case
    {
        const char* name;
        const char* persona;
        iVector2 station;
        bool placing;
        iVector2 expected;
    };
    const Case cases[] = {
        {"a free station", "piper", free, false, free},
        {"a held station, placing", "piper", held, true, held},
        {"a held station, walking", "piper", held, false, start},
        {"no persona", "crew_gunner", free, false, start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ship->PlayerStarts.clear();
        PlayerStart& other = ship->PlayerStarts.emplace_back();
        other.Tile = {free.x + 1, free.y};
        other.CrewName = "gunnery";
        PlayerStart& station = ship->PlayerStarts.emplace_back();
        station.Tile = c.station;
        station.CrewName = "helm";
        EXPECT_EQ(crew.FindCrewPosition(c.persona, *captain, c.placing), c.expected);
    }
}

// Loading a roaming save sends the crew the roster lists to their stations, taken or not, with a
// forced walk; a unit of the player's faction outside the roster stays where it was saved.
TEST_F(HeadlessRequestTest, ALoadedRoamingSaveSendsTheRosterToItsStations)
{
    for (const bool inRoster : {true, false}) {
        SCOPED_TRACE(inRoster ? "in the roster" : "not in the roster");
        auto saving = std::make_unique<Battle>();
        saving->simulator.BeginLevel();
        ASSERT_NE(saving->Map(saving->world.playerShipId), nullptr);
        const Actor* captain = saving->world.registry.FindActor(saving->world.playerActorId);
        ASSERT_NE(captain, nullptr);
        // The gunner has no persona: its station is the level's player start, where the captain stands.
        saving->simulator.SpawnFromDebugMenu("crew_gunner", 1);
        const Actor* gunner = saving->simulator.GetTacticsController().FindActorByDefinition("crew_gunner");
        ASSERT_NE(gunner, nullptr);
        const iVector2 target = TileOfPoint(saving->simulator.GetPlayerStartPosition(), gunner->pivot);
        ASSERT_EQ(captain->GetTilePosition(), target);
        ASSERT_NE(gunner->GetTilePosition(), target);
        OutputArchive output(1024);
        saving->world.Save(output);
        saving->simulator.GetEntitySimulator().SaveEntities(output);
        const std::vector<std::uint8_t> bytes = BytesOf(output);
        saving.reset();

        Battle loaded;
        loaded.session.gameState = GameState::Roaming;
        if (inRoster)
            loaded.session.persistent->Inventory.CrewTable.Add("crew_gunner");
        InputArchive input(bytes);
        loaded.simulator.OnWorldLoaded(input);
        const Actor* walker = loaded.simulator.GetTacticsController().FindActorByDefinition("crew_gunner");
        ASSERT_NE(walker, nullptr);
        EXPECT_EQ(walker->locomotion.HasPath(), inRoster);
        if (!inRoster)
            continue;
        for (int step = 0; step < 600 && walker->locomotion.HasPath(); ++step)
            loaded.Step();
        EXPECT_EQ(walker->GetTilePosition(), target);
    }
}

// ---- Encounter set-up and phases ----

// Changes a field of a bundle definition for one test.
template <class T>
struct DefinitionChange
{
    DefinitionChange(T& field, T value) : field(field), saved(field) { field = value; }
    ~DefinitionChange() { field = saved; }
    DefinitionChange(const DefinitionChange&) = delete;
    DefinitionChange& operator=(const DefinitionChange&) = delete;
    T& field;
    T saved;
};

EncounterDefinition& Outpost()
{
    return const_cast<EncounterDefinition&>(TableOf<EncounterDefinition>().Get("cowbot_outpost"));
}

QuestDefinition& FirstQuest()
{
    return const_cast<QuestDefinition&>(TableOf<QuestDefinition>().Get("quest_first_outpost"));
}

// Jobs held until the test runs them, as the worker and main-thread queues would.
struct HeldJobs
{
    void Hold(EncounterSimulator& encounter)
    {
        encounter.SetJobQueues([this](EncounterSimulator::Job job) { worker.push_back(std::move(job)); },
                               [this](EncounterSimulator::Job job) { main.push_back(std::move(job)); });
    }
    static void RunAll(std::vector<EncounterSimulator::Job>& jobs)
    {
        std::vector<EncounterSimulator::Job> taken;
        taken.swap(jobs);
        for (EncounterSimulator::Job& job : taken)
            job();
    }
    std::vector<EncounterSimulator::Job> worker;
    std::vector<EncounterSimulator::Job> main;
};

class EncounterPhaseTest : public HeadlessBattleTest
{
protected:
    EncounterSimulator& Encounter() const { return battle->simulator.GetEncounterSimulator(); }
    // Requests the outpost and runs its build job, holding the completion.
    void RunHeldBuild(Battle& b, HeldJobs& jobs) const
    {
        b.simulator.BeginLevel();
        b.Request("cowbot_outpost");
        b.Step();
        EXPECT_TRUE(Encounter().IsBusy());
        HeldJobs::RunAll(jobs.worker);
    }
};

// A "DockedFromStart" request skips the briefing, builds in the first update with the ship docked
// at once, and boards in the next.
TEST_F(EncounterPhaseTest, DockedFromStartIsDockedInTheNextUpdate)
{
    Battle& b = *battle;
    DefinitionChange docked(Outpost().DockedFromStart, true);
    b.simulator.BeginLevel();
    b.Request("cowbot_outpost");
    b.Step();
    EXPECT_EQ(b.session.pendingEncounter, nullptr);
    TileMap* enemy = b.Map(b.world.enemyShipId);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->Docking, DockingState::Docked);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Docking);
    EXPECT_EQ(b.CountSounds("docking_ambience"), 0);
    b.Step();
    EXPECT_NE(b.world.encounterPhase, EncounterState::Docking);
}

// Boarding: tactics mode brings a turn start, which posts a "board" step; the encounter member marks
// it done once the boarders have settled, and only then does the first round begin.
TEST_F(EncounterPhaseTest, TheFirstRoundWaitsBehindTheBoardStepUntilTheBoardingSettles)
{
    Battle& b = *battle;
    DefinitionChange docked(Outpost().DockedFromStart, true);
    b.simulator.BeginLevel();
    b.Request("cowbot_outpost");
    std::shared_ptr<Sequence> board;
    for (int step = 0; step < 600 && board == nullptr; ++step) {
        b.Step();
        for (const std::shared_ptr<Sequence>& queued : b.world.sequenceQueue) {
            if (queued->key == "board")
                board = queued;
        }
    }
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->done);
    EXPECT_EQ(b.world.roundCounter, 0);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Boarding);

    for (int step = 0; step < 1200 && b.world.roundCounter == 0; ++step)
        b.Step();
    EXPECT_TRUE(board->done);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Battle);
    EXPECT_EQ(b.world.roundCounter, 1);
}

// A request for the encounter that runs (without restart) is dropped and closes the map.
TEST_F(EncounterPhaseTest, TheRunningEncountersRequestIsDroppedWithTheMapClosed)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    b.Request("cowbot_outpost");
    b.Step();
    const Entity::ID ship = b.world.enemyShipId;
    ASSERT_TRUE(ship.IsValid());
    const int closes = b.mapCloses;
    b.Request("cowbot_outpost");
    b.Step();
    EXPECT_EQ(b.session.pendingEncounter, nullptr);
    EXPECT_EQ(b.mapCloses, closes + 1);
    EXPECT_EQ(b.world.enemyShipId, ship);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Docking);
}

// A "bar" mission goes from boarding to battle in one update with a save request 2, without the
// player's ship undocking; leaving it saves at once (3) and plays the undocking sound.
TEST_F(EncounterPhaseTest, ABarMissionBoardsInOneUpdateAndSavesAtOnceOnLeaving)
{
    Battle& b = *battle;
    GameEvents events;
    std::vector<SaveGameFrequency> saves;
    EventConnection saved = events.saveRequested.Connect([&](SaveGameFrequency f) { saves.push_back(f); });
    DefinitionChange bar(Outpost().MissionType, MissionType::Bar);
    b.simulator.BeginLevel();
    b.Request("cowbot_outpost");
    b.Step();
    TileMap* enemy = b.Map(b.world.enemyShipId);
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(b.CountSounds("docking_ambience"), 1);
    EXPECT_EQ(b.world.encounterInputFreeze, 0);
    enemy->Docking = DockingState::Docked;
    b.Step();
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Boarding);
    b.Step();
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Battle);
    EXPECT_EQ(saves, std::vector<SaveGameFrequency>{SaveGameFrequency::Soon});
    EXPECT_EQ(b.Map(b.world.playerShipId)->Docking, DockingState::Docked);
    EXPECT_EQ(b.CountSounds("undocking_ambience"), 0);

    Encounter().LeaveEncounter(true);
    EXPECT_EQ(saves, (std::vector<SaveGameFrequency>{SaveGameFrequency::Soon, SaveGameFrequency::AtOnce}));
    b.Step();
    EXPECT_EQ(b.CountSounds("undocking_ambience"), 1);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Free);
    EXPECT_EQ(b.world.encounter, nullptr);
    EXPECT_EQ(b.Map(b.world.enemyShipId), nullptr);
    EXPECT_EQ(b.session.GetGameState(), GameState::Roaming);
}

// While the level builds nothing steps; the completion, run on the main thread, lets the battle go on.
TEST_F(EncounterPhaseTest, WhileBusyNothingStepsUntilTheCompletion)
{
    Battle& b = *battle;
    HeldJobs jobs;
    jobs.Hold(Encounter());
    b.simulator.BeginLevel();
    b.Request("cowbot_outpost");
    b.Step();
    EXPECT_TRUE(Encounter().IsBusy());
    EXPECT_EQ(jobs.worker.size(), 1u);
    EXPECT_EQ(b.mapCloses, 1);
    const int rounds = b.world.roundCounter;
    const std::vector<std::string> before = Describe(b.world, true);
    b.Step();
    b.Step();
    EXPECT_EQ(Describe(b.world, true), before);
    EXPECT_EQ(b.world.roundCounter, rounds);

    HeldJobs::RunAll(jobs.worker);
    EXPECT_TRUE(Encounter().IsBusy());
    EXPECT_EQ(b.session.pendingEncounter, nullptr);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Docking);
    ASSERT_EQ(jobs.main.size(), 1u);
    HeldJobs::RunAll(jobs.main);
    EXPECT_FALSE(Encounter().IsBusy());
    EXPECT_FALSE(Encounter().IsBarLoading());
}

// Taken at once without a briefing screen, an offer posts the build within the step: the rest of
// that step leaves the World to the worker, as the phase left as it was shows.
TEST_F(EncounterPhaseTest, TheStepThatPostsTheBuildAdvancesNoPhase)
{
    Battle& b = *battle;
    HeldJobs jobs;
    jobs.Hold(Encounter());
    b.simulator.BeginLevel();
    b.world.encounterPhase = EncounterState::Boarding;
    b.Request("cowbot_outpost");
    b.Step();
    ASSERT_TRUE(Encounter().IsBusy());
    ASSERT_EQ(jobs.worker.size(), 1u);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Boarding);
    HeldJobs::RunAll(jobs.worker);
    HeldJobs::RunAll(jobs.main);
    EXPECT_FALSE(Encounter().IsBusy());
}

// A build that throws still posts its completion: busy clears, and the main thread raises the text.
TEST_F(EncounterPhaseTest, AFailedBuildClearsBusyAndRaisesItsError)
{
    Battle& b = *battle;
    HeldJobs jobs;
    jobs.Hold(Encounter());
    DefinitionChange patch(Outpost().GeneratorDefinition.SpecificPatchset,
                           mapped_const_string_ref::Intern("no_such_patchset"));
    RunHeldBuild(b, jobs);
    ASSERT_EQ(jobs.main.size(), 1u);
    EXPECT_THROW(HeldJobs::RunAll(jobs.main), AssertReleaseError);
    EXPECT_FALSE(Encounter().IsBusy());
    EXPECT_FALSE(Encounter().IsBarLoading());
}

// Broken objective data stops the build on the worker; the completion raises its text on the main
// thread, where the program's update ends on the broken-data path.
TEST_F(EncounterPhaseTest, AnObjectiveWithoutTargetRaisesItsTextFromTheCompletion)
{
    Battle& b = *battle;
    HeldJobs jobs;
    jobs.Hold(Encounter());
    auto& objective =
        const_cast<MissionObjectiveDefinition&>(*MissionObjectiveDefinition::Find("outpost_defeat_cowbots"));
    DefinitionChange type(objective.Type, ObjectiveType::Kill);
    DefinitionChange target(objective.Target, mapped_const_string_ref::Intern(""));
    RunHeldBuild(b, jobs);
    ASSERT_EQ(jobs.main.size(), 1u);
    try {
        HeldJobs::RunAll(jobs.main);
        ADD_FAILURE() << "the completion must raise the error";
    } catch (const AssertReleaseError& error) {
        EXPECT_STREQ(error.what(), "outpost_defeat_cowbots objective must specify a target.");
    }
    EXPECT_FALSE(Encounter().IsBusy());
    EXPECT_EQ(b.Map(b.world.enemyShipId), nullptr);
}

// A save taken while the briefing shows loads its request as not offered, so it is offered again.
TEST_F(EncounterPhaseTest, ARequestSavedDuringTheBriefingIsOfferedAgainAfterLoading)
{
    battle->simulator.BeginLevel();
    OutputArchive output(1024);
    battle->world.Save(output);
    battle->simulator.GetEntitySimulator().SaveEntities(output);
    const std::vector<std::uint8_t> bytes = BytesOf(output);

    auto loaded = std::make_unique<Battle>();
    loaded->Request("cowbot_outpost");
    loaded->session.pendingEncounter->Offered = true;
    InputArchive input(bytes);
    loaded->simulator.OnWorldLoaded(input);
    ASSERT_NE(loaded->session.pendingEncounter, nullptr);
    EXPECT_FALSE(loaded->session.pendingEncounter->Offered);
    // Without a user interface the briefing is answered at once, so the build follows.
    loaded->Step();
    EXPECT_TRUE(loaded->world.enemyShipId.IsValid());
    EXPECT_EQ(loaded->session.pendingEncounter, nullptr);
}

// Placed "loot_master" entries take the master loot indices from the last one back; the rest are new
// entries of one chest each, which the population places (an entry counting 0 places nothing).
TEST(EncounterMasterLootTest, PlacedSlotsTakeIndicesFromTheLastThenNewEntries)
{
    struct Case
    {
        int placed;
        int loot;
        std::vector<std::int32_t> indices; // of the "loot_master" entries, in entry order
    };
    const Case cases[] = {
        {2, 3, {1, 0, 2}},
        {2, 1, {-1, 0}},
        {0, 2, {0, 1}},
        {1, 0, {-1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.placed) + " placed, " + std::to_string(c.loot) + " loot");
        PopulationContext context(nullptr, nullptr);
        context.entries.push_back({mapped_const_string_ref::Intern("crate"), 0, 1, -1});
        for (int i = 0; i < c.placed; ++i)
            context.entries.push_back({mapped_const_string_ref::Intern("loot_master"), 0, 1, -1});
        EncounterSimulator::AssignMasterLoot(context, c.loot);
        std::vector<std::int32_t> indices;
        for (const PopulationEntry& entry : context.entries)
            if (entry.name == "loot_master") {
                indices.push_back(entry.lootIndex);
                EXPECT_EQ(entry.count, 1);
            }
        EXPECT_EQ(indices, c.indices);
        EXPECT_EQ(context.entries.front().lootIndex, -1);
    }
}

// Names of the encounter that the battle passes over when they resolve to nothing are warned about once
// as the build begins, naming the encounters file, the encounter, the element and the name.
TEST_F(EncounterPhaseTest, UnresolvedNamesOfTheEncounterAreWarnedOnceAsTheBuildBegins)
{
    Battle& b = *battle;
    HeldJobs jobs;
    jobs.Hold(Encounter());
    DefinitionChange conversation(Outpost().StartConversation, mapped_const_string_ref::Intern("boarding_greting"));
    std::vector<PatchEntry> spawn = Outpost().GeneratorDefinition.EnemySpawn;
    spawn.push_back(spawn.front());
    spawn.back().Name = mapped_const_string_ref::Intern("cowbot_grnut");
    DefinitionChange enemies(Outpost().GeneratorDefinition.EnemySpawn, spawn);
    ForgetContentWarnings();
    testing::LogCapture log;
    RunHeldBuild(b, jobs);
    const std::string prefix = "Definitions: Definitions/encounters.xml: encounter 'cowbot_outpost': ";
    const std::vector<std::string> lines = log.Lines();
    for (const std::string& expected :
         {prefix + "StartConversation 'boarding_greting' names no conversation; none is held",
          prefix + "EnemySpawn Entry 'cowbot_grnut' names no actor or group and spawns nothing"}) {
        EXPECT_EQ(std::count(lines.begin(), lines.end(), expected), 1) << expected;
    }
    for (const std::string& line : lines)
        EXPECT_EQ(line.find("cowbot_grunt'"), std::string::npos) << "a name that resolves is not warned: " << line;
}

// The selection is the crew order cut at "CharacterLimit", filled up from the roster in roster order.
TEST_F(EncounterPhaseTest, CrewSelectionCutsTheOrderOrFillsFromTheRoster)
{
    CrewInventory& crew = battle->session.persistent->Inventory;
    crew.Party.clear();
    crew.CrewOrder.clear();
    crew.Rows.Entries.clear();
    const std::uint32_t a = crew.CrewTable.Add("crew_gunner");
    const std::uint32_t b = crew.CrewTable.Add("piper");
    const std::uint32_t c = crew.CrewTable.Add("cowbot_grunt");
    for (const std::uint32_t id : {c, a, b})
        crew.Rows.FindOrAdd(crew.CrewTable.GetName(id));
    struct Case
    {
        std::int32_t limit;
        std::vector<std::uint32_t> order;
        std::vector<std::uint32_t> party;
    };
    const Case cases[] = {
        {2, {b, a, c}, {b, a}},
        {3, {b}, {b, c, a}},
        {1, {}, {c}},
        {5, {a}, {a, c, b}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.limit);
        crew.CrewOrder = k.order;
        DefinitionChange limit(Outpost().CharacterLimit, k.limit);
        Encounter().PrepareCrewSelection(Outpost());
        EXPECT_EQ(crew.Party, k.party);
    }
}

// A crew member spawned aboard the player's ship who boarded the encounter's ship belongs to it
// once the boarding settles, so the departing player's ship does not take it along.
TEST_F(EncounterPhaseTest, ABoardedCrewMemberStaysWhenThePlayersShipLeaves)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    CrewInventory& crew = b.session.persistent->Inventory;
    crew.CrewOrder.push_back(crew.CrewTable.Add("crew_gunner"));
    b.Request("cowbot_outpost");
    const Actor* gunner = nullptr;
    for (int step = 0; step < 600 && gunner == nullptr; ++step) {
        b.Step();
        gunner = b.simulator.GetTacticsController().FindActorByDefinition("crew_gunner");
    }
    ASSERT_NE(gunner, nullptr);
    const Entity::ID playerShip = b.world.playerShipId;
    const Entity::ID gunnerId = gunner->id;
    ASSERT_TRUE(playerShip.IsValid());
    EXPECT_EQ(gunner->ownerMapId, playerShip);

    for (int step = 0; step < 3600 && b.world.playerShipId.IsValid(); ++step)
        b.Step();
    ASSERT_FALSE(b.world.playerShipId.IsValid()) << "the player's ship never left";
    const Actor* stayed = b.world.registry.FindActor(gunnerId);
    ASSERT_NE(stayed, nullptr) << "the gunner left with the player's ship";
    EXPECT_EQ(stayed->ownerMapId, b.world.enemyShipId);
    EXPECT_NE(std::find(b.world.crewIds.begin(), b.world.crewIds.end(), static_cast<std::int32_t>(gunnerId.value)),
              b.world.crewIds.end());
}

// A character selected twice is deployed once: its second place is 0 among the companions.
TEST_F(EncounterPhaseTest, ARepeatedCharacterIsDeployedOnce)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    b.Request("cowbot_outpost");
    b.Step();
    CrewInventory& crew = b.session.persistent->Inventory;
    const std::uint32_t gunner = crew.CrewTable.Add("crew_gunner");
    crew.Party = {gunner, gunner};
    Encounter().DeployCrew();
    EXPECT_EQ(Encounter().GetCompanions(), (std::vector<std::uint32_t>{gunner, 0}));
    int gunners = 0;
    for (const std::int32_t id : b.world.turnOrder) {
        const Actor* unit = b.world.registry.FindActor(Entity::ID(static_cast<std::uint32_t>(id)));
        ASSERT_NE(unit, nullptr);
        gunners += unit->GetActorDefinition().Name == "crew_gunner" ? 1 : 0;
    }
    EXPECT_EQ(gunners, 1);
    EXPECT_EQ(b.world.turnIndex, 0);
}

// A hat worn by two of the deployed crew counts once for each counter it lists for wearing it, in
// one report per counter; a crew member without a hat counts nothing. Each deployment counts anew.
TEST_F(EncounterPhaseTest, AHatWornAtDeploymentIsCountedOnce)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    b.Request("cowbot_outpost");
    b.Step();
    auto& tricorne = const_cast<HatDefinition&>(TableOf<HatDefinition>().Get("Royalists_tricorne"));
    DefinitionChange<std::vector<mapped_const_string_ref>> worn(tricorne.AchievementWearCounters,
                                                                {mapped_const_string_ref::Intern("hats_found")});
    Achievements::Init();
    // The profile may hold a count already.
    const std::int32_t before = Achievements::GetCounterValue("hats_found");
    std::vector<std::pair<std::string, std::int32_t>> reports;
    EventConnection listening = Achievements::CounterChanged().Connect(
        [&](const char* name, std::int32_t value) { reports.emplace_back(name, value); });
    CrewInventory& crew = b.session.persistent->Inventory;
    const std::uint32_t hat = crew.HatTable.Add("Royalists_tricorne");
    crew.Party.clear();
    for (const char* name : {"crew_gunner", "piper", "ruby"}) {
        crew.Party.push_back(crew.CrewTable.Add(name));
        crew.Rows.FindOrAdd(name).Values[3] = std::string(name) == "ruby" ? 0 : hat;
    }

    Encounter().DeployCrew();
    using Reports = std::vector<std::pair<std::string, std::int32_t>>;
    EXPECT_EQ(reports, (Reports{{"hats_found", before + 1}}));
    std::int32_t wearers = 0;
    for (const std::int32_t id : b.world.turnOrder) {
        const Actor* unit = b.world.registry.FindActor(Entity::ID(static_cast<std::uint32_t>(id)));
        ASSERT_NE(unit, nullptr);
        wearers += unit->hat == "Royalists_tricorne" ? 1 : 0;
    }
    EXPECT_EQ(wearers, 2);

    Encounter().DeployCrew();
    EXPECT_EQ(reports, (Reports{{"hats_found", before + 1}, {"hats_found", before + 2}}));
    listening.reset();
    Achievements::ResetForTests();
}

// The encounter's objectives become the new level's records, in order with their groups, numbered
// on from the campaign's counter; the outpost's kill counts its own grunts, found as it is built.
TEST_F(EncounterPhaseTest, TheEncountersObjectivesBecomeTheLevelsRecords)
{
    Battle& b = *battle;
    b.simulator.BeginLevel();
    b.session.persistent->Quests.NextObjectiveId = 41;
    b.Request("cowbot_outpost");
    b.Step();
    const std::vector<ObjectiveState>& records = b.world.objectives;
    ASSERT_EQ(records.size(), 2u);
    EXPECT_STREQ(records[0].Name.c_str(), "outpost_defeat_cowbots");
    EXPECT_STREQ(records[1].Name.c_str(), "outpost_evacuate");
    EXPECT_GT(records[0].Id, 41u);
    EXPECT_EQ(records[1].Id, records[0].Id + 1);
    EXPECT_EQ(b.session.persistent->Quests.NextObjectiveId, records[1].Id);
    EXPECT_EQ(records[0].Group, 0);
    EXPECT_EQ(records[1].Group, 1);
    EXPECT_EQ(records[0].State, ObjectiveStatus::Created);
    EXPECT_EQ(records[0].Count, 1);

    const TileMap* enemy = b.Map(b.world.enemyShipId);
    ASSERT_NE(enemy, nullptr);
    std::vector<std::int32_t> grunts;
    for (const Actor* unit : UnitsOf(b.world, *enemy))
        if (unit->GetActorDefinition().Name == "cowbot_grunt")
            grunts.push_back(static_cast<std::int32_t>(unit->id.value));
    ASSERT_FALSE(grunts.empty());
    std::vector<std::int32_t> targets = records[0].Targets;
    std::sort(targets.begin(), targets.end());
    std::sort(grunts.begin(), grunts.end());
    EXPECT_EQ(targets, grunts);
    // The outpost's quest keeps its own record of the kill, with the same grunts to count.
    const QuestStatePtr quest = QuestLog::Find(b.session.persistent->Quests, FirstQuest().Name);
    ASSERT_NE(quest, nullptr);
    ASSERT_EQ(quest->Objectives.size(), 1u);
    std::vector<std::int32_t> questTargets = quest->Objectives[0].Targets;
    std::sort(questTargets.begin(), questTargets.end());
    EXPECT_EQ(questTargets, grunts);
}

// The sample's first quest is taken on the space map, so a new campaign starts on the player's ship.
// Marked "AutoStart" (here only), an available quest takes the level start instead: its encounter
// is built at once, docked, without briefing or busy flag, and no ship of the player's is built.
TEST_F(EncounterPhaseTest, AnAutoStartingQuestBuildsItsEncounterAtTheLevelStart)
{
    struct Case
    {
        const char* name;
        bool autoStart;
        bool questDone;
        bool reset;
        const char* encounter;
        bool started;
    };
    const Case cases[] = {
        {"the sample quest", false, false, false, "cowbot_outpost", false},
        {"an auto-starting quest", true, false, false, "cowbot_outpost", true},
        {"a completed one", true, true, false, "cowbot_outpost", false},
        {"a reset request", true, false, true, "cowbot_outpost", false},
        {"an unknown encounter", true, false, false, "nowhere", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        battle = std::make_unique<Battle>();
        Battle& b = *battle;
        DefinitionChange autoStart(FirstQuest().AutoStart, c.autoStart);
        DefinitionChange encounter(FirstQuest().Encounter, mapped_const_string_ref::Intern(c.encounter));
        QuestLog::Find(b.session.persistent->Quests, FirstQuest().Name)->Completed = c.questDone;
        b.session.resetRequest = c.reset;
        b.simulator.BeginLevel();
        EXPECT_EQ(b.world.encounter != nullptr, c.started);
        EXPECT_EQ(b.world.playerShipId.IsValid(), !c.started && !c.reset);
        EXPECT_FALSE(Encounter().IsBusy());
        if (!c.started)
            continue;
        EXPECT_STREQ(b.world.encounter->Name.c_str(), "cowbot_outpost");
        const TileMap* enemy = b.Map(b.world.enemyShipId);
        ASSERT_NE(enemy, nullptr);
        EXPECT_EQ(enemy->Docking, DockingState::Docked);
        EXPECT_EQ(b.world.encounterPhase, EncounterState::Docking);
        EXPECT_EQ(b.world.objectives.size(), 2u);
        b.Step();
        EXPECT_EQ(b.world.encounterPhase, EncounterState::Boarding);
    }
}

// The sample's first mission holds a kill objective and an evacuation in one group, and one master
// chest. The debug command "killAll" destroys every other faction's unit, which clears the kill, but
// the mission goes on: it ends only when the evacuation leaves the encounter,
// once the whole crew has stood in the evacuation zone at the end of the player's turn and the offer
// was taken. The chest is on the ship with its master-loot index, "takeAll" takes it, and the loot
// rewards then open the loot menu on it.
TEST_F(EncounterPhaseTest, TheFirstMissionEndsWithTheEvacuationNotWithTheLastKill)
{
    // The loot rules grant by item name, as the program does once its definitions are loaded.
    BuildItemRegistry();
    struct ClearRegistry
    {
        ~ClearRegistry() { ItemRegistry::Clear(); }
    } clearRegistry;
    Battle& b = *battle;
    b.simulator.BeginLevel();
    b.Request("mission_1");
    b.Step();
    for (int step = 0; step < 3000 && !(b.world.encounterPhase == EncounterState::Battle &&
                                        b.world.IsPlayerFactionActive() && b.world.GetActiveActor() != nullptr);
         ++step)
        b.Step();
    ASSERT_EQ(b.world.encounterPhase, EncounterState::Battle);
    ASSERT_EQ(b.world.objectives.size(), 2u);
    const ObjectiveState& kill = b.world.objectives[0];
    const ObjectiveState& evacuate = b.world.objectives[1];
    EXPECT_EQ(kill.State, ObjectiveStatus::Active);
    EXPECT_EQ(evacuate.State, ObjectiveStatus::Active);
    // The evacuation objective marked its zone as it began.
    const TileMap* enemy = b.Map(b.world.enemyShipId);
    ASSERT_NE(enemy, nullptr);
    ASSERT_EQ(enemy->Zones.size(), 1u);
    const TileMapZone& zone = enemy->Zones[0];
    ASSERT_TRUE(zone.Active);
    ASSERT_GE(zone.Route.size(), b.world.crewIds.size());

    // The master chest, with the index of the encounter's only "MasterLoot" entry.
    ASSERT_EQ(b.world.encounter->MasterLoot.size(), 1u);
    std::vector<const GameObject*> chests;
    for (const auto& [id, entity] : b.world.registry.View(EntityType::GameObject)) {
        const auto& object = static_cast<const GameObject&>(*entity);
        if (object.GetDefinition().Name == "loot_master")
            chests.push_back(&object);
    }
    ASSERT_EQ(chests.size(), 1u);
    const auto index = chests[0]->properties.find("MasterLootIndex");
    ASSERT_NE(index, chests[0]->properties.end());
    EXPECT_EQ(index->second.ToInt(), 0);

    const Entity::ID chestId = chests[0]->id;
    b.simulator.GetCombatSimulator().debug.killAll = true;
    for (int step = 0; step < 600; ++step)
        b.Step();
    b.simulator.GetCombatSimulator().debug.takeAll = true;
    for (int step = 0; step < 60; ++step)
        b.Step();
    EXPECT_EQ(b.world.registry.Find(chestId), nullptr);
    EXPECT_EQ(b.world.rewardList.entries, (std::vector<RewardList::Entry>{{"loot_master", 0}}));
    for (const auto& [id, unit] : b.world.registry.Actors())
        EXPECT_EQ(unit->faction.str(), b.world.playerFactionName) << unit->GetActorDefinition().Name.str();
    EXPECT_EQ(kill.State, ObjectiveStatus::Reported);
    // Nothing has ended: the battle is still on the player's turn with the evacuation to do.
    EXPECT_EQ(evacuate.State, ObjectiveStatus::Active);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Battle);
    EXPECT_FALSE(b.world.missionComplete);
    EXPECT_NE(b.world.encounter, nullptr);
    EXPECT_EQ(b.session.GetGameState(), GameState::Tactics);
    EXPECT_TRUE(b.world.IsPlayerFactionActive());
    EXPECT_FALSE(b.simulator.GetEvacuationSimulator().CanEvacuate());

    // The crew on the zone's tiles, and the player's faction turn ends: the evacuation is offered.
    std::size_t tile = 0;
    for (const std::int32_t id : b.world.crewIds) {
        Actor* unit = b.world.registry.GetActor(Entity::ID(static_cast<std::uint32_t>(id)));
        ASSERT_NE(unit, nullptr);
        const iVector2 at = zone.Route[tile++];
        b.simulator.GetLocomotionSimulator().PlaceActor(
            *unit, {static_cast<float>(at.x) * kTileWidthUnits + kTileWidthUnits * 0.5f,
                    static_cast<float>(at.y) * kTileHeightUnits + kTileHeightUnits});
    }
    for (int step = 0; step < 60; ++step)
        b.Step();
    EXPECT_TRUE(b.simulator.GetEvacuationSimulator().CanEvacuate());
    b.simulator.GetTurnSimulator().PostNextFaction(false);
    const auto evacStep = [&b]() -> const Sequence* {
        for (const std::shared_ptr<Sequence>& step : b.world.sequenceQueue)
            if (step->key == "evac" && !step->done)
                return step.get();
        return nullptr;
    };
    for (int step = 0; step < 120 && evacStep() == nullptr; ++step)
        b.Step();
    ASSERT_NE(evacStep(), nullptr);
    EXPECT_NE(b.world.encounter, nullptr);

    // Taken, it counts the evacuation objective and leaves the encounter: the mission completes and
    // the campaign records it.
    b.simulator.GetEvacuationSimulator().OnConfirm(1);
    bool completing = false;
    for (int step = 0; step < 1800 && (b.world.missionComplete || !completing); ++step) {
        b.Step();
        completing = completing || b.world.missionComplete;
    }
    EXPECT_TRUE(completing);
    EXPECT_FALSE(b.world.missionComplete);
    EXPECT_EQ(b.world.encounterPhase, EncounterState::Free);
    EXPECT_EQ(b.session.GetGameState(), GameState::Roaming);
    const auto record = b.session.persistent->Encounters.find("mission_1");
    ASSERT_NE(record, b.session.persistent->Encounters.end());
    EXPECT_TRUE(record->second.Completed);
    EXPECT_TRUE(b.world.objectives.empty());
    // The loot menu (here the stand-in without a user interface) showed the chest.
    const std::vector<std::shared_ptr<LootList>>& shown =
        b.simulator.GetTacticsController().GetStandIns().menus.lootMenus;
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_NE(shown[0], nullptr);
    ASSERT_EQ(shown[0]->entries.size(), 1u);
    EXPECT_EQ(shown[0]->entries[0].name, "loot_master");
    EXPECT_FALSE(shown[0]->entries[0].children.empty());

    // The evacuation ship brings the crew home: it docks beside the own ship, and the captain walks
    // from it to the ready room and stands there, on the own ship's floor.
    for (int step = 0; step < 1800 && !b.world.evacFinished; ++step)
        b.Step();
    ASSERT_TRUE(b.world.evacFinished);
    const TileMap* home = b.Map(b.world.playerShipId);
    ASSERT_NE(home, nullptr);
    Actor* captain = b.world.registry.GetActor(b.world.playerActorId);
    ASSERT_NE(captain, nullptr);
    const iVector2 slot = b.simulator.GetCrewSimulator().FindReadyRoomSlot(*captain);
    EXPECT_EQ(b.world.GetTileMapAt(slot), home);
    for (int step = 0; step < 1800 && captain->GetTilePosition() != slot; ++step)
        b.Step();
    EXPECT_EQ(captain->GetTilePosition(), slot);
    EXPECT_EQ(b.world.GetTileMapAt(captain->GetTilePosition()), home);
    ASSERT_NE(captain->locomotion.node, nullptr);
    EXPECT_TRUE(captain->locomotion.node->IsStandable());
    for (int step = 0; step < 600 && !b.world.sequenceQueue.empty(); ++step)
        b.Step();

    // Saved there and continued, the captain stands on the own ship and walks to its map console.
    OutputArchive output(1024);
    b.world.Save(output);
    b.simulator.GetEntitySimulator().SaveEntities(output);
    const std::vector<std::uint8_t> bytes = BytesOf(output);
    auto loaded = std::make_unique<Battle>();
    loaded->session.SetGameState(GameState::Roaming);
    InputArchive input(bytes);
    loaded->simulator.OnWorldLoaded(input);
    const TileMap* loadedHome = loaded->Map(loaded->world.playerShipId);
    ASSERT_NE(loadedHome, nullptr);
    Actor* continued = loaded->world.registry.GetActor(loaded->world.playerActorId);
    ASSERT_NE(continued, nullptr);
    EXPECT_EQ(loaded->world.GetTileMapAt(continued->GetTilePosition()), loadedHome);
    const GameObject* console = nullptr;
    for (const auto& [id, entity] : loaded->world.registry.View(EntityType::GameObject))
        if (static_cast<const GameObject&>(*entity).GetDefinition().Name == "map_console")
            console = static_cast<const GameObject*>(entity);
    ASSERT_NE(console, nullptr);
    const iVector2 consoleTile = console->GetTilePosition();
    ASSERT_TRUE(loaded->simulator.GetTacticsController().OrderWalkTo(*continued, consoleTile, true));
    for (int step = 0; step < 900 && continued->GetTilePosition() != consoleTile; ++step)
        loaded->Step();
    EXPECT_EQ(continued->GetTilePosition(), consoleTile);
}

} // namespace
} // namespace qrn::test
