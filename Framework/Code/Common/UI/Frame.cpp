#include "Framework/Code/Common/UI/Frame.h"

#include <cmath>

#include "Framework/Code/Common/Graphics/TextureBatch.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"

namespace qrn {

namespace {

// Indexes into the piece array.
constexpr int kTopLeft = 0;
constexpr int kTop = 1;
constexpr int kTopRight = 2;
constexpr int kLeft = 3;
constexpr int kCentre = 4;
constexpr int kRight = 5;
constexpr int kBottomLeft = 6;
constexpr int kBottom = 7;
constexpr int kBottomRight = 8;

constexpr int kCornerPieces[4] = {kTopLeft, kTopRight, kBottomLeft, kBottomRight};
constexpr const char* kCornerDigits[4] = {"1", "3", "7", "9"};
constexpr int kDrawOrder[Frame::kPieceCount] = {kCentre,  kTop,      kLeft,       kRight,      kBottom,
                                                kTopLeft, kTopRight, kBottomLeft, kBottomRight};

enum class Tiling
{
    None,       // corners: always the whole picture
    Horizontal, // top and bottom edges
    Vertical,   // left and right edges
    Both,       // the centre
};

Tiling TilingOf(int piece)
{
    switch (piece) {
    case kCentre:
        return Tiling::Both;
    case kTop:
    case kBottom:
        return Tiling::Horizontal;
    case kLeft:
    case kRight:
        return Tiling::Vertical;
    default:
        return Tiling::None;
    }
}

// The extent of the picture's source along one axis, in the texture's size units: the whole
// picture, repeated ceil(length / size) times when the texture wraps (the count multiplies the
// end coordinate, exact only for pictures at the texture's origin), or cut to the piece's length
// when the piece is shorter and may be cut. Returns the end coordinate.
float SourceEnd(float start, float size, float length, bool repeat, bool mayCut)
{
    if (repeat)
        return std::ceil(length / size) * (start + size);
    if (mayCut && size > length)
        return start + length;
    return start + size;
}

} // namespace

bool IsDrawablePiece(const Texture& piece)
{
    return piece.physical != nullptr && piece.physical->width > 0.0f && piece.physical->height > 0.0f &&
           piece.rect.width > 0.0f && piece.rect.height > 0.0f;
}

Texture Frame::LoadPiece(TextureHandler& textures, const std::string& name)
{
    Texture piece = textures.GetTexture(name);
    if (!IsDrawablePiece(piece))
        LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
                "Frame piece \"" + name + "\" skipped: the texture is empty");
    return piece;
}

Frame::Frame(TextureHandler& textures, PackedColor color, const std::string& baseName, const fpRect& rect)
    : color(color), rect(rect)
{
    for (int i = 0; i < kPieceCount; ++i)
        pieces[i] = LoadPiece(textures, baseName + std::to_string(i + 1));
}

Frame::~Frame() = default;

void Frame::SetCorners(bool, bool, bool, bool) {}

void Frame::Draw(ITextureBatch& batch) const
{
    std::array<PieceQuad, kPieceCount> quads;
    const int n = PlaceQuads(quads);
    for (int q = 0; q < n; ++q)
        batch.AddTransformed(pieces[quads[q].piece], quads[q].matrix, quads[q].source, color, color,
                             fpVector2(0.0f, 0.0f), 0);
}

int Frame::PlaceQuads(std::array<PieceQuad, kPieceCount>& quads) const
{
    int n = 0;
    const float x0 = rect.x;
    const float y0 = rect.y;
    const float x1 = rect.x + rect.width;
    const float y1 = rect.y + rect.height;
    for (const int i : kDrawOrder) {
        const Texture& piece = pieces[i];
        if (!IsDrawablePiece(piece))
            continue;
        const float w = piece.rect.width;
        const float h = piece.rect.height;
        // Columns: left corner, middle, right corner; rows likewise.
        const int column = i % 3;
        const int row = i / 3;
        const float left = column == 0 ? x0 - w : column == 1 ? x0 : x1;
        const float right = column == 0 ? x0 : column == 1 ? x1 : x1 + w;
        const float top = row == 0 ? y0 - h : row == 1 ? y0 : y1;
        const float bottom = row == 0 ? y0 : row == 1 ? y1 : y1 + h;
        const float length = right - left;
        const float height = bottom - top;

        const Tiling tiling = TilingOf(i);
        const bool horizontal = tiling == Tiling::Horizontal || tiling == Tiling::Both;
        const bool vertical = tiling == Tiling::Vertical || tiling == Tiling::Both;
        const TextureSampling& sampling = piece.physical->sampling;
        // The centre stretches when it does not repeat; an edge is cut along its length instead.
        const float sEnd = horizontal ? SourceEnd(piece.rect.x, w, length, sampling.wrapU != 0, tiling != Tiling::Both)
                                      : piece.rect.x + w;
        const float tEnd = vertical ? SourceEnd(piece.rect.y, h, height, sampling.wrapV != 0, tiling != Tiling::Both)
                                    : piece.rect.y + h;
        const fpRect source(piece.rect.x, piece.rect.y, sEnd - piece.rect.x, tEnd - piece.rect.y);
        if (!(source.width > 0.0f) || !(source.height > 0.0f))
            continue;

        // The quad is the source's size; the matrix stretches it onto the piece rectangle.
        PieceQuad& quad = quads[n++];
        quad.piece = i;
        quad.matrix = Matrix4::Scaling(length / source.width, height / source.height, 1.0f);
        quad.matrix.m[12] = left;
        quad.matrix.m[13] = top;
        quad.source = source;
    }
    return n;
}

FrameCustomCorners::FrameCustomCorners(TextureHandler& textures, PackedColor color, const std::string& baseName,
                                       const fpRect& rect)
    : Frame(textures, color, baseName, rect)
{
    for (int c = 0; c < 4; ++c)
        customCorners[c] = LoadPiece(textures, baseName + kCornerDigits[c] + "c");
}

void FrameCustomCorners::SetCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
{
    const std::array<bool, 4> wanted = {topLeft, topRight, bottomLeft, bottomRight};
    if (wanted == cornerStates)
        return;
    for (int c = 0; c < 4; ++c) {
        if (wanted[c] == cornerStates[c])
            continue;
        std::swap(customCorners[c], pieces[kCornerPieces[c]]);
        cornerStates[c] = wanted[c];
    }
}

} // namespace qrn
