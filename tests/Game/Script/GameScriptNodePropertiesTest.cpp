/*
 * Checks what reading properties and binding targets leave in a node's fields, without ever
 * updating a graph. Each node is created from its type key and put into a graph of its own, then
 * given a property map or bound to world objects, and its fields are read through a cast to the
 * concrete type. Creating a node does not read its properties, so each test makes that call itself
 * when it needs it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Script/GameActionNodes.h"
#include "Game/Script/GameConditionNodes.h"
#include "Game/Script/GameStagedNodes.h"
#include "Game/World/GameObject.h"
#include "Game/World/ShapeObject.h"
#include "tests/Game/Script/ScriptNodeTestSupport.h"

namespace qrn {
namespace {

using test::As;

// A node in a graph, so that source nodes can join the graph's list.
struct GraphNode
{
    ScriptSystem graph;
    std::int32_t index = -1;

    explicit GraphNode(const char* key)
    {
        // The node types have to be registered before a key can be turned into a node.
        test::RegisterGameNodesOnce();
        index = graph.AddNode(CreateScriptNodeByType(key), key);
    }
    ScriptNode& Node() { return *graph.GetNode(index); }
    // Counts the entries instead of looking for one, so a node that joined twice shows up as 2.
    std::size_t SourceEntries() const
    {
        const auto& sources = graph.GetSourceNodes();
        return static_cast<std::size_t>(std::count(sources.begin(), sources.end(), index));
    }
};

// Builds a map from a braced list whose values may be text, numbers or flags. If a name occurs
// twice, the later value wins.
PropertyMap Properties(std::initializer_list<std::pair<const char*, Variant>> entries)
{
    PropertyMap map;
    for (const auto& [name, value] : entries)
        map[name] = value;
    return map;
}

TEST(GameScriptNodeProperties, EmptyMapGivesEveryDefaultAndResetsRunState)
{
    {
        GraphNode g("CameraTarget");
        auto& x = As<ScriptNodeCameraTarget>(g.Node());
        // The fields get values other than their defaults first, so a read that skipped a missing
        // property and left the old value would fail.
        x.duration = x.waitTime = 9.0f;
        x.returnAfter = false;
        x.triggerAtTarget = true;
        x.movement = EasingType::Cubic;
        x.state = CameraTargetState::Finished;
        x.reported = true;
        x.ReadProperties(PropertyMap());
        EXPECT_EQ(x.duration, 1.0f);
        EXPECT_EQ(x.waitTime, 1.0f);
        EXPECT_TRUE(x.returnAfter);
        EXPECT_FALSE(x.triggerAtTarget);
        EXPECT_EQ(x.movement, EasingType::SmoothStep);
        EXPECT_EQ(x.state, CameraTargetState::Idle);
        EXPECT_FALSE(x.reported);
    }
    {
        GraphNode g("CameraShake");
        auto& x = As<ScriptNodeCameraShake>(g.Node());
        // Stands for a shake in mid-run. Reading the properties must drop that run and go back to
        // the idle value -1.
        x.remainingTime = 0.5f;
        x.interpolation = EasingType::Cubic;
        x.ReadProperties(PropertyMap());
        EXPECT_EQ(x.strength, 10.0f);
        EXPECT_EQ(x.duration, 2.0f);
        EXPECT_EQ(x.interpolation, EasingType::Linear);
        EXPECT_EQ(x.remainingTime, -1.0f);
    }
    {
        GraphNode g("FreezeInput");
        auto& x = As<ScriptNodeFreezeInput>(g.Node());
        // The default is true, so the field has to start out false for the check to mean anything.
        x.freezeCamera = false;
        x.active = true;
        x.remainingTime = 3.0f;
        x.ReadProperties(PropertyMap());
        EXPECT_TRUE(x.freezeCamera);
        EXPECT_EQ(x.duration, 0.0f);
        EXPECT_FALSE(x.active);
        EXPECT_EQ(x.remainingTime, 0.0f);
    }
    {
        GraphNode g("OnDamaged");
        auto& x = As<ScriptNodeOnDamaged>(g.Node());
        // State gathered while running, such as fired here and the trigger count below, is not a
        // property, yet reading has to clear it as well.
        x.fired = true;
        x.ReadProperties(PropertyMap());
        EXPECT_FALSE(x.fired);
        EXPECT_EQ(x.hitPointFraction, 0.0f);
    }
    {
        GraphNode g("OnEnter");
        auto& x = As<ScriptNodeOnEnter>(g.Node());
        x.entered = true;
        x.triggerCount = 4;
        x.ReadProperties(PropertyMap());
        EXPECT_FALSE(x.entered);
        EXPECT_EQ(x.triggerCount, 0);
        EXPECT_FALSE(x.inArea);
    }
    {
        GraphNode g("OnNewRound");
        auto& x = As<ScriptNodeOnNewRound>(g.Node());
        x.lastRound = 6;
        x.ReadProperties(PropertyMap());
        EXPECT_EQ(x.lastRound, -1);
    }
    {
        GraphNode g("Sound");
        auto& x = As<ScriptNodeSound>(g.Node());
        // Nothing is changed beforehand, so this block checks the default values but not that old
        // ones are replaced.
        x.ReadProperties(PropertyMap());
        EXPECT_EQ(x.sound, "");
        EXPECT_EQ(x.volume, 1.0f);
        EXPECT_EQ(x.pitch, 1.0f);
    }
}

TEST(GameScriptNodeProperties, ReadByKind)
{
    GraphNode target("CameraTarget");
    // Mixes the kinds on purpose: a float and a flag come as text, and another float and flag as
    // integers. WaitTime 0 must stay 0, because a property that is present with a zero value does
    // not fall back to the default of 1.
    target.Node().ReadProperties(Properties(
        {{"Duration", "2.5"}, {"WaitTime", 0}, {"Return", "false"}, {"TriggerAtTarget", 1}, {"Movement", "Cubic"}}));
    auto& t = As<ScriptNodeCameraTarget>(target.Node());
    EXPECT_EQ(t.duration, 2.5f);
    EXPECT_EQ(t.waitTime, 0.0f);
    EXPECT_FALSE(t.returnAfter);
    EXPECT_TRUE(t.triggerAtTarget);
    EXPECT_EQ(t.movement, EasingType::Cubic);

    // Names are case-sensitive; an easing name that is not known is Zero.
    GraphNode shake("CameraShake");
    // Two different misses. The lower-case strength is not found, so the default 10 stays and not
    // 3. Interpolation is found but its value linear matches no easing, which gives Zero and not
    // the default Linear.
    shake.Node().ReadProperties(Properties({{"strength", 3.0f}, {"Interpolation", "linear"}}));
    EXPECT_EQ(As<ScriptNodeCameraShake>(shake.Node()).strength, 10.0f);
    EXPECT_EQ(As<ScriptNodeCameraShake>(shake.Node()).interpolation, EasingType::Zero);

    GraphNode activate("OnActivate");
    // The property name contains a space, and its text value has to arrive as an integer.
    activate.Node().ReadProperties(Properties({{"Trigger Count", "2"}}));
    EXPECT_EQ(As<ScriptNodeOnActivate>(activate.Node()).triggerCount, 2);

    GraphNode spawn("Spawn");
    spawn.Node().ReadProperties(Properties({{"Type", "Crate"}, {"Settle", 0}, {"Alert", "true"}}));
    EXPECT_EQ(As<ScriptNodeSpawn>(spawn.Node()).type, "Crate");
    EXPECT_FALSE(As<ScriptNodeSpawn>(spawn.Node()).settle);
    EXPECT_TRUE(As<ScriptNodeSpawn>(spawn.Node()).alert);

    GraphNode objective("ObjectiveDone");
    // The property is called Target, but its value goes into the node's text field.
    objective.Node().ReadProperties(Properties({{"Target", "reach_bridge"}}));
    EXPECT_EQ(As<ScriptNodeObjectiveDone>(objective.Node()).text, "reach_bridge");
}

TEST(GameScriptNodeProperties, PollingNodesAndForceMoveJoinTheSourcesOnce)
{
    // The flag says whether the node belongs in its graph's source list. Nodes marked false must
    // not appear there at all.
    const std::pair<const char*, bool> cases[] = {
        {"OnActivate", true},    {"OnEnter", true},       {"OnScreen", true},       {"OnDamaged", true},
        {"IsAiming", true},      {"IsFacing", true},      {"IsTouchOrMouse", true}, {"HasRecruited", true},
        {"IsInputFrozen", true}, {"ForceMove", true},     {"Activate", false},      {"FreezeInput", false},
        {"CameraTarget", false}, {"AwaitControl", false}, {"OnNewRound", false},
    };
    for (const auto& [key, source] : cases) {
        SCOPED_TRACE(key);
        GraphNode g(key);
        g.Node().ReadProperties(PropertyMap());
        // The second read must not add a second entry, so a source node still counts once.
        g.Node().ReadProperties(PropertyMap());
        EXPECT_EQ(g.SourceEntries(), source ? 1u : 0u);
    }
}

// Gives each object a default definition of its own, so objects in these tests differ only in what
// the test sets on them.
std::shared_ptr<const GameObjectDefinition> Definition()
{
    return std::make_shared<GameObjectDefinition>();
}

TEST(GameScriptNodeBind, TargetsAreStoredByIdAndTheLastBindWins)
{
    GameObject first(0, Definition());
    first.id = ScriptTargetId(11);
    GameObject second(0, Definition());
    second.id = ScriptTargetId(12);
    const ScriptConnectionDescription connection;

    GraphNode spawn("Spawn");
    // A new node has no target, so the valid id found later can only come from Bind.
    EXPECT_FALSE(As<ScriptNodeSpawn>(spawn.Node()).target.IsValid());
    spawn.Node().Bind(first, connection);
    spawn.Node().Bind(second, connection);
    // The second Bind replaces the id 11 with 12; the node holds one target and not a list.
    EXPECT_EQ(As<ScriptNodeSpawn>(spawn.Node()).target, ScriptTargetId(12));

    // Nodes without targets ignore Bind.
    GraphNode speak("Speak");
    speak.Node().Bind(first, connection);
    // Compares the whole saved state with that of a new node that was never bound, so a change to
    // any saved field would show, not just to a target.
    EXPECT_EQ(test::SaveNode(speak.Node()), test::SaveNode(*CreateScriptNodeByType("Speak")));
}

TEST(GameScriptNodeBind, OnActivateTakesOverTheActivationCount)
{
    GameObject console(0, Definition());
    console.id = ScriptTargetId(5);
    // Set before Bind and different from zero, so the 3 found in the node must have been copied
    // from the object at that moment.
    console.interaction.useCount = 3;
    GraphNode g("OnActivate");
    g.Node().Bind(console, ScriptConnectionDescription());
    EXPECT_EQ(As<ScriptNodeOnActivate>(g.Node()).target, ScriptTargetId(5));
    EXPECT_EQ(As<ScriptNodeOnActivate>(g.Node()).lastActivationCount, 3);
}

TEST(GameScriptNodeBind, MoveToSortsItsTargetsByKind)
{
    // The unit and the crate below have equal definitions. Apart from their ids they differ only
    // in the first constructor argument, 1 against 0, and that decides which of them counts as a
    // unit.
    GameObject unit(1, Definition());
    unit.id = ScriptTargetId(21);
    ShapeObject shape(ShapeObject::kPoint);
    shape.id = ScriptTargetId(22);
    GameObject crate(0, Definition());
    crate.id = ScriptTargetId(23);
    const ScriptConnectionDescription connection;

    // Runs both orders, because each target must find its own field by kind and not by its place
    // in the sequence.
    for (bool shapeFirst : {false, true}) {
        SCOPED_TRACE(shapeFirst ? "shape first" : "unit first");
        GraphNode g("MoveTo");
        if (shapeFirst)
            g.Node().Bind(shape, connection);
        g.Node().Bind(unit, connection);
        if (!shapeFirst)
            g.Node().Bind(shape, connection);
        // Bound last in both orders, the crate must not push out the unit, unlike the Spawn node
        // above where the last Bind wins.
        g.Node().Bind(crate, connection);
        EXPECT_EQ(As<ScriptNodeMoveTo>(g.Node()).unit, ScriptTargetId(21));
        EXPECT_EQ(As<ScriptNodeMoveTo>(g.Node()).destination, ScriptTargetId(22));
    }

    // With nothing else bound, the crate still fills neither field, so it is ignored and not kept
    // as a fallback.
    GraphNode plain("MoveTo");
    plain.Node().Bind(crate, connection);
    EXPECT_FALSE(As<ScriptNodeMoveTo>(plain.Node()).unit.IsValid());
    EXPECT_FALSE(As<ScriptNodeMoveTo>(plain.Node()).destination.IsValid());
}

} // namespace
} // namespace qrn
