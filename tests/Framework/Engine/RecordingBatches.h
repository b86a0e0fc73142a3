/*
 * Test doubles for the two batch classes that turn drawing requests into plain records a test can
 * compare. The primitive batch copies its state and vertices whenever it is flushed, then lets the
 * base class flush as usual. The texture batch stores a quad as soon as it is added, so it needs
 * no flush before quads is read.
 */
#pragma once

// Real batches that also keep what they were asked to draw, for tests without a window
// (where the batches make no GL call).

#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"

namespace qrn::testing {

class RecordingPrimitiveBatch : public PrimitiveBatch
{
public:
    struct Vertex
    {
        fpVector3 position;
        PackedColor color;
    };
    struct Command
    {
        PrimitiveKind kind;
        std::vector<Vertex> vertices;
    };
    struct Record
    {
        ViewProjection viewProjection;
        Matrix4 transform;
        int32_t blend = 0;
        std::vector<Command> commands;
    };

    void Flush() override
    {
        Record record{viewProjection, transform, blendMode, {}};
        // A command stores only where its vertices begin, so its end is the next command's first,
        // or the end of the list for the last one. With firsts 0 and 6 and ten vertices, the
        // copies hold 0 to 5 and 6 to 9.
        for (size_t i = 0; i < commands.size(); ++i) {
            const size_t end = i + 1 < commands.size() ? static_cast<size_t>(commands[i + 1].first) : vertices.size();
            Command command{commands[i].kind, {}};
            for (size_t v = static_cast<size_t>(commands[i].first); v < end; ++v)
                command.vertices.push_back(
                    Vertex{fpVector3(vertices[v].x, vertices[v].y, vertices[v].z), vertices[v].color});
            record.commands.push_back(std::move(command));
        }
        // Recorded before the base Flush, which works on the same lists.
        flushes.push_back(std::move(record));
        PrimitiveBatch::Flush();
    }

    std::vector<Record> flushes;
};

// Keeps every quad description; draws nothing and needs no image behind a texture.
class RecordingTextureBatch : public TextureBatchBase
{
public:
    struct Record
    {
        std::string textureName;
        Matrix4 matrix;
        fpRect source;
        fpVector2 origin;
        PackedColor color;
        uint32_t flags = 0;
    };

    RecordingTextureBatch() : TextureBatchBase(0) {}
    void AddQuad(const QuadDescription& d) override
    {
        // A quad without a texture is kept under an empty name.
        quads.push_back(Record{d.texture != nullptr ? d.texture->name.str() : std::string(), d.matrix, d.source,
                               d.origin, d.color, d.flags});
    }

    std::vector<Record> quads;

protected:
    void SetupState(OGLTextureEffect&, const VertexBufferEntry&) override {}
};

} // namespace qrn::testing
