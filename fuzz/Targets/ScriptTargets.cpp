// A saved script graph: the nodes of the engine's types with their own blocks, the source list
// and the connections.
#include <cstdlib>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Engine/Script/EngineScriptNodes.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeFactory.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"
#include "Game/Script/GameScriptNodeKeys.h"
#include "Game/Script/GameScriptNodes.h"
#include "Game/Script/ScriptNodeWithCallback.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

namespace {

constexpr float kFuzzStepSeconds = 0.25f;
constexpr int kFuzzPasses = 3;

std::vector<std::uint8_t> GraphWritten(const ScriptSystem& graph)
{
    OutputArchive archive(256);
    graph.Save(archive);
    return std::vector<std::uint8_t>(archive.GetData(), archive.GetData() + archive.GetLength());
}

// As the battle does before a graph runs, new or loaded: every game node gets its action. The
// answer alternates so that the staged nodes move through their states.
void BindGameNodes(ScriptSystem& graph)
{
    for (const auto& node : graph.GetNodes()) {
        if (auto* game = dynamic_cast<ScriptNode_WithCallback*>(node.get())) {
            game->action = [answer = false](ScriptNode&) mutable {
                answer = !answer;
                return answer;
            };
        }
    }
}

void RegisterAllScriptNodes()
{
    // Registration keeps the first creators, so calling it per input changes nothing.
    RegisterEngineScriptNodes();
    RegisterGameScriptNodes();
}

} // namespace

std::vector<std::uint8_t> WriteSampleGameScriptGraph()
{
    RegisterAllScriptNodes();
    ScriptSystem graph;
    // An engine source, then one node of every game key in a chain.
    std::int32_t previous = graph.AddNode(CreateScriptNodeByType("Always"), "Always");
    graph.GetNode(previous)->ReadProperties(PropertyMap());
    for (const auto& word : kGameScriptNodeKeyWords) {
        const std::int32_t index = graph.AddNode(CreateScriptNodeByType(word.Word), word.Word);
        graph.GetNode(index)->SetName(word.Word);
        graph.GetNode(index)->ReadProperties(PropertyMap());
        graph.Connect(previous, index);
        previous = index;
    }
    BindGameNodes(graph);
    for (int pass = 0; pass < kFuzzPasses; ++pass)
        graph.Update(kFuzzStepSeconds);
    return GraphWritten(graph);
}

std::vector<std::uint8_t> WriteSampleScriptGraph(bool empty)
{
    RegisterEngineScriptNodes();
    ScriptSystem graph;
    if (!empty) {
        // Every engine type with settings off their defaults, joined in one chain from the source.
        const struct
        {
            const char* type;
            std::vector<std::pair<const char*, const char*>> properties;
        } nodes[] = {
            {"Always", {{"Trigger Count", "2"}}},
            {"Toggle", {{"On", "1"}, {"Toggleable", "0"}}},
            {"Comment", {{"Comment", "why"}}},
            {"Delay", {{"Delay", "0.5"}}},
            {"Cooldown", {{"Start", "0.25"}, {"Cooldown", "2"}}},
            {"SettingSet", {{"Setting", "Fuzz.A"}, {"Value", "b"}}},
            {"SettingIncrease", {{"Setting", "Fuzz.C"}}},
            {"SettingEquals", {{"Setting", "Fuzz.A"}, {"Value", "b"}}},
            {"Once", {}},
            {"Alternate", {{"Start", "1"}, {"Times", "2"}, {"SkipEmpty", "0"}}},
            {"And", {}},
            {"Or", {}},
            {"Not", {}},
            {"Xor", {}},
        };
        std::int32_t previous = -1;
        for (const auto& node : nodes) {
            PropertyMap properties;
            for (const auto& [name, value] : node.properties)
                properties[name] = Variant(std::string(value));
            const std::int32_t index = graph.AddNode(CreateScriptNodeByType(node.type), node.type);
            graph.GetNode(index)->SetName(node.type);
            graph.GetNode(index)->ReadProperties(properties);
            if (previous >= 0)
                graph.Connect(previous, index, "out2");
            previous = index;
        }
        for (int pass = 0; pass < kFuzzPasses; ++pass)
            graph.Update(kFuzzStepSeconds);
    }
    return GraphWritten(graph);
}

FuzzOutcome FuzzScript(const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::Get();
    RegisterAllScriptNodes();
    const SharedBytes bytes = ExactCopy(data, size);
    return Refusing<InputArchive::CorruptData>::Run([&] {
        InputArchive input(bytes, static_cast<std::uint32_t>(size));
        ScriptSystem graph;
        graph.Load(input);
        // What was read writes, reads back and writes again to the same bytes.
        const std::vector<std::uint8_t> first = GraphWritten(graph);
        ScriptSystem again;
        InputArchive reread(first);
        again.Load(reread);
        if (reread.GetRemaining() != 0 || GraphWritten(again) != first)
            std::abort();
        // A graph that loads runs within its lists.
        BindGameNodes(graph);
        for (int pass = 0; pass < kFuzzPasses; ++pass)
            graph.Update(kFuzzStepSeconds);
    });
}

} // namespace qrn::fuzz
