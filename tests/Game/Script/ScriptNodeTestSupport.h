#pragma once
// One game node in a small graph: a settable source drives its input, a probe records its output,
// and its action is a scripted callback that counts its calls.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Game/Script/GameScriptNodes.h"
#include "Game/Script/ScriptNodeWithCallback.h"
#include "tests/Framework/Engine/Script/ScriptTestGraph.h"

namespace qrn::test {

inline void RegisterGameNodesOnce()
{
    RegisterTestScriptNodes();
    RegisterGameScriptNodes();
}

template <class Node>
Node& As(ScriptNode& node)
{
    return dynamic_cast<Node&>(node);
}

// source -> node under test -> probe; the source is a source node.
struct DrivenNode
{
    TestGraph g;
    std::int32_t driverIndex = -1;
    std::int32_t nodeIndex = -1;
    std::int32_t probeIndex = -1;
    std::int32_t calls = 0;
    // What the action answers; it sees the node as it is when called.
    std::function<bool(ScriptNode&)> answer = [](ScriptNode&) { return false; };

    explicit DrivenNode(const char* key, const PropertyMap& properties = {})
    {
        RegisterGameNodesOnce();
        driverIndex = g.Source(false);
        nodeIndex = g.Add(key, properties);
        g.Connect(driverIndex, nodeIndex);
        probeIndex = g.Probe();
        g.Connect(nodeIndex, probeIndex);
        Node().action = [this](ScriptNode& node) {
            ++calls;
            return answer(node);
        };
    }

    ScriptSystem& Graph() { return *g.graph; }
    ScriptNode_WithCallback& Node() { return g.Get<ScriptNode_WithCallback>(nodeIndex); }
    template <class T>
    T& NodeAs()
    {
        return dynamic_cast<T&>(*g.graph->GetNode(nodeIndex));
    }

    // One update with the source's value; returns what the node wrote to its output in it.
    bool Step(bool input, float stepTime = kStep)
    {
        g.Get<TestSourceNode>(driverIndex).value = input;
        ProbeNode& probe = g.ProbeAt(probeIndex);
        const std::size_t seen = probe.seen.size();
        g.graph->Update(stepTime);
        EXPECT_EQ(probe.seen.size(), seen + 1) << "the node did not write its output in this update";
        if (probe.seen.size() != seen + 1)
            return false;
        EXPECT_EQ(Node().GetDebugColor() == ScriptNode::kTrueColor, probe.seen.back())
            << "the debug colour does not follow the output";
        return probe.seen.back();
    }
};

inline std::vector<std::uint8_t> SaveNode(const ScriptNode& node)
{
    OutputArchive archive(64);
    node.Save(archive);
    return {archive.GetData(), archive.GetData() + archive.GetLength()};
}

} // namespace qrn::test
