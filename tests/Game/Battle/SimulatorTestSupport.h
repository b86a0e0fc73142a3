#pragma once
// Shared by the entity life-cycle tests: battle members that record one line per call (operation,
// ids) and do only the little the life cycle relies on, and a World with a Simulator over them.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/SimulatorPorts.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/ItemDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Generation/PlacedEntity.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"

namespace qrn::test {

inline mapped_const_string_ref Interned(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// A fresh campaign; a campaign needs at least one quest definition, which is added when there is none.
inline std::shared_ptr<Persistent> NewCampaign()
{
    if (TableOf<QuestDefinition>().size() == 0)
        Define<QuestDefinition>("quest");
    return std::make_shared<Persistent>();
}

// A rigid character of the stand-in: its record's flags word and the bones a test gives it.
struct CharacterRecord
{
    std::uint32_t flags = 0;
    std::map<std::string, BonePose> bones;
};

// Every member the Simulator reaches through a port, in one object. Each call appends a line to
// calls: the operation, then the ids it was given.
class RecordingMembers : public PhysicsPort,
                         public TileMapPort,
                         public LocomotionPort,
                         public RigidCharacterPort,
                         public CombatPort,
                         public ProjectilePort,
                         public LootPort,
                         public ScriptPort,
                         public TacticsPort,
                         public ModifierPort,
                         public LevelBuildingPort
{
public:
    SimulatorPorts Ports() { return {this, this, this, this, this, this, this, this, this, this, this}; }

    void Add(const std::string& line) { calls.push_back(line); }
    static std::string Id(Entity::ID id) { return std::to_string(id.value); }
    static std::string Id(const Entity& entity) { return Id(entity.id); }
    static std::string Seconds(const FrameTime& frame) { return std::to_string(frame.dt); }

    // Physics: no bodies are made; blocked tiles are the ones the test lists.
    void CreateBody(Entity& entity) override { Add("CreateBody " + Id(entity)); }
    void CreateMapChains(TileMap& map, TileMap& playerShip) override
    {
        Add("CreateMapChains " + Id(map) + " " + Id(playerShip));
    }
    void RemoveMapChains(TileMap& map) override { Add("RemoveMapChains " + Id(map)); }
    bool IsTileBlocked(const iVector2& tile) const override { return blockedTiles.count({tile.x, tile.y}) != 0; }
    void UpdateActiveEntities() override { Add("UpdateActiveEntities"); }
    void Step(const FrameTime& frame) override { Add("Step " + Seconds(frame)); }
    void PostStep() override { Add("PostStep"); }

    void RebuildGraph() override { Add("RebuildGraph"); }
    void UpdateObjectLinks(GameObject& object) override { Add("UpdateObjectLinks " + Id(object)); }
    void SetDoorBlocking(Door& door, bool blocking) override
    {
        Add("SetDoorBlocking " + Id(door) + (blocking ? " on" : " off"));
    }
    void UpdateFlightData(TileMap& map) override { Add("UpdateFlightData " + Id(map)); }
    void Update(const FrameTime& frame) override { Add("UpdateTileMaps " + Seconds(frame)); }
    void UpdateReveal() override { Add("UpdateReveal"); }

    // Places the actor by setting its position; the actor has no id yet.
    void PlaceActor(Actor& actor, const fpVector2& position) override
    {
        Add("PlaceActor");
        actor.SetPosition(position);
    }
    void UpdateUnit(float dt, Actor& unit) override { Add("UpdateUnit " + Id(unit) + " " + std::to_string(dt)); }

    // Game objects get a character record; the bones are the test's.
    void AddCharacter(Entity& entity) override
    {
        Add("AddCharacter " + Id(entity));
        if (entity.type == EntityType::GameObject)
            characters[entity.id.value];
    }
    void RemoveCharacter(Entity::ID id) override
    {
        Add("RemoveCharacter " + Id(id));
        characters.erase(id.value);
    }
    bool HasCharacter(Entity::ID id) const override { return characters.count(id.value) != 0; }
    std::optional<BonePose> FindBone(Entity::ID id, mapped_const_string_ref bone) const override
    {
        const auto character = characters.find(id.value);
        if (character == characters.end())
            return std::nullopt;
        const auto found = character->second.bones.find(bone.str());
        if (found == character->second.bones.end())
            return std::nullopt;
        return found->second;
    }
    void SetFlags(Entity::ID id, std::uint32_t bits) override
    {
        Add("SetFlags " + Id(id) + " " + std::to_string(bits));
        const auto character = characters.find(id.value);
        if (character != characters.end())
            character->second.flags |= bits;
    }
    void UpdateCharacters(const FrameTime& frame) override { Add("UpdateCharacters " + Seconds(frame)); }
    void UpdateChildren(const FrameTime& frame) override { Add("UpdateChildren " + Seconds(frame)); }

    void OnGameObjectDestroyed(GameObject& object, bool immediate) override
    {
        Add("OnGameObjectDestroyed " + Id(object) + (immediate ? " immediate" : ""));
        if (onDestroyed)
            onDestroyed(object);
    }
    // The muzzle is at the actor's position.
    fpVector2 GetMuzzlePosition(const Actor& actor) const override { return actor.GetPosition(); }
    float GetMuzzleAngle(const Actor& actor) const override { return actor.aimAngle; }
    void CreateOnEnd(const std::string& name, std::int32_t type, std::int32_t first, std::int32_t second,
                     const fpVector2& point) override
    {
        Add("CreateOnEnd " + name + " " + std::to_string(type) + " " + std::to_string(first) + " " +
            std::to_string(second));
        onEndPoints.push_back(point);
    }

    void EndFlight(Projectile& projectile) override { Add("EndFlight " + Id(projectile)); }

    void GiveItem(const LootTableEntry& entry) override
    {
        Add("GiveItem " + (entry.Item ? entry.Item->Name.str() : std::string("(none)")));
    }

    void BuildScriptSystem(TileMap& map) override { Add("BuildScriptSystem " + Id(map)); }
    void BindCallbacks(TileMap& map) override { Add("BindCallbacks " + Id(map)); }
    void InitPendingScripts() override { Add("InitPendingScripts"); }

    void RequestRefresh() override { Add("RequestRefresh"); }

    void RemoveModifier(Actor& actor, const std::string& name) override
    {
        Add("RemoveModifier " + Id(actor) + " " + name);
        actor.modifiers.erase(name);
    }

    // Level building: the test's hook lays out the map and the placed list.
    void Build(BuilderContext&, const LevelGenerationSettings&, TileMap& map,
               std::vector<PlacedEntity>& placed) override
    {
        Add("Build " + Id(map));
        if (onBuild)
            onBuild(map, placed);
    }
    void Generate(const LevelGenerationSettings&, PopulationContext&, World&, TileMap& map,
                  std::vector<PlacedEntity>&) override
    {
        Add("Generate " + Id(map));
    }

    std::vector<std::string> calls;
    std::set<std::pair<std::int32_t, std::int32_t>> blockedTiles;
    std::vector<fpVector2> onEndPoints;
    std::function<void(TileMap&, std::vector<PlacedEntity>&)> onBuild;
    std::map<std::uint32_t, CharacterRecord> characters;
    // Runs inside the combat member's destruction handler, e.g. to spawn or destroy more.
    std::function<void(GameObject&)> onDestroyed;
};

// A World with a Simulator over recording members; registration and unregistration events are
// recorded too ("Registered id", "Unregistered id"). Entities draw seeds from a seeded generator.
class SimulatorTest : public ::testing::Test
{
protected:
    SimulatorTest()
    {
        SetGlobalRandom(&random);
        registered = world.onEntityRegistered.Connect(
            [this](Entity& entity) { members.Add("Registered " + RecordingMembers::Id(entity)); });
        unregistered = world.onEntityUnregistered.Connect(
            [this](Entity& entity) { members.Add("Unregistered " + RecordingMembers::Id(entity)); });
        simulator = std::make_unique<Simulator>(world, members.Ports());
    }
    ~SimulatorTest() override
    {
        simulator.reset();
        SetGlobalRandom(nullptr);
    }

    EntitySimulator& Entities() { return simulator->GetEntitySimulator(); }
    // The calls recorded so far, which are then forgotten.
    std::vector<std::string> TakeCalls() { return std::exchange(members.calls, {}); }

    Random random{7, 11};
    GameSession session;
    World world{&session};
    RecordingMembers members;
    EventConnection registered;
    EventConnection unregistered;
    std::unique_ptr<Simulator> simulator;
};

} // namespace qrn::test
