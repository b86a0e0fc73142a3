// The cheat menu's operations on a running battle over one floor: spawning beside the active unit,
// the difficulty, the evacuation ship, the menu's name lists and the active unit's weapon, hat,
// modifiers and the player's unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Battle/CrewSimulator.h"
#include "Game/Battle/TurnSimulator.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Base/NamedValueList.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/World/CellWord.h"
#include "Game/World/TileMap.h"
#include "Game/World/Tileset.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Battle/TacticsTestSupport.h"

namespace qrn::test {
namespace {

constexpr int kMapWidth = 16;
constexpr int kMapHeight = 7;
constexpr int kFloorRow = 4;

// The table's own definition of that name: the battle's units spawn from it. Looked up by name, since
// other fixtures of the process leave their definitions in the table before it.
ActorDefinition& TableDefinition(const char* name)
{
    const auto index = TableOf<ActorDefinition>().FindIndex(name);
    if (index < 0)
        throw std::runtime_error(std::string("no actor definition ") + name);
    return *std::static_pointer_cast<ActorDefinition>(
        TableOf<ActorDefinition>().Definitions[static_cast<std::size_t>(index)]);
}

// A running battle whose one map has a floor along row 4 (solid ground below it); the crew unit
// "crewman" stands active at column 8.
class CheatBattle : public TacticsBattle
{
protected:
    CheatBattle()
    {
        settings.Declare("Game.Difficulty", "", Variant(std::string("marker")), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
        auto made = std::make_unique<TileMap>();
        auto tileset = std::make_shared<Tileset>();
        tileset->Tiles.emplace_back();
        TileRecord solid;
        solid.Solid = true;
        solid.Index = 1;
        tileset->Tiles.push_back(solid);
        auto layer = std::make_shared<TileMapLayer>();
        layer->SetCells(tileset, kMapWidth, kMapHeight);
        for (int x = 0; x < kMapWidth; ++x) {
            for (int y = kFloorRow + 1; y < kMapHeight; ++y)
                layer->CellAt(x, y) = 1u | cell::kSolid | cell::kStopsProjectiles;
        }
        made->Layers.push_back(layer);
        made->ForegroundIndex = 0;
        made->BuildGraph();
        made->id = world.TakeEntityId();
        map = made.release();
        world.registry.Register(*map);
        map->UpdateNodeKinds(simulator->GetTileMapSimulator());
        simulator->GetTileMapSimulator().RebuildGraph();
        active = &Spawn("crewman", {8, kFloorRow});
        active->alerted = true;
        Activate(*active);
    }
    ~CheatBattle() override
    {
        ClearTable<DifficultyDefinition>();
        ClearTable<FactionDefinition>();
        ClearTable<EncounterDefinition>();
        ClearTable<PersonaDefinition>();
        ClearTable<GameObjectDefinition>();
        ClearTable<HatDefinition>();
    }

    std::size_t UnitCount() const { return world.registry.Actors().size(); }
    // The unit standing on the floor cell of that column, or null.
    Actor* UnitAt(int column) const
    {
        for (const auto& [id, unit] : world.registry.Actors()) {
            if (unit->GetTilePosition() == iVector2(column, kFloorRow))
                return unit;
        }
        return nullptr;
    }
    bool InCrew(const Actor& unit) const
    {
        return std::find(world.crewIds.begin(), world.crewIds.end(), static_cast<std::int32_t>(unit.id.value)) !=
               world.crewIds.end();
    }

    SettingsHandler settings;
    TileMap* map = nullptr;
    Actor* active = nullptr;
};

// Spawns take the first free floor tile of the square around the active unit, row by row and left
// to right: the first spawn the square's first column, the next the one after it. A unit of the
// player's faction (or none) joins the crew; another faction's unit does not; both are alerted.
TEST_F(CheatBattle, SpawnFromDebugMenuFillsTheSquareAroundTheActiveUnitInOrder)
{
    // Units with a body, so that a spawned one holds its cell against the next spawn.
    ActorDefinition& recruit = Define<ActorDefinition>("recruit");
    recruit.HitPoints = 5;
    recruit.CollisionBox = {-30.0f, -50.0f, 60.0f, 50.0f};
    // Only a character with a persona can join the crew.
    Define<PersonaDefinition>("recruit");
    TableDefinition("raider").CollisionBox = recruit.CollisionBox;
    struct Case
    {
        const char* name;
        int column;
        const char* faction;
        bool crew;
    };
    const std::vector<Case> cases = {
        {"recruit", 3, kPlayerFaction, true},
        {"raider", 4, kEnemyFaction, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simulator->SpawnFromDebugMenu(c.name, 1);
        Actor* made = UnitAt(c.column);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetActorDefinition().Name, c.name);
        EXPECT_EQ(made->faction, c.faction);
        EXPECT_TRUE(made->alerted);
        EXPECT_EQ(made->actionPoints, 1);
        EXPECT_EQ(InCrew(*made), c.crew);
    }

    // An unknown name, or a unit asked for as an object, spawns nothing.
    const std::size_t before = UnitCount();
    simulator->SpawnFromDebugMenu("nobody", 1);
    simulator->SpawnFromDebugMenu("raider", 0);
    EXPECT_EQ(UnitCount(), before);
    EXPECT_EQ(UnitAt(5), nullptr);

    // With the manual switch on, the new unit is the one under placement.
    simulator->GetDebugRequests().spawnManual = true;
    simulator->SpawnFromDebugMenu("raider", 1);
    Actor* placed = UnitAt(5);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(simulator->GetManualEntityId(), placed->id);
}

// A spawn under manual placement is framed each step while it is carried off the graph tile by
// tile, turning to face the way it is moved; the confirmation puts it down on the floor below, or
// removes it where there is none.
TEST_F(CheatBattle, ManualPlacementCarriesTheSpawnAndPutsItDown)
{
    TableDefinition("raider").DirectionMode = DirectionMode::FlipX;
    DebugDraw draw(nullptr, nullptr);
    simulator->SetDebugDraw(&draw);
    simulator->GetDebugRequests().spawnManual = true;
    const auto press = [this](const char* action) {
        UserInput input;
        input.GetAction(action).Press();
        simulator->HandleInput(input);
        simulator->Update({1.0f / 60.0f, 0.0, false});
    };
    struct Case
    {
        const char* name;
        int rightSteps;
        bool kept;
    };
    // The raider spawns at column 3; the floor ends after column 15.
    const Case cases[] = {{"on the floor", 2, true}, {"past the floor's end", 13, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        simulator->SpawnFromDebugMenu("raider", 1);
        Actor* placed = UnitAt(3);
        ASSERT_NE(placed, nullptr);
        const Entity::ID id = placed->id;
        ASSERT_EQ(simulator->GetManualEntityId(), id);
        const fpVector2 start = placed->GetPosition();
        draw.Update(1.0f);
        simulator->Update({1.0f / 60.0f, 0.0, false});
        EXPECT_EQ(draw.GetLineCount(), 4u);

        press("move_left");
        EXPECT_EQ(placed->locomotion.node, nullptr);
        EXPECT_EQ(placed->direction.x, -1.0f);
        EXPECT_FLOAT_EQ(placed->GetPosition().x, start.x - kTileWidthUnits);
        EXPECT_FLOAT_EQ(placed->previousPosition.x, placed->GetPosition().x);
        for (int step = 0; step < c.rightSteps + 1; ++step)
            press("move_right");
        EXPECT_EQ(placed->direction.x, 1.0f);
        EXPECT_FLOAT_EQ(placed->GetPosition().x, start.x + static_cast<float>(c.rightSteps) * kTileWidthUnits);
        EXPECT_FLOAT_EQ(placed->GetPosition().y, start.y);

        press("activate");
        EXPECT_FALSE(simulator->GetManualEntityId().IsValid());
        Actor* kept = world.registry.FindActor(id);
        ASSERT_EQ(kept != nullptr, c.kept);
        if (kept != nullptr) {
            ASSERT_NE(kept->locomotion.node, nullptr);
            EXPECT_EQ(kept->GetTilePosition(), iVector2(3 + c.rightSteps, kFloorRow));
            simulator->GetEntitySimulator().DestroyEntityImmediate(*kept);
        }
        // Nothing is framed once the placement is over (a frame lives through one ageing).
        draw.Update(1.0f);
        draw.Update(1.0f);
        simulator->Update({1.0f / 60.0f, 0.0, false});
        EXPECT_EQ(draw.GetLineCount(), 0u);
    }
}

// The same difficulty changes nothing, not even the setting; another one is played from now on,
// the lowest index played is kept, and the setting follows.
TEST_F(CheatBattle, SetDifficultyKeepsTheLowestIndexPlayed)
{
    Define<DifficultyDefinition>("easy");
    Define<DifficultyDefinition>("hard");
    Persistent& campaign = *session.persistent;
    campaign.Summary.DifficultyName = "easy";
    simulator->SetDifficulty("easy");
    EXPECT_EQ(settings.GetString("Game.Difficulty"), "marker");
    EXPECT_EQ(campaign.Summary.DifficultyIndex, 0x7FFFFFFF);

    struct Case
    {
        const char* name;
        std::int32_t lowestIndex;
    };
    for (const Case& c : {Case{"hard", 1}, Case{"easy", 0}, Case{"hard", 0}}) {
        SCOPED_TRACE(c.name);
        simulator->SetDifficulty(c.name);
        EXPECT_EQ(campaign.Summary.DifficultyName, c.name);
        EXPECT_EQ(campaign.Summary.DifficultyIndex, c.lowestIndex);
        EXPECT_EQ(settings.GetString("Game.Difficulty"), c.name);
    }
}

// The evacuation ship is built once: a ship already known is handed back; one that cannot be built
// names the patch it came from, the encounter faction's or the Constants' own.
TEST_F(CheatBattle, GetEvacShipBuildsFromTheEncounterFactionOrTheConstants)
{
    Constants& constants = Define<Constants>("default");
    constants.EvacShipPatchset = Interned("constants_evac");
    constants.EvacShipPatch = Interned("patch");
    FactionDefinition& pirates = Define<FactionDefinition>("pirates");
    pirates.EvacPatchset = Interned("pirate_evac");
    pirates.EvacPatch = Interned("patch");
    Define<EncounterDefinition>("raid").Faction = Interned("pirates");
    for (const auto& [encounter, patch] : {std::pair<std::string, std::string>{"", "constants_evac"},
                                           std::pair<std::string, std::string>{"raid", "pirate_evac"}}) {
        SCOPED_TRACE(patch);
        try {
            simulator->GetEvacShip(encounter);
            ADD_FAILURE() << "a ship was built";
        } catch (const AssertReleaseError& error) {
            EXPECT_NE(std::string(error.what()).find(patch), std::string::npos) << error.what();
        }
        EXPECT_FALSE(world.evacShipId.IsValid());
    }
    world.evacShipId = map->id;
    EXPECT_EQ(&simulator->GetEvacShip("raid"), map);
}

// An encounter whose faction no table holds names the encounters file, the encounter and the faction.
TEST_F(CheatBattle, GetEvacShipOfAnEncounterWithAnUnknownFactionNamesTheFile)
{
    Define<EncounterDefinition>("raid").Faction = Interned("pirats");
    try {
        simulator->GetEvacShip("raid");
        ADD_FAILURE() << "a ship was built";
    } catch (const AssertReleaseError& error) {
        EXPECT_STREQ(error.what(), "Definitions/encounters.xml: encounter 'raid': Faction 'pirats' names no faction "
                                   "definition, so no evacuation ship can be built");
    }
    EXPECT_FALSE(world.evacShipId.IsValid());
}

// The menu's lists name, in table order, only what can be spawned or has conversations.
TEST_F(CheatBattle, TheMenuListsOfferOnlyWhatQualifies)
{
    TableDefinition("raider").CanDebugSpawn = true;
    Define<GameObjectDefinition>("barrel");
    Define<GameObjectDefinition>("crate").CanDebugSpawn = true;
    Define<PersonaDefinition>("mute");
    PersonaConversation line;
    line.Name = Interned("hello");
    Define<PersonaDefinition>("talker").Conversations[PersonaConversationType::None].push_back(line);
    Define<EncounterDefinition>("quiet");
    Define<EncounterDefinition>("parley").EndConversation = Interned("farewell");

    std::vector<std::string> actors{"kept"};
    simulator->ListSpawnableActors(actors);
    EXPECT_EQ(actors, (std::vector<std::string>{"kept", "raider"}));
    std::vector<std::string> objects;
    simulator->ListSpawnableObjects(objects);
    EXPECT_EQ(objects, std::vector<std::string>{"crate"});
    std::vector<std::string> personas;
    simulator->ListPersonasWithConversations(personas);
    EXPECT_EQ(personas, std::vector<std::string>{"talker"});
    std::vector<std::string> encounters;
    simulator->ListEncountersWithConversations(encounters);
    EXPECT_EQ(encounters, std::vector<std::string>{"parley"});
}

// The active unit's weapon and hat reach its roster record; a hat is collected only once; nothing
// happens without an active unit.
TEST_F(CheatBattle, WeaponAndHatGoToTheActiveUnitAndItsRosterRecord)
{
    Define<HatDefinition>("tricorne");
    Define<WeaponDefinition>("cutlass");
    CrewInventory& inventory = session.persistent->Inventory;
    inventory.CrewTable.Add("crewman");
    NamedValue& record = inventory.Rows.FindOrAdd("crewman");

    simulator->SetActiveActorWeapon("cutlass");
    EXPECT_EQ(active->weaponOverride, "cutlass");
    EXPECT_EQ(record.Values[0], inventory.ItemTable.FindId("cutlass"));
    EXPECT_TRUE(simulator->SetActiveActorHat("tricorne"));
    EXPECT_EQ(active->hat, "tricorne");
    EXPECT_EQ(inventory.Rows.Find("crewman")->Values[3], inventory.HatTable.FindId("tricorne"));
    EXPECT_FALSE(simulator->SetActiveActorHat("tricorne"));

    world.turnIndex = -1;
    EXPECT_FALSE(simulator->SetActiveActorHat("tricorne"));
    simulator->SetActiveActorWeapon("pike");
    EXPECT_EQ(active->weaponOverride, "cutlass");
}

// Toggling adds the modifier with no rounds counted, then takes every instance away.
TEST_F(CheatBattle, ToggleActiveActorModifierAddsThenRemoves)
{
    Define<ModifierDefinition>("stunned").RoundsActive = 3;
    simulator->ToggleActiveActorModifier("stunned");
    ASSERT_TRUE(active->HasModifier("stunned"));
    ASSERT_EQ(active->modifiers.find("stunned")->second.size(), 1u);
    EXPECT_EQ(active->modifiers.find("stunned")->second.front().roundsLeft, 0);
    simulator->ToggleActiveActorModifier("stunned");
    EXPECT_FALSE(active->HasModifier("stunned"));
}

// The new unit takes the player's unit's place in the turn order and the crew; the old one goes.
TEST_F(CheatBattle, ReplacePlayerActorSwapsTheUnitInPlace)
{
    world.playerActorId = active->id;
    const Entity::ID oldId = active->id;
    const fpVector2 where = active->GetPosition();
    simulator->ReplacePlayerActor("raider");
    simulator->GetEntitySimulator().ProcessDestroyQueue();
    Actor* made = world.registry.FindActor(world.playerActorId);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->id, oldId);
    EXPECT_EQ(made->GetActorDefinition().Name, "raider");
    EXPECT_EQ(made->GetPosition().x, where.x);
    EXPECT_EQ(world.registry.Find(oldId), nullptr);
    EXPECT_TRUE(InCrew(*made));
    EXPECT_EQ(made->faction, kPlayerFaction);
    EXPECT_EQ(std::count(world.turnOrder.begin(), world.turnOrder.end(), static_cast<std::int32_t>(made->id.value)), 1);
    EXPECT_EQ(std::count(world.turnOrder.begin(), world.turnOrder.end(), static_cast<std::int32_t>(oldId.value)), 0);

    simulator->ReplacePlayerActor("nobody");
    EXPECT_EQ(world.registry.FindActor(world.playerActorId), made);
}

} // namespace
} // namespace qrn::test
