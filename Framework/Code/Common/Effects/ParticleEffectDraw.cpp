// Drawing a particle effect tree into a quad batch, with its bounds as a by-product.
#include <algorithm>
#include <bit>
#include <cmath>

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Graphics/TextureBatch.h"

namespace qrn {

namespace {

// The quad batches ignore the second colour.
constexpr PackedColor kSecondColor{0xFF000000u};

// Matrices here are read as rows for row vectors (p x M, translation in row 3), which is the
// memory layout of Matrix4.
struct Row
{
    float v[4];
};

// Row r starts at element r * 4, so the translation of row 3 sits in m[12] to m[14].
Row RowOf(const Matrix4& m, int r)
{
    return {{m.m[r * 4], m.m[r * 4 + 1], m.m[r * 4 + 2], m.m[r * 4 + 3]}};
}

void SetRow(Matrix4& m, int r, const Row& row)
{
    for (int c = 0; c < 4; ++c)
        m.m[r * 4 + c] = row.v[c];
}

// a * A + b * B (+ C), per element.
Row Combine(float a, const Row& ra, float b, const Row& rb)
{
    return {
        {a * ra.v[0] + b * rb.v[0], a * ra.v[1] + b * rb.v[1], a * ra.v[2] + b * rb.v[2], a * ra.v[3] + b * rb.v[3]}};
}

Row Combine(float a, const Row& ra, float b, const Row& rb, const Row& rc)
{
    const Row ab = Combine(a, ra, b, rb);
    return {{ab.v[0] + rc.v[0], ab.v[1] + rc.v[1], ab.v[2] + rc.v[2], ab.v[3] + rc.v[3]}};
}

// A 2D transform (rows (c, s), (-s, c) scaled per row, translation x, y, z) applied before B.
Matrix4 PlaceBefore(float c0, float s0, float c1, float s1, float x, float y, float z, const Row* b)
{
    Matrix4 out;
    // The 2D transform has no z or w part in its first two rows, so each product row needs just
    // two rows of B instead of a full 4x4 multiply.
    SetRow(out, 0, Combine(c0, b[0], s0, b[1]));
    SetRow(out, 1, Combine(c1, b[0], s1, b[1]));
    SetRow(out, 2, b[2]);
    const Row xy = Combine(x, b[0], y, b[1], b[3]);
    // A point carries w = 1, so this row is x * B0 + y * B1 + z * B2 + B3; with weight 0 for B3
    // the quad would lose the base translation.
    SetRow(out, 3, Combine(z, b[2], 1.0f, xy));
    return out;
}

} // namespace

// Rebuilds the bounds from nothing on each call: the node's own particles first, then the children
// from last to first. A disabled effect returns before the reset and keeps the bounds of its last
// drawing.
void ParticleEffect::Draw(ITextureBatch& batch, const Matrix4& matrix)
{
    if (!IsEnabled())
        return;
    bounds = fpBox::Empty();
    DrawParticles(matrix, batch);
    for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
        ParticleEffect& child = **it;
        // Checked here as well as in the child's own Draw, since a disabled child would return
        // with its old bounds and these would be merged below.
        if (!child.IsEnabled())
            continue;
        child.Draw(batch, matrix);
        // A child that drew nothing changes nothing.
        if (!child.bounds.IsEmpty()) {
            ExtendBounds(bounds, {child.bounds.minX, child.bounds.minY});
            ExtendBounds(bounds, {child.bounds.maxX, child.bounds.maxY});
        }
    }
}

// Appends one quad per particle and adds their boxes to the bounds. Scales with a random spread
// are sampled here, so drawing such an effect advances the global generator and changes the
// numbers later updates get.
void ParticleEffect::DrawParticles(const Matrix4& matrix, ITextureBatch& batch)
{
    if (!texture_.physical || particles_.empty())
        return;
    Random* random = GetGlobalRandom();
    QRN_ASSERT(random != nullptr, "particle effects draw from the global generator");
    if (random == nullptr)
        return;
    const ParticleEffectDefinition& d = *definition_;
    const ParticleCommon& common = *common_;
    const Row m[4] = {RowOf(matrix, 0), RowOf(matrix, 1), RowOf(matrix, 2), RowOf(matrix, 3)};
    Row base[4];
    // Relative particles live in the emitter's own frame, so its rotation and position are placed
    // before the matrix and the particles follow as it moves.
    if (d.particleRelativeToParent) {
        const bool turned = common.rotation != 0.0f;
        const float c = turned ? std::cos(common.rotation) : 1.0f;
        const float s = turned ? std::sin(common.rotation) : 0.0f;
        base[0] = Combine(c, m[0], s, m[1]);
        base[1] = Combine(-s, m[0], c, m[1]);
        base[2] = m[2];
        base[3] = Combine(common.position.x, m[0], common.position.y, m[1], m[3]);
    } else {
        base[0] = m[0];
        base[1] = m[1];
        base[2] = m[2];
        // SpawnParticle receives positions with offset_ already subtracted, and this adds it back:
        // an emitter at x = 100 with an offset of 30 stores 70 and draws at 100.
        base[3] = Combine(offset_.x, m[0], offset_.y, m[1], m[3]);
    }

    const fpRect& whole = texture_.rect;
    // Widened before multiplying, as the product of two 32-bit cell counts may not fit in 32 bits.
    const std::int64_t cellCount = static_cast<std::int64_t>(d.textureCellsX) * d.textureCellsY;
    const bool animated = cellCount > 1 && d.textureFrameTime != 0.0f;
    const float cellWidth = animated ? whole.width / static_cast<float>(d.textureCellsX) : whole.width;
    const float cellHeight = animated ? whole.height / static_cast<float>(d.textureCellsY) : whole.height;
    const fpVector2 origin{d.textureAnchorX * cellWidth, d.textureAnchorY * cellHeight};
    // Distance from the anchor to the farther edge: 0.5 widths for an anchor of 0.5, 0.75 for 0.25
    // and 1 for 0. Using it on both sides keeps the box around the quad at any rotation, though
    // larger than needed when the anchor is off centre.
    const float halfX = (std::fabs(d.textureAnchorX - 0.5f) + 0.5f) * cellWidth;
    const float halfY = (std::fabs(d.textureAnchorY - 0.5f) + 0.5f) * cellHeight;
    const float e = GetEmitterProgress();
    const ParticleSampler scaleSampler(d.particleScale);
    const ParticleSampler scaleXSampler(d.particleScaleX);
    const ParticleSampler scaleYSampler(d.particleScaleY);
    const bool tinted = common.color != PackedColor(255, 255, 255, 255);
    // Grows but never shrinks. Slots are not moved along with their particles; the angle
    // comparison below refreshes a slot whose particle has changed.
    if (turns_.size() < particles_.size())
        turns_.resize(particles_.size());
    // Gathered in locals and put into the bounds once.
    fpBox drawn = fpBox::Empty();

    for (std::size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        const float life = lifetimes_[i];
        const float a = life > 0.0f ? p.age / life : 0.0f;
        // Sampled once and shared by both axes, so its random spread changes the size without
        // distorting the shape.
        const float scale = scaleSampler(e, a, *random) * (p.scale * common.scale);
        const float sx = scaleXSampler(e, a, *random) * scale;
        const float sy = scaleYSampler(e, a, *random) * scale;
        // White leaves every channel as it is.
        const PackedColor keyColor = SampleColorKeys(d.particleColor, a);
        const PackedColor color = tinted ? PackedColor::Modulate(common.color, keyColor) : keyColor;

        fpRect cell = whole;
        if (animated) {
            // In double and wrapped before narrowing, so a huge age cannot overflow the index.
            const double frames = std::trunc(static_cast<double>(p.age) / d.textureFrameTime);
            const double wrapped = std::fmod(frames, static_cast<double>(cellCount));
            // A negative or NaN remainder fails the comparison and shows the first cell instead of
            // indexing outside the sheet.
            const std::int64_t frame = wrapped >= 0.0 ? static_cast<std::int64_t>(wrapped) : 0;
            // Cells run left to right, then down. At age 2.6 with a frame time of 0.5 and 4 x 2
            // cells, the frame is 5, which is column 1 of row 1.
            cell = fpRect(whole.x + static_cast<float>(frame % d.textureCellsX) * cellWidth,
                          whole.y + static_cast<float>(frame / d.textureCellsX) * cellHeight, cellWidth, cellHeight);
        }

        ParticleTurn& turn = turns_[i];
        // Compares bits rather than values so that a NaN angle, which never equals itself, still
        // matches its stored entry.
        if (std::bit_cast<std::uint32_t>(turn.angle) != std::bit_cast<std::uint32_t>(p.angle)) {
            const bool turned = p.angle != 0.0f;
            turn.angle = p.angle;
            turn.cosine = turned ? std::cos(p.angle) : 1.0f;
            turn.sine = turned ? std::sin(p.angle) : 0.0f;
        }
        const float c = turn.cosine;
        const float s = turn.sine;
        // Each row carries its own factor, so the scale acts along the texture's axes before the
        // rotation.
        const Matrix4 quad = PlaceBefore(c * sx, s * sx, -s * sy, c * sy, p.x, p.y, common.depth, base);
        batch.AddTransformed(texture_, quad, cell, color, kSecondColor, origin, 0);

        const float x = quad.m[12];
        const float y = quad.m[13];
        // Absolute row entries project the half sizes onto the x axis whatever the signs. After a
        // quarter turn at scale 1 under an identity base, m[0] is 0 and m[4] is -1, so ex becomes
        // halfY.
        const float ex = std::fabs(quad.m[0]) * halfX + std::fabs(quad.m[4]) * halfY;
        const float ey = std::fabs(quad.m[1]) * halfX + std::fabs(quad.m[5]) * halfY;
        drawn.minX = std::min(drawn.minX, x - ex);
        drawn.minY = std::min(drawn.minY, y - ey);
        drawn.maxX = std::max(drawn.maxX, x + ex);
        drawn.maxY = std::max(drawn.maxY, y + ey);
    }
    ExtendBounds(bounds, {drawn.minX, drawn.minY});
    ExtendBounds(bounds, {drawn.maxX, drawn.maxY});
}

} // namespace qrn
