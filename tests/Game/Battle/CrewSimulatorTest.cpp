#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/ShortRandom.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Battle/AvailabilitySimulator.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/EvacuationSimulator.h"
#include "Game/Battle/ExperienceSimulator.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/GameSessionState.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/GameObject.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Content/BundleContent.h"
#include "tests/Game/DefineSupport.h"

namespace qrn::test {
namespace {

PersonaDefinition Persona(std::int32_t cost, std::int32_t reputation)
{
    PersonaDefinition persona;
    persona.RecruitCost = cost;
    persona.RecruitReputation = reputation;
    return persona;
}

// Without a string table every text is its key and a format its key and arguments.
TEST(CrewRecruitTextTest, PriceAndReputationAreRedWhenShort)
{
    const std::string red = "{color 1, 0, 0, 1}";
    const std::string reset = "{color reset}";
    struct Case
    {
        const char* name;
        std::int32_t cost;
        std::int32_t required;
        std::int32_t reputation;
        std::int32_t money;
        std::string text;
        std::string status;
    };
    const Case cases[] = {
        {"free", 0, 0, 0, 0, "popup_confirm_buy_textterm_free", ""},
        {"reputation 10 of 7, cost 200 of 500", 200, 10, 7, 500,
         "popup_confirm_buy_rep_text" + red + "term_rep_requirement 7 10" + reset +
             "\npopup_confirm_buy_textterm_money 200",
         "statusbar_item_too_low_rep"},
        {"reputation met, cost 200 of 100", 200, 10, 12, 100,
         "popup_confirm_buy_rep_textterm_rep_requirement 12 10\npopup_confirm_buy_textterm_money " + red + "200" +
             reset,
         "statusbar_item_too_expensive"},
        {"both short: reputation speaks", 200, 10, 7, 100,
         "popup_confirm_buy_rep_text" + red + "term_rep_requirement 7 10" + reset +
             "\npopup_confirm_buy_textterm_money " + red + "200" + reset,
         "statusbar_item_too_low_rep"},
        {"reputation only", 0, 5, 5, 0, "popup_confirm_buy_rep_textterm_rep_requirement 5 5", ""},
        {"cost only", 50, 0, 0, 50, "popup_confirm_buy_textterm_money 50", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RecruitText out = CrewSimulator::ComposeRecruitText(Persona(c.cost, c.required), c.reputation, c.money);
        EXPECT_EQ(out.text, c.text);
        EXPECT_EQ(out.status, c.status);
    }
}

// Sorted by Priority, each run of equal Priority shuffled with the program's 15-bit generator: from
// seed 1 a run of four draws 41 % 2, 18467 % 3 and 6334 % 4, swapping only its last two.
TEST(CrewBoardingOrderTest, EqualPrioritiesAreShuffledWithTheShortGenerator)
{
    const auto position = [](std::int32_t x, std::int32_t priority) {
        PlayerStart start;
        start.Tile = {x, 0};
        start.Priority = priority;
        return start;
    };
    std::vector<PlayerStart> positions{position(0, 2), position(1, 1), position(2, 1),
                                       position(3, 1), position(4, 1), position(5, 3)};
    ShortRandom random;
    CrewSimulator::ShuffleByPriority(positions, random);
    std::vector<std::int32_t> order;
    for (const PlayerStart& start : positions)
        order.push_back(start.Tile.x);
    EXPECT_EQ(order, (std::vector<std::int32_t>{1, 2, 4, 3, 0, 5}));
    // Three draws were taken; runs of one take none.
    EXPECT_EQ(random.Next(), 26500);
}

// A battle on the sample bundle with the player's ship built; the user interface records the buy
// menus it is asked to open.
class RecordingBuyMenus : public NullUserInterface
{
public:
    using NullUserInterface::NullUserInterface;
    void OpenBuyMenu(BuyMenuRequest request) override { requests.push_back(std::move(request)); }
    std::vector<BuyMenuRequest> requests;
};

class CrewSimulatorTest : public ::testing::Test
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

    CrewSimulatorTest()
    {
        SetGlobalRandom(&random);
        for (const auto& [path, tileset] : *BundleContent::tilesets_)
            world.tilesets[path] = tileset;
        world.camera.visibleRect = {-960.0f, -540.0f, 1920.0f, 1080.0f};
        simulator.Init();
        world.rigidCharacters = std::make_shared<RigidCharacterSimulator>(nullptr, world);
        simulator.BeginLevel();
    }
    ~CrewSimulatorTest() override
    {
        for (const std::string& name : defined_) {
            DefinitionTable<PersonaDefinition>& table = TableOf<PersonaDefinition>();
            table.Index.erase(name);
            table.Definitions.pop_back();
        }
        SetGlobalRandom(nullptr);
    }

    // A persona for a unit definition the bundle has, gone after the test.
    PersonaDefinition& DefinePersona(const std::string& name)
    {
        defined_.push_back(name);
        return test::Define<PersonaDefinition>(name);
    }

    // A unit of the definition beside the captain, put down on the graph; not recruited.
    Actor* Spawn(const std::string& name)
    {
        const Actor* captain = world.registry.FindActor(world.playerActorId);
        const fpVector2 at = captain->GetPosition() + fpVector2{120.0f * static_cast<float>(++spawned_), 0.0f};
        Actor* unit = simulator.GetEntitySimulator().SpawnActorAt(at, name, false);
        if (unit != nullptr)
            simulator.GetLocomotion().PlaceActor(*unit, at);
        return unit;
    }

    TileMap& PlayerShip() { return *static_cast<TileMap*>(world.registry.Find(world.playerShipId)); }

    // A scout whose persona's station is "helm", with such a station on the player's ship at the tile.
    Actor* StationedScout(const iVector2& tile)
    {
        DefinePersona("cowbot_scout").Station = mapped_const_string_ref::Intern("helm");
        PlayerStart& station = PlayerShip().PlayerStarts.emplace_back();
        station.Tile = tile;
        station.CrewName = "helm";
        return Spawn("cowbot_scout");
    }
    Persistent& Campaign() { return *session.persistent; }
    CrewSimulator& Crew() { return simulator.GetCrewSimulator(); }

    Random random{7, 11};
    GameSession session{std::make_shared<Persistent>()};
    World world{&session};
    RecordingBuyMenus ui{world};
    Simulator simulator{world, &ui};

private:
    std::vector<std::string> defined_;
    int spawned_ = 1;
};

// Two stations of one name: a walk takes the first free one, placing the first even when held.
TEST_F(CrewSimulatorTest, StationsOfOneNameWalkToTheFirstFreeAndPlaceAtTheFirst)
{
    const Actor* captain = world.registry.FindActor(world.playerActorId);
    ASSERT_NE(captain, nullptr);
    const Actor* gunner = Spawn("crew_gunner");
    ASSERT_NE(gunner, nullptr);
    const iVector2 held = gunner->GetTilePosition();
    const iVector2 free{held.x + 30, held.y + 30};
    TileMap& ship = PlayerShip();
    ship.PlayerStarts.clear();
    for (const iVector2& tile : {held, free}) {
        PlayerStart& station = ship.PlayerStarts.emplace_back();
        station.Tile = tile;
        station.CrewName = "helm";
    }
    EXPECT_EQ(Crew().FindCrewPosition("piper", *captain, false), free);
    EXPECT_EQ(Crew().FindCrewPosition("piper", *captain, true), held);
}

// Stowing sends a crew member to its station, held by another unit or not, and stands it down.
TEST_F(CrewSimulatorTest, StowingWalksToTheStationAndStandsDown)
{
    const Actor* captain = world.registry.FindActor(world.playerActorId);
    ASSERT_NE(captain, nullptr);
    Actor* scout = StationedScout(captain->GetTilePosition());
    ASSERT_NE(scout, nullptr);
    scout->alerted = true;

    Crew().StowCrewMember(*scout);
    EXPECT_FALSE(scout->alerted);
    ASSERT_TRUE(scout->locomotion.HasPath());
    EXPECT_EQ(scout->locomotion.path.goal, captain->GetTilePosition());
}

// The finish of an evacuation stows the crew: each member but the captain walks to its station.
TEST_F(CrewSimulatorTest, AfterTheEvacuationTheCrewWalksToItsStationsButTheCaptainStays)
{
    Actor* captain = world.registry.FindActor(world.playerActorId);
    ASSERT_NE(captain, nullptr);
    // A station another unit holds: the stowed member walks there all the same.
    const iVector2 helm = Spawn("crew_gunner")->GetTilePosition();
    Actor* scout = StationedScout(helm);
    ASSERT_NE(scout, nullptr);
    Crew().Recruit("cowbot_scout");
    ASSERT_NE(std::find(world.crewIds.begin(), world.crewIds.end(), static_cast<std::int32_t>(scout->id.value)),
              world.crewIds.end());
    captain->alerted = true;
    const iVector2 captainTile = captain->GetTilePosition();

    simulator.GetEvacuationSimulator().FinishEvacuation();
    EXPECT_FALSE(scout->alerted);
    ASSERT_TRUE(scout->locomotion.HasPath());
    EXPECT_EQ(scout->locomotion.path.goal, helm);
    EXPECT_TRUE(captain->alerted);
    EXPECT_FALSE(captain->locomotion.HasPath());
    EXPECT_EQ(captain->GetTilePosition(), captainTile);
}

// Recruiting adds the character to the roster (with its default hat) and the crew list, and its
// unit to the crew on the map; an unknown name changes nothing.
TEST_F(CrewSimulatorTest, RecruitingAddsRosterHatCrewListAndUnit)
{
    Actor* gunner = Spawn("crew_gunner");
    ASSERT_NE(gunner, nullptr);
    const CrewInventory& inventory = Campaign().Inventory;
    const std::size_t crewBefore = world.crewIds.size();
    Crew().Recruit("no_such_character");
    EXPECT_FALSE(inventory.CrewTable.Contains("no_such_character"));
    EXPECT_EQ(world.crewIds.size(), crewBefore);

    Crew().Recruit("crew_gunner");
    const std::uint32_t id = inventory.CrewTable.FindId("crew_gunner");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(inventory.CrewOrder.back(), id);
    const NamedValue* record = inventory.Rows.Find("crew_gunner");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(inventory.HatTable.GetName(record->Values[3]), TableOf<ActorDefinition>().Get("crew_gunner").Hat.str());
    EXPECT_EQ(gunner->faction, world.playerFactionName.c_str());
    EXPECT_TRUE(gunner->alerted);
    EXPECT_EQ(std::count(world.crewIds.begin(), world.crewIds.end(), static_cast<std::int32_t>(gunner->id.value)), 1);
    EXPECT_TRUE(Crew().IsCrewMemberOnBoard("crew_gunner"));
    std::vector<Actor*> onBoard;
    Crew().CollectCrewOnBoard(onBoard);
    EXPECT_NE(std::find(onBoard.begin(), onBoard.end(), gunner), onBoard.end());

    // Added again: no second hat, no second crew id.
    const std::size_t hats = inventory.HatTable.Entries.size();
    Crew().AddCrewMember("crew_gunner", false, false);
    EXPECT_EQ(inventory.HatTable.Entries.size(), hats);
    EXPECT_EQ(std::count(world.crewIds.begin(), world.crewIds.end(), static_cast<std::int32_t>(gunner->id.value)), 1);
}

// The popup opens at once when no conversation starts; answer 0 declines and nothing is paid, any
// other answer recruits for the persona's cost.
TEST_F(CrewSimulatorTest, TheRecruitPopupDeclinesOnZeroAndRecruitsOtherwise)
{
    PersonaDefinition& persona = DefinePersona("cowbot_scout");
    persona.Recruitable = true;
    persona.RecruitCost = 200;
    Campaign().Crew["cowbot_scout"].Persona = &persona;
    for (const std::int32_t answer : {0, 1}) {
        SCOPED_TRACE(answer);
        Campaign().Stash.Money = 500;
        ui.requests.clear();
        Actor* gunner = Spawn("cowbot_scout");
        ASSERT_NE(gunner, nullptr);
        const auto id = static_cast<std::int32_t>(gunner->id.value);
        Crew().AskToRecruit(id);
        EXPECT_EQ(Crew().GetRecruitState(), RecruitState::Waiting);
        EXPECT_EQ(world.conversationInputFreeze, kFullInputFreeze);
        ASSERT_EQ(ui.requests.size(), 1u);
        EXPECT_EQ(ui.requests[0].name, "cowbot_scout");
        EXPECT_EQ(ui.requests[0].text, "popup_confirm_buy_textterm_money 200");
        EXPECT_EQ(ui.requests[0].status, "");

        ui.requests[0].answer(answer);
        EXPECT_EQ(world.conversationInputFreeze, 0);
        EXPECT_EQ(Crew().GetRecruitState(), answer == 0 ? RecruitState::Declined : RecruitState::Accepted);
        simulator.Update({1.0f / 60.0f, 1.0, false});
        EXPECT_EQ(Crew().GetPendingActorId(), 0);
        EXPECT_EQ(Crew().GetRecruitState(), answer == 0 ? RecruitState::Declined : RecruitState::Idle);
        EXPECT_EQ(Campaign().Stash.Money, answer == 0 ? 500 : 300);
        EXPECT_EQ(Campaign().Inventory.CrewTable.Contains("cowbot_scout"), answer != 0);
    }
}

// The popup sets the recruit's points to its recruit level's threshold through the experience
// rules: capped at what the persona's levels reach, with the perks of the level it gets.
TEST_F(CrewSimulatorTest, TheRecruitPopupSetsTheRecruitLevelThroughItsExperience)
{
    PersonaDefinition& persona = DefinePersona("cowbot_scout");
    PersonaLevelCategory& upgrades = persona.LevelCategories.emplace_back();
    upgrades.Type = mapped_const_string_ref::Intern(kUpgradesCategory);
    upgrades.Levels.resize(2);
    upgrades.Levels[1].Perk = mapped_const_string_ref::Intern("sharpshooter");
    // Past the two levels the persona has: the threshold of level 3 would be 450.
    upgrades.RecruitLevel = 3;
    ExperienceState& record = Campaign().Crew["cowbot_scout"];
    record.Persona = &persona;
    Actor* scout = Spawn("cowbot_scout");
    ASSERT_NE(scout, nullptr);
    ASSERT_TRUE(scout->perks.empty());

    Crew().AskToRecruit(static_cast<std::int32_t>(scout->id.value));
    ASSERT_EQ(ui.requests.size(), 1u);
    EXPECT_EQ(record.Experience[kUpgradesCategory], 250) << "capped at the last level the persona has";
    EXPECT_EQ(ExperienceState::GetLevel(record, kUpgradesCategory), 2);
    ASSERT_EQ(scout->perks.size(), 1u) << "the perks follow the points";
}

// Before a mission a rostered character of the player's faction that is not in the crew order
// makes way for a "crew_dummy"; the captain never does, rostered and out of the order or not.
TEST_F(CrewSimulatorTest, NonCrewCharactersBecomeDummiesButNeverTheCaptain)
{
    const auto dummies = [&] {
        int count = 0;
        for (const auto& [id, entity] : world.registry.View(EntityType::GameObject)) {
            if (static_cast<const GameObject*>(entity)->GetDefinition().Name == "crew_dummy")
                ++count;
        }
        return count;
    };
    const Actor* captain = world.registry.FindActor(world.playerActorId);
    ASSERT_NE(captain, nullptr);
    CrewInventory& inventory = Campaign().Inventory;
    const std::string captainName = captain->GetActorDefinition().Name.str();
    if (!inventory.CrewTable.Contains(captainName))
        inventory.CrewTable.Add(captainName);
    Actor* gunner = Spawn("crew_gunner");
    ASSERT_NE(gunner, nullptr);
    Crew().Recruit("crew_gunner");
    const Entity::ID gunnerId = gunner->id;
    ASSERT_EQ(gunner->faction, world.playerFactionName.c_str());
    // Both rostered, neither in the crew order.
    std::erase_if(inventory.CrewOrder, [&](std::uint32_t id) {
        return id == inventory.CrewTable.FindId(captainName) || id == inventory.CrewTable.FindId("crew_gunner");
    });
    const int before = dummies();

    Crew().ReplaceNonCrewWithDummies();
    EXPECT_EQ(world.registry.FindActor(gunnerId), nullptr);
    EXPECT_EQ(dummies(), before + 1);
    ASSERT_NE(world.registry.FindActor(world.playerActorId), nullptr);
    EXPECT_EQ(world.registry.FindActor(world.playerActorId)->destroyState, 0);
}

// A unit that is gone before the answer is recruited for nothing.
TEST_F(CrewSimulatorTest, APendingUnitThatIsGoneEndsRecruitingWithoutCost)
{
    PersonaDefinition& persona = DefinePersona("cowbot_scout");
    persona.RecruitCost = 200;
    Campaign().Crew["cowbot_scout"].Persona = &persona;
    Campaign().Stash.Money = 500;
    Actor* gunner = Spawn("cowbot_scout");
    ASSERT_NE(gunner, nullptr);
    Crew().AskToRecruit(static_cast<std::int32_t>(gunner->id.value));
    ASSERT_EQ(ui.requests.size(), 1u);
    simulator.GetEntitySimulator().DestroyEntityImmediate(*gunner);
    ui.requests[0].answer(1);
    simulator.Update({1.0f / 60.0f, 1.0, false});
    EXPECT_EQ(Crew().GetPendingActorId(), 0);
    EXPECT_EQ(Campaign().Stash.Money, 500);
    EXPECT_FALSE(Campaign().Inventory.CrewTable.Contains("cowbot_scout"));
}

// Placing for boarding puts the i-th crew member on the i-th boarding position; crew beyond the
// positions stay where they are.
TEST_F(CrewSimulatorTest, PlacingMoreCrewThanBoardingPositionsLeavesTheRestInPlace)
{
    // A second ship with two positions stands in for the boarded one.
    TileMap& ship = PlayerShip();
    std::vector<PlayerStart> saved = ship.PlayerStarts;
    std::vector<Actor*> crew;
    for (int i = 0; i < 2; ++i) {
        Actor* gunner = Spawn("crew_gunner");
        ASSERT_NE(gunner, nullptr);
        world.crewIds.push_back(static_cast<std::int32_t>(gunner->id.value));
    }
    Crew().CollectCrewActors(crew);
    ASSERT_EQ(crew.size(), 3u);
    // No boarding position at all: nobody moves, the first enemy crew position is (0, 0).
    std::vector<fpVector2> before;
    for (const Actor* unit : crew)
        before.push_back(unit->GetPosition());
    Crew().PlaceCrew();
    for (std::size_t i = 0; i < crew.size(); ++i)
        EXPECT_EQ(crew[i]->GetPosition(), before[i]) << i;
    EXPECT_EQ(Crew().GetFirstEnemyCrewPosition(), (iVector2{0, 0}));

    // The player's ship pretends to be another ship: its positions become boarding positions.
    const Entity::ID playerShip = world.playerShipId;
    world.playerShipId = Entity::ID();
    ship.PlayerStarts.clear();
    const iVector2 start = crew[0]->GetTilePosition();
    for (const iVector2& tile : {iVector2{start.x + 1, start.y}, iVector2{start.x + 2, start.y}}) {
        PlayerStart& position = ship.PlayerStarts.emplace_back();
        position.Tile = tile;
    }
    EXPECT_EQ(Crew().GetFirstEnemyCrewPosition(), (iVector2{start.x + 1, start.y}));
    // No player ship: every unit is at the docking edge.
    EXPECT_TRUE(Crew().IsAtDockingEdge(*crew[2]));
    Crew().PlaceCrew();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(crew[i]->GetPosition().x, static_cast<float>(start.x + 1 + i) * 120.0f + 60.0f);
        EXPECT_FLOAT_EQ(crew[i]->GetPosition().y, static_cast<float>(start.y) * 60.0f + 60.0f);
        EXPECT_TRUE(crew[i]->alerted);
    }
    EXPECT_EQ(crew[2]->GetPosition(), before[2]);
    world.playerShipId = playerShip;
    ship.PlayerStarts = saved;
}

// A ship without crew positions cannot take the crew aboard: the boarding says so, naming the
// patch, and leaves the crew where it stands.
TEST_F(CrewSimulatorTest, BoardingAShipWithoutCrewPositionsIsReported)
{
    std::vector<std::string> warnings;
    LogHandler log;
    log.AddListener(
        boost::format("%1%"), [&](const std::string& line, LogHandler::LevelType) { warnings.push_back(line); }, 0,
        LogHandler::LevelWarning);
    session.pendingEncounter = std::make_shared<EncounterRequest>();
    session.pendingEncounter->EncounterName = "cowbot_outpost";
    double clock = 0.0;
    for (int step = 0; step < 1600 && world.encounterPhase != EncounterState::Battle; ++step) {
        clock += 1.0 / 60.0;
        simulator.Update({1.0f / 60.0f, clock, false});
    }
    ASSERT_EQ(world.encounterPhase, EncounterState::Battle);
    Entity* ship = world.registry.Find(world.enemyShipId);
    ASSERT_TRUE(ship != nullptr && ship->type == EntityType::TileMap);
    auto* enemy = static_cast<TileMap*>(ship);
    Actor* captain = world.registry.FindActor(world.playerActorId);
    ASSERT_NE(captain, nullptr);
    world.crewIds = {static_cast<std::int32_t>(captain->id.value)};

    warnings.clear();
    Crew().WalkCrewToBoardingPositions();
    EXPECT_TRUE(warnings.empty());

    enemy->PlayerStarts.clear();
    captain->locomotion.path = {};
    Crew().WalkCrewToBoardingPositions();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("patch 'outpost_small' has no crew positions"), std::string::npos) << warnings[0];
    EXPECT_FALSE(captain->locomotion.HasPath());
}

// Once the outpost is boarded, the crew walks to the boarding position of the highest Priority,
// even from another boarding position: the captain is put on the lowest one.
TEST_F(CrewSimulatorTest, BoardingTakesTheHighestPriorityFirst)
{
    session.pendingEncounter = std::make_shared<EncounterRequest>();
    session.pendingEncounter->EncounterName = "cowbot_outpost";
    double clock = 0.0;
    // Docking, then the crew's walk to the boarding positions.
    for (int step = 0; step < 1600 && world.encounterPhase != EncounterState::Battle; ++step) {
        clock += 1.0 / 60.0;
        simulator.Update({1.0f / 60.0f, clock, false});
    }
    ASSERT_EQ(world.encounterPhase, EncounterState::Battle);
    const std::vector<PlayerStart> positions = Crew().CollectBoardingPositions();
    ASSERT_FALSE(positions.empty());
    const auto best = std::max_element(positions.begin(), positions.end(),
                                       [](const auto& a, const auto& b) { return a.Priority < b.Priority; });
    Actor* captain = world.registry.FindActor(world.playerActorId);
    ASSERT_NE(captain, nullptr);
    const auto worst = std::min_element(positions.begin(), positions.end(),
                                        [](const auto& a, const auto& b) { return a.Priority < b.Priority; });
    ASSERT_NE(worst->Tile, best->Tile);
    simulator.GetLocomotion().PlaceActor(*captain, {static_cast<float>(worst->Tile.x) * 120.0f + 60.0f,
                                                    static_cast<float>(worst->Tile.y) * 60.0f + 60.0f});
    ASSERT_NE(captain->locomotion.node, nullptr);
    world.crewIds = {static_cast<std::int32_t>(captain->id.value)};
    captain->alerted = false;
    Crew().WalkCrewToBoardingPositions();
    EXPECT_TRUE(captain->alerted);
    ASSERT_TRUE(captain->locomotion.HasPath());
    EXPECT_EQ(captain->locomotion.path.goal, best->Tile);
}

// A unit standing on the boarded ship when the encounter is left goes off the graph with the ship,
// instead of keeping a node that the ship took with it.
TEST_F(CrewSimulatorTest, LeavingTakesABoarderOffTheGraphOfTheShipThatGoes)
{
    session.pendingEncounter = std::make_shared<EncounterRequest>();
    session.pendingEncounter->EncounterName = "cowbot_outpost";
    double clock = 0.0;
    const auto run = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            clock += 1.0 / 60.0;
            simulator.Update({1.0f / 60.0f, clock, false});
        }
    };
    for (int step = 0; step < 1600 && world.encounterPhase != EncounterState::Battle; ++step)
        run(1);
    ASSERT_EQ(world.encounterPhase, EncounterState::Battle);
    const std::vector<PlayerStart> positions = Crew().CollectBoardingPositions();
    ASSERT_GE(positions.size(), 2u);
    Actor* captain = world.registry.FindActor(world.playerActorId);
    ASSERT_NE(captain, nullptr);
    const auto point = [](const iVector2& tile) {
        return fpVector2{static_cast<float>(tile.x) * 120.0f + 60.0f, static_cast<float>(tile.y) * 60.0f + 60.0f};
    };
    simulator.GetLocomotion().PlaceActor(*captain, point(positions.front().Tile));
    ASSERT_NE(captain->locomotion.node, nullptr);
    world.crewIds = {static_cast<std::int32_t>(captain->id.value)};
    Crew().WalkCrewToBoardingPositions();
    ASSERT_TRUE(captain->locomotion.HasPath());
    const IDType<Entity> shipId = world.enemyShipId;
    ASSERT_NE(world.registry.Find(shipId), nullptr);

    simulator.GetEncounterSimulator().LeaveEncounter(true);

    EXPECT_EQ(world.registry.Find(shipId), nullptr);
    ASSERT_EQ(world.registry.FindActor(captain->id), captain);
    EXPECT_EQ(captain->locomotion.node, nullptr);
    EXPECT_FALSE(captain->locomotion.HasPath());
    EXPECT_FALSE(captain->locomotion.IsOnLink());
    // The battle goes on without touching the ship's nodes.
    run(30);
}

// Recruitable, not in the roster, and the recruit quest (if any) completed.
TEST_F(CrewSimulatorTest, AvailabilityForRecruiting)
{
    PersonaDefinition& persona = DefinePersona("cowbot_scout");
    const std::string quest = TableOf<QuestDefinition>().At(0).Name.str();
    const QuestStatePtr state = QuestLog::Find(Campaign().Quests, mapped_const_string_ref::InternString(quest));
    ASSERT_NE(state, nullptr);
    ExperienceState record;
    record.Persona = &persona;
    AvailabilitySimulator& availability = simulator.GetAvailabilitySimulator();
    struct Case
    {
        const char* name;
        bool recruitable;
        bool withQuest;
        bool questDone;
        bool inRoster;
        bool expected;
    };
    const Case cases[] = {
        {"not recruitable", false, false, false, false, false}, {"recruitable", true, false, false, false, true},
        {"quest open", true, true, false, false, false},        {"quest done", true, true, true, false, true},
        {"in the roster", true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        persona.Recruitable = c.recruitable;
        persona.RecruitQuest = c.withQuest ? mapped_const_string_ref::InternString(quest) : mapped_const_string_ref();
        state->Completed = c.questDone;
        if (c.inRoster && !Campaign().Inventory.CrewTable.Contains("cowbot_scout"))
            Campaign().Inventory.CrewTable.Add("cowbot_scout");
        EXPECT_EQ(availability.IsDefinitionAvailable(record), c.expected);
    }
    ExperienceState noPersona;
    EXPECT_FALSE(availability.IsDefinitionAvailable(noPersona));
}

} // namespace
} // namespace qrn::test
