#pragma once

#include <cstdint>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

// Lines and filled triangles, kept as an ordered command list.
class CommonPrimitiveBatch
{
public:
    enum class CommandKind
    {
        Lines,
        Triangles
    };
    struct Vertex
    {
        fpVector3 position;
        PackedColor color;
    };
    struct Command
    {
        CommandKind kind;
        std::vector<Vertex> vertices;
    };

    virtual ~CommonPrimitiveBatch() = default;

    void Begin(int32_t blend, const Matrix4& transform);
    void AddLine(const fpVector3& from, const fpVector3& to, PackedColor fromColor, PackedColor toColor);
    void AddFilledRect(const fpRect& rect, PackedColor color);

    const std::vector<Command>& GetCommands() const { return commands_; }

    ViewProjection viewProjection;

protected:
    Command& OpenCommand(CommandKind kind);

    int32_t blend_ = 0;
    Matrix4 transform_;
    Matrix4 combined_;
    std::vector<Command> commands_;
};

// Until the renderer exists, Flush keeps what it would draw, one record per flush.
class PrimitiveBatch : public CommonPrimitiveBatch
{
public:
    struct FlushRecord
    {
        ViewProjection viewProjection;
        int32_t blend = 0;
        std::vector<Command> commands;
    };

    virtual void Flush();

    const std::vector<FlushRecord>& GetFlushes() const { return flushes_; }
    void ClearRecords() { flushes_.clear(); }

private:
    std::vector<FlushRecord> flushes_;
};

} // namespace qrn
