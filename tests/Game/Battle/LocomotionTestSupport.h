#pragma once
// Shared by the locomotion tests: drawn tile maps with their graph, a Simulator over recording
// members, the physics member, and a LocomotionSimulator whose hooks record what they are asked.
// Units carry an animation machine that keeps every animation name played on them.
#include <gtest/gtest.h>

#include <box2d/box2d.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/BehaviorMachine.h"
#include "Game/Battle/LocomotionSimulator.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/PhysicsWorld.h"
#include "tests/Game/Battle/SimulatorTestSupport.h"
#include "tests/Game/Navigation/TileMapTestSupport.h"

namespace qrn::test {

// Every animation name locomotion plays, and the inputs it sets.
inline const std::vector<std::string> kMotionAnimations = {"land", "fall", "fallLight", "jump", "jumpLight", "ladder",
                                                           "idle", "aim",  "melee",     "done", "climb_rope"};

// A machine of one state that keeps the played names as conditions.
inline std::shared_ptr<BehaviorMachine> MakeAnimationRecorder()
{
    auto state = std::make_shared<BehaviorMachineState::StateCreationData>();
    state->name = "any";
    for (const std::string& name : kMotionAnimations)
        state->transitions.push_back({name, {name, "", false}});
    BehaviorMachineState::StateCreationData root;
    root.name = "root";
    root.initialState = "any";
    root.children.push_back(state);
    return std::make_shared<BehaviorMachine>(root);
}

class LocomotionTest : public ::testing::Test
{
protected:
    LocomotionTest()
    {
        SetGlobalRandom(&random);
        maps.world.physics.Create();
        simulator = std::make_unique<Simulator>(maps.world, members.Ports());
        physics = std::make_unique<PhysicsSimulator>(maps.world);
        Define<EffectDefinition>("jetpack");
        Define<EffectDefinition>("rope_dust");
        LocomotionHooks hooks;
        hooks.currentAnimation = [this](const GameObject& object) {
            const auto found = currentAnimations.find(object.id.value);
            return found != currentAnimations.end() ? found->second : std::string();
        };
        hooks.setCharacterInput = [this](GameObject& object, const std::string& input) {
            inputs.push_back(std::to_string(object.id.value) + " " + input);
            return true;
        };
        hooks.footLift = [this](const Actor&, const fpVector2&, bool) { return footLift; };
        hooks.findInteractableAt = [this](Actor& unit, std::int32_t argument) {
            interactionQueries.push_back(std::to_string(unit.id.value) + " " + std::to_string(argument));
        };
        hooks.skipMovementEnabled = [this] { return skipSetting; };
        hooks.sessionMode = [this] { return sessionMode; };
        locomotion = std::make_unique<LocomotionSimulator>(*simulator, maps.world, maps.Simulator(), *physics, hooks);
    }
    ~LocomotionTest() override
    {
        locomotion.reset();
        // The Simulator deletes every registered entity when it goes: the maps' list lets go of them.
        for (auto& entity : maps.owned)
            static_cast<void>(entity.release());
        simulator.reset();
        physics.reset();
        SetGlobalRandom(nullptr);
    }

    World& GetWorld() { return maps.world; }

    // A unit of the faction standing at (x, y) with pivot (0.5, 1), on the node there when the graph
    // has one; `define` fills in its definition.
    Actor& AddUnit(int x, int y, const char* faction, const std::function<void(ActorDefinition&)>& define = {})
    {
        auto definition = std::make_shared<ActorDefinition>();
        definition->Name = mapped_const_string_ref::Intern("mover");
        definition->DirectionMode = DirectionMode::FlipX;
        definition->LandingSound = mapped_const_string_ref::Intern("land_soft");
        definition->HeavyLandingSound = mapped_const_string_ref::Intern("land_heavy");
        if (define)
            define(*definition);
        auto unit = std::make_unique<Actor>(definition);
        unit->pivot = {0.5f, 1.0f};
        unit->position = {(static_cast<float>(x) + 0.5f) * kTileWidthUnits,
                          static_cast<float>(y + 1) * kTileHeightUnits};
        unit->faction = mapped_const_string_ref::Intern(faction);
        unit->animationMachine = MakeAnimationRecorder();
        Actor& added = maps.Add(std::move(unit));
        added.locomotion.node = maps.Simulator().GetNode({x, y});
        return added;
    }

    // A closed, unlocked door over the cell (x, y) with a body in the door category, so that
    // rectangle queries find it.
    Door& AddDoor(int x, int y)
    {
        auto definition = std::make_shared<GameObjectDefinition>();
        definition->SpecialType = SmartObjectType::Door;
        definition->ActivateSound = mapped_const_string_ref::Intern("door_open");
        auto made = std::make_unique<Door>(definition);
        made->pivot = {};
        made->position = {static_cast<float>(x) * kTileWidthUnits, static_cast<float>(y) * kTileHeightUnits};
        made->boundsSize = {kTileWidthUnits, kTileHeightUnits};
        made->interaction.Active = false;
        made->interaction.Enabled = true;
        Door& door = maps.Add(std::move(made));
        b2BodyDef body;
        body.position.Set(static_cast<float>(UnitsToMetres(door.position.x)),
                          static_cast<float>(UnitsToMetres(door.position.y)));
        door.body = GetWorld().physics.world->CreateBody(&body);
        b2PolygonShape shape;
        const auto halfWidth = static_cast<float>(UnitsToMetres(kTileWidthUnits / 2.0f));
        const auto halfHeight = static_cast<float>(UnitsToMetres(kTileHeightUnits / 2.0f));
        shape.SetAsBox(halfWidth, halfHeight, b2Vec2(halfWidth, halfHeight), 0.0f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.isSensor = true;
        fixture.filter.categoryBits = static_cast<std::uint16_t>(ToNumber(CollisionType::Door));
        door.fixture = door.body->CreateFixture(&fixture);
        SetBodyEntity(*door.body, &door);
        return door;
    }

    // The unit's path through the links, given in walking order.
    static void SetPath(Actor& unit, const std::vector<Link*>& links)
    {
        unit.locomotion.path.Clear();
        for (auto link = links.rbegin(); link != links.rend(); ++link)
            Path::AppendLink(unit.locomotion.path, **link);
    }

    // The graph's link between two world tiles; fails the test without one.
    Link* LinkBetween(iVector2 from, iVector2 to)
    {
        for (Link& link : maps.NodeAt(from.x, from.y).links) {
            if (link.to->tileX == to.x && link.to->tileY == to.y)
                return &link;
        }
        ADD_FAILURE() << "no link " << from.x << "," << from.y << " -> " << to.x << "," << to.y;
        return nullptr;
    }

    // The walk links along a row, from column `from` to column `to`.
    std::vector<Link*> WalkLinks(int row, int from, int to)
    {
        std::vector<Link*> links;
        const int step = to > from ? 1 : -1;
        for (int x = from; x != to; x += step)
            links.push_back(LinkBetween({x, row}, {x + step, row}));
        return links;
    }

    // The animation names played on the unit since the last call.
    static std::vector<std::string> TakeAnimations(Actor& unit)
    {
        std::vector<std::string> played;
        for (const std::string& name : kMotionAnimations) {
            if (unit.animationMachine->TestCondition(name, false))
                played.push_back(name);
        }
        unit.animationMachine->ClearConditions();
        return played;
    }

    std::vector<std::string> TakeSounds()
    {
        std::vector<std::string> cues;
        for (const SoundRequest& request : maps.session.soundRequests)
            cues.push_back(request.cue.str());
        maps.session.soundRequests.clear();
        return cues;
    }

    // Updates at the frame time until the unit has no path and no link, at most `frames` times;
    // the frames taken.
    int RunUntilStill(Actor& unit, float dt, int frames)
    {
        for (int frame = 1; frame <= frames; ++frame) {
            locomotion->UpdateUnit(dt, unit);
            if (!unit.locomotion.HasPath() && !unit.locomotion.IsOnLink())
                return frame;
        }
        return frames + 1;
    }

    // Marks the cells of the map as seen by the player.
    static void Reveal(TileMap& map, std::initializer_list<iVector2> cells)
    {
        for (const iVector2& at : cells)
            map.GetActiveLayer().CellAt(at.x, at.y) |= cell::kRevealed;
    }

    Random random{7, 11};
    TileMapFixture maps;
    RecordingMembers members;
    std::unique_ptr<Simulator> simulator;
    std::unique_ptr<PhysicsSimulator> physics;
    std::unique_ptr<LocomotionSimulator> locomotion;
    std::map<std::uint32_t, std::string> currentAnimations;
    std::vector<std::string> inputs;
    std::vector<std::string> interactionQueries;
    float footLift = 0.0f;
    bool skipSetting = true;
    std::int32_t sessionMode = 0;
};

} // namespace qrn::test
