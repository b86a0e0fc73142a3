#pragma once
// Base of every script node: name, area, the index lists into its graph's connection list, and
// the virtual operations a node type overrides.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"

namespace qrn {

class DebugDraw;
class Entity; // a world entity; only the game's node types look inside
class InputArchive;
class OutputArchive;
class PropertyMap;
class ScriptSystem;
struct ScriptConnectionDescription;
struct ScriptUpdateContext;

class ScriptNode
{
public:
    static constexpr PackedColor kTrueColor{0, 200, 0, 255};
    static constexpr PackedColor kFalseColor{200, 0, 0, 255};
    static constexpr PackedColor kRunningColor{200, 200, 0, 255};

    ScriptNode() = default;
    virtual ~ScriptNode() = default;
    ScriptNode(const ScriptNode&) = delete;
    ScriptNode& operator=(const ScriptNode&) = delete;

    // Settings from the script entity's properties (graphs built from level data only).
    virtual void ReadProperties(const PropertyMap& properties);
    // A world entity that one of the node's connections names (graphs built from level data only).
    virtual void Bind(Entity& target, const ScriptConnectionDescription& connection);
    virtual void Evaluate(ScriptUpdateContext& context) = 0;
    virtual void DebugDraw(qrn::DebugDraw& draw);
    // The base block; a type with fields of its own calls this first, then writes a varint
    // version and its fields (Load mirrors it).
    virtual void Save(OutputArchive& archive) const;
    virtual void Load(InputArchive& archive);

    // Writes each listed connection with the value and queues its target for the next wave.
    void WriteOutputs(const std::vector<std::int32_t>& connections, bool value, ScriptUpdateContext& context);
    // WriteOutputs over every output, then the debug colour of the value.
    void SetOutput(bool value, ScriptUpdateContext& context);
    // Some input connection holds true and was written in this pass.
    bool AnyInputTrue(const ScriptUpdateContext& context) const;

    const std::string& GetName() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const fpRect& GetRect() const { return rect_; }
    void SetRect(const fpRect& rect) { rect_ = rect; }
    PackedColor GetDebugColor() const { return debugColor_; }
    void SetDebugColor(PackedColor color) { debugColor_ = color; }
    const std::vector<std::int32_t>& GetInputs() const { return inputs_; }
    const std::vector<std::int32_t>& GetOutputs() const { return outputs_; }
    std::uint32_t GetLastFrame() const { return lastFrame_; }
    const std::string& GetTypeName() const { return typeName_; }
    std::int32_t GetIndex() const { return index_; }
    ScriptSystem* GetGraph() const { return graph_; }

private:
    friend class ScriptSystem;

    std::string name_;
    fpRect rect_;
    PackedColor debugColor_ = kFalseColor;
    std::vector<std::int32_t> inputs_;
    std::vector<std::int32_t> outputs_;
    std::uint32_t lastFrame_ = 0;
    std::string typeName_;
    std::int32_t index_ = -1;
    ScriptSystem* graph_ = nullptr;
};

} // namespace qrn
