#pragma once
// The battle world's renderer: one visual record per entity of the World, a sorted draw list per
// frame, the light and depth maps, and the world drawn in perspective through the light overlay.
// Built on the worker thread without GL; CreateRenderResources makes the GL side on the main thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/Camera2D.h"
#include "Framework/Code/Common/Graphics/LineStrip.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Presentation/Visualizer/DrawItem.h"
#include "Game/Presentation/Visualizer/VisualRecords.h"

namespace qrn {

class AssetHandler;
class ColorTextureOverlay;
class DebugDraw;
class DynamicBackdrop;
class Effect;
class Entity;
class Font;
class FontSet;
class GameObject;
struct Decoration;
struct HullDecal;
struct HullVisual;
class ITextureBatch;
class LightOverlayBatch;
class LightOverlayEffectAO;
class LightOverlayEffectWriteDepth;
class ParticleEffect;
class ParticleManager;
class PhysicalObject;
class Projectile;
class Random;
class RenderTarget;
class TacticsOverlay;
class TextureHandler;
class TileLayerVisual;
struct VisualInfo;
class TileMap;
class TileMapVisual;
class Tileset;
class Variant;
class World;
class WorldText;
class WorldTextVisuals;
struct EffectParticle;
struct RenderContext;
struct TileCoordinateList;

// The renderer's debug switches: all off in normal play, changed only from the debug menus.
struct VisualizerSwitches
{
    // "visualizer"
    bool disableDecals = false;
    bool disableActorBar = false;
    bool hideHealthBars = false;
    bool showObjectBBs = false;
    bool showEffectBBs = false;
    bool showDecalBBs = false;
    bool disableLights = false;
    bool onlyLights = false;
    bool disableFow = false;
    bool showLightLut = false;
    bool hideTiles = false;
    bool hideFringes = false;
    bool hideParticles = false;
    bool showParticleInfo = false;
    bool hideBg = false;
    // "rigid char"
    bool bones = false;
    bool locators = false;
    bool polygons = false;
    bool bounds = false;
    bool parts = false;
    bool names = false;
    bool attachments = false;
    bool assetName = false;
    bool hide = false;
    // "visualizer"
    bool disableAO = false;
    bool showDepthTexture = false;
    bool hideHull = false;
    // Without menu names.
    bool stopPropCulling = false;
    bool cullHiddenLayers = false;
    bool showHullOutlines = false;
    bool useFixedPlayerHullSeed = false;
    bool useFixedEnemyHullSeed = false;
    bool regeneratePlayerHull = false; // one-shot
    bool freezeHulls = false;
};

// What the renderer is handed; owns nothing.
struct VisualizerServices
{
    TextureHandler* textures = nullptr;
    AssetHandler* assets = nullptr;
    FontSet* fonts = nullptr;
    const std::int32_t* particleQualityLevel = nullptr;
    // Null without the engine: nothing is queued.
    DebugDraw* debugDraw = nullptr;
    // The process-wide 1024 by 512 light target and the light-setting table (null/empty headless).
    RenderTarget* lightTarget = nullptr;
    Texture lightSettingLut;
    // The first screen view's visible area (x, y, width, height).
    std::function<fpRect()> screenArea;
    // Builds a tile map's hull; the real generator unless a test replaces it.
    std::function<bool(TileMap&, HullVisual&, TextureHandler&, Random&)> generateHull;
};

class Visualizer final : public IVisualizer
{
public:
    Visualizer(const VisualizerServices& services, World& world);
    ~Visualizer() override;
    Visualizer(const Visualizer&) = delete;
    Visualizer& operator=(const Visualizer&) = delete;

    // Replaces the one in `slot`.
    static void Create(std::unique_ptr<IVisualizer>& slot, const VisualizerServices& services, World& world);

    void CreateRenderResources() override;
    // The six darkness corner textures of the fog of war: soft, half soft, diagonal and the
    // diagonal mirrored left-right, top-bottom and both.
    void LoadDarknessTextures();
    void Update(const FrameTime& timing) override;
    void RenderOffscreen(RenderContext& context) override;
    void Draw(RenderContext& context) override;

    // ---- World events ----
    void OnEnableAOChanged(const Variant& value);
    void OnEntityAdded(Entity& entity);
    void OnHullChanged(TileMap& map);
    void OnEntityRemoved(Entity& entity);
    void OnBackdropChanged();

    // ---- Entity visuals ----
    void CreateObjectVisual(GameObject& object);
    void CreatePhysicalVisual(PhysicalObject& object);
    void CreateProjectileVisual(Projectile& projectile);
    void CreateEffectVisual(Effect& effect);
    void CreateTileMapVisual(TileMap& map);
    void UpdateObjectVisual(GameObjectVisual& visual);
    void UpdateObjectVisualBounds(GameObjectVisual& visual);
    void SpawnVisualEffect(const VisualInfo& info, const std::string& overrideName,
                           std::shared_ptr<HandledRigidCharacter>& out);

    // ---- Update steps ----
    void UpdateSpeedTrail(float dt);
    void UpdateHullSeeds();
    void UpdateActorBar(float dt);
    void UpdateObjectVisuals(float dt);
    void UpdateTrails(float dt);
    void UpdateProjectileVisuals(float dt);
    void UpdateProjectileTrail(VisualProjectile& visual);
    void UpdateEffectVisual(EffectVisual& visual, float dt);
    void UpdateEffectVisuals(float dt);
    void UpdatePhysicalVisuals(float dt);
    void UpdateBeams(float dt);
    void CullObjects(float dt);
    void UpdateLetterbox(float dt);
    void UpdateAimIcon(float dt);

    // ---- Tile visuals and spans ----
    std::int32_t NextTileMapSlot() const;
    std::shared_ptr<TileCoordinateList> GetTileCoordinateList(const Tileset& tileset);
    void BuildLayerDecorations(TileMapVisual& visual);
    std::uint8_t GetRoomEnvironment(const fpVector2& point, const TileLayerVisual& layer) const;
    void RebuildLayerSpans(TileMapVisual& visual);
    void BuildTileSpans(TileLayerVisual& layer);
    void BuildLadderSpans(TileLayerVisual& layer, const Entity& ladder);

    // ---- Draw list ----
    void PrepareDrawList(RenderContext& context);
    void BuildDrawList();
    void AddDrawItem(DrawItem item);
    void AddEffectPartItem(ParticleEffect* part, float depth, std::int32_t environment, const fpVector2& scale,
                           const EffectParticle& entry);
    bool IsPartShown(const EffectParticle& entry, const ParticleEffect& part, bool exempt) const;
    std::int32_t GetEnvironmentAt(const fpVector2& point) const;
    fpRect GetDrawRect() const;
    void AddLayerDecorations(const fpRect& drawRect, const TileLayerVisual& layer, std::int32_t baseKey);
    // Ambient occlusion this frame: enabled, not switched off, no menu in front.
    bool IsAOActive() const;
    // "Screen.SafeAreaScale"; 0 when it is not declared.
    static float SafeAreaScale();

    // ---- Light map and depth map (VisualizerOffscreen.cpp) ----
    void RenderLightMap(RenderContext& context);
    // Gathers a light layer's decals and characters inside the rectangle (world units).
    void CollectLightLayer(const fpRect& drawRect, const TileLayerVisual& layer);
    void RenderDepthMap(RenderContext& context);
    // The debug label of an effect part, shown with "showParticleInfo".
    void DrawEffectLabel(const ParticleEffect& part, bool light);

    // ---- Fog of war (VisualizerFog.cpp) ----
    // The darkness shapes of one active layer, into the context's quad batch.
    void DrawFogOfWar(const TileLayerVisual& layer, RenderContext& context);

    // ---- World pass ----
    void DrawLightOverlay(RenderContext& context);
    void SetItemBatchState(RenderContext& context, std::int32_t blend, bool overlay, bool ao);
    void WriteDepthPrepass();
    void DrawTileLayer(const TileLayerVisual& layer, bool skipMarked, bool withFringes);
    // First column, first row, columns, rows.
    iRect GetVisibleCells(const TileLayerVisual& layer) const;
    void DrawHullItem(const TileMapVisual& visual);

    // ---- Draw pipeline ----
    // The world passes' eye: on the centre of the camera's visible rectangle, max(width, 1920) away.
    Matrix4 CameraViewMatrix() const;
    void SetTileMapOffsets();
    void DrawHull(RenderContext& context);
    void DrawHullPiece(ITextureBatch& batch, const HullDecal& piece, const fpVector2& mapPosition) const;
    void DrawPointers(RenderContext& context);
    void DrawWorldTexts(RenderContext& context);
    void DrawLetterbox(RenderContext& context);
    void DrawLightMapView(RenderContext& context);

    // ---- Fringes (VisualizerFringes.cpp) ----
    // Trim along the exposed faces of the layer's visible solid cells, into lightBatch.
    void DrawFringes(const TileLayerVisual& layer);

    // ---- Sight lines and beams (VisualizerRibbons.cpp; trails are VisualTrail's) ----
    void DrawSightLines(RenderContext& context);
    // One beam into lightBatch.
    void DrawBeam(const BeamVisual& beam);

    // ---- Actor pass (VisualizerActors.cpp) ----
    void DrawActors(RenderContext& context);
    void DrawHealthBars(RenderContext& context);
    // The bar pictures of the object: its own when its definition names all three, else its
    // faction's with the common damage strip; the offset moves the bar.
    void GetHealthBarTextures(const GameObject& object, Texture& empty, Texture& damaged, Texture& filled,
                              fpVector2& offset);
    void DrawSlotIcons(RenderContext& context);
    void DrawTargetIcons(RenderContext& context);

    // ---- Members, in declaration order ----
    VisualizerServices services;
    TextureHandler* textureHandler = nullptr;
    World* world = nullptr;
    std::vector<EventConnection> connections;
    double time = 0.0;
    float overlayAlpha = 1.0f;
    std::unique_ptr<ParticleManager> particles;
    std::unique_ptr<WorldTextVisuals> worldTextVisuals;
    std::unique_ptr<TacticsOverlay> tacticsOverlay;
    std::unique_ptr<IngameEffects> ingameEffects;
    std::unique_ptr<LightOverlayBatch> lightBatch;
    std::unique_ptr<ColorTextureOverlay> overlayEffect;
    std::unique_ptr<RenderTarget> depthTarget;
    std::unique_ptr<LightOverlayEffectWriteDepth> writeDepthEffect;
    std::unique_ptr<LightOverlayEffectAO> aoEffect;
    std::shared_ptr<PhysicalTexture> aoRotationTexture;
    bool aoEnabled = false;
    // Ordered by entity id, so every walk is in the same order.
    std::map<std::uint32_t, std::unique_ptr<GameObjectVisual>> objectVisuals;
    std::map<std::uint32_t, std::unique_ptr<PhysicalObjectVisual>> physicalVisuals;
    std::map<std::uint32_t, std::unique_ptr<EffectVisual>> effectVisuals;
    std::map<std::uint32_t, std::unique_ptr<TileMapVisual>> tileMapVisuals;
    std::map<std::uint32_t, std::shared_ptr<VisualProjectile>> projectileVisuals;
    std::vector<std::shared_ptr<VisualTrail>> trails;
    std::vector<BeamVisual> beams;
    std::shared_ptr<ParticleEffect> speedTrail;
    std::unique_ptr<DynamicBackdrop> backdrop;
    Letterbox letterbox;
    // Tile textures per tileset name, shared while a layer holds them.
    std::unordered_map<std::string, std::weak_ptr<TileCoordinateList>> tileSpriteSets;
    std::vector<Texture> darknessTextures;
    RenderTarget* lightTarget = nullptr;
    Texture lightSettingLut;
    std::vector<DrawItem> drawList;
    std::vector<ParticleEffect*> lightParts;
    std::vector<const VisualTrail*> lightTrails;
    std::vector<GameObjectVisual*> visibleObjects;
    std::vector<GameObjectVisual*> visibleActors;
    SpritePtr targetIcon;
    SpritePtr actorBar;
    std::unordered_map<std::string, Texture> texturesByName;
    std::unordered_map<const void*, Texture> texturesByDefinition;
    Texture laserSmokeTexture;
    Texture aimBlockedTexture;
    float aimIconTime = 0.0f;
    float aimIconPop = 0.0f;
    std::uint32_t aimIconColor = 0;
    Texture objectiveDoorTexture;
    Texture blobTexture;
    Texture explosionRadiusTexture;
    Texture beamTexture;
    Texture healthDamageTexture;
    const Font* smallFont = nullptr;
    boost::intrusive_ptr<TextLayout> captionTitle;
    boost::intrusive_ptr<TextLayout> captionSubtitle;
    const Font* headerFont = nullptr;
    const Font* smallFont2 = nullptr;
    float smallLineHeight = 0.0f;
    fpVector2 lastActorPos;
    std::uint32_t lastActorId = 0;
    Camera2D camera;
    fpRect cullRect;
    // behindMenu: IVisualizer's.

    VisualizerSwitches switches;
    // The rigid characters' debug drawing mask, rebuilt from the switches each update.
    std::int32_t rigidCharacterDebugMask = 0;
    float speedTrailIntensity = 0.0f;

private:
    // Scratch lists kept between calls so steady frames do not allocate.
    std::vector<std::int32_t> proxyScratch_;
    std::vector<std::int32_t> decorationScratch_;
    IngameEffects::PartList partScratch_;
    std::vector<TextureSpan*> spanScratch_;
    // The beams of the next step while the World's pairs are merged in.
    std::vector<BeamVisual> beamScratch_;
    // Trail definitions already reported as unusable.
    std::set<const TrailDefinition*> reportedTrails_;
    // The hull-seed switches at the previous UpdateHullSeeds.
    bool lastFixedPlayerSeed_ = false;
    bool lastFixedEnemySeed_ = false;

    // ---- Light map scratch (VisualizerOffscreen.cpp) ----
    // The light decals of one tile map and the light characters of all, refilled every frame.
    std::vector<const Decoration*> lightDecalScratch_;
    std::vector<const HandledRigidCharacter*> lightCharacterScratch_;
    std::vector<std::int32_t> lightHolderScratch_;
    IngameEffects::PartList lightPartScratch_;
    // ---- Fog scratch (VisualizerFog.cpp) ----
    // ---- Ribbons scratch (VisualizerRibbons.cpp) ----
    // The sight line being drawn, and the frame's blast circles (x, y and radius).
    std::vector<LinePoint> sightLinePoints_;
    std::vector<fpVector3> sightLineCircles_;
    // ---- Actor pass scratch (VisualizerActors.cpp) ----
    // The visuals whose hit-point numbers are drawn this frame, in the order of their bars.
    std::vector<GameObjectVisual*> hitPointTexts_;
};

// An effect part's debug label: its effect's name, marked when it lights the map and when it is stopped.
std::string EffectLabelText(std::string_view name, bool light, bool disabled);

// The ambient-occlusion pass's 64 by 64 random rotations, RGBA row by row: the same in every run.
inline constexpr std::int32_t kAORotationSide = 64;
std::vector<std::uint8_t> MakeAORotationTexels();

// Settings the renderer reads.
inline constexpr const char* kLetterBoxingAspectRatio = "Visualizer.LetterBoxingAspectRatio";
inline constexpr const char* kLetterBoxingAspectRatioThick = "Visualizer.LetterBoxingAspectRatioThick";
inline constexpr const char* kLetterBoxingEaseTime = "Visualizer.LetterBoxingEaseTime";
inline constexpr const char* kEnableAO = "Visualizer.EnableAO";
inline constexpr const char* kPlayerHullSeed = "Game.PlayerHullSeed";
inline constexpr const char* kEnemyHullSeed = "Game.EnemyHullSeed";

} // namespace qrn
