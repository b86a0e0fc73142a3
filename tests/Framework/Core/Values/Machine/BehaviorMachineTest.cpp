/*
 * Builds small trees of state data, constructs a BehaviorMachine from each and drives it with
 * raised inputs, direct switches and deferred requests. Raising an input just sets a condition
 * bit; the state moves when Update finds a transition whose bit is raised, and a stealing
 * transition clears that bit. A child may itself be a machine with its own initial state and
 * transitions, in which case names and inputs are resolved through the nesting. The tests look at
 * the current name, the remaining bits and the order of enter and exit callbacks.
 */
#include "Framework/Code/Common/Core/BehaviorMachine.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qrn {
namespace {

using Data = BehaviorMachineState::StateCreationData;
using DataPtr = std::shared_ptr<Data>;

// Stores each transition under its input name in the order given. That order must be kept, because
// it decides which of several raised transitions is taken.
DataPtr State(const std::string& name, std::vector<BehaviorMachineState::Transition> transitions = {})
{
    auto d = std::make_shared<Data>();
    d->name = name;
    for (auto& t : transitions)
        d->transitions.emplace_back(t.input, t);
    return d;
}

// Starts from a plain state, so a machine can carry transitions of its own and be left like any
// other state. The children are shared pointers, which lets a test keep a handle on one and still
// change it before the BehaviorMachine is built.
DataPtr Machine(const std::string& name, const std::string& initial, std::vector<DataPtr> children,
                std::vector<BehaviorMachineState::Transition> transitions = {})
{
    auto d = State(name, std::move(transitions));
    d->initialState = initial;
    d->children = std::move(children);
    return d;
}

// Records every enter and exit callback as text.
struct Journal
{
    std::vector<std::string> lines;
    // Hooks the given data and, by recursion, its whole subtree. Call it before building the
    // BehaviorMachine, since construction already enters the initial state. The callbacks capture
    // this journal's address, so it has to stay alive and in place while they can run.
    void Watch(Data& d)
    {
        d.enter = [this](BehaviorMachineState& s, BehaviorMachineState* prev) {
            lines.push_back("enter " + s.GetName() + (prev ? " from " + prev->GetName() : ""));
        };
        d.exit = [this](BehaviorMachineState& s, BehaviorMachineState& next) {
            lines.push_back("exit " + s.GetName() + " to " + next.GetName());
        };
        for (auto& c : d.children)
            Watch(*c);
    }
};

TEST(BehaviorMachine, StealingAndNonStealingTransitions)
{
    for (bool steal : {true, false}) {
        SCOPED_TRACE(steal ? "steal" : "keep");
        const auto root = Machine("root", "A", {State("A", {{"Go", "B", steal}}), State("B")});
        Journal journal;
        journal.Watch(*root);
        BehaviorMachine m(*root);
        // The root is hooked as well but leaves no line here. A is entered with a null previous
        // state, hence no "from" part.
        EXPECT_EQ(journal.lines, std::vector<std::string>{"enter A"});
        EXPECT_EQ(m.GetName(), "A");

        m.SetCondition("Go");
        EXPECT_TRUE(m.Update());
        EXPECT_EQ(m.GetName(), "B");
        EXPECT_EQ(journal.lines, (std::vector<std::string>{"enter A", "exit A to B", "enter B from A"}));
        EXPECT_EQ(m.GetConditionBits() != 0, !steal);
        // B has no transition on Go: nothing changes, an unstolen bit stays raised.
        EXPECT_FALSE(m.Update());
        EXPECT_EQ(m.GetName(), "B");
        EXPECT_EQ(m.GetConditionBits() != 0, !steal);
    }
}

TEST(BehaviorMachine, FirstRaisedTransitionInOrderWins)
{
    const auto root = Machine("root", "A", {State("A", {{"X", "B", true}, {"Y", "C", true}}), State("B"), State("C")});
    BehaviorMachine m(*root);
    // Raised in the opposite order to A's list: X still wins because it is listed first, not
    // because of when it was raised.
    m.SetCondition("Y");
    m.SetCondition("X");
    EXPECT_TRUE(m.Update());
    EXPECT_EQ(m.GetName(), "B");
    // Y is still raised but B has no transition on it.
    EXPECT_TRUE(m.TestCondition("Y", false));
    // No transition uses this name, so raising it leaves nothing that a later test could find.
    m.SetCondition("Unknown");
    EXPECT_FALSE(m.TestCondition("Unknown", true));
}

TEST(BehaviorMachine, EmptyDestinationStillStealsItsInput)
{
    const auto root = Machine("root", "A", {State("A", {{"X", "", true}, {"X2", "B", false}}), State("B")});
    BehaviorMachine m(*root);
    // X leads nowhere, so Update reports no change, yet the bit is cleared because the transition
    // steals.
    m.SetCondition("X");
    EXPECT_FALSE(m.Update());
    EXPECT_EQ(m.GetName(), "A");
    EXPECT_EQ(m.GetConditionBits(), 0u);
}

TEST(BehaviorMachine, NestedMachinesSeeAndStealOuterInputs)
{
    const auto inner = Machine("Combat", "Idle", {State("Idle", {{"Fire", "Shoot", true}}), State("Shoot")});
    const auto root = Machine("root", "Walk", {State("Walk", {{"Engage", "Combat", true}}), inner});
    BehaviorMachine m(*root);
    m.SetCondition("Engage");
    EXPECT_TRUE(m.Update());
    EXPECT_EQ(m.GetName(), "Idle"); // the innermost current state
    m.SetCondition("Fire");         // raised on the outer machine
    EXPECT_TRUE(m.Update());
    EXPECT_EQ(m.GetName(), "Shoot");
    // Both stealing transitions, the outer Engage and the inner Fire, cleared their bits in the
    // outer machine's mask.
    EXPECT_EQ(m.GetConditionBits(), 0u);
}

TEST(BehaviorMachine, ResetOnEnterDecidesWhereANestedMachineResumes)
{
    for (bool reset : {true, false}) {
        SCOPED_TRACE(reset ? "reset" : "resume");
        // Leave belongs to the nested machine itself rather than to I1 or I2, so it applies
        // whichever inner state is current.
        const auto inner =
            Machine("Inner", "I1", {State("I1", {{"Next", "I2", true}}), State("I2")}, {{"Leave", "Out", true}});
        inner->resetOnEnter = reset;
        const auto root = Machine("root", "Out", {State("Out", {{"In", "Inner", true}}), inner});
        BehaviorMachine m(*root);
        m.SetCondition("In");
        m.Update();
        m.SetCondition("Next");
        m.Update();
        EXPECT_EQ(m.GetName(), "I2");
        m.SetCondition("Leave");
        m.Update();
        EXPECT_EQ(m.GetName(), "Out");
        m.SetCondition("In");
        m.Update();
        // The machine was left while in I2. Entering again goes back to the initial I1 with
        // resetOnEnter, and otherwise carries on in I2.
        EXPECT_EQ(m.GetName(), reset ? "I1" : "I2");
    }
}

TEST(BehaviorMachine, SwitchRequestAndValues)
{
    auto a = State("A");
    a->value = 10;
    auto b = State("B");
    b->value = 20;
    const auto root = Machine("root", "A", {a, b});
    Journal journal;
    journal.Watch(*root);
    BehaviorMachine m(*root);
    EXPECT_EQ(m.GetValue(), 10u);
    m.SwitchState("A"); // the current state's own name: no callback
    EXPECT_EQ(journal.lines.size(), 1u);
    EXPECT_TRUE(m.HasState("B"));
    EXPECT_FALSE(m.HasState("Z"));

    // A request is only noted here; the name stays A until the next Update carries it out.
    m.RequestState("B");
    EXPECT_EQ(m.GetName(), "A");
    EXPECT_TRUE(m.Update());
    EXPECT_EQ(m.GetName(), "B");
    EXPECT_EQ(m.GetValue(), 20u);
    // GetValue returns a reference into the current state, so assigning through it changes the
    // stored value.
    m.GetValue() = 21;
    EXPECT_EQ(m.GetValue(), 21u);
    // The request was used up by the earlier Update, so there is nothing left to do.
    EXPECT_FALSE(m.Update());
}

TEST(BehaviorMachine, UnknownNamesAreIgnored)
{
    const auto root = Machine("root", "A", {State("A", {{"Go", "Nowhere", true}, {"Go2", "B", true}}), State("B")});
    BehaviorMachine m(*root);
    m.SwitchState("Nowhere");
    EXPECT_EQ(m.GetName(), "A");
    m.RequestState("Nowhere");
    EXPECT_FALSE(m.Update());
    EXPECT_EQ(m.GetName(), "A");
    EXPECT_FALSE(m.HasState("Nowhere"));
    // The transition on Go matches, but its destination does not exist, so the machine stays in A
    // and Update reports no change.
    m.SetCondition("Go");
    EXPECT_FALSE(m.Update());
    EXPECT_EQ(m.GetName(), "A");

    // A machine whose initial state does not exist has no current state.
    const auto broken = Machine("root", "Missing", {State("A")});
    BehaviorMachine b(*broken);
    EXPECT_EQ(b.GetCurrentState(), nullptr);
    b.SetCondition("Go");
    EXPECT_FALSE(b.Update());
    // Having no current state is not final: a switch to a name that exists gives the machine one.
    b.SwitchState("A");
    EXPECT_EQ(b.GetName(), "A");
}

TEST(BehaviorMachine, CycleOfKeptInputsEndsTheUpdate)
{
    // Neither transition steals, so Go stays raised and each state immediately sends the machine
    // to the other. Only the limit of kMaxTransitionsPerUpdate ends the Update.
    const auto root = Machine("root", "A", {State("A", {{"Go", "B", false}}), State("B", {{"Go", "A", false}})});
    BehaviorMachine m(*root);
    m.SetCondition("Go");
    EXPECT_TRUE(m.Update()); // returns instead of looping for ever
    EXPECT_TRUE(m.TestCondition("Go", false));
    // Even steps of the cycle end where it started.
    EXPECT_EQ(m.GetName(), BehaviorMachine::kMaxTransitionsPerUpdate % 2 == 0 ? "A" : "B");
}

TEST(BehaviorMachine, ThirtyThreeInputsShareBits)
{
    std::vector<BehaviorMachineState::Transition> transitions;
    // Just in0 leads to B; the other 32 inputs have no destination. Reaching B therefore shows
    // that in0's transition fired.
    for (int i = 0; i < 33; ++i)
        transitions.push_back({"in" + std::to_string(i), i == 0 ? "B" : "", true});
    const auto root = Machine("root", "A", {State("A", transitions), State("B")});
    BehaviorMachine m(*root);
    m.SetCondition("in32"); // index 32 shares bit 0 with in0
    // Passing false tests the bit without clearing it, so it is still raised for the Update below.
    EXPECT_TRUE(m.TestCondition("in0", false));
    EXPECT_TRUE(m.Update());
    EXPECT_EQ(m.GetName(), "B");
}

} // namespace
} // namespace qrn
