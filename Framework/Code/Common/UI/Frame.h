#pragma once

#include <array>
#include <string>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"

namespace qrn {

class ITextureBatch;
class TextureHandler;

// A nine-piece frame around a rectangle: corners at their picture size outside it, edges as long
// as its sides, the centre piece filling it. Pieces are numbered 1..9 in reading order.
class Frame
{
public:
    static constexpr int kPieceCount = 9;

    // One quad of a draw: the piece it shows, the source stretched onto the piece rectangle.
    struct PieceQuad
    {
        int piece = 0;
        Matrix4 matrix;
        fpRect source;
    };

    // Loads "<baseName>1" .. "<baseName>9". A piece without a picture (no image, or zero size) is
    // never drawn; its name is logged once here.
    Frame(TextureHandler& textures, PackedColor color, const std::string& baseName, const fpRect& rect);
    virtual ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // Order: top-left, top-right, bottom-left, bottom-right. Plain frames have no alternatives.
    virtual void SetCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight);

    // Centre, edges 2 4 6 8, corners 1 3 7 9; one quad each, z 0, the frame's colour.
    void Draw(ITextureBatch& batch) const;
    // The quads Draw adds, in its order; returns how many.
    int PlaceQuads(std::array<PieceQuad, kPieceCount>& quads) const;

    PackedColor color;
    // The inner rectangle the centre covers.
    fpRect rect;
    std::array<Texture, kPieceCount> pieces;

protected:
    static Texture LoadPiece(TextureHandler& textures, const std::string& name);
};

// A frame with a second picture for each corner ("<baseName>1c", "3c", "7c", "9c"), switched in
// corner by corner.
class FrameCustomCorners : public Frame
{
public:
    FrameCustomCorners(TextureHandler& textures, PackedColor color, const std::string& baseName, const fpRect& rect);

    // Swaps the pictures of every corner whose state changes, so false brings the default back.
    void SetCorners(bool topLeft, bool topRight, bool bottomLeft, bool bottomRight) override;

    std::array<Texture, 4> customCorners;
    std::array<bool, 4> cornerStates{};
};

// Whether a piece has a picture that can be drawn.
bool IsDrawablePiece(const Texture& piece);

} // namespace qrn
