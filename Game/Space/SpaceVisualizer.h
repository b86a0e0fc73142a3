#pragma once
// Draws the campaign map while it is open: glowing strips along the passable edges, every node with
// its sprite, glow, look and effects, the reputation marks and closed gates, the ships, the
// direction lines fanning out from the ship's node and the letterbox while the map is busy. A
// perspective camera makes the map plane fill the world's visible rectangle, so depth gives
// parallax. It only reads the map, except each node's visual bounds, which clicks pick by.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Graphics/LineStrip.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Presentation/Visualizer/VisualRecords.h"
#include "Game/Space/SpaceVisuals.h"

namespace qrn {

class AssetHandler;
class ColorTextureOverlay;
class FontSet;
class IngameEffects;
class ParticleManager;
class SpaceActor;
class SpaceCharacterDefinition;
class SpaceWorld;
class TextureHandler;
struct Camera2D;
struct EffectParticle;
struct RenderContext;

// What the renderer takes from the running game; any may be null in headless runs (then nothing is
// loaded from it).
struct SpaceVisualizerServices
{
    AssetHandler* assets = nullptr;
    FontSet* fonts = nullptr;
    // The program's particle quality; null: the default level. Outlives the renderer.
    const std::int32_t* particleQualityLevel = nullptr;
};

class SpaceVisualizer
{
public:
    static constexpr const char* kNodeGlow = "spacegame_node_glow";
    static constexpr const char* kHostileNodeGlow = "spacegame_hostile_node_glow";
    static constexpr const char* kMapPing = "map_ping";
    static constexpr const char* kDirectionLine = "possible_directions";
    static constexpr const char* kGateFont = "ingame_small";
    static constexpr const char* kNodeFriendlyTexture = "Textures/Space/node_friendly";
    static constexpr const char* kNodeHostileTexture = "Textures/Space/node_hostile";
    static constexpr const char* kNodeChallengeTexture = "Textures/Space/node_challenge";
    static constexpr const char* kGateTexture = "Textures/Space/gate";
    static constexpr const char* kEdgeStripTexture = "Textures/IngameMisc/blobsqalpha";
    static constexpr const char* kLineOverlayTexture = "Textures/Space/line_overlay";
    static constexpr const char* kRepActiveTexture = "Textures/Space/rep_active";
    static constexpr const char* kRepPassiveTexture = "Textures/Space/rep_passive";
    // Depth of node sprites, of marks without a look and of edges and lines.
    static constexpr float kNodeDepth = 60.0f;
    // How long the ship stands still at a node before its direction lines show.
    static constexpr float kLineDelay = 0.6f;
    static constexpr float kMarkSpacing = 5.0f;
    static constexpr float kEdgeWidth = 10.0f;
    static constexpr std::uint32_t kEdgeColour = 0xffffd736u;

    SpaceVisualizer(SpaceWorld* world, const SpaceVisualizerServices& services);
    ~SpaceVisualizer();
    SpaceVisualizer(const SpaceVisualizer&) = delete;
    SpaceVisualizer& operator=(const SpaceVisualizer&) = delete;

    // Once per frame, after the map's controller.
    void Update(const FrameTime& timing);
    // Per view; only the first view draws. Needs the overlay effect.
    void Draw(RenderContext& context);
    VisualSpaceActor* FindActorVisual(std::uint32_t id) const;
    // Replaces the overlay effect the edges draw through (after render resources are rebuilt).
    void SetOverlay(std::unique_ptr<ColorTextureOverlay> effect);

    void OnActorSpawned(SpaceActor& actor);
    void OnActorDestroyed(SpaceActor& actor);
    // Every node visual is rebuilt at the next update.
    void MarkDirty();

    void RebuildNodeVisuals();
    void RebuildNodeMarks(VisualSpaceMapNode& visual);
    void UpdateNodeVisual(const FrameTime& timing, VisualSpaceMapNode& visual, bool rebuild);
    void UpdateActorVisual(const FrameTime& timing, VisualSpaceActor& visual);
    void UpdateNodeLines(SpaceMapNode& node, const FrameTime& timing);
    void UpdateFadingLines(const FrameTime& timing);
    void DrawEdges(RenderContext& context);
    // Appends the item with its sequence; a character brings its particle parts right after it.
    void AddDrawItem(VisualDrawItem item);
    // Where a map point drawn at this depth shows on the view: the plane at depth 0 fills the
    // camera's visible rectangle, deeper points draw nearer its centre.
    fpVector2 ProjectToView(const fpVector2& point, float depth) const;
    static fpVector2 ProjectToView(const Camera2D& camera, const fpVector2& point, float depth);
    // Where the node is drawn on the view: at the depth of its current visual, else of a sprite.
    fpVector2 NodeOnView(const SpaceMapNode& node) const;
    // The depth of the node's look, else of its sprite.
    static float LookDepthOf(const VisualSpaceMapNode& visual);
    // A node shows while it is reachable, or when a quest points at its look.
    static bool IsShown(const VisualSpaceMapNode& visual);

    SpaceWorld* world = nullptr;
    SpaceVisualizerServices services;
    std::vector<EventConnection> connections;
    std::unique_ptr<IngameEffects> effects;
    std::unique_ptr<ParticleManager> particles;
    std::unique_ptr<Letterbox> letterbox;
    double time = 0.0;
    std::int32_t lastNode = -1;
    bool dirty = false;
    std::unordered_map<std::uint32_t, std::shared_ptr<VisualSpaceActor>> actorVisuals;
    std::unordered_map<std::uint32_t, std::shared_ptr<VisualSpaceMapNode>> nodeVisuals;
    Texture nodeFriendly;
    Texture nodeHostile;
    Texture nodeChallenge;
    Texture gate;
    Texture edgeStrip;
    Texture lineOverlay;
    Texture repActive;
    Texture repPassive;
    std::unique_ptr<ColorTextureOverlay> overlay;
    std::vector<std::shared_ptr<ParticleEffect>> currentLines;
    std::vector<std::shared_ptr<ParticleEffect>> fadingLines;
    float nodeTime = 0.0f;
    std::vector<VisualDrawItem> drawItems;

    // The debug bounds view ("space"/"showBounds").
    bool showBounds = false;
    // Off: every node and ship updates and draws wherever it is (the benchmark's reference).
    bool culling = true;

private:
    void SpawnCharacter(std::shared_ptr<HandledRigidCharacter>& out, const std::string& rigidCharacter);
    void AddNodeEffect(VisualSpaceMapNode& visual, const std::string& name, bool attached, float rotation);
    void UpdateCharacter(const fpVector2& anchor, HandledRigidCharacter& character,
                         const SpaceCharacterDefinition* look, float phase, const FrameTime& timing);
    void CollectDrawItems(const fpRect& view);
    void DrawItems(RenderContext& context);
    void DrawBounds(RenderContext& context, const fpRect& view);
    // Whether culling lets the absolute bounds through.
    bool InView(const fpVector2& position, const fpRect& bounds, const fpRect& view) const;
    // The session's node records are no longer the ones the visuals point into.
    bool GraphReplaced() const;

    // The edge strip's two points, kept for the program's life.
    std::vector<LinePoint> strip_;
    // A character's particle parts while its items are appended.
    std::vector<std::pair<ParticleEffect*, const EffectParticle*>> partScratch_;
    // The node records the visuals were built over.
    const SpaceMapNode* builtNodes_ = nullptr;
    std::size_t builtCount_ = 0;
};

// The hover of a look at the running time: (0, Max sin(time Speed + phase)); none without a look.
fpVector2 SpaceHoverOffset(const SpaceCharacterDefinition* look, double time, float phase);

} // namespace qrn
