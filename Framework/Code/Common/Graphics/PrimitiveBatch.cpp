#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"

#include <utility>

namespace qrn {

void CommonPrimitiveBatch::Begin(int32_t blend, const Matrix4& transform)
{
    transform_ = transform;
    blend_ = blend;
    commands_.clear();
    combined_ = viewProjection.combined * transform_;
}

CommonPrimitiveBatch::Command& CommonPrimitiveBatch::OpenCommand(CommandKind kind)
{
    if (commands_.empty() || commands_.back().kind != kind)
        commands_.push_back(Command{kind, {}});
    return commands_.back();
}

void CommonPrimitiveBatch::AddLine(const fpVector3& from, const fpVector3& to, PackedColor fromColor,
                                   PackedColor toColor)
{
    Command& command = OpenCommand(CommandKind::Lines);
    command.vertices.push_back(Vertex{from, fromColor});
    command.vertices.push_back(Vertex{to, toColor});
}

void CommonPrimitiveBatch::AddFilledRect(const fpRect& r, PackedColor color)
{
    Command& command = OpenCommand(CommandKind::Triangles);
    const fpVector3 a{r.x, r.y, 0.0f};
    const fpVector3 b{r.x + r.width, r.y, 0.0f};
    const fpVector3 c{r.x + r.width, r.y + r.height, 0.0f};
    const fpVector3 d{r.x, r.y + r.height, 0.0f};
    for (const fpVector3& p : {a, b, c, a, c, d})
        command.vertices.push_back(Vertex{p, color});
}

void PrimitiveBatch::Flush()
{
    FlushRecord record;
    record.viewProjection = viewProjection;
    record.blend = blend_;
    record.commands = std::move(commands_);
    commands_.clear();
    flushes_.push_back(std::move(record));
}

} // namespace qrn
