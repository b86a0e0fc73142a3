// A saved script graph: the nodes of the engine's types with their own blocks, the source list
// and the connections.
#include <cstdlib>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/PropertyMap.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeFactory.h"
#include "Framework/Code/Common/Engine/Script/EngineScriptNodes.h"
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"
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

} // namespace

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
    // Registration keeps the first creators, so calling it per input changes nothing.
    RegisterEngineScriptNodes();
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
        for (int pass = 0; pass < kFuzzPasses; ++pass)
            graph.Update(kFuzzStepSeconds);
    });
}

} // namespace qrn::fuzz
