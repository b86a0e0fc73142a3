/*
 * Checks that a script graph survives saving and loading, and that damaged data is refused with a
 * known error instead of giving a broken graph. One group of tests saves real graphs and compares
 * the loaded ones. The other starts from ValidGraph, spoils one field, turns the record into bytes
 * with Write and passes them to LoadError, which gives the error text or an empty string when the
 * load succeeds. Write has to follow the order in which the graph's own Load reads, or the spoiled
 * field would not be the one that fails.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Framework/Code/Common/Engine/Script/ScriptNodeAlternate.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeTimers.h"
#include "tests/Framework/Engine/Script/ScriptTestGraph.h"

namespace qrn::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A graph record written field by field, so each test can spoil one field.
struct SavedNode
{
    std::string type = "And";
    std::vector<std::int32_t> inputs;
    std::vector<std::int32_t> outputs;
    std::uint32_t baseVersion = 0;
    // Writes what a node type stores after the common fields. Left empty for And, which stores
    // nothing more.
    std::function<void(OutputArchive&)> ownBlock;
};
// Node inputs and outputs are indexes into connections, while sources and the two ends of a
// connection are indexes into nodes.
struct SavedGraph
{
    std::uint32_t version = 0;
    std::vector<SavedNode> nodes;
    std::vector<std::int32_t> sources;
    std::vector<std::pair<std::int32_t, std::int32_t>> connections;
};

// The order is graph version, nodes, sources, connections. Counts come from the list sizes, so a
// record made here cannot claim more entries than it has; the tests for wrong counts spell out
// their bytes instead.
Bytes Write(const SavedGraph& g)
{
    OutputArchive out(64);
    out.WriteVarUInt(g.version);
    out.WriteVarUInt(std::uint32_t(g.nodes.size()));
    for (const SavedNode& n : g.nodes) {
        out.WriteString(n.type);
        out.WriteVarUInt(n.baseVersion);
        out.WriteString("node");
        out.WriteRaw16(fpRect(1, 2, 3, 4));
        out.WriteRaw4Array(n.inputs);
        out.WriteRaw4Array(n.outputs);
        if (n.ownBlock)
            n.ownBlock(out);
    }
    out.WriteRaw4Array(g.sources);
    out.WriteVarUInt(std::uint32_t(g.connections.size()));
    for (const auto& [source, target] : g.connections) {
        out.WriteRaw4(source);
        out.WriteRaw4(target);
    }
    return {out.GetData(), out.GetData() + out.GetLength()};
}

// Alternate's block: port index, cycles, skip empty, then four port lists.
std::function<void(OutputArchive&)> AlternateBlock(std::int32_t port, std::vector<std::int32_t> firstPort)
{
    // Captured by value, because the function is stored in a SavedNode and runs long after the
    // arguments are gone. Only the first port gets entries, which are connection indexes; the
    // other three lists are written empty.
    return [port, firstPort](OutputArchive& out) {
        out.WriteVarUInt(0);
        out.WriteRaw4(port);
        out.WriteRaw4(std::int32_t(0));
        out.WriteBool(true);
        out.WriteRaw4Array(firstPort);
        for (int p = 1; p < 4; ++p)
            out.WriteRaw4Array(std::vector<std::int32_t>{});
    };
}

// Two gates joined by one connection, the first a source; the second an Alternate when asked.
SavedGraph ValidGraph()
{
    // Loading creates nodes by type name, so the types have to be registered first.
    RegisterTestScriptNodes();
    SavedGraph g;
    // Node 0 is the Alternate, with connection 0 as its output and in its first port list. Node 1
    // is the And, with the same connection as its input. The three places must agree with the
    // connection from 0 to 1 below.
    g.nodes = {SavedNode{"Alternate", {}, {0}, 0, AlternateBlock(1, {0})}, SavedNode{"And", {0}, {}}};
    g.sources = {0};
    g.connections = {{0, 1}};
    return g;
}

// What a node has counted is saved, but the progress of the propagation is not: frame numbers and
// connection values start over in the loaded graph.
TEST(ScriptSystemArchiveTest, ASavedAndLoadedGraphStartsItsPropagationAfresh)
{
    TestGraph t;
    const std::int32_t always = t.Add("Always", TestGraph::Props({{"Trigger Count", "1"}}));
    const std::int32_t delay = t.Add("Delay", TestGraph::Props({{"Delay", "1.5"}}));
    const std::int32_t toggle = t.Add("Toggle");
    const std::int32_t probe = t.Probe();
    t.Connect(always, delay);
    t.Connect(delay, toggle);
    t.Connect(toggle, probe);
    t.graph->Update(kStep);
    t.graph->Update(kStep);
    const Bytes saved = SaveGraph(*t.graph);

    ScriptSystem loaded;
    InputArchive in(saved);
    loaded.Load(in);
    EXPECT_EQ(in.GetRemaining(), 0u);
    // The original stands at frame 3 after its two passes. The loaded graph starts at 1 with its
    // nodes at 0, so none of them counts as already run in the coming pass.
    EXPECT_EQ(loaded.GetFrame(), 1u);
    ASSERT_EQ(loaded.GetNodes().size(), 4u);
    for (const auto& node : loaded.GetNodes()) {
        EXPECT_EQ(node->GetLastFrame(), 0u);
        EXPECT_EQ(node->GetGraph(), &loaded);
        EXPECT_EQ(node->GetTypeName(), t.graph->GetNode(node->GetIndex())->GetTypeName());
    }
    for (const ScriptConnection& c : loaded.GetConnections()) {
        EXPECT_FALSE(c.value);
        EXPECT_EQ(c.frame, 0u);
    }
    // Equal bytes although the two graphs stand at different frames, since the frame is not part
    // of the record.
    EXPECT_EQ(SaveGraph(loaded), saved);
    // The delay keeps counting where it stood: 1.5 s less two steps leaves 0.5 s.
    EXPECT_FLOAT_EQ(static_cast<const ScriptNodeDelay&>(*loaded.GetNode(delay)).GetRemaining(), 0.5f);
    // This step takes the last 0.5 s from the delay, so it fires now, although its one trigger
    // came before the save.
    loaded.Update(kStep);
    for (const auto& node : loaded.GetNodes())
        EXPECT_EQ(node->GetLastFrame(), 1u) << node->GetName();
    EXPECT_TRUE(loaded.GetConnections()[1].value); // the delay ran out
}

// A null pointer stays null, and the second pointer to the same graph is read back as the same
// object, not as another copy.
TEST(ScriptSystemArchiveTest, TheTileMapEncodingKeepsANullAndASharedGraph)
{
    TestGraph t;
    t.Connect(t.Source(), t.Probe());
    std::shared_ptr<ScriptSystem> none;
    const std::shared_ptr<ScriptSystem> alias = t.graph;
    OutputArchive out(64);
    out.WriteSmartObject(none);
    out.WriteSmartObject(t.graph);
    out.WriteSmartObject(alias);
    InputArchive in(Bytes(out.GetData(), out.GetData() + out.GetLength()));
    std::shared_ptr<ScriptSystem> a, b, c;
    in.ReadSmartObject(a);
    in.ReadSmartObject(b);
    in.ReadSmartObject(c);
    EXPECT_EQ(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b, c);
    EXPECT_EQ(b->GetNodes().size(), 2u);
}

TEST(ScriptSystemArchiveTest, AnUnregisteredTypeFailsBeforeTheNodesData)
{
    RegisterTestScriptNodes();
    // Nothing follows the type name: reading on would end the stream instead.
    OutputArchive out(16);
    out.WriteVarUInt(0);
    out.WriteVarUInt(1);
    out.WriteString("NoSuchNode");
    EXPECT_EQ(LoadError(Bytes(out.GetData(), out.GetData() + out.GetLength())), "Invalid ScriptNode type.");
}

TEST(ScriptSystemArchiveTest, EveryStoredIndexIsCheckedAgainstItsList)
{
    // The unspoiled record must load first; otherwise the cases below could fail for a reason of
    // their own. It has two nodes and one connection, so 2 is the first bad node index and 1 the
    // first bad connection index.
    EXPECT_EQ(LoadError(Write(ValidGraph())), "");
    const struct
    {
        const char* what;
        std::function<void(SavedGraph&)> spoil;
    } cases[] = {
        {"connection source past the nodes", [](SavedGraph& g) { g.connections[0].first = 2; }},
        {"negative connection target", [](SavedGraph& g) { g.connections[0].second = -1; }},
        {"source entry past the nodes", [](SavedGraph& g) { g.sources = {5}; }},
        {"node input past the connections", [](SavedGraph& g) { g.nodes[1].inputs = {1}; }},
        {"negative node output", [](SavedGraph& g) { g.nodes[0].outputs = {-3}; }},
        {"Alternate port entry past the connections",
         [](SavedGraph& g) { g.nodes[0].ownBlock = AlternateBlock(1, {7}); }},
    };
    for (const auto& c : cases) {
        // A new graph for each case, so one spoiled field never carries over into the next.
        SavedGraph g = ValidGraph();
        c.spoil(g);
        EXPECT_EQ(LoadError(Write(g)), "Invalid ScriptNode index") << c.what;
    }
}

// Versions other than 0 and a port outside 0 to 3 have errors of their own. A count larger than
// the remaining bytes must be refused before it is used to size a list.
TEST(ScriptSystemArchiveTest, CountsAndVersionsBeyondTheDataAreRefused)
{
    const struct
    {
        const char* what;
        std::function<Bytes()> bytes;
        const char* error;
    } cases[] = {
        {"graph version 1",
         [] {
             SavedGraph g = ValidGraph();
             g.version = 1;
             return Write(g);
         },
         "Invalid version"},
        {"base block version 1",
         [] {
             SavedGraph g = ValidGraph();
             g.nodes[1].baseVersion = 1;
             return Write(g);
         },
         "Invalid version"},
        {"Alternate port 4",
         [] {
             SavedGraph g = ValidGraph();
             g.nodes[0].ownBlock = AlternateBlock(4, {0});
             return Write(g);
         },
         "Invalid ScriptNodeAlternate port"},
        {"node count beyond the bytes",
         [] {
             // The leading 0 is the graph version and the rest is the node count, with no node
             // behind it.
             return Bytes{0, 0xff, 0xff, 0xff, 0x7f};
         },
         "Size invalid or out of range"},
        {"source count beyond the bytes", [] { return Bytes{0, 0, 0xff, 0xff, 0x0f, 0}; },
         "Size invalid or out of range"},
        {"connection count beyond the bytes", [] { return Bytes{0, 0, 0, 0xff, 0xff, 0x0f}; },
         "Size invalid or out of range"},
        {"cut inside a connection",
         [] {
             // The record ends with the target index of its only connection, so dropping one byte
             // leaves that index incomplete.
             Bytes b = Write(ValidGraph());
             b.pop_back();
             return b;
         },
         "Size invalid or out of range"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadError(c.bytes()), c.error) << c.what;
}

TEST(ScriptSystemArchiveTest, ACutOrFlippedGraphIsCorruptOrValid)
{
    const Bytes good = Write(ValidGraph());
    // No shorter piece of the record is a whole graph, as the connections come last and their
    // count is written before them.
    for (std::size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_NE(LoadError(Bytes(good.begin(), good.begin() + std::ptrdiff_t(cut))), "") << cut;
    // Flips the lowest bit, the highest bit or all bits of one byte at a time. Some changes, such
    // as one in a node's rectangle, still give a graph that loads, so both outcomes are accepted.
    // Only CorruptData is caught; another exception would fail the test.
    for (std::size_t at = 0; at < good.size(); ++at)
        for (const std::uint8_t flip : {0x01, 0x80, 0xff}) {
            Bytes spoiled = good;
            spoiled[at] ^= flip;
            ScriptSystem graph;
            try {
                InputArchive in(spoiled);
                graph.Load(in);
                graph.Update(kStep); // a graph that loads must run without touching outside its lists
            } catch (const InputArchive::CorruptData&) {}
        }
}

} // namespace
} // namespace qrn::test
