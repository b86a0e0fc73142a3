#pragma once
// One script graph: nodes joined by boolean connections, evaluated once per battle step by change
// propagation. A tile map holds its graph through a shared pointer and saves it with the map.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Engine/Script/ScriptConnection.h"
#include "Framework/Code/Common/Engine/Script/ScriptNode.h"

namespace qrn {

class DebugDraw;
struct DebugCommandKey;
class InputArchive;
class OutputArchive;

class ScriptSystem
{
public:
    // Graph ids key the on-screen debug logs; the first graph of the process gets this one.
    static constexpr std::int32_t kFirstId = 768516;
    // Listener tag and threshold of the graph's own log listener.
    static constexpr std::int32_t kLogListenerTag = 23;
    static constexpr float kLogLineSeconds = 10.0f;
    static constexpr float kLogErrorLineSeconds = 1000.0f;

    ScriptSystem();
    ~ScriptSystem();
    ScriptSystem(const ScriptSystem&) = delete;
    ScriptSystem& operator=(const ScriptSystem&) = delete;

    // One propagation pass with the battle step's time in seconds.
    void Update(float stepTime);
    // Shapes of the nodes and connections for this frame; the caller draws while the switch is on.
    void DebugDraw(qrn::DebugDraw& draw);
    // The debug switch {"game debug", "script"}, off by default.
    static const DebugCommandKey& GetDebugSwitch();
    void Save(OutputArchive& archive) const;
    // Replaces the graph; every index read is checked against the lists.
    void Load(InputArchive& archive);
    // The archive pair a tile map's shared-pointer encoding calls.
    void Write(OutputArchive& archive) const { Save(archive); }
    void Read(InputArchive& archive) { Load(archive); }

    // Appends the node (made by the factory) under its type name; returns its index.
    std::int32_t AddNode(std::unique_ptr<ScriptNode> node, std::string_view typeName);
    // Appends a connection from source to target node and lists it on both; a source contact
    // "out1" to "out4" of an Alternate node also joins that port. Returns the connection index.
    std::int32_t Connect(std::int32_t source, std::int32_t target, std::string_view sourceContact = {});
    // The node is evaluated at the start of every pass; a node already listed is not added again.
    void AddSourceNode(std::int32_t node);
    // A logged line shown in the graph's on-screen log (called on the logging thread).
    void OnLogLine(const std::string& text, std::int32_t level) const;

    std::int32_t GetId() const { return id_; }
    std::uint32_t GetFrame() const { return frame_; }
    std::int32_t GetLogListener() const { return logListener_; }
    const std::vector<std::unique_ptr<ScriptNode>>& GetNodes() const { return nodes_; }
    ScriptNode* GetNode(std::int32_t index) const;
    std::vector<ScriptConnection>& GetConnections() { return connections_; }
    const std::vector<ScriptConnection>& GetConnections() const { return connections_; }
    const std::vector<std::int32_t>& GetSourceNodes() const { return sourceNodes_; }

private:
    void CheckIndices() const;

    std::int32_t logListener_ = 0;
    std::int32_t id_ = 0;
    std::uint32_t frame_ = 1;
    std::vector<std::unique_ptr<ScriptNode>> nodes_;
    std::vector<ScriptConnection> connections_;
    std::vector<std::int32_t> sourceNodes_;
    std::vector<std::int32_t> working_;
    std::vector<std::int32_t> next_;
};

} // namespace qrn
