/*
 * Owns the nodes and connections of a script graph and runs them in passes. AddNode and Connect
 * build a graph, or Load restores one; nodes and connections refer to each other by index into the
 * two lists, so positions must stay fixed. Update starts from the source nodes and follows the
 * connections in waves, using frame numbers to tell which values belong to the current pass. A
 * graph also shows log lines on the last view, under an id of its own.
 */
#include "Framework/Code/Common/Engine/Script/ScriptSystem.h"

#include <algorithm>
#include <atomic>

#include <boost/format.hpp>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Engine/DebugCommandKey.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeAlternate.h"
#include "Framework/Code/Common/Engine/Script/ScriptNodeFactory.h"
#include "Framework/Code/Common/Engine/Script/ScriptUpdateContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/LogHandler.h"

namespace qrn {

namespace {

// Atomic, so graphs made on different threads still get different ids. fetch_add returns the old
// value, which makes kFirstId the first id given out.
std::int32_t NextGraphId()
{
    static std::atomic<std::int32_t> counter{ScriptSystem::kFirstId};
    return counter.fetch_add(1);
}

constexpr std::int32_t kAlignTopLeft = 8;
constexpr float kLogTop = 50.0f;

// The log lies from (0, 50) to the virtual size of the last view; null when there is no view.
qrn::DebugDraw* LogTarget(fpRect& rect)
{
    const std::size_t views = GetScreenViewCount();
    // The count is unsigned, so zero must be ruled out before subtracting 1, which would wrap
    // round.
    qrn::DebugDraw* draw = views == 0 ? nullptr : qrn::DebugDraw::GetViewInstance(views - 1);
    if (draw != nullptr) {
        const ScreenView& view = GetScreenViews()[views - 1];
        rect = fpRect(0.0f, kLogTop, view.virtualWidth, view.virtualHeight - kLogTop);
    }
    return draw;
}

bool InList(std::int32_t index, std::size_t size)
{
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

// White lines live 10 s, errors (levels 4 to 6) red for 1000 s.
void ShowLogLine(std::int32_t graphId, const std::string& text, std::int32_t level)
{
    fpRect rect;
    if (qrn::DebugDraw* draw = LogTarget(rect)) {
        const bool error = level >= LogHandler::LevelError;
        draw->AddLog(graphId, rect, text, error ? ScriptSystem::kLogErrorLineSeconds : ScriptSystem::kLogLineSeconds,
                     error ? PackedColor(255, 0, 0, 255) : PackedColor(255, 255, 255, 255));
    }
}

fpVector2 Centre(const fpRect& r)
{
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

} // namespace

const DebugCommandKey& ScriptSystem::GetDebugSwitch()
{
    static const DebugCommandKey debugSwitch(DebugKeyKind::Switch, "game debug", "script");
    return debugSwitch;
}

ScriptSystem::ScriptSystem() : id_(NextGraphId())
{
    // Called only for its side effect: the first graph creates the static switch.
    GetDebugSwitch();
    if (LogHandler* log = LogHandler::GetInstance()) {
        // The listener holds the id, never the graph, so a line logged on another thread while the
        // graph dies touches nothing freed.
        const std::int32_t id = id_;
        logListener_ = log->AddListener(
            boost::format("%1%"),
            [id](const std::string& text, LogHandler::LevelType level) { ShowLogLine(id, text, level); },
            kLogListenerTag, LogHandler::LevelNotice);
    }
}

// The listener goes first, since a line logged after ClearLog could otherwise bring back text
// under this id. A logListener_ of 0 means that none was added.
ScriptSystem::~ScriptSystem()
{
    if (LogHandler* log = LogHandler::GetInstance(); log != nullptr && logListener_ != 0)
        log->RemoveListener(logListener_);
    fpRect rect;
    if (qrn::DebugDraw* draw = LogTarget(rect))
        draw->ClearLog(id_);
}

void ScriptSystem::OnLogLine(const std::string& text, std::int32_t level) const
{
    ShowLogLine(id_, text, level);
}

// The index equals the node's place in nodes_, so it is taken before the push. Nodes keep a plain
// pointer to this graph, which must therefore stay at its address while they live.
std::int32_t ScriptSystem::AddNode(std::unique_ptr<ScriptNode> node, std::string_view typeName)
{
    QRN_ASSERT(node != nullptr, "a graph is built from made nodes only");
    node->typeName_ = std::string(typeName);
    node->index_ = static_cast<std::int32_t>(nodes_.size());
    node->graph_ = this;
    nodes_.push_back(std::move(node));
    return nodes_.back()->index_;
}

// Enters the connection in the shared list and its index in both end nodes. For an Alternate
// source the index also goes to the port its contact names; any other contact leaves it in
// outputs_ alone, which that type's Evaluate does not write.
std::int32_t ScriptSystem::Connect(std::int32_t source, std::int32_t target, std::string_view sourceContact)
{
    QRN_ASSERT(InList(source, nodes_.size()) && InList(target, nodes_.size()), "connection ends name nodes");
    const auto index = static_cast<std::int32_t>(connections_.size());
    connections_.push_back({source, target, false, 0});
    ScriptNode& from = *nodes_[static_cast<std::size_t>(source)];
    from.outputs_.push_back(index);
    nodes_[static_cast<std::size_t>(target)]->inputs_.push_back(index);
    // The cast below relies on the type name, so AddNode must be given this name only for a
    // ScriptNodeAlternate.
    if (from.typeName_ == ScriptNodeAlternate::kTypeName) {
        const int port = ScriptNodeAlternate::PortOfContact(sourceContact);
        if (port >= 0)
            static_cast<ScriptNodeAlternate&>(from).AddPortConnection(port, index);
    }
    return index;
}

void ScriptSystem::AddSourceNode(std::int32_t node)
{
    // A node is listed once, however often it is added.
    if (std::find(sourceNodes_.begin(), sourceNodes_.end(), node) == sourceNodes_.end())
        sourceNodes_.push_back(node);
}

ScriptNode* ScriptSystem::GetNode(std::int32_t index) const
{
    return InList(index, nodes_.size()) ? nodes_[static_cast<std::size_t>(index)].get() : nullptr;
}

// Runs one pass. If A feeds B and D, and B feeds D, the second wave holds B and D: D is dropped if
// popped before B has written, then B queues it again and it runs in the third wave. Nodes joined
// in a ring never run, as each waits for another's write.
void ScriptSystem::Update(float stepTime)
{
    if (sourceNodes_.empty())
        return;
    // assign keeps the lists' storage, so a pass allocates nothing once they have grown.
    working_.assign(sourceNodes_.begin(), sourceNodes_.end());
    next_.clear();
    ScriptUpdateContext context{stepTime, frame_, &next_};
    while (!working_.empty()) {
        while (!working_.empty()) {
            const std::int32_t index = working_.back();
            working_.pop_back();
            ScriptNode& node = *nodes_[static_cast<std::size_t>(index)];
            // Holds for a node without inputs too, which lets a source run at once.
            const bool allWritten = std::all_of(node.inputs_.begin(), node.inputs_.end(), [&](std::int32_t input) {
                return connections_[static_cast<std::size_t>(input)].frame == frame_;
            });
            // A node can be queued once per input; marking it before Evaluate keeps it to one run
            // per pass.
            if (allWritten && node.lastFrame_ < frame_) {
                node.lastFrame_ = frame_;
                node.Evaluate(context);
            }
        }
        // working_ is empty here, so the swap also leaves next_ empty for the coming wave, and
        // context.next still points to it.
        working_.swap(next_);
    }
    // Makes every value written so far count as old without touching the connections.
    ++frame_;
}

void ScriptSystem::DebugDraw(qrn::DebugDraw& draw)
{
    for (const std::unique_ptr<ScriptNode>& node : nodes_) {
        const fpRect& r = node->rect_;
        draw.AddRect(r, 0.0f, node->debugColor_);
        draw.AddText(fpRect(r.x, r.y, 1000.0f, 1000.0f), node->name_, kAlignTopLeft, 0.0f, node->debugColor_);
        node->DebugDraw(draw);
    }
    for (const ScriptConnection& c : connections_) {
        const ScriptNode* from = GetNode(c.source);
        const ScriptNode* to = GetNode(c.target);
        if (from == nullptr || to == nullptr)
            continue;
        // The colour shows the last value written, even if that was in an earlier pass.
        draw.AddLine(Centre(from->rect_), Centre(to->rect_), 0.0f,
                     c.value ? ScriptNode::kTrueColor : ScriptNode::kFalseColor);
    }
}

// Values and frames of connections are left out, because a pass writes a connection before a node
// reads it.
void ScriptSystem::Save(OutputArchive& archive) const
{
    archive.WriteVarUInt(0);
    archive.WriteVarUInt(static_cast<std::uint32_t>(nodes_.size()));
    for (const std::unique_ptr<ScriptNode>& node : nodes_) {
        archive.WriteString(node->typeName_);
        node->Save(archive);
    }
    archive.WriteRaw4Array(sourceNodes_);
    archive.WriteVarUInt(static_cast<std::uint32_t>(connections_.size()));
    for (const ScriptConnection& c : connections_) {
        archive.WriteRaw4(c.source);
        archive.WriteRaw4(c.target);
    }
}

void ScriptSystem::Load(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    nodes_.clear();
    sourceNodes_.clear();
    connections_.clear();
    // New nodes and connections carry frame 0, so the first pass must use a higher number; at 0
    // every connection would look written and no node would run.
    frame_ = 1;
    const std::uint32_t nodeCount = archive.ReadVarUInt();
    // A node record takes at least its type name's length and the base block.
    archive.CheckCount(nodeCount, 1);
    nodes_.reserve(nodeCount);
    for (std::uint32_t i = 0; i < nodeCount; ++i) {
        const std::string typeName = archive.ReadString();
        std::unique_ptr<ScriptNode> node = CreateScriptNodeByType(typeName);
        archive.Check(node != nullptr, "Invalid ScriptNode type.");
        // Added before its fields are read, so that graph, index and type name are already set
        // during Load.
        ScriptNode& added = *nodes_[static_cast<std::size_t>(AddNode(std::move(node), typeName))];
        added.Load(archive);
    }
    // ReadProperties is not called on this path, so the sources have to come from the archive.
    archive.ReadRaw4Array(sourceNodes_);
    const std::uint32_t connectionCount = archive.ReadVarUInt();
    // A connection takes two 4-byte indices, hence 8.
    archive.CheckCount(connectionCount, 8);
    connections_.assign(connectionCount, ScriptConnection{});
    for (ScriptConnection& c : connections_) {
        archive.ReadRaw4(c.source);
        archive.ReadRaw4(c.target);
    }
    // Must come last: the nodes' lists index connections that are read after the nodes.
    CheckIndices();
}

// Evaluation indexes nodes_ and connections_ without range checks, so every index read from an
// archive is tested here once.
void ScriptSystem::CheckIndices() const
{
    const std::size_t nodeCount = nodes_.size();
    const std::size_t connectionCount = connections_.size();
    for (const ScriptConnection& c : connections_)
        if (!InList(c.source, nodeCount) || !InList(c.target, nodeCount))
            InputArchive::Fail("Invalid ScriptNode index");
    for (const std::int32_t source : sourceNodes_)
        if (!InList(source, nodeCount))
            InputArchive::Fail("Invalid ScriptNode index");
    for (const std::unique_ptr<ScriptNode>& node : nodes_) {
        for (const std::int32_t input : node->inputs_)
            if (!InList(input, connectionCount))
                InputArchive::Fail("Invalid ScriptNode index");
        for (const std::int32_t output : node->outputs_)
            if (!InList(output, connectionCount))
                InputArchive::Fail("Invalid ScriptNode index");
        // Ports hold their own copies of connection indices, read separately from outputs_, so
        // they need their own test.
        if (node->typeName_ == ScriptNodeAlternate::kTypeName)
            for (int port = 0; port < ScriptNodeAlternate::kPortCount; ++port)
                for (const std::int32_t c : static_cast<const ScriptNodeAlternate&>(*node).GetPort(port))
                    if (!InList(c, connectionCount))
                        InputArchive::Fail("Invalid ScriptNode index");
    }
}

} // namespace qrn
