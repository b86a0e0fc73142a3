/*
 * Runs the engine's script nodes inside small real graphs and compares the outputs they give step
 * by step. Chain leads a settable source through the node under test to a probe, while
 * AlternateChain spreads one Alternate over four port probes. Node state carries over from one Run
 * to the next on the same chain, so the order of SetInput and Run calls is part of what is
 * expected. The times traced below rest on a step of 0.5 s. The setting tests share a
 * SettingsHandler held by their fixture, and the last test compares a graph with its saved and
 * reloaded copy.
 */
#include <gtest/gtest.h>

#include "Framework/Code/Common/Engine/Script/ScriptNodeAlternate.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeAlways.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "tests/Framework/Engine/Script/ScriptTestGraph.h"

namespace qrn::test {
namespace {

// source -> node under test -> probe; the probe's record is the node's output per step.
struct Chain
{
    // The source gives true until SetInput says otherwise, so a test that never calls it holds the
    // input true throughout.
    explicit Chain(std::string_view type, const PropertyMap& properties = {})
    {
        source = t.Source();
        node = t.Add(type, properties);
        probe = t.Probe();
        t.Connect(source, node);
        t.Connect(node, probe);
    }
    void SetInput(bool value) { t.Get<TestSourceNode>(source).value = value; }
    // Returns only what the probe recorded during these steps, so a second Run goes on from the
    // state the first one left. The probe adds an entry only when it is evaluated; a step in which
    // it did not run would make the result shorter than the step count.
    std::vector<bool> Run(int steps, float step = kStep)
    {
        const std::size_t before = t.ProbeAt(probe).seen.size();
        for (int i = 0; i < steps; ++i)
            t.graph->Update(step);
        const std::vector<bool>& seen = t.ProbeAt(probe).seen;
        return {seen.begin() + std::ptrdiff_t(before), seen.end()};
    }

    TestGraph t;
    std::int32_t source = 0;
    std::int32_t node = 0;
    std::int32_t probe = 0;
};

using Outputs = std::vector<bool>;

TEST(EngineScriptNodesTest, RegistrationMakesEveryEngineType)
{
    RegisterEngineScriptNodes();
    for (const char* type : {"Always", "Toggle", "Comment", "Delay", "Cooldown", "SettingSet", "SettingIncrease",
                             "SettingEquals", "Once", "Alternate", "And", "Or", "Not", "Xor"})
        EXPECT_NE(CreateScriptNodeByType(type), nullptr) << type;
}

// A count of 1 gives one true step and then false, with the counter resting at -1 once it is used
// up. Without the property the node never runs out. The spent node still writes its output, which
// is why its probe has three entries and not one.
TEST(EngineScriptNodesTest, AlwaysFiresForItsTriggerCount)
{
    TestGraph t;
    const std::int32_t once = t.Add("Always", TestGraph::Props({{"Trigger Count", "1"}}));
    const std::int32_t forever = t.Add("Always");
    const std::int32_t probeOnce = t.Probe();
    const std::int32_t probeForever = t.Probe();
    t.Connect(once, probeOnce);
    t.Connect(forever, probeForever);
    for (int i = 0; i < 3; ++i)
        t.graph->Update(kStep);
    EXPECT_EQ(t.ProbeAt(probeOnce).seen, (Outputs{true, false, false}));
    EXPECT_EQ(t.ProbeAt(probeForever).seen, (Outputs{true, true, true}));
    EXPECT_EQ(t.Get<ScriptNodeAlways>(once).GetCount(), -1);
}

// A Toggle flips on a true input in each step, not on a change from false to true. With Toggleable
// off, the first flip is final: a node that starts off stays on, and one that starts on stays off.
TEST(EngineScriptNodesTest, AHeldToggleFlipsEveryStepUnlessItMayToggleOnlyOnce)
{
    Chain free("Toggle");
    EXPECT_EQ(free.Run(4), (Outputs{true, false, true, false}));
    Chain once("Toggle", TestGraph::Props({{"Toggleable", "false"}}));
    EXPECT_EQ(once.Run(4), (Outputs{true, true, true, true}));
    Chain startsOn("Toggle", TestGraph::Props({{"On", "true"}, {"Toggleable", "false"}}));
    EXPECT_EQ(startsOn.Run(2), (Outputs{false, false}));
}

// The step that starts the delay already counts. From 1.5 s the three steps leave 1.0, 0.5 and 0,
// so the output is true in the third step, and only there.
TEST(EngineScriptNodesTest, ADelayFiresOnceItsTimeHasPassedAndRestartsOnATrueInput)
{
    Chain c("Delay", TestGraph::Props({{"Delay", "1.5"}}));
    EXPECT_EQ(c.Run(1), (Outputs{false}));
    c.SetInput(false);
    EXPECT_EQ(c.Run(3), (Outputs{false, true, false}));
    // A true input while counting starts over from the full time.
    c.SetInput(true);
    c.Run(1);
    c.SetInput(false);
    c.Run(1);
    // By now 0.5 s is left, so without the restart this step would fire. Instead the time goes
    // back to 1.5 s and the step leaves 1.0, which puts the firing two steps later.
    c.SetInput(true);
    EXPECT_EQ(c.Run(1), (Outputs{false}));
    c.SetInput(false);
    EXPECT_EQ(c.Run(3), (Outputs{false, true, false}));
}

TEST(EngineScriptNodesTest, ADelayOfZeroNeverFires)
{
    Chain c("Delay", TestGraph::Props({{"Delay", "0"}}));
    EXPECT_EQ(c.Run(3), (Outputs{false, false, false}));
}

// Four steps of 0.5 s use up the start time of 2.0, so the fourth fires; the period of 1.0 then
// allows every second step. The last firing is followed by three quiet steps, longer than the
// period, so the next true input fires at once.
TEST(EngineScriptNodesTest, ACooldownWaitsForItsStartThenForEachPeriod)
{
    Chain c("Cooldown", TestGraph::Props({{"Start", "2.0"}, {"Cooldown", "1.0"}}));
    EXPECT_EQ(c.Run(6), (Outputs{false, false, false, true, false, true}));
    c.SetInput(false);
    EXPECT_EQ(c.Run(3), (Outputs{false, false, false}));
    c.SetInput(true);
    EXPECT_EQ(c.Run(1), (Outputs{true}));
}

// A false input does not use up the single firing; the first true one does, and holding it true
// brings no second.
TEST(EngineScriptNodesTest, OnceFiresOnTheFirstTrueInputOnly)
{
    Chain c("Once");
    c.SetInput(false);
    EXPECT_EQ(c.Run(1), (Outputs{false}));
    c.SetInput(true);
    EXPECT_EQ(c.Run(3), (Outputs{true, false, false}));
}

// The two sources change before each Update, so a gate must judge the values written in that pass
// and keep nothing from the one before. With two inputs, Not is true only when both are false, and
// Comment passes on a true from either.
TEST(EngineScriptNodesTest, GatesCombineTheInputsOfThePass)
{
    const struct
    {
        const char* type;
        Outputs expected; // for the inputs (F,F), (F,T), (T,F), (T,T)
    } gates[] = {
        {"And", {false, false, false, true}},   {"Or", {false, true, true, true}},
        {"Not", {true, false, false, false}},   {"Xor", {false, true, true, false}},
        {"Comment", {false, true, true, true}},
    };
    for (const auto& gate : gates) {
        TestGraph t;
        const std::int32_t a = t.Source();
        const std::int32_t b = t.Source();
        const std::int32_t node = t.Add(gate.type);
        const std::int32_t probe = t.Probe();
        t.Connect(a, node);
        t.Connect(b, node);
        t.Connect(node, probe);
        // Bit 2 drives a and bit 1 drives b, so counting from 0 to 3 gives the input order that
        // the expected lists are written in.
        for (int bits = 0; bits < 4; ++bits) {
            t.Get<TestSourceNode>(a).value = (bits & 2) != 0;
            t.Get<TestSourceNode>(b).value = (bits & 1) != 0;
            t.graph->Update(kStep);
        }
        EXPECT_EQ(t.ProbeAt(probe).seen, gate.expected) << gate.type;
    }
}

// Four probes on the ports "out1" to "out4" and one on another contact.
struct AlternateChain
{
    explicit AlternateChain(const PropertyMap& properties, bool connectPorts = true)
    {
        source = t.Source();
        node = t.Add("Alternate", properties);
        t.Connect(source, node);
        if (connectPorts)
            for (const char* contact : {"out1", "out2", "out3", "out4"})
                ports.push_back(t.Probe()), t.Connect(node, ports.back(), contact);
        other = t.Probe();
        t.Connect(node, other, "out");
    }
    // The port that fired in each step, -1 for none.
    std::vector<int> Run(int steps)
    {
        // back() reads the newest entry of a port's probe, so a connected port must have been
        // written by the first step, with false when it is not its turn. If several ports were
        // true, the highest would be reported. With no ports connected the result is -1 for each
        // step.
        std::vector<int> fired;
        for (int i = 0; i < steps; ++i) {
            t.graph->Update(kStep);
            int port = -1;
            for (std::size_t p = 0; p < ports.size(); ++p)
                if (t.ProbeAt(ports[p]).seen.back())
                    port = int(p);
            fired.push_back(port);
        }
        return fired;
    }

    TestGraph t;
    std::int32_t source = 0;
    std::int32_t node = 0;
    std::vector<std::int32_t> ports;
    std::int32_t other = 0;
};

// Starting at port 2 with one cycle, the node fires 2 and 3 and is then spent, because a cycle
// ends after port 3 however late it began. Without Times it wraps from 3 to 0 and goes on.
TEST(EngineScriptNodesTest, AnAlternateFiresItsPortsInTurnForItsCycles)
{
    AlternateChain once(TestGraph::Props({{"Times", "1"}, {"Start", "2"}}));
    EXPECT_EQ(once.Run(4), (std::vector<int>{2, 3, -1, -1}));
    EXPECT_EQ(once.t.Get<ScriptNodeAlternate>(once.node).GetCyclesLeft(), -1);
    // A contact that is no port is never written.
    EXPECT_TRUE(once.t.ProbeAt(once.other).seen.empty());

    AlternateChain unlimited(TestGraph::Props({{"Start", "3"}}));
    EXPECT_EQ(unlimited.Run(6), (std::vector<int>{3, 0, 1, 2, 3, 0}));
}

// The start wraps around the four ports in both directions: 6 becomes 2, 4 becomes 0 and -1
// becomes 3. The index is checked before the first step, so the wrapping is already done when the
// properties are read.
TEST(EngineScriptNodesTest, AnAlternateStartIsTakenOntoItsFourPorts)
{
    for (const auto& [start, port] : {std::pair{"6", 2}, {"-1", 3}, {"4", 0}}) {
        AlternateChain c(TestGraph::Props({{"Start", start}}));
        EXPECT_EQ(c.t.Get<ScriptNodeAlternate>(c.node).GetPortIndex(), port) << start;
        EXPECT_EQ(c.Run(1), (std::vector<int>{port})) << start;
    }
}

// With no port to fire, the search for the next connected one has to end by itself. One Update is
// enough to reach the spent state of -1, even though no Times limit was given.
TEST(EngineScriptNodesTest, AnAlternateSkippingEmptyPortsWithNoneConnectedExhaustsAtOnce)
{
    AlternateChain c(TestGraph::Props({}), false);
    c.t.graph->Update(kStep);
    EXPECT_EQ(c.t.Get<ScriptNodeAlternate>(c.node).GetCyclesLeft(), -1);
    EXPECT_TRUE(c.t.ProbeAt(c.other).seen.empty());
}

// The nodes are never handed the settings object, they find it themselves, so it must exist while
// a chain runs. As a fixture member it is built anew for each test, and the values start again
// from 0 and "old".
class SettingNodesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settings.Declare("Test.Counter", "", Variant(0), SettingPersistence::Temporary, SettingVisibility::Internal);
        settings.Declare("Test.Name", "", Variant(std::string("old")), SettingPersistence::Temporary,
                         SettingVisibility::Internal);
    }

    SettingsHandler settings;
};

// Five steps with a held input raise the counter from 0 to 5; the two quiet steps leave it there
// and give false.
TEST_F(SettingNodesTest, SettingIncreaseAddsOnePerStepWithATrueInput)
{
    Chain c("SettingIncrease", TestGraph::Props({{"Setting", "Test.Counter"}}));
    EXPECT_EQ(c.Run(5), (Outputs(5, true)));
    EXPECT_EQ(settings.GetInt("Test.Counter"), 5);
    c.SetInput(false);
    EXPECT_EQ(c.Run(2), (Outputs{false, false}));
    EXPECT_EQ(settings.GetInt("Test.Counter"), 5);
}

// The same comparing node is run before and after the write, so its change to true comes from the
// setting. Its last step shows that a false input gives false even while the text matches.
TEST_F(SettingNodesTest, SettingSetWritesTheTextAndSettingEqualsComparesIt)
{
    Chain equals("SettingEquals", TestGraph::Props({{"Setting", "Test.Name"}, {"Value", "new"}}));
    EXPECT_EQ(equals.Run(1), (Outputs{false}));
    Chain set("SettingSet", TestGraph::Props({{"Setting", "Test.Name"}, {"Value", "new"}}));
    EXPECT_EQ(set.Run(1), (Outputs{true}));
    EXPECT_EQ(settings.GetString("Test.Name"), "new");
    EXPECT_EQ(equals.Run(1), (Outputs{true}));
    equals.SetInput(false);
    EXPECT_EQ(equals.Run(1), (Outputs{false}));
}

// Writing nodes pass their input on and must not create the setting, while SettingEquals finds
// nothing to compare with and gives false.
TEST_F(SettingNodesTest, AnUndeclaredSettingIsIgnoredButStillFires)
{
    Chain set("SettingSet", TestGraph::Props({{"Setting", "Test.Missing"}, {"Value", "1"}}));
    Chain increase("SettingIncrease", TestGraph::Props({{"Setting", "Test.Missing"}}));
    Chain equals("SettingEquals", TestGraph::Props({{"Setting", "Test.Missing"}, {"Value", ""}}));
    EXPECT_EQ(set.Run(1), (Outputs{true}));
    EXPECT_EQ(increase.Run(1), (Outputs{true}));
    EXPECT_EQ(equals.Run(1), (Outputs{false}));
    EXPECT_FALSE(settings.HasSetting("Test.Missing"));
}

// Every stateful type continues after a save where it stood: the loaded graph and the original
// give the same outputs from then on, and save the same bytes.
TEST(EngineScriptNodesTest, StateContinuesAcrossASave)
{
    const struct
    {
        const char* type;
        PropertyMap properties;
        // Steps run before the save, the first of them with a true input. The Delay of 2 s runs
        // two steps and so is saved with 1.0 s left.
        int before;
    } cases[] = {
        {"Toggle", TestGraph::Props({{"Toggleable", "0"}}), 1},
        {"Delay", TestGraph::Props({{"Delay", "2"}}), 2},
        {"Cooldown", TestGraph::Props({{"Start", "1"}, {"Cooldown", "1.5"}}), 3},
        {"Once", {}, 1},
        {"Alternate", TestGraph::Props({{"Times", "2"}, {"Start", "1"}}), 2},
        {"Comment", TestGraph::Props({{"Comment", "a note"}}), 1},
        {"SettingSet", TestGraph::Props({{"Setting", "A"}, {"Value", "b"}}), 1},
        {"SettingIncrease", TestGraph::Props({{"Setting", "A"}}), 1},
        {"SettingEquals", TestGraph::Props({{"Setting", "A"}, {"Value", "b"}}), 1},
    };
    for (const auto& c : cases) {
        Chain original(c.type, c.properties);
        original.t.Connect(original.node, original.t.Probe(), "out1");
        // One true input, then quiet steps: timers stop mid-count, latches hold.
        original.Run(1);
        original.SetInput(false);
        original.Run(c.before - 1);
        const std::vector<std::uint8_t> saved = SaveGraph(*original.t.graph);
        // Built without the properties, so the loaded node can only have them from the archive.
        Chain loaded(c.type);
        InputArchive in(saved);
        loaded.t.graph->Load(in);
        EXPECT_EQ(SaveGraph(*loaded.t.graph), saved) << c.type;
        // Both sources are set again by hand, so the two graphs get the same input whatever the
        // load restored.
        for (Chain* chain : {&original, &loaded})
            chain->t.Get<TestSourceNode>(chain->source).value = true;
        // One entry per node and step, in node order: four nodes over six steps give 24. Comparing
        // debug colours covers the whole graph, including the extra probe on "out1".
        std::vector<bool> a, b;
        for (int i = 0; i < 6; ++i) {
            original.t.graph->Update(kStep);
            loaded.t.graph->Update(kStep);
            for (const auto& node : original.t.graph->GetNodes())
                a.push_back(node->GetDebugColor() == ScriptNode::kTrueColor);
            for (const auto& node : loaded.t.graph->GetNodes())
                b.push_back(node->GetDebugColor() == ScriptNode::kTrueColor);
        }
        EXPECT_EQ(a, b) << c.type;
    }
}

} // namespace
} // namespace qrn::test
