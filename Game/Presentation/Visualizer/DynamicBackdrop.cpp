/*
 * Loads, animates and draws the scenery behind the game. SetBackdrop builds the layers, effects
 * and bodies of a definition along with its static picture, Update advances the bodies and
 * effects, and DrawBack draws either the whole scene or just the static picture, depending on the
 * setting. DrawLayer records the size and scale of the picture it draws, and Update reads them to
 * place the effects, so effects begin to run only after a picture has been drawn. The map of
 * bodies owns their states across switches, while the draw list holds only pointers into it.
 */
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Mission/BackdropDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"

namespace qrn {

namespace {

const PackedColor kWhite(255, 255, 255, 255);

// Content without a "default" menu still gets a backdrop, with the menu's own defaults.
const MenuDefinition& DefaultMenu()
{
    // The table is asked on each call, so DrawBack reads the parallax anew for every draw, whereas
    // the constructor reads the depth once.
    if (const MenuDefinition* menu = TableOf<MenuDefinition>().Find("default"))
        return *menu;
    static const MenuDefinition fallback;
    return fallback;
}

TextureHandler* TexturesOf(AssetHandler* assets)
{
    // Null without an asset handler or when its cache is of another type; callers test for this
    // and go on without pictures.
    return assets != nullptr ? dynamic_cast<TextureHandler*>(assets->GetTextureCache()) : nullptr;
}

fpRect VisibleAreaOf(const RenderContext& context)
{
    const ScreenView* view = FindScreenView(context.viewIndex);
    return view != nullptr ? view->visibleArea : fpRect();
}

bool HasPicture(const Texture& texture)
{
    return texture.physical != nullptr && texture.rect.width > 0.0f && texture.rect.height > 0.0f;
}

} // namespace

DynamicBackdrop::DynamicBackdrop(AssetHandler* assets_, IngameEffects* ingameEffects_)
    : assets(assets_), ingameEffects(ingameEffects_)
{
    const MenuDefinition& menu = DefaultMenu();
    backdropDepth = menu.BackdropDepth;
    prepareBoth = true;
    SettingsHandler* settings = SettingsHandler::GetInstance();
    // Without a settings registry nothing can turn the scene off.
    disabled = settings != nullptr && !settings->GetBool(kDynamicBackdropSetting);
    // The particle manager stays null when the menu turns particles off, there is no asset handler
    // or the file is absent. SetBackdrop then creates no effects.
    if (menu.BackdropParticles && assets != nullptr) {
        // The scenery is decoration: without its particle set it goes on without effects.
        if (FileHandler::FileExists(FileHandler::ContentRoot, kBackdropParticleFile))
            particles = std::make_shared<ParticleManager>(assets, kBackdropParticleFile);
        else
            LogLine(LogCategory::Files, LogHandler::LevelWarning,
                    std::string("backdrop: no particle set ") + kBackdropParticleFile + ", so no backdrop effects");
    }
    if (settings != nullptr)
        connections.push_back(
            settings->GetChangeEvent(kDynamicBackdropSetting).Connect(this, &DynamicBackdrop::OnSettingChanged));
}

DynamicBackdrop::~DynamicBackdrop()
{
    // The connections go first, so no setting change can reach an object that is being taken
    // apart. The effects go before the manager that made them, and the lists of body pointers
    // before the map they point into.
    connections.clear();
    effects.clear();
    layers.clear();
    ReleaseStaticBackground();
    backBodies.clear();
    frontBodies.clear();
    bodies.clear();
    particles.reset();
    definition.reset();
}

void DynamicBackdrop::ReleaseStaticBackground()
{
    // Only a texture that was really obtained is handed back. The member is reset in any case, so
    // a second call releases nothing.
    if (TextureHandler* textures = TexturesOf(assets); textures != nullptr && staticBackground.physical != nullptr)
        textures->ReleaseTexture(staticBackground);
    staticBackground = Texture{};
}

// The setting says "on" while the member says "off", hence the negation. A value that cannot
// become a bool changes nothing.
void DynamicBackdrop::OnSettingChanged(const Variant& value)
{
    // Both variants were prepared by the last switch: the next update and draw take the other path.
    if (value.CanConvertToBool())
        disabled = !value.ToBool();
}

void DynamicBackdrop::SetBackdrop(const std::string& name)
{
    // The name is stored even if no definition has it, so it can differ from the name of the
    // definition in use.
    backdropName = name;
    // After an unknown name the definition is null, so asking for that name again repeats the
    // lookup instead of returning here.
    if (definition != nullptr && definition->Name.str() == name)
        return;
    layers.clear();
    effects.clear();
    // The states stay in the map with their characters; PlaceBodies marks the ones the new
    // definition uses. Only the pointer lists are emptied, which PlaceBodies relies on, as it
    // appends to them.
    for (auto& [bodyName, body] : bodies)
        body.used = false;
    backBodies.clear();
    frontBodies.clear();

    definition = TableOf<BackdropDefinition>().GetShared(name);
    // An unknown name leaves no layers, effects or bodies, while the static picture of the
    // previous definition is kept.
    if (definition == nullptr)
        return;

    TextureHandler* textures = TexturesOf(assets);
    staticTiled = definition->StaticBackground.Tile ? 1 : 0;
    staticBlend = static_cast<std::int32_t>(definition->StaticBackground.BlendMode);
    const std::string& staticName = definition->StaticBackground.AssetName;
    const std::string currentName = staticBackground.physical != nullptr ? staticBackground.name.str() : std::string();
    // Two definitions that share a static picture keep the loaded texture instead of releasing and
    // fetching it again.
    if (staticName != currentName) {
        ReleaseStaticBackground();
        if (textures != nullptr && !staticName.empty())
            staticBackground = textures->GetTexture(staticName);
    }

    if (particles != nullptr) {
        for (const qrn::BackdropEffect& entry : definition->Effects) {
            const EffectDefinition* effectDefinition = TableOf<EffectDefinition>().Find(entry.Name.str());
            if (effectDefinition == nullptr)
                continue;
            for (const EffectParticle& particle : effectDefinition->ParticleEffects) {
                // Each particle of an effect gets its own entry, and all of them share the offset
                // of the backdrop entry. An entry whose effect could not be created stays in the
                // list, so Update and DrawBack test for null.
                BackdropEffect& added = effects.emplace_back();
                added.effect = particles->CreateEffect(particle.Name.str());
                added.offsetX = entry.Offset.x;
                added.offsetY = entry.Offset.y;
                if (added.effect != nullptr)
                    added.effect->GetCommon().depth = backdropDepth;
            }
        }
    }

    for (const qrn::BackdropLayer& entry : definition->Backgrounds) {
        // The layer is added even if no texture can be fetched, so the list follows the
        // definition's order; DrawLayer skips a layer without a picture.
        BackdropLayer& layer = layers.emplace_back();
        if (textures != nullptr)
            layer.texture = textures->GetTexture(entry.AssetName);
        layer.tiled = entry.Tile ? 1 : 0;
        layer.blend = static_cast<std::int32_t>(entry.BlendMode);
    }
    PlaceBodies();
}

// Needs a definition, which SetBackdrop has checked before calling.
void DynamicBackdrop::PlaceBodies()
{
    // The backdrop shows the bodies it places, each where it places it.
    for (const auto& [name, transform] : definition->BodyTransforms) {
        const BackdropBodyDefinition* bodyDefinition = TableOf<BackdropBodyDefinition>().Find(name);
        if (bodyDefinition == nullptr)
            continue;
        // Creates the state on first use. An unordered_map keeps its elements at their addresses
        // when it grows, so pointers already in the draw list stay valid while more bodies are
        // added.
        BackdropBodyState& body = bodies[name];
        // A character is spawned anew only if the name now stands for another definition or the
        // earlier spawn gave none; a failed load is therefore tried again at the next switch.
        if (body.definition != bodyDefinition || body.character == nullptr) {
            body.definition = bodyDefinition;
            body.character = ingameEffects != nullptr ? ingameEffects->Spawn(bodyDefinition->AssetName) : nullptr;
            if (body.character != nullptr && !body.character->GetDefinition().animations.empty()) {
                // The character's first animation runs for as long as it is shown.
                AnimationPlayer::Request request;
                request.name = body.character->GetDefinition().animations.front().name.str();
                request.mode = PlayMode::Loop;
                body.character->player.Play(request);
            }
        }
        // A body without a character never reaches the draw list, so Update and DrawBack use the
        // character without a test.
        if (body.character == nullptr)
            continue;
        body.used = true;
        body.x = transform.Pos.x;
        body.y = transform.Pos.y;
        body.rotation = transform.Rotation;
        body.scaleX = transform.Scale.x;
        body.scaleY = transform.Scale.y;
        body.depth = bodyDefinition->Depthless ? backdropDepth : transform.Depth;
        RigidCharacter& character = *body.character;
        character.position = fpVector2(body.x, body.y);
        character.angle = body.rotation;
        character.scale = fpVector2(body.scaleX, body.scaleY);
        character.depth = body.depth;
        // The update with no time passing comes after the placement is set and before the bounds
        // are read, so the size belongs to the new placement and the animation does not move on.
        character.Update(0.0f);
        const fpRect bounds = character.GetBounds(RigidCharacter::kOwnMask);
        body.size = fpVector2(bounds.width, bounds.height);
        backBodies.push_back(&body);
    }
    // Far ones first, so nearer bodies cover them; depthless bodies over all of them.
    std::sort(backBodies.begin(), backBodies.end(), [](const BackdropBodyState* a, const BackdropBodyState* b) {
        // True only when the second body alone is depthless. Bodies at depths 300 and 100 and a
        // depthless one come out as 300, 100, depthless.
        if (a->definition->Depthless != b->definition->Depthless)
            return b->definition->Depthless;
        if (a->depth != b->depth)
            return a->depth > b->depth;
        // The name settles equal depths, because std::sort does not keep the order of equal
        // elements.
        return a->definition->Name.str() < b->definition->Name.str();
    });
}

void DynamicBackdrop::Update(float dt)
{
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones.
    if (!(dt > 0.0f) || disabled)
        return;
    // Each body runs at its own pace: a step of 0.02 with a time scale of 0.5 advances it by 0.01.
    for (BackdropBodyState* body : backBodies)
        body->character->Update(dt * body->definition->TimeScale);
    // These come from the last DrawLayer call. The scale is set by untiled layers only, so until
    // one has been drawn there is nothing to place effects by.
    const float w = layerSize.x;
    const float h = layerSize.y;
    const float sx = layerScale.x;
    const float sy = layerScale.y;
    if ((w == 0.0f && h == 0.0f) || (sx == 0.0f && sy == 0.0f) || effects.empty())
        return;
    // The offsets scale with the picture about its own centre.
    const float s = sy > sx ? sy : sx;
    // For a picture of 1000 by 500 with scales 1.2 and 1.5, s is 1.5, the scaled size 1500 by 750
    // and the margins 250 and 125. An offset of (0.5, 0.5) then lands at (500, 250), the centre of
    // the unscaled picture, and (0, 0) lands at (-250, -125).
    const float scaledW = w * s;
    const float scaledH = h * s;
    const float mx = (scaledW - w) * 0.5f;
    const float my = (scaledH - h) * 0.5f;
    for (BackdropEffect& entry : effects) {
        if (entry.effect == nullptr)
            continue;
        entry.effect->SetPosition(fpVector2(entry.offsetX * scaledW - mx, entry.offsetY * scaledH - my));
        entry.effect->SetScale(s);
        entry.effect->Update(dt);
    }
}

void DynamicBackdrop::DrawBack(RenderContext& context)
{
    QuadBatch* batch = context.quadBatch;
    const fpRect area = VisibleAreaOf(context);
    // A minimised window has no area: the perspective would divide by it.
    if (batch == nullptr || !(area.width > 0.0f) || !(area.height > 0.0f))
        return;
    // The visible width serves as the eye distance and sets the clip planes as well. At a width of
    // 1000 they lie 500 and 20000 from the eye, so depths from -500 to 19000 are visible.
    const float d = area.width;

    // Half a turn about x, the eye d units in front of the screen plane: (x, y, z) -> (x, -y, -z - d).
    const float sinPi = std::sin(3.14159265358979f);
    const float cosPi = -1.0f;
    Matrix4 camera;
    camera.m[5] = cosPi;
    camera.m[6] = sinPi;
    camera.m[9] = -sinPi;
    camera.m[10] = cosPi;
    camera.m[13] = -d * sinPi;
    camera.m[14] = d * cosPi;
    // tan(fov / 2) = 0.5: the screen plane at distance d spans the visible width.
    ViewProjection::SetPerspectiveHorizontal(batch->viewProjection, context, camera, 2.0f * std::atan(0.5f), d * 0.5f,
                                             d * 20.0f, 1.0f);

    // The view's centre on the camera axis; (depth + d) / d undoes the perspective shrink of the
    // backdrop plane, so the picture shows at the parallax factor times its size.
    const float s = (backdropDepth + d) / d * DefaultMenu().BackdropParallax;
    // With d 1000, a depth of 500 and a parallax of 1, s is 1.5; the plane is 1500 from the eye
    // and shrinks by the same 1.5, so the picture keeps its size.
    Matrix4 model;
    model.m[0] = s;
    model.m[5] = s;
    // The shift is scaled too, because it applies after the scaling: the view's centre c maps to c
    // * s - c * s = 0, on the camera axis.
    model.m[12] = -(area.x + area.width * 0.5f) * s;
    model.m[13] = -(area.y + area.height * 0.5f) * s;

    if (disabled) {
        // The static picture is wrapped in a temporary layer so that it gets the same fitting and
        // tiling as the others. Its pass is closed by the flush after the branches.
        BackdropLayer still;
        still.texture = staticBackground;
        still.tiled = staticTiled;
        still.blend = staticBlend;
        batch->Begin(model, still.blend);
        DrawLayer(context, still);
    } else {
        DrawLayers(context, model);
        // DrawLayers leaves its last run open, so it is flushed here before another pass begins.
        batch->Flush();
        if (!backBodies.empty()) {
            // Bodies are placed from the view's centre, which the layers' model moves to the axis.
            Matrix4 centred = model;
            centred.m[12] = 0.0f;
            centred.m[13] = 0.0f;
            batch->Begin(centred, static_cast<std::int32_t>(BlendMode::Alpha));
            for (const BackdropBodyState* body : backBodies) {
                // Drawing out a full batch keeps the model and blend mode, so the remaining bodies
                // are still placed from the centre.
                if (batch->IsFull())
                    batch->FlushKeepingState();
                body->character->DrawWhite(*batch);
            }
            batch->Flush();
        }
        // Back to the layers' model: effect positions are derived from the picture's size, not
        // from the view's centre as the bodies' are.
        batch->Begin(model, static_cast<std::int32_t>(BlendMode::Alpha));
        for (const BackdropEffect& entry : effects)
            if (entry.effect != nullptr)
                entry.effect->Draw(*batch, Matrix4::Identity());
    }
    batch->Flush();
    // The projection belongs to the shared batch, so it is put back for whatever draws next. The
    // flush has to come first, or the waiting quads would be drawn with the wrong projection.
    ViewProjection::SetOrthographic(area, batch->viewProjection, Matrix4::Identity(), -kScreenDepthUnits,
                                    kScreenDepthUnits, true);
}

void DynamicBackdrop::DrawFront(RenderContext& context)
{
    if (disabled || context.quadBatch == nullptr)
        return;
    context.quadBatch->Begin(Matrix4::Identity(), static_cast<std::int32_t>(BlendMode::Alpha));
    // No body is placed over the scene.
    context.quadBatch->Flush();
}

void DynamicBackdrop::DrawLayers(RenderContext& context, const Matrix4& model)
{
    QuadBatch* batch = context.quadBatch;
    // One pass per run of layers that blend alike.
    std::int32_t blend = layers.empty() ? static_cast<std::int32_t>(BlendMode::Opaque) : layers.front().blend;
    // The pass is begun even without layers, so the caller's flush always has one to close.
    batch->Begin(model, blend);
    for (const BackdropLayer& layer : layers) {
        // The layers' order is kept, not sorted by blend mode, because later pictures cover
        // earlier ones: modes A, A, B, A take three passes.
        if (layer.blend != blend) {
            batch->Flush();
            blend = layer.blend;
            batch->Begin(model, blend);
        }
        DrawLayer(context, layer);
    }
}

void DynamicBackdrop::DrawLayer(RenderContext& context, const BackdropLayer& layer)
{
    QuadBatch* batch = context.quadBatch;
    // No picture, or one without area, would divide by zero and tile without end.
    if (batch == nullptr || !HasPicture(layer.texture))
        return;
    const fpRect area = VisibleAreaOf(context);
    const float w = layer.texture.rect.width;
    const float h = layer.texture.rect.height;
    // Recorded for tiled and untiled layers alike, so with several layers the last one drawn
    // decides where Update puts the effects.
    layerSize = fpVector2(w, h);
    if (layer.tiled == 0) {
        // The larger scale covers the area without distortion. A picture of 800 by 600 in an area
        // of 1600 by 900 has scales 2 and 1.5; drawn at 2 it is 1600 by 1200 and reaches 150 past
        // the top and the bottom.
        layerScale = fpVector2(area.width / w, area.height / h);
        const float s = std::max(layerScale.x, layerScale.y);
        batch->AddRotated(layer.texture, fpVector2(area.x + area.width * 0.5f, area.y + area.height * 0.5f), kWhite,
                          kWhite, 0.0f, fpVector2(w * 0.5f, h * 0.5f), fpVector2(s, s), 0, backdropDepth);
        return;
    }
    // Rounded up so the last tile reaches the edge or passes it: a width of 1000 with 256-wide
    // pictures takes 4 columns, which span 1024.
    const int columns = static_cast<int>(std::ceil(area.width / w));
    const int rows = static_cast<int>(std::ceil(area.height / h));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // A small picture tiles into more quads than the batch holds: draw and go on.
            if (batch->IsFull())
                batch->FlushKeepingState();
            // The origin is the picture's top left corner here, not its centre, so column 2 of a
            // 256-wide picture starts 512 right of the area's left edge.
            batch->AddRotated(layer.texture,
                              fpVector2(area.x + w * static_cast<float>(c), area.y + h * static_cast<float>(r)), kWhite,
                              kWhite, 0.0f, fpVector2(0.0f, 0.0f), fpVector2(1.0f, 1.0f), 0, backdropDepth);
        }
    }
}

} // namespace qrn
