/*
 * Builds the battle renderer for one World, takes it apart again, and handles events that remove
 * entities or change the scenery or the ambient-occlusion setting. Work comes in two stages: the
 * constructor fills everything that needs no GL, then CreateRenderResources makes the batches,
 * effects and targets, which stay null until it has run. The constructor subscribes the handlers
 * to the World, its session and the settings; from then on they change the maps of visuals, keyed
 * by entity id, that the other steps share. Services may be absent: without assets, fonts,
 * settings or a session the matching members stay null or keep their defaults. The destructor
 * releases holders before the objects they draw on, and the event connections after both.
 */
#include "Game/Presentation/Visualizer/Visualizer.h"

#include <cmath>
#include <utility>

#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/LightOverlayBatch.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/Visualizer/DynamicBackdrop.h"
#include "Game/Presentation/Visualizer/TacticsOverlay.h"
#include "Game/Presentation/Visualizer/TileMapVisual.h"
#include "Game/Presentation/Visualizer/WorldTextVisuals.h"
#include "Game/World/Entity.h"
#include "Game/World/Projectile.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kIngameParticles = "Effects/ingame.pe";
constexpr const char* kSpeedTrail = "speed_trail";
constexpr const char* kSmallFont = "ingame_small";
constexpr const char* kHeaderFont = "header_medium";
constexpr const char* kUISpriteSet = "UI/ui";
// The depth target has this fixed size whatever the size of the screen.
constexpr std::int32_t kDepthTargetWidth = 1024;
constexpr std::int32_t kDepthTargetHeight = 512;

// The darkness corners, in the order the fog of war indexes them.
constexpr const char* kBlackSoft = "Tiles/special/black_soft";
constexpr const char* kBlackHalfSoft = "Tiles/special/black_half_soft";
constexpr const char* kBlackDiagonalSoft = "Tiles/special/black_diagonal_soft";

// The font is borrowed from the set and never freed here. The result is null without a set, so
// callers test it before use, as the constructor does for smallLineHeight.
const Font* FindFontIn(FontSet* fonts, const char* name)
{
    return fonts != nullptr ? fonts->FindFont(name) : nullptr;
}

// The same picture read the other way round: the rectangle's edges trade places.
Texture Mirrored(Texture texture, bool leftRight, bool topBottom)
{
    // The origin moves to the far edge before the extent is negated; the other order would move it
    // the wrong way. For example x 10 with width 32 becomes x 42 with width -32, which covers the
    // same texels from right to left. The texture arrives by value, so the caller's copy keeps its
    // rectangle.
    if (leftRight) {
        texture.rect.x += texture.rect.width;
        texture.rect.width = -texture.rect.width;
    }
    if (topBottom) {
        texture.rect.y += texture.rect.height;
        texture.rect.height = -texture.rect.height;
    }
    return texture;
}

// A setting the renderer follows; undeclared keeps the value it has, so a missing declaration
// never turns a ratio into 0.
void ReadFloatSetting(const SettingsHandler* settings, const char* name, float& value)
{
    if (settings != nullptr && settings->HasSetting(name))
        value = settings->GetFloat(name);
}

// The "UI/ui" sprite of that name; empty when the set is not loaded (the asset sets load it) or
// lacks the sprite.
SpritePtr MakeUISprite(AssetHandler* assets, const char* name)
{
    if (assets == nullptr)
        return nullptr;
    auto set = assets->FindLoadedSpriteManager(mapped_const_string_ref::Intern(kUISpriteSet));
    return set ? set->CreateSprite(name) : nullptr;
}

// Without mipmaps; filter 0 nearest, 1 linear; wrap 0 clamps, 1 repeats, on both axes.
TextureSampling SamplingOf(std::int32_t filter, std::int32_t wrap)
{
    TextureSampling sampling;
    sampling.filter = filter;
    sampling.wrapU = wrap;
    sampling.wrapV = wrap;
    return sampling;
}

} // namespace

// Each texel stores one random rotation of a quarter turn at most, as cosine in red and sine in
// green; blue and alpha stay 0. The result is 64 * 64 * 4 = 16384 bytes, row by row.
std::vector<std::uint8_t> MakeAORotationTexels()
{
    constexpr std::int32_t count = kAORotationSide * kAORotationSide;
    std::vector<std::uint8_t> texels(static_cast<std::size_t>(count) * 4u, 0);
    // A private generator of a fixed seed, so the texture never depends on the game's generator.
    Random random(521288629u, 362436069u);
    for (std::int32_t i = 0; i < count; ++i) {
        // Multiplying by 2^-32 brings the 32-bit number into 0..1, and 1.5707964 (half of pi)
        // stretches that to the angle in radians.
        const float angle = static_cast<float>(random.NextUInt()) * 0x1p-32f * 1.5707964f;
        std::uint8_t* texel = &texels[static_cast<std::size_t>(i) * 4u];
        // Maps -1..1 onto 0..255, dropping the fraction. Angle 0 gives cosine 1, stored as 255,
        // and sine 0, stored as 127 (from 127.5). As the angles stay within a quarter turn, both
        // bytes lie in 127..255, and whoever reads the texture has to undo this mapping.
        texel[0] = static_cast<std::uint8_t>(std::cos(angle) * 127.5f + 127.5f);
        texel[1] = static_cast<std::uint8_t>(std::sin(angle) * 127.5f + 127.5f);
    }
    return texels;
}

Visualizer::Visualizer(const VisualizerServices& services_, World& world_) : services(services_)
{
    // No GL call anywhere here: this may run on the worker thread.
    textureHandler = services.textures;
    world = &world_;
    time = 0.0;
    overlayAlpha = 1.0f;

    if (services.assets != nullptr)
        particles = std::make_unique<ParticleManager>(services.assets, kIngameParticles, services.particleQualityLevel);

    aimIconColor = 0;

    smallFont = FindFontIn(services.fonts, kSmallFont);
    headerFont = FindFontIn(services.fonts, kHeaderFont);
    smallFont2 = FindFontIn(services.fonts, kSmallFont);

    lastActorPos = fpVector2();
    lastActorId = 0;
    camera = Camera2D();
    cullRect = fpRect();
    behindMenu = false;

    worldTextVisuals = std::make_unique<WorldTextVisuals>(textureHandler, services.fonts);
    tacticsOverlay = std::make_unique<TacticsOverlay>(world, textureHandler, services.assets);
    if (services.assets != nullptr)
        ingameEffects = std::make_unique<IngameEffects>(*services.assets, services.particleQualityLevel);

    // The defaults go in first because ReadFloatSetting leaves an undeclared value alone: with no
    // declarations the ratio stays 1.0, the thick ratio 2.1 and the ease time 1 second.
    letterbox = Letterbox{};
    SettingsHandler* settings = SettingsHandler::GetInstance();
    ReadFloatSetting(settings, kLetterBoxingAspectRatio, letterbox.ratio);
    ReadFloatSetting(settings, kLetterBoxingAspectRatioThick, letterbox.thickRatio);
    ReadFloatSetting(settings, kLetterBoxingEaseTime, letterbox.easeTime);

    // The debug switches start off: `switches` is built that way.
    switches = VisualizerSwitches{};

    if (settings != nullptr) {
        // The event reports only changes, so the starting value is read directly. Without a
        // settings handler aoEnabled keeps its initial false.
        aoEnabled = settings->GetBool(kEnableAO);
        connections.push_back(settings->GetChangeEvent(kEnableAO).Connect(this, &Visualizer::OnEnableAOChanged));
    }

    // Entity visuals are driven by these events; nothing in this constructor walks entities the
    // World already holds. The connections are kept in the vector so that the destructor can drop
    // them together.
    connections.push_back(world->onEntityRegistered.Connect(this, &Visualizer::OnEntityAdded));
    connections.push_back(world->onTileMapReady.Connect(this, &Visualizer::OnHullChanged));
    connections.push_back(world->onEntityUnregistered.Connect(this, &Visualizer::OnEntityRemoved));
    if (world->gameSession != nullptr)
        connections.push_back(world->gameSession->backdropChanged.Connect(this, &Visualizer::OnBackdropChanged));

    // Room for the first 64 items without reallocating; the list may still grow beyond that.
    drawList.reserve(64);

    // Missing in some data: then nothing of the speed trail is updated or drawn.
    if (particles)
        speedTrail = particles->CreateEffect(kSpeedTrail);

    // Must exist before OnBackdropChanged is called below, which does nothing while it is null. It
    // is handed a plain pointer to ingameEffects, null without assets, so ingameEffects has to
    // outlive it.
    backdrop = std::make_unique<DynamicBackdrop>(services.assets, ingameEffects.get());
    // The battle opens on the session's scenery; later changes come through its event.
    OnBackdropChanged();

    LoadDarknessTextures();

    targetIcon = MakeUISprite(services.assets, "target_icon");
    if (targetIcon) {
        targetIcon->GotoAndPlay(0, true);
        targetIcon->RestartChildren();
    }
    actorBar = MakeUISprite(services.assets, "actor_bar_main");
    if (actorBar) {
        actorBar->GotoLabel("active");
        actorBar->RestartChildren();
        actorBar->Update(0.0f, false, true);
    }

    // Each texture taken through FindCachedTexture here is given back in the destructor's loop; a
    // new one has to be added to both places.
    laserSmokeTexture = FindCachedTexture(textureHandler, "Textures/IngameMisc/laser_smoke");
    aimBlockedTexture = FindCachedTexture(textureHandler, "Icons/Symbols/aim_blocked");
    objectiveDoorTexture = FindCachedTexture(textureHandler, "Icons/Symbols/objective_door");
    blobTexture = FindCachedTexture(textureHandler, "Textures/IngameMisc/blobsqalpha");
    explosionRadiusTexture = FindCachedTexture(textureHandler, "Textures/IngameMisc/explosion_radius");
    beamTexture = FindCachedTexture(textureHandler, "Textures/IngameMisc/crystal_shield_beam");
    healthDamageTexture = FindCachedTexture(textureHandler, "Icons/Healthbar/damage");

    smallLineHeight = smallFont != nullptr ? static_cast<float>(smallFont->GetLineHeight()) : 0.0f;
    lightTarget = services.lightTarget;
    lightSettingLut = services.lightSettingLut;
}

// The order matters: visuals, trails and the backdrop go before ingameEffects and particles, from
// which their effects come.
Visualizer::~Visualizer()
{
    tileMapVisuals.clear();
    objectVisuals.clear();
    effectVisuals.clear();
    physicalVisuals.clear();
    captionSubtitle.reset();
    captionTitle.reset();
    for (Texture* texture : {&laserSmokeTexture, &aimBlockedTexture, &objectiveDoorTexture, &blobTexture,
                             &explosionRadiusTexture, &beamTexture, &healthDamageTexture})
        ReleaseCachedTexture(textureHandler, *texture);
    texturesByName.clear();
    texturesByDefinition.clear();
    actorBar.reset();
    targetIcon.reset();
    // Swapping with an empty temporary frees the vector's memory at once, where clear() would keep
    // its capacity. These lists hold plain pointers into records owned elsewhere, so dropping them
    // destroys no visual, trail or effect.
    std::vector<GameObjectVisual*>().swap(visibleActors);
    std::vector<GameObjectVisual*>().swap(visibleObjects);
    std::vector<const VisualTrail*>().swap(lightTrails);
    std::vector<ParticleEffect*>().swap(lightParts);
    std::vector<DrawItem>().swap(drawList);
    // The table is the process's: only this handle goes.
    lightSettingLut = Texture{};
    darknessTextures.clear();
    tileSpriteSets.clear();
    letterbox = Letterbox{};
    // Before ingameEffects, whose plain pointer it received when it was built.
    backdrop.reset();
    speedTrail.reset();
    std::vector<BeamVisual>().swap(beams);
    trails.clear();
    projectileVisuals.clear();
    aoRotationTexture.reset();
    aoEffect.reset();
    writeDepthEffect.reset();
    depthTarget.reset();
    overlayEffect.reset();
    lightBatch.reset();
    ingameEffects.reset();
    tacticsOverlay.reset();
    if (worldTextVisuals)
        worldTextVisuals->Visuals().clear();
    worldTextVisuals.reset();
    // After speedTrail, which it created, and after the effect visuals, whose slots share particle
    // effects.
    particles.reset();
    // Last: until here a World event could still find the maps; from here none reaches them.
    connections.clear();
    // lightTarget belongs to the process.
    lightTarget = nullptr;
}

void Visualizer::Create(std::unique_ptr<IVisualizer>& slot, const VisualizerServices& services, World& world)
{
    // The old renderer is destroyed first, which also disconnects it from its World. Assigning
    // straight from make_unique would build the new one while the old was still alive, with both
    // listening to events. If construction throws, the slot is left empty.
    slot.reset();
    slot = std::make_unique<Visualizer>(services, world);
}

// Can be called again to reload. The list ends up with six entries, or with none when there is no
// texture handler, so code that indexes it must allow for an empty list.
void Visualizer::LoadDarknessTextures()
{
    darknessTextures.clear();
    if (textureHandler == nullptr)
        return;
    // Fetched once and used for entries 2 to 5; the three mirrored ones are copies that differ
    // only in their rectangle.
    const Texture diagonal = textureHandler->GetTexture(kBlackDiagonalSoft);
    darknessTextures = {textureHandler->GetTexture(kBlackSoft),
                        textureHandler->GetTexture(kBlackHalfSoft),
                        diagonal,
                        Mirrored(diagonal, true, false),
                        Mirrored(diagonal, false, true),
                        Mirrored(diagonal, true, true)};
}

void Visualizer::CreateRenderResources()
{
    // Main thread: every step makes GL objects. Assigning destroys what the member held before.
    lightBatch = std::make_unique<LightOverlayBatch>();
    overlayEffect = std::make_unique<ColorTextureOverlay>();

    // Redrawn every frame: the order software renderers draw into fastest.
    depthTarget =
        RenderTarget::Create(0, SamplingOf(1, 0), kDepthTargetWidth, kDepthTargetHeight, TexelOrder::BlueFirst);

    writeDepthEffect = std::make_unique<LightOverlayEffectWriteDepth>();
    aoEffect = std::make_unique<LightOverlayEffectAO>();

    // Sampled nearest because neighbouring texels are unrelated angles: blending two of them would
    // give a vector shorter than 1, which is no longer a pure rotation. Wrapping repeats the 64 by
    // 64 block over larger areas.
    const std::vector<std::uint8_t> texels = MakeAORotationTexels();
    aoRotationTexture =
        DynamicTexture::Create(0, iVector2(kAORotationSide, kAORotationSide), SamplingOf(0, 1), texels.data());

    // The tactics overlay was built in the constructor, where GL is off limits, so it gets an
    // effect object of its own here.
    if (tacticsOverlay)
        tacticsOverlay->overlayEffect = std::make_unique<ColorTextureOverlay>();
}

// The new value may arrive as a number or as text, and each case must read the alternative that
// its index names, since std::get throws on a mismatch. An integer counts as on when it is not 0,
// so 2 switches it on; text goes through ParseBool; a null text pointer or another kind of value
// switches it off.
void Visualizer::OnEnableAOChanged(const Variant& value)
{
    switch (value.GetIndex()) {
    case Variant::IntIndex:
        aoEnabled = std::get<int>(value.GetValue()) != 0;
        break;
    case Variant::TextPointerIndex: {
        const char* text = std::get<const char*>(value.GetValue());
        aoEnabled = text != nullptr && ParseBool(text);
        break;
    }
    case Variant::StringIndex:
        aoEnabled = ParseBool(std::get<std::string>(value.GetValue()).c_str());
        break;
    default:
        aoEnabled = false;
        break;
    }
}

// Each kind has its own map, and erasing an id that is not in it does nothing, so an entity
// without a visual needs no check.
void Visualizer::OnEntityRemoved(Entity& entity)
{
    const std::uint32_t id = entity.id.value;
    switch (entity.type) {
    case EntityType::TileMap:
        tileMapVisuals.erase(id);
        break;
    case EntityType::GameObject:
        objectVisuals.erase(id);
        break;
    case EntityType::PhysicalObject:
        physicalVisuals.erase(id);
        break;
    case EntityType::Projectile: {
        auto found = projectileVisuals.find(id);
        if (found == projectileVisuals.end())
            break;
        // Held here so the record outlives its map entry while the trail takes the last samples.
        const std::shared_ptr<VisualProjectile> visual = found->second;
        // The cast relies on entity.type, which the switch has just tested.
        const auto& projectile = static_cast<const Projectile&>(entity);
        // A preview projectile is dropped without a last step. Others first move their effect to
        // the final place, the tile map's offset plus the entity's position, for example (100, 50)
        // + (20, 5) = (120, 55), and then update the trail. This has to happen now, while the
        // entity can still be read.
        if (projectile.mode != ProjectileMode::Preview) {
            if (visual->effect)
                visual->effect->position = world->GetTileMapOffset(entity) + entity.GetPosition();
            UpdateProjectileTrail(*visual);
        }
        // Trails are held by shared pointer, so one that is also in `trails` outlives this record.
        projectileVisuals.erase(id);
        break;
    }
    case EntityType::WorldText:
        if (worldTextVisuals)
            worldTextVisuals->Remove(id);
        break;
    case EntityType::Effect:
        effectVisuals.erase(id);
        break;
    default:
        // Ladders and shape objects have no visual of their own.
        break;
    }
}

// Called by the constructor and by the session's event. The event is connected before the backdrop
// is made, so the null test also covers a change that arrives in between. Without a session the
// backdrop is left as it is.
void Visualizer::OnBackdropChanged()
{
    // A territory that names no scenery shows the default one.
    if (backdrop && world->gameSession != nullptr) {
        const std::string& name = world->gameSession->backdropName;
        backdrop->SetBackdrop(name.empty() ? std::string(kDefaultBackdropName) : name);
    }
}

// Only aoEnabled follows the setting through an event; the debug switch and behindMenu are read on
// each call, so a change to them counts from the next call.
bool Visualizer::IsAOActive() const
{
    return aoEnabled && !switches.disableAO && !behindMenu;
}

// Looked up on each call, so a changed setting is picked up at once, unlike the letterbox values,
// which the constructor reads a single time.
float Visualizer::SafeAreaScale()
{
    constexpr const char* kSafeAreaScale = "Screen.SafeAreaScale";
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    return settings != nullptr && settings->HasSetting(kSafeAreaScale) ? settings->GetFloat(kSafeAreaScale) : 0.0f;
}

} // namespace qrn
