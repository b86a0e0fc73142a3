/*
 * Implements eleven of the simulator's ports in a single object without any state of its own.
 * Ports() hands that object out once per port, and from then on a call through a port lands in an
 * empty body or a fixed answer. The exceptions work on the actor they are given: placing one
 * writes its position, the muzzle queries read its position and aim angle, and removing a modifier
 * erases the entry.
 */
#pragma once
// The battle members that later work builds, as tools need them: a Simulator over members that
// change nothing, so a saved battle can be read, or the entity life cycle measured, without
// physics, navigation or scripts. The actor's muzzle is its position.
#include "Game/Battle/SimulatorPorts.h"
#include "Game/World/Actor.h"

namespace qrn {

class InertBattleMembers final : public PhysicsPort,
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
    // Each slot takes the same pointer, converted to the port type of that slot. The ports own
    // nothing, so this object must outlive whatever uses them.
    SimulatorPorts Ports() { return {this, this, this, this, this, this, this, this, this, this, this}; }

    void CreateBody(Entity&) override {}
    void CreateMapChains(TileMap&, TileMap&) override {}
    void RemoveMapChains(TileMap&) override {}
    bool IsTileBlocked(const iVector2&) const override { return false; }
    void UpdateActiveEntities() override {}
    void Step(const FrameTime&) override {}
    void PostStep() override {}
    void RebuildGraph() override {}
    void UpdateObjectLinks(GameObject&) override {}
    void SetDoorBlocking(Door&, bool) override {}
    void UpdateFlightData(TileMap&) override {}
    void Update(const FrameTime&) override {}
    void UpdateReveal() override {}
    // With no body to move, the position goes straight to the actor, so code that places an actor
    // and then reads it back finds it there.
    void PlaceActor(Actor& actor, const fpVector2& position) override { actor.SetPosition(position); }
    void UpdateUnit(float, Actor&) override {}
    void AddCharacter(Entity&) override {}
    void RemoveCharacter(Entity::ID) override {}
    bool HasCharacter(Entity::ID) const override { return false; }
    // No character is ever held here, so a bone is never found, in line with HasCharacter
    // answering false.
    std::optional<BonePose> FindBone(Entity::ID, mapped_const_string_ref) const override { return std::nullopt; }
    void SetFlags(Entity::ID, std::uint32_t) override {}
    void UpdateCharacters(const FrameTime&) override {}
    void UpdateChildren(const FrameTime&) override {}
    void OnGameObjectDestroyed(GameObject&, bool) override {}
    fpVector2 GetMuzzlePosition(const Actor& actor) const override { return actor.GetPosition(); }
    float GetMuzzleAngle(const Actor& actor) const override { return actor.aimAngle; }
    void CreateOnEnd(const std::string&, std::int32_t, std::int32_t, std::int32_t, const fpVector2&) override {}
    void EndFlight(Projectile&) override {}
    void GiveItem(const LootTableEntry&) override {}
    void BuildScriptSystem(TileMap&) override {}
    void BindCallbacks(TileMap&) override {}
    void InitPendingScripts() override {}
    void RequestRefresh() override {}
    // Only the entry under this name goes; other values of the actor stay as they are.
    void RemoveModifier(Actor& actor, const std::string& name) override { actor.modifiers.erase(name); }
    // The list of placed entities is left as it came in, so neither this call nor Generate adds
    // content to a level.
    void Build(BuilderContext&, const LevelGenerationSettings&, TileMap&, std::vector<PlacedEntity>&) override {}
    void Generate(const LevelGenerationSettings&, PopulationContext&, World&, TileMap&,
                  std::vector<PlacedEntity>&) override
    {}
};

} // namespace qrn
