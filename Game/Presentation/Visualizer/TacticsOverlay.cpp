/*
 * Sets up and tears down the overlay's resources and holds the small helpers that the path, range
 * and drawing code share. Construction subscribes to the world's range event, fills the marker map
 * by kind, then looks up the strip and box textures. Later steps pick their goal marker out of
 * that map instead of making new sprites. Destruction hands each texture back to the same handler
 * and drops the event connections at the very end.
 */
#include "Game/Presentation/Visualizer/TacticsOverlay.h"

#include <initializer_list>
#include <utility>

#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Navigation/PathTree.h"
#include "Game/World/World.h"

namespace qrn {

MarkerKind WithRun(MarkerKind kind, bool run)
{
    // Or-ing 1 turns Move (2) into MoveRun (3), and a kind that already has the bit stays as it
    // is. Forbidden has no run variant: 0 would become 1, which names no kind, so callers use it
    // directly.
    return static_cast<MarkerKind>(static_cast<std::int32_t>(kind) | (run ? 1 : 0));
}

fpVector2 TacticsOverlay::AnchorPoint(const iVector2& tile, const iVector2& cell)
{
    // Anchor cells lie 60 units apart across and 30 down from the tile's origin, so cell (1, 2)
    // adds (60, 60).
    return fpVector2(static_cast<float>(tile.x) * kTileWidth + static_cast<float>(cell.x) * 60.0f,
                     static_cast<float>(tile.y) * kTileHeight + static_cast<float>(cell.y) * 30.0f);
}

namespace {

constexpr const char* kUISpriteSet = "UI/ui";

// The goal markers in the order they are made: the plain kinds first, then their run variants.
constexpr std::pair<MarkerKind, const char*> kMarkerSprites[] = {
    {MarkerKind::Forbidden, "path_marker_forbidden_main"},
    {MarkerKind::Move, "path_marker_main"},
    {MarkerKind::Cover, "path_cover_main"},
    {MarkerKind::Interact, "path_interaction_main"},
    {MarkerKind::Melee, "path_melee_main"},
    {MarkerKind::MoveRun, "path_marker_run"},
    {MarkerKind::CoverRun, "path_cover_run"},
    {MarkerKind::InteractRun, "path_interaction_run"},
    {MarkerKind::MeleeRun, "path_melee_run"},
};

} // namespace

void StartLooping(Sprite& sprite)
{
    // The second argument is the play-once flag, so false makes it loop.
    sprite.GotoAndPlay(0, false);
    sprite.ResetTime();
    sprite.RestartChildren();
}

TacticsOverlay::TacticsOverlay(World* world_, TextureHandler* textures_, AssetHandler* assets)
    : textureHandler(textures_), world(world_)
{
    // The handler only sets a flag, so several range changes between two updates cost one rebuild.
    if (world != nullptr)
        connections.push_back(world->onMoveRangeChanged.Connect(this, &TacticsOverlay::OnMoveRangeChanged));

    // The asset sets load "UI/ui" with the program's data; a test world may run without it.
    if (assets != nullptr)
        uiSprites = assets->FindLoadedSpriteManager(mapped_const_string_ref::Intern(kUISpriteSet));
    if (uiSprites) {
        // A name missing from the set leaves no entry at all, so the loop below may dereference
        // every value, and a later find tells a missing marker by its absence.
        for (const auto& [kind, name] : kMarkerSprites)
            if (SpritePtr sprite = uiSprites->CreateSprite(name))
                markerSprites[static_cast<std::int32_t>(kind)] = std::move(sprite);
        for (auto& entry : markerSprites)
            StartLooping(*entry.second);
        noShootIcon = uiSprites->CreateSprite("path_marker_running_main");
        if (noShootIcon)
            StartLooping(*noShootIcon);
    }

    // Each texture looked up here has its release in the destructor's list; the two must be kept
    // in step.
    lineActiveWalk = FindCachedTexture(textureHandler, "Textures/Path/line_active_walk");
    lineActiveRun = FindCachedTexture(textureHandler, "Textures/Path/line_active_run");
    linePassiveWalk = FindCachedTexture(textureHandler, "Textures/Path/line_passive_walk");
    linePassiveRun = FindCachedTexture(textureHandler, "Textures/Path/line_passive_run");
    overlayActiveTexture = FindCachedTexture(textureHandler, "Textures/Path/line_overlay_active");
    overlayPassiveTexture = FindCachedTexture(textureHandler, "Textures/Path/line_overlay_passive");
    boxActionCorner = FindCachedTexture(textureHandler, "Textures/Path/box_action_corner");
    boxSprintCorner = FindCachedTexture(textureHandler, "Textures/Path/box_sprint_corner");
    boxAction = FindCachedTexture(textureHandler, "Textures/Path/box_action");
    boxSprint = FindCachedTexture(textureHandler, "Textures/Path/box_sprint");

    // The definition is checked first, as the set may lack it; an empty gizmo makes both its
    // update and its drawing do nothing.
    if (uiSprites && uiSprites->FindDefinition("aim_gizmo") != nullptr)
        aimGizmo = uiSprites->CreateSprite("aim_gizmo");
}

TacticsOverlay::~TacticsOverlay()
{
    markerSprites.clear();
    endMarker.reset();
    noShootIcon.reset();
    aimGizmo.reset();
    zoneMarkers.clear();
    for (Texture* texture : {&lineActiveWalk, &lineActiveRun, &linePassiveWalk, &linePassiveRun, &overlayActiveTexture,
                             &overlayPassiveTexture, &boxActionCorner, &boxSprintCorner, &boxAction, &boxSprint})
        ReleaseCachedTexture(textureHandler, *texture);
    overlayEffect.reset();
    // Last: an event raised while the rest goes must not reach a half-gone overlay.
    connections.clear();
}

} // namespace qrn
