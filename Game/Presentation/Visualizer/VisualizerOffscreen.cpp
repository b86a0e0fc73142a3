// The offscreen maps of a frame: the light map (the frame's light sources in the colour channels,
// the fog of war in alpha) and, while ambient occlusion is on, the depth map of the opaque items.
#include <GL/glew.h>

#include <algorithm>
#include <string>

#include <box2d/b2_collision.h>
#include <box2d/b2_dynamic_tree.h>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/Visualizer/LightBatchItems.h"
#include "Game/Presentation/Visualizer/LightLayerDecal.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/World/TileMap.h"
#include "Game/World/TileMapLayer.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Renders the light map and the depth map into their own targets. RenderLightMap clears, adds
// decals, characters, trail ribbons and particle parts as light, then rewrites alpha as fog;
// CollectLightLayer fills the lists of decals, characters and parts for it. RenderDepthMap sends
// the frame's drawList through the light overlay batch with the depth-writing effect. Both borrow
// shared batches, so they save the projections and the GL target state first and put them back at
// the end.
constexpr float kDecorationTreeUnits = 120.0f;
constexpr float kMapDepthUnits = 1000.0f;
constexpr float kUnitSquareDepthUnits = 1024.0f;
constexpr float kNoLightGrey = 64.0f / 255.0f;
// Anchors a label's text at the rectangle's corner.
constexpr std::int32_t kLabelAnchor = 8;
constexpr float kLabelBox = 1000.0f;
constexpr PackedColor kDebugBoxColor(0, 255, 0, 255);
// Spans marked for sorting in this territory stay out of the depth map.
constexpr const char* kMarkedSpansTerritory = "vectron_territory";

// The framebuffer, viewport and clear colour of the caller, put back when the pass ends.
class SavedTarget
{
public:
    // Reads the state from GL itself, so the object has to exist before the pass binds its target
    // or sets a clear colour.
    SavedTarget()
    {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer_);
        glGetIntegerv(GL_VIEWPORT, viewport_);
        glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_);
    }
    ~SavedTarget()
    {
        // The colour mask is not saved: it ends fully open, whatever the caller had set.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        BindFramebuffer(static_cast<std::uint32_t>(framebuffer_));
        glViewport(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
        glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
    }
    // A copy would restore the state a second time, at the end of its own scope.
    SavedTarget(const SavedTarget&) = delete;
    SavedTarget& operator=(const SavedTarget&) = delete;

private:
    GLint framebuffer_ = 0;
    GLint viewport_[4] = {0, 0, 0, 0};
    GLfloat clear_[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// Framebuffer 0 is the window's own in GL, so a target without a framebuffer must be turned away,
// or the pass would draw over the screen.
bool Usable(const RenderTarget* target)
{
    return target != nullptr && target->framebuffer != 0 && GLEntryPointsLoaded();
}

void ClearBound(float r, float g, float b, float a)
{
    // glClear obeys the colour mask: a channel left masked would keep its old contents.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

// The maps are sampled with v = 0 at the rectangle's top, which is the framebuffer's first row.
void ProjectOnto(const fpRect& rect, ViewProjection& out)
{
    ViewProjection::SetOrthographic(rect, out, Matrix4::Identity(), -kMapDepthUnits, kMapDepthUnits, false);
}

// A world without a session or without persistent data counts as being outside the territory.
bool InMarkedSpansTerritory(const World& world)
{
    return world.gameSession != nullptr && world.gameSession->persistent != nullptr &&
           world.gameSession->persistent->CurrentTerritory == kMarkedSpansTerritory;
}

fpVector2 MapPosition(const TileMap* map)
{
    return map != nullptr ? map->GetPosition() : fpVector2();
}

} // namespace

void Visualizer::RenderLightMap(RenderContext& context)
{
    if (!Usable(lightTarget))
        return;
    QuadBatch* quads = context.quadBatch;
    PrimitiveBatch* primitives = context.primitiveBatch;
    // Captures the caller's target, so it stands before lightTarget->Bind. Its destructor runs on
    // return, after the two projections have been copied back.
    const SavedTarget saved;
    ViewProjection savedQuads;
    ViewProjection savedPrimitives;
    if (quads != nullptr)
        ViewProjection::Copy(savedQuads, quads->viewProjection);
    if (primitives != nullptr)
        ViewProjection::Copy(savedPrimitives, primitives->viewProjection);

    lightTarget->Bind(true);
    // With the lights off the map is one flat grey of 64/255 and the light passes below are
    // skipped; the fog pass still runs, as it has its own switch.
    if (switches.disableLights)
        ClearBound(kNoLightGrey, kNoLightGrey, kNoLightGrey, 0.0f);
    else
        ClearBound(0.0f, 0.0f, 0.0f, 1.0f);

    if (!switches.disableLights && quads != nullptr) {
        ProjectOnto(cullRect, quads->viewProjection);
        quads->Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Additive));
        if (!switches.disableDecals) {
            lightCharacterScratch_.clear();
            for (const auto& [id, visual] : tileMapVisuals) {
                // Emptied for each map because the decals are sorted and drawn with that map's
                // position. The character list is emptied once and drawn after the decals of all
                // maps.
                lightDecalScratch_.clear();
                for (const TileLayerVisual& layer : visual->layers) {
                    if (layer.tileMap == nullptr || !layer.Layer().Light)
                        continue;
                    if (!layer.decorations.empty() || !layer.props.empty())
                        CollectLightLayer(cullRect, layer);
                }
                // Stable, so decals of one texture keep their authored order.
                std::stable_sort(lightDecalScratch_.begin(), lightDecalScratch_.end(), DrawItem::TextureLess);
                const fpVector2 mapPosition = MapPosition(visual->tileMap);
                for (const Decoration* decal : lightDecalScratch_)
                    LightLayerDecal::CopyQuad(*decal, mapPosition, *quads);
            }
            for (const HandledRigidCharacter* character : lightCharacterScratch_)
                character->Draw(*quads, Color4(1.0f, 1.0f, 1.0f, 1.0f));
        }
        for (const VisualTrail* trail : lightTrails)
            trail->DrawLightRibbon(*quads);
        quads->Flush();

        // The decal loop may have appended to lightParts through CollectLightLayer, so this has to
        // come after it. The parts need another blend mode than the lights above, hence the flush
        // and the new Begin.
        if (!lightParts.empty()) {
            quads->Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::AdditivePremultiplied));
            for (ParticleEffect* part : lightParts) {
                part->Draw(*quads, Matrix4::Identity());
                DrawEffectLabel(*part, true);
            }
            quads->Flush();
        }
    }

    if (!switches.disableFow) {
        // Alpha to 0 everywhere, the light kept: white with alpha 0, multiplied in.
        if (primitives != nullptr) {
            // The projection is exactly the unit square, so two triangles with corners at 0 and 1
            // cover the whole target whatever its size or the cull rectangle.
            ViewProjection::SetOrthographic(fpRect(0.0f, 0.0f, 1.0f, 1.0f), primitives->viewProjection,
                                            Matrix4::Identity(), -kUnitSquareDepthUnits, kUnitSquareDepthUnits, true);
            primitives->Begin(static_cast<std::int32_t>(BlendMode::Multiplicative), Matrix4::Identity());
            primitives->OpenCommand(PrimitiveKind::Triangles);
            const PackedColor clearAlpha(0x00FFFFFFu);
            const fpVector3 a{0.0f, 0.0f, 0.0f};
            const fpVector3 b{1.0f, 0.0f, 0.0f};
            const fpVector3 c{0.0f, 1.0f, 0.0f};
            const fpVector3 d{1.0f, 1.0f, 0.0f};
            primitives->AddTriangle(a, b, c, clearAlpha, clearAlpha, clearAlpha);
            primitives->AddTriangle(b, d, c, clearAlpha, clearAlpha, clearAlpha);
            // Has to be drawn before the darkness shapes. They are combined by maximum alpha, so
            // an alpha of 1 left from the clear would win everywhere.
            primitives->Flush();
        }
        // The darkness of the active layers, over the camera's view; the darker shape wins.
        if (quads != nullptr) {
            ProjectOnto(camera.visibleRect, quads->viewProjection);
            quads->Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::MaxAlpha));
            for (const auto& [id, visual] : tileMapVisuals) {
                for (const TileLayerVisual& layer : visual->layers) {
                    if (layer.active && layer.tileMap != nullptr)
                        DrawFogOfWar(layer, context);
                }
            }
            quads->Flush();
        }
    }

    if (quads != nullptr)
        ViewProjection::Copy(quads->viewProjection, savedQuads);
    if (primitives != nullptr)
        ViewProjection::Copy(primitives->viewProjection, savedPrimitives);
}

// Appends to lightDecalScratch_, lightCharacterScratch_ and lightParts without emptying them; the
// caller clears the first two. The trees are queried in map-local units divided by
// kDecorationTreeUnits: a drawRect.x of 1300 with the map at x = 100 gives a lower bound of (1300
// - 100) / 120 = 10.
void Visualizer::CollectLightLayer(const fpRect& drawRect, const TileLayerVisual& layer)
{
    const fpVector2 origin = MapPosition(layer.tileMap);
    b2AABB box;
    box.lowerBound.Set((drawRect.x - origin.x) / kDecorationTreeUnits, (drawRect.y - origin.y) / kDecorationTreeUnits);
    box.upperBound.Set((drawRect.x + drawRect.width - origin.x) / kDecorationTreeUnits,
                       (drawRect.y + drawRect.height - origin.y) / kDecorationTreeUnits);
    DebugDraw* debug = switches.showDecalBBs ? services.debugDraw : nullptr;
    // The bounds are relative to the map, so its origin is added back for the world-space debug
    // box.
    const auto showBox = [&](const fpRect& r) {
        if (debug != nullptr)
            debug->AddRect({r.x + origin.x, r.y + origin.y, r.width, r.height}, 0.0f, kDebugBoxColor);
    };

    if (layer.decorationTree != nullptr) {
        QueryTree(*layer.decorationTree, box, lightHolderScratch_);
        for (const std::int32_t index : lightHolderScratch_) {
            // An index from the tree that does not fit the layer's list is skipped instead of read
            // out of range.
            if (index < 0 || static_cast<std::size_t>(index) >= layer.decorations.size())
                continue;
            const Decoration& decal = layer.decorations[static_cast<std::size_t>(index)];
            // Points into layer.decorations, so the list may be used only as long as that
            // container is unchanged; the caller draws it before going on to the next map.
            lightDecalScratch_.push_back(&decal);
            showBox(decal.bounds);
        }
    }
    if (layer.propTree == nullptr)
        return;
    QueryTree(*layer.propTree, box, lightHolderScratch_);
    lightPartScratch_.clear();
    for (const std::int32_t index : lightHolderScratch_) {
        if (index < 0 || static_cast<std::size_t>(index) >= layer.props.size())
            continue;
        const Prop& prop = layer.props[static_cast<std::size_t>(index)];
        if (prop.effect == nullptr)
            continue;
        lightCharacterScratch_.push_back(prop.effect.get());
        // Everything that stands on a light layer is a light, whatever its part's flags.
        const std::size_t first = lightPartScratch_.size();
        if (ingameEffects != nullptr)
            ingameEffects->CollectParts(*prop.effect, lightPartScratch_);
        // lightPartScratch_ grows over all props of the layer, so only the entries from first on
        // belong to this one. With 3 parts already there and 2 new ones, i runs over 3 and 4;
        // starting at 0 would add the earlier lights again.
        for (std::size_t i = first; i < lightPartScratch_.size(); ++i)
            lightParts.push_back(lightPartScratch_[i].first);
        showBox(prop.bounds);
    }
}

void Visualizer::RenderDepthMap(RenderContext&)
{
    if (!Usable(depthTarget.get()) || lightBatch == nullptr)
        return;
    LightOverlayBatch& batch = *lightBatch;
    const SavedTarget saved;
    ViewProjection savedProjection;
    ViewProjection::Copy(savedProjection, batch.viewProjection);

    depthTarget->Bind(true);
    ClearBound(1.0f, 1.0f, 1.0f, 1.0f);

    // Without a depth-writing effect the pass falls back to the batch's default one, so the effect
    // of an earlier user never stays in place.
    batch.effect = writeDepthEffect != nullptr ? static_cast<LightOverlayEffectBase*>(writeDepthEffect.get())
                                               : batch.defaultEffect.get();
    SetTileMapOffsets();
    ProjectOnto(cullRect, batch.viewProjection);
    batch.transform = Matrix4::Identity();
    batch.transformIsIdentity = true;
    batch.blendMode = static_cast<std::int32_t>(BlendMode::NonPremultiplied);
    batch.depthMode = static_cast<std::int32_t>(LightOverlayDepthMode::Off);
    batch.color2Alpha = 0;
    batch.color2Red = 0;

    // Worked out once for the whole list. Without a world nothing is skipped.
    const bool skipMarked = world != nullptr && InMarkedSpansTerritory(*world);
    for (const DrawItem& item : drawList) {
        // The kind tells what reference points at; the cast holds only for TileLayer items.
        if (item.kind == DrawItemKind::TileLayer)
            DrawTileLayer(*static_cast<const TileLayerVisual*>(item.reference), skipMarked, true);
        else
            AddPlainItem(batch, item, true);
    }
    batch.Flush();
    // The effect goes back to the default and color2Alpha to 0, not to their values on entry; only
    // the projection is restored from a copy. The blend mode, depth mode and transform stay as
    // this pass set them, so the batch's next user has to set its own.
    batch.effect = batch.defaultEffect.get();
    batch.color2Alpha = 0;
    ViewProjection::Copy(batch.viewProjection, savedProjection);
}

// Both marks can appear together, in this order: "spark" with both flags becomes "spark (light)
// (disabled)".
std::string EffectLabelText(std::string_view name, bool light, bool disabled)
{
    std::string text(name);
    if (light)
        text += " (light)";
    if (disabled)
        text += " (disabled)";
    return text;
}

void Visualizer::DrawEffectLabel(const ParticleEffect& part, bool light)
{
    if (!switches.showParticleInfo || services.debugDraw == nullptr)
        return;
    const fpVector2& at = part.GetPosition();
    services.debugDraw->AddText(fpRect(at.x, at.y, kLabelBox, kLabelBox),
                                EffectLabelText(part.GetDefinition().name.str(), light, part.IsStopped()), kLabelAnchor,
                                0.0f, PackedColor(255, 255, 255, 255));
}

} // namespace qrn
