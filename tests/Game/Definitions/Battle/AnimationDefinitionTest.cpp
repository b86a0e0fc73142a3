/*
 * Checks how animation state machines are read from XML and turned into machines that run. Small
 * string builders compose the elements, and the parsing tests hand them to shared helpers that
 * compare loaded fields or the load error. The fixture tests go a step further: they load elements
 * into the definition table, call BuildAnimationMachines to turn the table into templates, then
 * drive a BehaviorMachine made from a template with SetCondition followed by Update. Loading has
 * to come before building, because the templates are made from what the table holds at that
 * moment. The table and the templates outlive a single test, so the fixture empties both before
 * and after.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace animation_definition_test {

using A = AnimationDefinition;
using test::Element;

// An animation element; its Name child doubles as the machine name.
std::string Machine(const std::string& name, const std::string& initial, const std::string& states,
                    const std::string& attributes = "")
{
    // The arguments are joined as raw XML without escaping, so they must be well formed already.
    // That also lets a case slip extra child elements in through the states argument.
    return Element<A>(name, "<InitialState>" + initial + "</InitialState>" + states, attributes);
}

// Attributes come in as one raw string so that a case can leave out Name, State or Machine and see
// which default is filled in. The second argument goes into the element body unchanged, so it
// carries Property elements as well as transitions.
std::string State(const std::string& attributes, const std::string& transitions = "")
{
    return "<State " + attributes + ">" + transitions + "</State>";
}

// The extra text is glued on right behind the closing quote of Destination, so it must begin with
// a space, as the StealInput case does; otherwise the attributes would run together and the XML
// would be malformed.
std::string Transition(const std::string& input, const std::string& destination, const std::string& extra = "")
{
    return "<Transition Input=\"" + input + "\" Destination=\"" + destination + "\"" + extra + "/>";
}

TEST(AnimationDefinition, StatesAndTransitionsLoadFromTheirElements)
{
    test::RunFieldCases<A>({
        {"state names default to each other",
         Machine("T", "idle",
                 State("Machine=\"walker\"") + State("Name=\"idle\"") +
                     State("Name=\"hit\" State=\"hurt\" ResetOnEnter=\"1\"")),
         [](const A& d) {
             EXPECT_EQ(d.MachineName, "T");
             EXPECT_EQ(d.InitialState, "idle");
             ASSERT_EQ(d.States.size(), 3u);
             // The first state gives nothing but Machine="walker", so both its name and its
             // animation state fall back to that word.
             EXPECT_EQ(d.States[0].Name, "walker");
             EXPECT_EQ(d.States[0].State, "walker");
             EXPECT_EQ(d.States[0].Machine, "walker");
             // The fallback does not run the other way: a state with just a Name uses it for State
             // too, but its Machine stays empty, which marks it as running no nested machine.
             EXPECT_EQ(d.States[1].State, "idle");
             EXPECT_EQ(d.States[1].Machine, "");
             EXPECT_FALSE(d.States[1].ResetOnEnter);
             // An explicit State wins over the name: the state called "hit" plays "hurt".
             EXPECT_EQ(d.States[2].State, "hurt");
             EXPECT_TRUE(d.States[2].ResetOnEnter);
         }},
        {"transitions steal their input unless told not to",
         Machine("T", "a",
                 State("Name=\"a\"", Transition("go", "b") + Transition("look", "c", " StealInput=\"0\"")) +
                     State("Name=\"b\"") + "<Ignored/>"),
         [](const A& d) {
             // The load also has to get past the unknown Ignored element that follows the states.
             ASSERT_EQ(d.States[0].Transitions.size(), 2u);
             EXPECT_EQ(d.States[0].Transitions[0].Input, "go");
             EXPECT_EQ(d.States[0].Transitions[0].Destination, "b");
             // No StealInput attribute was written for "go", so true is the default; "look" writes
             // 0 and turns it off.
             EXPECT_TRUE(d.States[0].Transitions[0].StealInput);
             EXPECT_FALSE(d.States[0].Transitions[1].StealInput);
         }},
        {"state properties", Machine("T", "a", State("Name=\"a\"", "<Property Loop=\"1\"/>")),
         [](const A& d) { EXPECT_EQ(d.States[0].Properties.GetInt("Loop", 0), 1); }},
        {"an override appends its states",
         Machine("T", "a", State("Name=\"a\"")) +
             Machine("T", "b", State("Name=\"b\"") + State("Name=\"c\""), " Override=\"1\""),
         [](const A& d) {
             // The second element has the same name and Override="1", so it changes the first
             // entry. A single value such as InitialState is replaced, a becoming b, while the
             // state list grows: one state plus two gives three, with the old one in front.
             EXPECT_EQ(d.InitialState, "b");
             ASSERT_EQ(d.States.size(), 3u);
             EXPECT_EQ(d.States[0].Name, "a");
             EXPECT_EQ(d.States[2].Name, "c");
         }},
        {"a template's states come first",
         Machine("Base", "a", State("Name=\"a\""), " Abstract=\"1\"") +
             Element<A>("T", "<Template>Base</Template><InitialState>b</InitialState>" + State("Name=\"b\"")),
         [](const A& d) {
             // The entry keeps its own name rather than the template's "Base", and its own
             // InitialState replaces the inherited "a", although the state lists are joined.
             EXPECT_EQ(d.MachineName, "T");
             EXPECT_EQ(d.InitialState, "b");
             ASSERT_EQ(d.States.size(), 2u);
             EXPECT_EQ(d.States[0].Name, "a");
             EXPECT_EQ(d.States[1].Name, "b");
         }},
    });
}

TEST(AnimationDefinition, RequiredElementsAndAttributes)
{
    // Each case leaves out one required item. The builders write InitialState, Input and
    // Destination themselves, so the faulty parts are spelled out by hand here.
    const struct
    {
        std::string Elements;
        std::string Message;
    } cases[] = {
        {Element<A>("T", State("Name=\"a\"")), "Missing node: /Animations/Animation/InitialState"},
        {Machine("T", "a", State("Name=\"a\"", "<Transition Destination=\"b\"/>")),
         "Missing attribute: /Animations/Animation/State/Transition/@Input"},
        {Machine("T", "a", State("Name=\"a\"", "<Transition Input=\"go\"/>")),
         "Missing attribute: /Animations/Animation/State/Transition/@Destination"},
    };
    // Just the end of the message is compared, so whatever the error puts before the reason may
    // change without breaking this test.
    for (const auto& c : cases)
        EXPECT_THAT(test::LoadError<A>(c.Elements), ::testing::EndsWith("reason: " + c.Message));
}

TEST(AnimationMarkerDefinition, ActorPropertyWords)
{
    using M = AnimationMarkerDefinition;
    // The words are matched by case: "walksound" is not recognised and leaves the template's
    // ClimbSound in place, while "WalkSound" replaces it. Both cases start from a template with
    // ClimbSound, so that a kept value can be told apart from a changed one.
    test::RunFieldCases<M>({
        {"climb sound",
         Element<M>("T", "<ActorProperty>ClimbSound</ActorProperty><ResetTime>0.5</ResetTime>"
                         "<FrameSkipCount>2</FrameSkipCount><MinRepeatTime>0.25</MinRepeatTime>"),
         [](const M& d) {
             EXPECT_EQ(d.ActorProperty, MarkerActorProperty::ClimbSound);
             EXPECT_FLOAT_EQ(d.ResetTime, 0.5f);
             EXPECT_EQ(d.FrameSkipCount, 2);
             EXPECT_FLOAT_EQ(d.MinRepeatTime, 0.25f);
         }},
        {"an unknown word keeps the previous value",
         test::FromTemplate<M>("<ActorProperty>ClimbSound</ActorProperty>", "<ActorProperty>walksound</ActorProperty>"),
         [](const M& d) { EXPECT_EQ(d.ActorProperty, MarkerActorProperty::ClimbSound); }},
        {"walk sound",
         test::FromTemplate<M>("<ActorProperty>ClimbSound</ActorProperty>", "<ActorProperty>WalkSound</ActorProperty>"),
         [](const M& d) { EXPECT_EQ(d.ActorProperty, MarkerActorProperty::WalkSound); }},
        {"an override keeps unnamed values",
         test::WithOverride<M>("<ActorProperty>ClimbSound</ActorProperty><ResetTime>2</ResetTime>",
                               "<FrameSkipCount>3</FrameSkipCount>"),
         [](const M& d) {
             // The override names FrameSkipCount alone, so the sound and the reset time of 2 must
             // survive from the first element.
             EXPECT_EQ(d.ActorProperty, MarkerActorProperty::ClimbSound);
             EXPECT_FLOAT_EQ(d.ResetTime, 2.0f);
             EXPECT_EQ(d.FrameSkipCount, 3);
         }},
    });
}

// Gives each test an empty definition table and no built machines. Clearing in SetUp guards
// against leftovers of earlier tests, and clearing in TearDown keeps these made-up machines away
// from later ones.
class AnimationMachines : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetAnimationMachines();
        test::ClearTable<A>();
    }
    void TearDown() override
    {
        ResetAnimationMachines();
        test::ClearTable<A>();
    }

    // Lists the table's entries in table order, in the form taken by the BuildAnimationMachines
    // overload with an explicit output map. The pointers refer to the table's own entries, so use
    // them before the table is cleared or loaded again. An empty table gives an empty list.
    std::vector<const StateMachineDefinition*> Definitions() const
    {
        std::vector<const StateMachineDefinition*> definitions;
        const auto& table = TableOf<A>();
        for (size_t i = 0; i < table.size(); ++i)
            definitions.push_back(&table.At(i));
        return definitions;
    }
};

// A unit machine whose body state runs a walker machine that is defined after it.
const std::string kUnitAndWalker =
    Machine("unit", "body",
            State("Name=\"body\" Machine=\"walker\"", Transition("die", "dead")) + State("Name=\"dead\"")) +
    Machine("walker", "stand",
            State("Name=\"stand\"", Transition("move", "walk")) + State("Name=\"walk\"", Transition("stop", "stand")));

TEST_F(AnimationMachines, NestedMachinesResolveWhateverTheirOrder)
{
    test::LoadElements<A>(kUnitAndWalker);
    BuildAnimationMachines();
    const AnimationMachineTemplates& templates = GetAnimationMachineTemplates();
    ASSERT_EQ(templates.size(), 2u);

    BehaviorMachine machine(*templates.at("unit"));
    // The unit starts in "body", which runs the walker, and the walker starts in "stand".
    EXPECT_EQ(machine.GetName(), "stand"); // the innermost current state
    // "move" is a transition of the walker's "stand", so the inner machine steps to "walk" while
    // the outer one stays in "body".
    machine.SetCondition("move");
    EXPECT_TRUE(machine.Update());
    EXPECT_EQ(machine.GetName(), "walk");
    // The walker's "walk" knows just "stop", so "die" has to be answered by the outer state
    // "body". Leaving "body" drops the nested machine, and the name comes from the outer level
    // again.
    machine.SetCondition("die");
    EXPECT_TRUE(machine.Update());
    EXPECT_EQ(machine.GetName(), "dead");

    // The inner try checks the text of the exception and then throws it again, because
    // EXPECT_THROW must still see it leave the block.
    EXPECT_THROW(
        {
            try {
                templates.at("door");
            } catch (const std::out_of_range& error) {
                EXPECT_STREQ(error.what(), "qrn::unordered_map::at");
                throw;
            }
        },
        std::out_of_range);
}

TEST_F(AnimationMachines, AnUnknownMachineGetsAnEmptyMachineReserved)
{
    // Two states name the missing machine, so that the test can show it is reported and reserved
    // once, for the first user, and not once per state.
    test::LoadElements<A>(Machine("unit", "body",
                                  State("Name=\"body\" Machine=\"flyer\"", Transition("die", "dead")) +
                                      State("Name=\"dead\" Machine=\"flyer\"")));
    std::vector<std::string> lines;
    {
        // The capture lives in its own block around the build, and the lines are copied out before
        // it ends.
        qrn::testing::LogCapture log;
        BuildAnimationMachines();
        lines = log.Lines();
    }
    // Logged once, with the file, the missing name and the state that runs it.
    EXPECT_EQ(lines, std::vector<std::string>{"Definitions: Animations: Definitions/animations.xml: 'flyer' has no "
                                              "definition; state 'body' of 'unit' runs an empty machine"});

    const AnimationMachineTemplates& templates = GetAnimationMachineTemplates();
    // The missing name gets a real entry in the map, so looking it up with at() works like any
    // other name; it merely has no children.
    ASSERT_EQ(templates.count("flyer"), 1u);
    EXPECT_TRUE(templates.at("flyer")->children.empty());
    EXPECT_EQ(templates.at("flyer")->name, "flyer");

    // The states that run it behave as plain states.
    BehaviorMachine machine(*templates.at("unit"));
    // With no inner state to report, the name falls back to the outer state, not to "flyer".
    EXPECT_EQ(machine.GetName(), "body");
    machine.SetCondition("die");
    EXPECT_TRUE(machine.Update());
    EXPECT_EQ(machine.GetName(), "dead");
}

// The animation a state plays and its properties reach the running machine, nested states included.
TEST_F(AnimationMachines, StatesKeepTheirAnimationAndProperties)
{
    // "body" and "stand" have a State that differs from their name, while "dead" and "walk" leave
    // it out and fall back to the name, so both routes are covered on the outer and the nested
    // machine.
    test::LoadElements<A>(
        Machine("unit", "body",
                State("Name=\"body\" Machine=\"walker\" State=\"body_anim\"", "<Property Channel=\"1\"/>") +
                    State("Name=\"dead\"", "<Property PlaybackMode=\"OnceStop\"/>")) +
        Machine("walker", "stand",
                State("Name=\"stand\" State=\"idle_loop\"", Transition("move", "walk") + "<Property Restart=\"1\"/>") +
                    State("Name=\"walk\"", "<Property MovementSpeed=\"2.5\"/>")));
    BuildAnimationMachines();
    const AnimationMachineTemplates& templates = GetAnimationMachineTemplates();

    const struct
    {
        const char* Machine;
        // Index into the template's children, which follow the order of the State elements: for
        // "unit", 0 is "body" and 1 is "dead".
        std::size_t Child;
        const char* Name;
        const char* State;
        const char* Property;
        const char* Value;
    } cases[] = {
        {"unit", 0, "body", "body_anim", "Channel", "1"},
        {"unit", 1, "dead", "dead", "PlaybackMode", "OnceStop"},
        {"walker", 0, "stand", "idle_loop", "Restart", "1"},
        {"walker", 1, "walk", "walk", "MovementSpeed", "2.5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The cast is unchecked. It relies on the children of animation templates being
        // AnimationStateRecord objects, which carry the animation and properties on top of the
        // plain state record.
        const auto& record = static_cast<const AnimationStateRecord&>(*templates.at(c.Machine)->children.at(c.Child));
        EXPECT_EQ(record.name, c.Name);
        EXPECT_EQ(record.State, c.State);
        const Variant* value = record.Properties.Find(c.Property);
        // Stops the test before a missing property is dereferenced on the next line.
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->ToString(), c.Value);
    }

    // The checks above read the templates; from here on the same data is looked up through the
    // states of a running machine.
    BehaviorMachine machine(*templates.at("unit"));
    const BehaviorMachineState* body = machine.GetCurrentState();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(GetAnimationStateRecord(*body).State, "body_anim");
    // "body" runs the walker, so the state is itself a machine and can be cast to reach its
    // current inner state. The cast is unchecked and rests on that.
    const BehaviorMachineState* inner = static_cast<const BehaviorMachine*>(body)->GetCurrentState();
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(GetAnimationStateRecord(*inner).State, "idle_loop");
    EXPECT_EQ(GetAnimationStateRecord(*inner).Properties.GetInt("Restart", 0), 1);
}

// "walker" is run by two machines, one defined before it, and "walker" itself runs "legs", defined
// last: every user holds a whole tree of its own.
TEST_F(AnimationMachines, EveryUserOfANestedMachineHoldsItsOwnDeepCopy)
{
    test::LoadElements<A>(
        Machine("unit", "body",
                State("Name=\"body\" Machine=\"walker\" ResetOnEnter=\"1\"", Transition("die", "dead")) +
                    State("Name=\"dead\"")) +
        Machine("walker", "stand", State("Name=\"stand\" Machine=\"legs\"") + State("Name=\"walk\"")) +
        Machine("drone", "hover", State("Name=\"hover\" Machine=\"walker\"")) +
        Machine("legs", "still", State("Name=\"still\"", Transition("step", "still"))));
    BuildAnimationMachines();
    const AnimationMachineTemplates& templates = GetAnimationMachineTemplates();

    // These references point into the shared template map, so they hold until the templates are
    // reset or rebuilt.
    const auto& unitBody = *templates.at("unit")->children.at(0);
    const auto& droneHover = *templates.at("drone")->children.at(0);
    const auto& walker = *templates.at("walker");
    // The flag comes from the state that runs the machine, not from the walker: the unit's state
    // sets it, the drone's does not.
    EXPECT_TRUE(unitBody.resetOnEnter);
    EXPECT_FALSE(droneHover.resetOnEnter);
    // A state that runs a machine takes over that machine's initial state, here the walker's
    // "stand".
    EXPECT_EQ(unitBody.initialState, "stand");
    // The nested machine's root has no transitions of its own: only the state's follow.
    ASSERT_EQ(unitBody.transitions.size(), 1u);
    // Each transition is a pair, and its second part holds the destination.
    EXPECT_EQ(unitBody.transitions[0].second.destination, "dead");

    // Same shape, three levels down, but no record shared.
    for (const auto* copy : {&unitBody, &droneHover}) {
        ASSERT_EQ(copy->children.size(), 2u);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(copy->children[i]->name, walker.children[i]->name);
            // The children are pointers, so inequality here means a separate object, while the
            // line above has shown that the name is the same.
            EXPECT_NE(copy->children[i], walker.children[i]);
        }
        ASSERT_EQ(copy->children[0]->children.size(), 1u);
        EXPECT_EQ(copy->children[0]->children[0]->name, "still");
        EXPECT_NE(copy->children[0]->children[0], walker.children[0]->children[0]);
        // Compared with the "legs" entry as well as with the walker's copy: copying the walker but
        // sharing its "legs" would pass the earlier checks on the upper level and fail here.
        EXPECT_NE(copy->children[0]->children[0], templates.at("legs")->children[0]);
    }
    EXPECT_NE(unitBody.children[0], droneHover.children[0]);

    // Changing one copy reaches neither the entry nor the other user.
    unitBody.children[0]->children[0]->transitions.clear();
    // unitBody is a const reference, yet the records can be edited, because const covers the
    // pointers in children and not what they point to.
    unitBody.children[1]->name = "run";
    // "still" was defined with one transition, "step", so a count of 1 shows that clearing the
    // unit's copy did not reach this one.
    EXPECT_EQ(droneHover.children[0]->children[0]->transitions.size(), 1u);
    EXPECT_EQ(walker.children[0]->children[0]->transitions.size(), 1u);
    EXPECT_EQ(templates.at("legs")->children[0]->transitions.size(), 1u);
    EXPECT_EQ(droneHover.children[1]->name, "walk");
    EXPECT_EQ(walker.children[1]->name, "walk");

    // The copies still run: the drone's innermost state is the legs' one.
    BehaviorMachine machine(*templates.at("drone"));
    // The start state is followed down through three levels: "hover" runs the walker, its "stand"
    // runs the legs, and those start in "still".
    EXPECT_EQ(machine.GetName(), "still");
}

TEST_F(AnimationMachines, MachinesThatRunThemselvesAreRejected)
{
    // The state of "a" runs "b" and the state of "b" runs "a". Since nested machines are copied
    // into their users, such a loop has no finite result and must be refused.
    test::LoadElements<A>(Machine("a", "x", State("Name=\"x\" Machine=\"b\"")) +
                          Machine("b", "y", State("Name=\"y\" Machine=\"a\"")));
    // A local map receives the result, so that its content can be examined after the exception.
    AnimationMachineTemplates templates;
    EXPECT_THROW(BuildAnimationMachines(Definitions(), templates), AssertReleaseError);
    // A failed build must not leave half of its machines in the caller's map.
    EXPECT_TRUE(templates.empty());
}

} // namespace animation_definition_test
} // namespace qrn
