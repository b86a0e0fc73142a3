// Ribbons built on the fly from a line of points: projectile trails, shield beams and the aim's
// sight lines.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "Game/Presentation/Visualizer/Ribbons.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/Projectile.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The light map's vertices carry no environment.
void SetSecondColor(CommonBatchVertexFormat&, std::uint8_t) {}
// Overloading on the vertex type lets RibbonWriter::Write make the same call for both formats; the
// overload above does nothing.
void SetSecondColor(LightOverlayVertex& v, std::uint8_t environment)
{
    v.color2[0] = 0;
    v.color2[1] = 0;
    v.color2[2] = 0;
    v.color2[3] = environment;
}

// Joins each new edge to the previous one with a quad; the one ribbon algorithm of both vertex
// types. A full batch is drawn and filling goes on, so a long ribbon keeps all its quads.
template <class Vertex>
class RibbonWriter
{
public:
    // Turns the texture's pixel rectangle into a v range: y = 32 and height 64 on a picture 256
    // high give 0.125 to 0.375. Without a physical texture or a height both ends stay 0.
    RibbonWriter(GenericBatch<Vertex>& batch, const Texture& texture, std::uint8_t environment)
        : batch_(&batch), physical_(texture.physical.get()), environment_(environment)
    {
        const float height = physical_ != nullptr ? physical_->height : 0.0f;
        if (height > 0.0f) {
            vTop_ = texture.rect.y / height;
            vBottom_ = (texture.rect.y + texture.rect.height) / height;
        }
        batch_->SetTexture(physical_);
    }

    // The edge becomes the previous one without a quad.
    void Start(const RibbonEdge& edge) { Write(edge, previous_); }
    // Needs a Start first: until then previous_ is all zeros and the quad would reach back to the
    // origin.
    void Append(const RibbonEdge& edge)
    {
        Vertex next[2];
        Write(edge, next);
        Quad<Vertex>& quad = batch_->NextQuadFlushing(physical_);
        // The corners go in zigzag order: both sides of the previous edge, then both sides of the
        // new one, the vTop_ side first each time.
        quad.v[0] = previous_[0];
        quad.v[1] = previous_[1];
        quad.v[2] = next[0];
        quad.v[3] = next[1];
        previous_[0] = next[0];
        previous_[1] = next[1];
    }

private:
    void Write(const RibbonEdge& edge, Vertex (&out)[2]) const
    {
        const float across[2] = {1.0f, -1.0f};
        const float vs[2] = {vTop_, vBottom_};
        for (int i = 0; i < 2; ++i) {
            Vertex& v = out[i];
            // (direction.y, -direction.x) is the direction turned by a quarter, so the edge lies
            // across the ribbon. Direction (1, 0) at point (10, 20) with halfWidth 4 gives (10,
            // 16) and (10, 24).
            v.x = edge.point.x + edge.direction.y * edge.halfWidth * across[i];
            v.y = edge.point.y - edge.direction.x * edge.halfWidth * across[i];
            v.z = 0.0f;
            v.color = edge.color.value;
            v.u = edge.u;
            v.v = vs[i];
            SetSecondColor(v, environment_);
        }
    }

    GenericBatch<Vertex>* batch_;
    PhysicalTexture* physical_;
    std::uint8_t environment_;
    float vTop_ = 0.0f;
    float vBottom_ = 0.0f;
    Vertex previous_[2]{};
};

// Sends one edge per point, or two at a sharp corner. The first and last edges are transparent, so
// a trail of two points would have nothing visible between them and is left out.
template <class Vertex>
void DrawTrailRibbon(const VisualTrail& trail, GenericBatch<Vertex>& batch, std::uint8_t environment)
{
    const std::size_t n = trail.points.size();
    if (n <= 2 || trail.definition == nullptr || trail.texture.physical == nullptr)
        return;
    const TrailDefinition& definition = *trail.definition;
    const Color4& tint = definition.Color;
    RibbonWriter<Vertex> writer(batch, trail.texture, environment);
    const auto at = [&](std::size_t i) { return fpVector2(trail.points[i].x, trail.points[i].y); };
    const auto edge = [&](std::size_t i, const fpVector2& direction, float alpha) {
        const TrailPoint& p = trail.points[i];
        // The point's width goes in as the half width, so the ribbon is twice that across.
        return RibbonEdge{at(i), direction, p.width, p.u, Color4{tint.r, tint.g, tint.b, alpha}.ToPremultipliedRGBA8()};
    };

    writer.Start(edge(0, (at(1) - at(0)).Normalized(), 0.0f));
    // Inner points only, since a corner needs a neighbour on both sides: with n = 5, i takes 1, 2
    // and 3.
    for (std::size_t i = 1; i + 1 < n; ++i) {
        const fpVector2 a = (at(i) - at(i - 1)).Normalized();
        const fpVector2 b = (at(i + 1) - at(i)).Normalized();
        const RibbonCorner corner = RibbonCornerAt(a, b);
        if (!corner.sharp) {
            const float alpha = tint.a * TrailFade(definition, trail.points[i].age) * corner.k;
            writer.Append(edge(i, corner.before, alpha));
        } else {
            // The ribbon fades into the corner and starts again from nothing after it.
            writer.Append(edge(i, corner.before, 0.0f));
            writer.Start(edge(i, corner.after, 0.0f));
        }
    }
    RibbonEdge last = edge(n - 1, (at(n - 1) - at(n - 2)).Normalized(), 0.0f);
    last.color = PackedColor();
    writer.Append(last);
}

} // namespace

void VisualTrail::DrawRibbon(LightOverlayBatch& batch) const
{
    DrawTrailRibbon(*this, batch, environment);
}

// The environment is a dummy 0, as this batch's vertices have no place for it.
void VisualTrail::DrawLightRibbon(QuadBatch& batch) const
{
    DrawTrailRibbon(*this, batch, 0);
}

// Lays a straight ribbon with transparent edges at both ends. It only adds quads and does not
// begin or set up lightBatch, so that is up to the caller.
void Visualizer::DrawBeam(const BeamVisual& beam)
{
    const fpVector2 span = beam.to - beam.from;
    const float length = span.Length();
    const float textureWidth = beamTexture.rect.width;
    const float textureHeight = beamTexture.rect.height;
    // A picture without width would repeat endlessly along the beam.
    if (length < kBeamMinLength || beamTexture.physical == nullptr || textureWidth <= 0.0f || lightBatch == nullptr)
        return;
    // kBeamMinLength has to stay above 0, or a beam without length would divide by zero here.
    const fpVector2 along = span * (1.0f / length);
    const float strength = BeamStrength(beam.age, beam.fade);
    // Dividing by the texture width turns texels into u. The offset falls with age, so the picture
    // runs from beam.from towards beam.to.
    const float scroll = beam.age * (-kBeamScrollTexelsPerSecond / textureWidth);
    const float halfWidth = textureHeight * 0.5f;
    const auto edge = [&](float distance, PackedColor color) {
        return RibbonEdge{beam.from + along * distance, along, halfWidth, distance / textureWidth + scroll, color};
    };

    RibbonWriter<LightOverlayVertex> writer(*lightBatch, beamTexture, 0);
    writer.Start(edge(0.0f, PackedColor()));
    // The far end gets its own closing edge after the loop: length 100 with a spacing of 30 gives
    // edges at 0, 30, 60, 90 and 100.
    for (float distance = kBeamEdgeSpacing; distance < length; distance += kBeamEdgeSpacing) {
        // Thinner towards the far end, and the last texture-height stretch runs out to nothing.
        const float tail = textureHeight > 0.0f
                               ? std::clamp(1.0f - (distance - (length - textureHeight)) / textureHeight, 0.0f, 1.0f)
                               : 1.0f;
        // With length 400, textureHeight 100 and strength 1, distance 350 has tail 1 - 50 / 100 =
        // 0.5 and alpha (1 - 0.525) * 0.5 = 0.2375.
        const float alpha = (1.0f - 0.6f * distance / length) * strength * tail;
        writer.Append(edge(distance, Color4{1.0f, 1.0f, 1.0f, alpha}.ToPremultipliedRGBA8()));
    }
    writer.Append(edge(length, PackedColor()));
}

void Visualizer::DrawSightLines(RenderContext& context)
{
    QuadBatch* batch = context.quadBatch;
    if (batch == nullptr || world == nullptr)
        return;
    batch->Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Additive), overlayEffect.get());
    // Circles gather over all projectiles for the second pass, which needs another blend mode and
    // texture.
    sightLineCircles_.clear();
    for (const auto& [id, entity] : world->registry.View(EntityType::Projectile)) {
        const auto& projectile = static_cast<const Projectile&>(*entity);
        if (!IsSightLineShown(*world, projectile))
            continue;
        // The line is built first because CollectBlastCircles needs to know whether it was cut.
        const bool cut = BuildSightLine(projectile, sightLinePoints_);
        DrawLineStrip(*batch, blobTexture, sightLinePoints_, kSightLineHalfWidth, 0.0f);
        CollectBlastCircles(projectile, cut, sightLineCircles_);
    }
    // Flushed before the early returns, so the lines show even when there are no circles or no
    // circle picture.
    batch->Flush();
    if (sightLineCircles_.empty())
        return;
    const float pixels = explosionRadiusTexture.rect.width;
    if (explosionRadiusTexture.physical == nullptr || pixels <= 0.0f)
        return;
    batch->Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Alpha));
    // The picture is a quarter disc centred on its top-left corner: mirrored four ways it is a disc.
    const fpVector2 quadrants[4] = {{1.0f, 1.0f}, {-1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
    for (const fpVector3& circle : sightLineCircles_) {
        // circle.z is the radius: 150 with a picture 100 wide gives a scale of 1.5.
        const float r = circle.z / pixels;
        for (const fpVector2& q : quadrants)
            batch->AddScaled(explosionRadiusTexture, q * r, fpVector2(circle.x, circle.y), PackedColor::White(),
                             fpVector2(0.0f, 0.0f));
    }
    batch->Flush();
}

} // namespace qrn
