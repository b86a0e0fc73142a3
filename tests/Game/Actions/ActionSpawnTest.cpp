// The spawning actions over a scripted battle: when a unit is spawned and how, what the action
// waits for, when each kind may be used, and how the reinforcement call counts its turns for the AI.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Game/Actions/ActionSpawnActor.h"
#include "Game/Actions/ActionSpawnChildObjects.h"
#include "Game/Actions/ActionSpawnGroup.h"
#include "Game/Actions/ActionSpawnReinforcements.h"
#include "Game/Actions/AiScoringPort.h"
#include "Game/Actions/SpawnActionPort.h"
#include "Game/Definitions/Battle/AIDefinition.h"
#include "Game/Definitions/Battle/ActionDefinition.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/GroupDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/AIOrder.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"
#include "tests/Game/DefineSupport.h"
#include "tests/Game/World/WorldTestSupport.h"

namespace qrn {
namespace spawn_action_test {

using test::ClearTable;
using test::Define;

// The spawn port the actions talk to, without a real battle behind it. A test sets the answer
// fields first, runs the action, then reads the records. The three unit spawns all end in Made and
// differ in the tag and the extra value they pass along.
class ScriptedSpawnPort : public SpawnActionPort
{
public:
    struct Spawn
    {
        // Tells which of the three spawn calls came in: "at", "walking" or "flying". The offset is
        // filled for flying and the distance for walking; otherwise they stay zero, so a test can
        // check them on each kind of spawn.
        std::string how;
        std::string name;
        fpVector2 position;
        bool mayAct = false;
        fpVector2 offset;
        float distance = 0.0f;
    };

    Actor* SpawnUnitAt(const fpVector2& position, const std::string& name, bool mayAct) override
    {
        return Made({"at", name, position, mayAct, {}, 0.0f});
    }
    Actor* SpawnUnitWalkingIn(const std::string& name, const fpVector2& position, float distance, bool mayAct) override
    {
        return Made({"walking", name, position, mayAct, {}, distance});
    }
    Actor* SpawnUnitFlyingIn(bool mayAct, const fpVector2& offset, const std::string& name,
                             const fpVector2& position) override
    {
        return Made({"flying", name, position, mayAct, offset, 0.0f});
    }
    // The position is noted before the answer is given, so a test can check where the action
    // looked even when there is no point to find.
    Entity::ID FindReinforcementSpawn(const fpVector2& position) override
    {
        spawnPointsAsked.push_back(position);
        return spawnPoint;
    }
    void SpawnReinforcement(Entity::ID point, const std::vector<std::string>& names) override
    {
        groups.emplace_back(point, names);
    }
    void SpawnReinforcementWave() override { ++waves; }
    // Modifiers, effects, animations and facing share the one `calls` list, so a test can check
    // their order as well as their content. The unit's id closes the text to show whom the call
    // was for.
    void ApplyModifier(Actor& unit, const std::string& modifier) override
    {
        calls.push_back("apply " + modifier + " " + std::to_string(unit.id.value));
    }
    void RemoveModifier(Actor& unit, const std::string& modifier) override
    {
        calls.push_back("remove " + modifier + " " + std::to_string(unit.id.value));
    }
    void SpawnEffect(const fpVector2& position, const std::string& effect) override
    {
        // The x coordinate is cut to a whole number to keep the text exact: a spawn at 300.0 reads
        // "effect teleport_in 300". The y coordinate is not recorded.
        calls.push_back("effect " + effect + " " + std::to_string(static_cast<int>(position.x)));
    }
    std::optional<fpVector2> FindBonePosition(const Actor&, const std::string& bone) const override
    {
        const auto found = bones.find(bone);
        return found != bones.end() ? std::optional<fpVector2>(found->second) : std::nullopt;
    }
    void PlayAnimation(Actor& unit, const std::string& animation) override
    {
        calls.push_back("play " + animation + " " + std::to_string(unit.id.value));
    }
    void FaceNearestTarget(Actor& unit) override { calls.push_back("face " + std::to_string(unit.id.value)); }
    bool HasChildren(const Actor&) const override { return hasChildren; }
    void RequestChildren(const Actor& unit) override { childRequests.push_back(unit.id); }

    // A registered unit of the spawned kind; its path is as long as `walkLinks` says.
    Actor* Made(const Spawn& spawn)
    {
        // Recorded ahead of the refusal, so a refused spawn still counts as an attempt in `spawns`
        // but leaves nothing in `made` or the registry.
        spawns.push_back(spawn);
        if (refuse)
            return nullptr;
        auto unit = std::make_unique<Actor>(ActorDefinition::GetShared(spawn.name));
        // The id has to be in place before Register, so that the unit enters the registry under
        // the id the action will later remember.
        unit->id = world->TakeEntityId();
        unit->locomotion.path.links.resize(walkLinks);
        world->registry.Register(*unit);
        // The port owns the units. Because the vector holds pointers, the address returned here
        // and references taken by tests stay good when more units are added. `unit` is empty after
        // the move, hence the return through `made`.
        made.push_back(std::move(unit));
        return made.back().get();
    }

    // Not owned. It must be set before an accepted spawn, since Made takes the id and the registry
    // from it; the fixture does so in SetUp.
    World* world = nullptr;
    // Answers.
    bool refuse = false;
    // Path links given to each new unit. With 0 the unit has already arrived; with more it counts
    // as walking until a test clears the links, because nothing here shortens the path.
    std::size_t walkLinks = 0;
    // Default-made, this id stands for "no point found". Tests assign an id to make a point
    // available and a default one to take it away again.
    Entity::ID spawnPoint;
    std::map<std::string, fpVector2> bones;
    bool hasChildren = false;
    // Records.
    std::vector<Spawn> spawns;
    std::vector<fpVector2> spawnPointsAsked;
    std::vector<std::pair<Entity::ID, std::vector<std::string>>> groups;
    std::int32_t waves = 0;
    std::vector<std::string> calls;
    std::vector<Entity::ID> childRequests;
    std::vector<std::unique_ptr<Actor>> made;
};

// Each term adds its own amount, so the score shows which joined.
class ScriptedScoring : public AiScoringPort
{
public:
    // The amounts sit in different decimal places, so sums cannot be confused: 10100 is melee plus
    // distance, 11000 melee plus cover, 11100 all three. This holds while the base score stays
    // below 100.
    void AddEnemyDistanceTerms(const ActionContext&, AIOrder& order) override { order.score += 100.0f; }
    void AddCoverTerms(const ActionContext&, AIOrder& order) override { order.score += 1000.0f; }
    void AddMeleeRangeTerm(const ActionContext&, AIOrder& order) override { order.score += 10000.0f; }
};

// Length of a default frame in seconds. The expected frame counts in the tests depend on it, so
// changing it means working them out again.
constexpr float kDt = 0.1f;

class SpawnActionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        session.gameState = GameState::Tactics;
        // The calling unit is put in "pirates" below, so it is an enemy of the player unless a
        // test moves it to "crew".
        world.playerFactionName = "crew";
        port.world = &world;
        ActorDefinition& drone = Define<ActorDefinition>("drone");
        // The limit per parent is far below the total, so two children of the calling unit reach
        // the first while the second still has room. "brute" gets no limits here, which lets tests
        // use it when drones are used up.
        drone.MaxSpawnCountPerParent = 2;
        drone.MaxSpawnCountTotal = 9;
        Define<ActorDefinition>("brute");
        AIAbility ability;
        // Constant 1 and factor 2: the weight is 1 + 2 * turns since the last call, so 7 after
        // three turns. With a count of zero it is just 1, the base score seen in the other scoring
        // tests.
        ability.Weights[kAbilityBaseWeight] = {kAbilityBaseWeight, 1.0f, 2.0f};
        Define<AIDefinition>("caller_ai").Abilities = {ability};
        auto caller = std::make_shared<ActorDefinition>();
        caller->Name = mapped_const_string_ref::Intern("caller");
        // Must match the name of the AI definition made above, since the abilities are reached
        // through it. The caller's own definition is handed straight to the unit and is not
        // entered in the table.
        caller->AI = mapped_const_string_ref::Intern("caller_ai");
        unit = std::make_unique<Actor>(caller);
        unit->id = world.TakeEntityId();
        unit->faction = mapped_const_string_ref::Intern("pirates");
        unit->SetPosition({300.0f, 120.0f});
        unit->actionPoints = 2;
        world.registry.Register(*unit);
    }
    void TearDown() override
    {
        // The definition tables are reached through static calls and not through the fixture, so
        // entries left behind would carry over into the next test.
        ClearTable<ActionDefinition>();
        ClearTable<GroupDefinition>();
        ClearTable<AIDefinition>();
        ClearTable<ActorDefinition>();
    }

    // The action of the kind over a fresh definition "act" with the properties.
    template <class Kind>
    std::unique_ptr<Kind> Make(const char* className, const std::vector<std::pair<const char*, Variant>>& properties,
                               std::int32_t cooldown = 0)
    {
        // Clearing first keeps a single "act" in the table. A second Make in the same test
        // therefore starts without the properties of the first.
        ClearTable<ActionDefinition>();
        ActionDefinition& definition = Define<ActionDefinition>("act");
        definition.Class = mapped_const_string_ref::Intern(className);
        definition.Cooldown = cooldown;
        for (const auto& [name, value] : properties)
            definition.Properties[name] = value;
        auto made = std::make_unique<Kind>(ActionDefinition::GetShared("act"));
        // The unit's cooldowns are kept under the action's id, which is why tests read and write
        // `cooldowns[4]`. Change both together.
        made->id = 4;
        return made;
    }
    // A step carries plain pointers to the fixture's objects and a fresh `done`. It holds no
    // progress; that lives in the action and the unit.
    ActionStep MakeStep()
    {
        ActionStep step;
        step.world = &world;
        step.unit = unit.get();
        step.spawn = &port;
        return step;
    }
    // Scoring is left unset, so orders collected with this context get the base weight alone.
    // Tests that want the terms assign `scoring` themselves.
    ActionContext MakeContext()
    {
        ActionContext context(nullptr, &world, unit.get());
        context.spawn = &port;
        return context;
    }
    // One perform frame; the step's done answer.
    bool Perform(Action& action, float dt = kDt)
    {
        // Each frame gets a new step, so a `done` from an earlier frame cannot be mistaken for
        // this one's answer.
        ActionStep step = MakeStep();
        action.UpdatePerform(dt, step);
        return step.done;
    }
    // Perform frames until the step is done; how many it took (0: not within the limit).
    int PerformUntilDone(Action& action, int limit = 100)
    {
        // Frames count from 1, which leaves 0 free to mean "never finished". The limit turns a
        // stuck action into a failed check instead of an endless loop.
        for (int frame = 1; frame <= limit; ++frame) {
            if (Perform(action))
                return frame;
        }
        return 0;
    }
    // Adds to the spawn counts alone: the ids are fresh but no Actor stands behind them. That is
    // enough for the limit tests, which compare numbers per parent and name.
    void GiveChildren(std::int32_t count, const char* name = "drone")
    {
        for (std::int32_t i = 0; i < count; ++i)
            world.spawnCounts.AddActor(unit->id, world.TakeEntityId(), mapped_const_string_ref::Intern(name));
    }

    // The order matters: the world is built on the session, so the session must come first.
    // Destruction runs the other way, so the port with its spawned units and then the calling unit
    // go before the world.
    GameSession session;
    World world{&session};
    std::unique_ptr<Actor> unit;
    ScriptedSpawnPort port;
};

// The wait counts down first; the update after it has run out spawns, and every use waits anew.
TEST_F(SpawnActionTest, SpawnActorWaitsThenSpawnsOnTheNextUpdate)
{
    struct Case
    {
        float wait;
        int spawnFrame;
    };
    // With frames of 0.1 a wait of 0.25 goes to 0.15, 0.05 and below zero on the third frame, so
    // the spawn falls on the fourth. A wait of 0 still uses one frame to be found over, hence the
    // second.
    for (const Case c : {Case{0.0f, 2}, Case{0.25f, 4}}) {
        port.spawns.clear();
        auto action =
            Make<ActionSpawnActor>("SpawnActor", {{"Spawn", Variant("drone")}, {"SpawnWait", Variant(c.wait)}});
        // The same action object runs twice. If the wait were not set again after a spawn, the
        // second use would come too early.
        for (int use = 0; use < 2; ++use) {
            EXPECT_EQ(PerformUntilDone(*action), c.spawnFrame) << c.wait;
            EXPECT_EQ(port.spawns.size(), static_cast<std::size_t>(use + 1)) << c.wait;
            EXPECT_EQ(action->state, ActionSpawnActor::kWaiting);
            EXPECT_FLOAT_EQ(action->waitTime, c.wait);
        }
    }
}

// The fly-in vector flies the unit in only when it is two numbers, not both 0; anything else spawns
// plainly, and a text that is not such a pair is logged with the definition.
TEST_F(SpawnActionTest, SpawnActorFliesInOnlyWithAValidNonZeroVector)
{
    struct Case
    {
        const char* text;
        const char* how;
        fpVector2 offset;
        bool logged;
    };
    const Case cases[] = {
        {"0,0", "at", {}, false},
        {"1,-2", "flying", {1.0f, -2.0f}, false},
        {" 0.5 , 3", "flying", {0.5f, 3.0f}, false},
        {"1;x", "at", {}, true},
        {"1,x", "at", {}, true},
        {"1,2,3", "at", {}, true},
        {"", "at", {}, false},
    };
    for (const Case& c : cases) {
        port.spawns.clear();
        // A new capture for each case, so a line logged for an earlier text cannot satisfy or
        // spoil the check for this one.
        test::LogCapture log;
        auto action = Make<ActionSpawnActor>("SpawnActor",
                                             {{"Spawn", Variant("drone")}, {"SpawnWithAirMovement", Variant(c.text)}});
        // Text that is no number must be dealt with inside the action; an exception escaping from
        // the parsing would fail the case here.
        ASSERT_NO_THROW(PerformUntilDone(*action)) << c.text;
        ASSERT_EQ(port.spawns.size(), 1u) << c.text;
        EXPECT_EQ(port.spawns[0].how, c.how) << c.text;
        EXPECT_EQ(port.spawns[0].offset, c.offset) << c.text;
        bool named = false;
        for (const std::string& line : log.Lines())
            named = named || (line.find("\"act\"") != std::string::npos && line.find(c.text) != std::string::npos);
        EXPECT_EQ(named, c.logged) << c.text;
    }
}

// Flying wins over walking, walking over a plain spawn; the point is the bone when the character
// has it, and "SpawnCanAttack" goes with every kind of spawn.
TEST_F(SpawnActionTest, SpawnActorPicksTheSpawnKindAndPoint)
{
    // Differs from the unit's own position in both coordinates, so the recorded point shows
    // plainly which of the two was used.
    port.bones["Hatch"] = {310.0f, 40.0f};
    struct Case
    {
        const char* air;
        float walk;
        const char* bone;
        bool canAttack;
        const char* how;
        fpVector2 point;
    };
    // The first row sets both movements to show that flying is preferred. An unknown bone falls
    // back to the unit's position (300, 120), and a negative walking distance counts as no walk at
    // all.
    const Case cases[] = {
        {"2,0", 3.0f, "", true, "flying", {300.0f, 120.0f}},
        {"", 3.0f, "Hatch", false, "walking", {310.0f, 40.0f}},
        {"", 0.0f, "NoSuchBone", true, "at", {300.0f, 120.0f}},
        {"", -1.0f, "", false, "at", {300.0f, 120.0f}},
    };
    for (const Case& c : cases) {
        port.spawns.clear();
        auto action =
            Make<ActionSpawnActor>("SpawnActor", {{"Spawn", Variant("drone")},
                                                  {"SpawnWithAirMovement", Variant(c.air)},
                                                  {"SpawnWithGroundMovement", Variant(c.walk)},
                                                  {"SpawnFromBone", Variant(c.bone)},
                                                  {"SpawnCanAttack", Variant(c.canAttack ? "true" : "false")}});
        PerformUntilDone(*action);
        ASSERT_EQ(port.spawns.size(), 1u) << c.how;
        EXPECT_EQ(port.spawns[0].how, c.how);
        EXPECT_EQ(port.spawns[0].name, "drone");
        EXPECT_EQ(port.spawns[0].position, c.point) << c.how;
        EXPECT_EQ(port.spawns[0].mayAct, c.canAttack) << c.how;
        EXPECT_EQ(port.spawns[0].distance, std::string(c.how) == "walking" ? 3.0f : 0.0f);
    }
}

// A unit that walks in keeps the step open until it has arrived; its modifier holds until then, the
// effect shows at the spawn point, and the new unit counts under its parent.
TEST_F(SpawnActionTest, SpawnActorWaitsForTheArrivalAndLiftsTheModifier)
{
    port.walkLinks = 3;
    auto action = Make<ActionSpawnActor>("SpawnActor", {{"Spawn", Variant("drone")},
                                                        {"SpawnWithGroundMovement", Variant(2.0f)},
                                                        {"SpawnModifier", Variant("arriving")},
                                                        {"SpawnEffect", Variant("teleport_in")}});
    // The first frame only uses up the default wait; the second one spawns and stays open because
    // the new unit still has path links.
    EXPECT_FALSE(Perform(*action));
    EXPECT_FALSE(Perform(*action));
    ASSERT_EQ(port.made.size(), 1u);
    Actor& drone = *port.made[0];
    const std::string id = std::to_string(drone.id.value);
    EXPECT_EQ(action->spawnedId, drone.id);
    EXPECT_EQ(action->state, ActionSpawnActor::kArriving);
    // The order is part of the check: the modifier is on the unit before the effect is shown. The
    // effect carries the caller's x of 300, as no bone was named.
    EXPECT_EQ(port.calls, (std::vector<std::string>{"apply arriving " + id, "effect teleport_in 300"}));
    // The port never touches the spawn counts, so this entry must come from the action itself.
    // Without it the limit per parent could not take hold.
    EXPECT_EQ(world.spawnCounts.GetChildCount(unit->id, drone.GetDefinition().Name), 1u);
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_FALSE(Perform(*action)) << "still walking";
    // An empty path is what the action takes as arrival; the frames before it show that passing
    // time alone does not end the step.
    drone.locomotion.path.links.clear();
    EXPECT_TRUE(Perform(*action));
    EXPECT_EQ(port.calls.back(), "remove arriving " + id);
    EXPECT_EQ(action->state, ActionSpawnActor::kWaiting);
    EXPECT_FALSE(action->spawnedId.IsValid());

    // A modifier alone keeps the step open for one update, then comes off; without either the
    // spawn finishes the step at once, and so does a spawn that yields no unit.
    port.walkLinks = 0;
    port.calls.clear();
    action =
        Make<ActionSpawnActor>("SpawnActor", {{"Spawn", Variant("drone")}, {"SpawnModifier", Variant("arriving")}});
    // Three frames: one for the wait, one that spawns and applies the modifier, one that removes
    // it. Without a modifier the third falls away, which gives the 2 below.
    EXPECT_EQ(PerformUntilDone(*action), 3);
    ASSERT_EQ(port.calls.size(), 2u);
    // A search from position 0 that must match at 0 is a "starts with" test. The id is left out
    // because this is a newly made unit.
    EXPECT_EQ(port.calls[1].rfind("remove arriving", 0), 0u);
    action = Make<ActionSpawnActor>("SpawnActor", {{"Spawn", Variant("drone")}});
    EXPECT_EQ(PerformUntilDone(*action), 2);
    // The port now returns null for the spawn. The action must finish in the same two frames and
    // go back to waiting, so that it can be used again.
    port.refuse = true;
    EXPECT_EQ(PerformUntilDone(*action), 2);
    EXPECT_EQ(action->state, ActionSpawnActor::kWaiting);
}

// The limit is checked against the spawn counts under the calling unit's id: with 0 or 1 drones a
// further one fits, and the second fills the 2 set in SetUp. A missing, empty or unknown unit name
// also makes the action unavailable.
TEST_F(SpawnActionTest, SpawnActorAvailabilityFollowsTheKindAndItsLimit)
{
    auto action = Make<ActionSpawnActor>("SpawnActor", {{"Spawn", Variant("drone")}});
    EXPECT_TRUE(action->CanPerform(MakeContext()));
    GiveChildren(1);
    EXPECT_TRUE(action->CanPerform(MakeContext()));
    GiveChildren(1);
    EXPECT_FALSE(action->CanPerform(MakeContext())) << "two drones per parent";

    for (const char* name : {"", "no_such_unit"}) {
        action = Make<ActionSpawnActor>("SpawnActor", {{"Spawn", Variant(name)}});
        EXPECT_FALSE(action->CanPerform(MakeContext())) << name;
    }
    action = Make<ActionSpawnActor>("SpawnActor", {});
    EXPECT_FALSE(action->CanPerform(MakeContext()));
    // "brute" is used because the two drones above already block "drone". That leaves the cooldown
    // as the reason for the refusal.
    action = Make<ActionSpawnActor>("SpawnActor", {{"Spawn", Variant("brute")}});
    unit->cooldowns[4] = 1;
    EXPECT_FALSE(action->CanPerform(MakeContext())) << "the base test still holds";
}

// The group needs a spawn point near the unit and room for every one of its names.
TEST_F(SpawnActionTest, SpawnGroupAvailableOnlyWithAPointAndRoomForAll)
{
    Define<GroupDefinition>("pack").Entries = {mapped_const_string_ref::Intern("brute"),
                                               mapped_const_string_ref::Intern("drone")};
    auto action = Make<ActionSpawnGroup>("SpawnGroup", {{"SpawnGroup", Variant("pack")}});
    // The port's point is still the default id, so the group is refused although both its units
    // have room.
    EXPECT_FALSE(action->CanPerform(MakeContext())) << "no spawn point";
    port.spawnPoint = Entity::ID(77u);
    EXPECT_TRUE(action->CanPerform(MakeContext()));
    EXPECT_EQ(port.spawnPointsAsked.back(), unit->GetPosition());
    // Fills the drone limit while the brute still has room: one name that does not fit refuses the
    // whole group.
    GiveChildren(2);
    EXPECT_FALSE(action->CanPerform(MakeContext())) << "the drones are at their limit";

    action = Make<ActionSpawnGroup>("SpawnGroup", {{"SpawnGroup", Variant("no_such_group")}});
    EXPECT_FALSE(action->CanPerform(MakeContext()));
    // A context built by hand without a spawn port. The action has to answer no here and not
    // follow the null pointer.
    ActionContext bare(nullptr, &world, unit.get());
    EXPECT_FALSE(action->CanPerform(bare));
}

// The unit plays its call for a second, then the group comes in through the point; the next use
// plays the animation again.
TEST_F(SpawnActionTest, SpawnGroupCallsTheGroupInAfterItsAnimation)
{
    Define<GroupDefinition>("pack").Entries = {mapped_const_string_ref::Intern("brute"),
                                               mapped_const_string_ref::Intern("drone")};
    port.spawnPoint = Entity::ID(77u);
    auto action = Make<ActionSpawnGroup>("SpawnGroup", {{"SpawnGroup", Variant("pack")}});
    const std::string id = std::to_string(unit->id.value);
    for (int use = 0; use < 2; ++use) {
        port.calls.clear();
        port.groups.clear();
        // The opening frame starts the animation and its own time is not counted. The next three
        // add 0.4 each, 1.2 in all, so the second is over on the fourth frame and not before.
        EXPECT_FALSE(Perform(*action, 0.4f));
        EXPECT_EQ(port.calls, (std::vector<std::string>{"play specialActivate " + id}));
        EXPECT_FALSE(Perform(*action, 0.4f));
        EXPECT_FALSE(Perform(*action, 0.4f));
        EXPECT_TRUE(port.groups.empty());
        EXPECT_TRUE(Perform(*action, 0.4f));
        // Back at 0, the timer lets the next pass of the loop start from the animation again.
        EXPECT_EQ(action->activationTimer, 0.0f);
        ASSERT_EQ(port.groups.size(), 1u);
        EXPECT_EQ(port.groups[0].first, Entity::ID(77u));
        EXPECT_EQ(port.groups[0].second, (std::vector<std::string>{"brute", "drone"}));
    }
    // The point gone by then: the step ends without a spawn.
    port.groups.clear();
    Perform(*action, 0.4f);
    // The point is taken away while the call is running. The action must look again when the
    // second is over, and end its step even when nothing can be spawned.
    port.spawnPoint = Entity::ID();
    EXPECT_TRUE(Perform(*action, 2.0f));
    EXPECT_TRUE(port.groups.empty());
}

// Availability here follows the port's answer about living children, not the spawn counts that
// limit the other spawning actions.
TEST_F(SpawnActionTest, SpawnChildObjectsAsksForTheChildrenAndHoldsWhileTheyLive)
{
    auto action = Make<ActionSpawnChildObjects>("SpawnChildObjects", {}, 2);
    EXPECT_TRUE(action->CanPerform(MakeContext()));
    port.hasChildren = true;
    EXPECT_FALSE(action->CanPerform(MakeContext()));
    port.hasChildren = false;

    // An enemy turns to its nearest target, a player unit does not.
    EXPECT_TRUE(Perform(*action));
    EXPECT_EQ(port.childRequests, (std::vector<Entity::ID>{unit->id}));
    EXPECT_EQ(port.calls, (std::vector<std::string>{"face " + std::to_string(unit->id.value)}));
    // Moving the unit to the player's faction must leave the call list at one entry, while the
    // request for children is still made.
    unit->faction = mapped_const_string_ref::Intern("crew");
    EXPECT_TRUE(Perform(*action));
    EXPECT_EQ(port.childRequests.size(), 2u);
    EXPECT_EQ(port.calls.size(), 1u);

    // The cooldown at the turn's start: Cooldown + 1 in the first round, later only while children
    // live; no cooldown means no hold.
    struct Case
    {
        std::int32_t cooldown;
        std::int32_t round;
        bool children;
        std::int32_t expected;
    };
    // Worked through: cooldown 2 gives 2 + 1 = 3 in round 1 even with no children, 0 in round 2
    // without them, and 3 again in round 2 with them. A cooldown of 0 stays 0 even when both
    // reasons apply.
    const Case cases[] = {{2, 1, false, 3}, {2, 2, false, 0}, {2, 2, true, 3}, {0, 1, true, 0}};
    for (const Case& c : cases) {
        action = Make<ActionSpawnChildObjects>("SpawnChildObjects", {}, c.cooldown);
        // Without this the 3 from the first case would still be there in the second, which expects
        // 0.
        unit->cooldowns.clear();
        world.roundCounter = c.round;
        port.hasChildren = c.children;
        ActionStep step = MakeStep();
        action->OnTurnStart(step);
        EXPECT_EQ(unit->cooldowns[4], c.expected) << c.cooldown << " " << c.round << " " << c.children;
    }
    world.roundCounter = 1;
    // With no children alive, the hold set by OnTurnStart is what makes CanPerform refuse below.
    port.hasChildren = false;
    action = Make<ActionSpawnChildObjects>("SpawnChildObjects", {}, 2);
    ActionStep step = MakeStep();
    action->OnTurnStart(step);
    EXPECT_FALSE(action->CanPerform(MakeContext())) << "not usable in the first round";
}

// The turns since the last call count at each turn start unless the action is disabled, reset when
// the wave comes, and raise the AI's weight of the call.
TEST_F(SpawnActionTest, SpawnReinforcementsCountsTurnsAndForcesAWave)
{
    auto action = Make<ActionSpawnReinforcements>("SpawnReinforcements", {});
    // The key is a fixed prefix plus the definition's name. The count is stored in the unit's
    // properties, not in the action, and reads as 0 while the key is missing.
    EXPECT_EQ(action->counterKey, "TurnsSinceUse_act");
    EXPECT_EQ(action->GetTurnsSinceUse(*unit), 0);
    for (int turn = 0; turn < 3; ++turn) {
        ActionStep step = MakeStep();
        action->OnTurnStart(step);
    }
    EXPECT_EQ(unit->properties.at("TurnsSinceUse_act").ToInt(), 3);
    // Disabling goes by the action's name. The fourth turn start must then leave the count at 3.
    unit->disabledActionNames.insert(action->GetName());
    ActionStep disabledStep = MakeStep();
    action->OnTurnStart(disabledStep);
    EXPECT_EQ(action->GetTurnsSinceUse(*unit), 3);
    unit->disabledActionNames.clear();

    ScriptedScoring scoring;
    ActionContext context = MakeContext();
    context.scoring = &scoring;
    std::vector<AIOrder> orders;
    action->CollectTargets(context, 0, orders);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0].kind, AIOrderKind::Ability);
    EXPECT_FLOAT_EQ(orders[0].score, 1.0f + 2.0f * 3.0f + 11100.0f) << "base weight at 3, then the three terms";

    const std::string id = std::to_string(unit->id.value);
    // The first frame faces the target and starts the animation, the second leaves half a second,
    // and the third uses it up and calls the wave.
    EXPECT_FALSE(Perform(*action, 0.5f));
    EXPECT_EQ(port.calls, (std::vector<std::string>{"face " + id, "play specialActivate " + id}));
    EXPECT_FALSE(Perform(*action, 0.5f));
    EXPECT_EQ(port.waves, 0);
    // The count is still 3 while the call is playing. It goes back to 0 together with the wave, so
    // a call that has not finished does not reset it.
    EXPECT_EQ(action->GetTurnsSinceUse(*unit), 3);
    EXPECT_TRUE(Perform(*action, 0.5f));
    EXPECT_EQ(port.waves, 1);
    EXPECT_EQ(action->activationTimer, 0.0f);
    EXPECT_EQ(action->GetTurnsSinceUse(*unit), 0);

    orders.clear();
    // The count is 0 again, so the weight is 1 + 2 * 0 and the total 11101, against 11107 before
    // the wave.
    action->CollectTargets(context, 0, orders);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_FLOAT_EQ(orders[0].score, 1.0f + 11100.0f) << "the weight restarts from its constant";
}

// Which score terms an ability order takes: the flags choose the distance and cover terms, the
// melee-range term always joins, and without the scoring none does.
TEST_F(SpawnActionTest, AbilityOrdersTakeTheTermsTheirFlagsAsk)
{
    ScriptedScoring scoring;
    struct Case
    {
        // When false, the context gets no scoring at all, and the flags that ask for terms must
        // then have no effect.
        bool scored;
        bool distance;
        bool cover;
        float terms;
    };
    const Case cases[] = {{true, false, false, 10000.0f},
                          {true, true, false, 10100.0f},
                          {true, false, true, 11000.0f},
                          {true, true, true, 11100.0f},
                          {false, true, true, 0.0f}};
    // No group is named, so this action could not be used, yet it still yields an order:
    // collecting orders does not test availability.
    auto action = Make<ActionSpawnGroup>("SpawnGroup", {});
    for (const Case& c : cases) {
        ActionContext context = MakeContext();
        context.scoring = c.scored ? &scoring : nullptr;
        std::vector<AIOrder> orders;
        // The last two arguments ask for the distance terms and then the cover terms; swapping
        // them would turn 10100 into 11000 in the cases above.
        action->CollectTargetsEx(context, 0, orders, c.distance, c.cover);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_FLOAT_EQ(orders[0].score, 1.0f + c.terms) << c.scored << c.distance << c.cover;
    }
    // The group and the child objects ask for every term.
    ActionContext context = MakeContext();
    context.scoring = &scoring;
    std::vector<AIOrder> orders;
    action->CollectTargets(context, 0, orders);
    // Adds to the same list, so collecting must append and not clear what is there. The temporary
    // action lives until the end of this statement, which is long enough for the call.
    Make<ActionSpawnChildObjects>("SpawnChildObjects", {})->CollectTargets(context, 0, orders);
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_FLOAT_EQ(orders[0].score, 11101.0f);
    EXPECT_FLOAT_EQ(orders[1].score, 11101.0f);
}

} // namespace spawn_action_test
} // namespace qrn
