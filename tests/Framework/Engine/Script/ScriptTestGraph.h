#pragma once
// Test nodes and a small graph builder for the script graph tests: a source whose output the test
// sets, and a probe that records the input it saw at every evaluation.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Engine/Script/EngineScriptNodes.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeFactory.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"
#include "Framework/Code/Common/Engine/Script/ScriptUpdateContext.h"

namespace qrn::test {

// The battle step of the tests, in seconds.
inline constexpr float kStep = 0.5f;

// A source node writing the value the test gives it; the value survives a save.
class TestSourceNode : public ScriptNode
{
public:
    static constexpr std::string_view kTypeName = "TestSource";

    void ReadProperties(const PropertyMap& properties) override
    {
        value = properties.GetBool("Value", true);
        GetGraph()->AddSourceNode(GetIndex());
    }
    void Evaluate(ScriptUpdateContext& context) override
    {
        if (order != nullptr)
            order->push_back(GetIndex());
        SetOutput(value, context);
    }
    void Save(OutputArchive& archive) const override
    {
        ScriptNode::Save(archive);
        archive.WriteVarUInt(0);
        archive.WriteBool(value);
    }
    void Load(InputArchive& archive) override
    {
        ScriptNode::Load(archive);
        std::uint32_t version = 0;
        archive.ReadVersion(version);
        value = archive.ReadBool();
    }

    bool value = true;
    std::vector<std::int32_t>* order = nullptr; // evaluation order, when the test asks
};

// Records, per evaluation, whether some input was true, and passes that on.
class ProbeNode : public ScriptNode
{
public:
    static constexpr std::string_view kTypeName = "TestProbe";

    void Evaluate(ScriptUpdateContext& context) override
    {
        if (order != nullptr)
            order->push_back(GetIndex());
        seen.push_back(AnyInputTrue(context));
        evaluatedFrames.push_back(context.frame);
        SetOutput(seen.back(), context);
    }

    std::vector<bool> seen;
    std::vector<std::uint32_t> evaluatedFrames;
    std::vector<std::int32_t>* order = nullptr;
};

inline void RegisterTestScriptNodes()
{
    RegisterEngineScriptNodes();
    RegisterScriptNodeType(TestSourceNode::kTypeName, &CreateScriptNode<TestSourceNode>);
    RegisterScriptNodeType(ProbeNode::kTypeName, &CreateScriptNode<ProbeNode>);
}

// Builds a graph the way the level builder does: factory, properties, connections.
class TestGraph
{
public:
    TestGraph() : graph(std::make_shared<ScriptSystem>()) { RegisterTestScriptNodes(); }

    std::int32_t Add(std::string_view type, const PropertyMap& properties = {}, const std::string& name = {})
    {
        std::unique_ptr<ScriptNode> node = CreateScriptNodeByType(type);
        const std::int32_t index = graph->AddNode(std::move(node), type);
        ScriptNode& added = *graph->GetNode(index);
        added.SetName(name.empty() ? std::string(type) + std::to_string(index) : name);
        added.SetRect(fpRect(float(index) * 100.0f, 10.0f, 80.0f, 40.0f));
        added.ReadProperties(properties);
        return index;
    }
    std::int32_t Source(bool value = true)
    {
        return Add(TestSourceNode::kTypeName, Props({{"Value", value ? "1" : "0"}}));
    }
    std::int32_t Probe() { return Add(ProbeNode::kTypeName); }
    std::int32_t Connect(std::int32_t from, std::int32_t to, std::string_view contact = {})
    {
        return graph->Connect(from, to, contact);
    }

    template <class Node>
    Node& Get(std::int32_t index) const
    {
        return static_cast<Node&>(*graph->GetNode(index));
    }
    ProbeNode& ProbeAt(std::int32_t index) const { return Get<ProbeNode>(index); }

    static PropertyMap Props(std::initializer_list<std::pair<const char*, const char*>> entries)
    {
        PropertyMap map;
        for (const auto& [name, value] : entries)
            map[name] = Variant(std::string(value));
        return map;
    }

    std::shared_ptr<ScriptSystem> graph;
};

inline std::vector<std::uint8_t> SaveGraph(const ScriptSystem& graph)
{
    OutputArchive out(64);
    graph.Save(out);
    return {out.GetData(), out.GetData() + out.GetLength()};
}

// The CorruptData text of loading the bytes into a fresh graph, or empty when it loads.
inline std::string LoadError(const std::vector<std::uint8_t>& bytes)
{
    ScriptSystem graph;
    try {
        InputArchive in(bytes);
        graph.Load(in);
    } catch (const InputArchive::CorruptData& e) {
        return e.what();
    }
    return {};
}

} // namespace qrn::test
