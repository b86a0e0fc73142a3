/*
 * Draws the ships of the world as cached pictures and lays icons, pointer markers, the move marker
 * and the camera's corners over them. World events fill the image and icon lists, Update decides
 * which icons are visible and fills the pool of render targets, and Draw first redraws pictures
 * that are due and then composes the frame. The layers drawn each frame share one origin, the
 * screen position of world point (0, 0), and one scale from PixelsPerUnit. Images borrow their
 * targets from freeTargets and give them back when their ship is removed, so there can be more
 * ships than pictures.
 */
#include "Game/Hud/MiniMapRenderer.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/RenderTarget.h"
#include "Framework/Code/Common/Graphics/ScissorClip.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Game/Actions/ActionRoam.h"
#include "Game/Actions/ActionWalk.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/Actor.h"
#include "Game/World/CellWord.h"
#include "Game/World/GameObject.h"
#include "Game/World/Graph.h"
#include "Game/World/Pointer.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kCellTextureNames[kMapCellTextureCount] = {
    "Textures/Minimap/filled",      "Textures/Minimap/inner",       "Textures/Minimap/ladder",
    "Textures/Minimap/platform",    "Textures/Minimap/slope_inner", "Textures/Minimap/slope_platform",
    "Textures/Minimap/slope_outer",
};

// Object states and icon pivots.
constexpr int32_t kPlayerUnitState = 1;
const fpVector2 kBottomCentre(0.5f, 1.0f);
const fpVector2 kCentre(0.5f, 0.5f);

// Goes to the nearest multiple of kMapSnapUnits: 2.4 steps become 2, 2.5 become 3 and -2.5 become
// -3.
float SnapCoordinate(float value)
{
    return std::round(value / kMapSnapUnits) * kMapSnapUnits; // std::round takes halves away from zero
}

// Asked both in UpdateIconVisibility and again in CollectIcons, so an object disabled or activated
// between update and draw loses its icon in the same frame.
bool HiddenByRules(const GameObject& object, const MapIconEntry& entry)
{
    return (entry.hideWhenDisabled && !object.interaction.Enabled) ||
           (entry.hideWhenActive && object.interaction.Active);
}

fpVector2 Centre(const fpRect& rect)
{
    return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
}

bool Contains(const fpRect& rect, const fpVector2& point)
{
    return point.x >= rect.x && point.x <= rect.x + rect.width && point.y >= rect.y && point.y <= rect.y + rect.height;
}

void ProjectOntoView(QuadBatch& batch, const fpRect& area)
{
    ViewProjection::SetOrthographic(area, batch.viewProjection, Matrix4::Identity(), -kScreenDepthUnits,
                                    kScreenDepthUnits, true);
}

} // namespace

MiniMapRenderer::MiniMapRenderer(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                                 const SpriteRef& sprite)
    : MenuItem(components, parent, description, sprite, 0)
{
    gameComponents = dynamic_cast<GameUIComponents*>(components);
    world = gameComponents != nullptr ? gameComponents->world : nullptr;
    if (components != nullptr && components->assets != nullptr) {
        TextureHandler& textures = GetTextureHandler(*components->assets);
        for (int32_t i = 0; i < kMapCellTextureCount; ++i) {
            cellTextures[i] = textures.GetTexture(kCellTextureNames[i]);
            // The picture pass writes its quads with uv in the texture's own units.
            if (!cellTextures[i].physical)
                cellTextures[i] = Texture{};
        }
        cameraCorner = textures.GetTexture("Textures/Minimap/camera_corner");
        iconSelection = textures.GetTexture("Textures/Minimap/icon_selection");
        iconEvac = textures.GetTexture("Textures/Minimap/icon_evac");
        iconObjectiveZone = textures.GetTexture("Textures/Minimap/icon_objective_zone");
        iconMarker = textures.GetTexture("Textures/Minimap/icon_marker");
    }
    const MenuDefinition& menu = HudMenuSettings();
    scale = menu.MiniMapScale;
    pixelSnap = menu.MiniMapPixelSnap;
    cameraCornerScale = menu.MinimapCamCornerTextureScale;
    if (world != nullptr) {
        view.lastCameraRect = world->camera.visibleRect;
        // The constructor does not go through entities that are already registered; the handlers
        // see those that come after it.
        connections.push_back(world->onEntityRegistered.Connect([this](Entity& entity) { OnEntityAdded(entity); }));
        connections.push_back(world->onEntityUnregistered.Connect([this](Entity& entity) { OnEntityRemoved(entity); }));
    }
}

MiniMapRenderer::~MiniMapRenderer() = default;

void MiniMapRenderer::SetRenderTargets(RenderTarget* first, RenderTarget* second)
{
    // Update moves these into freeTargets a single time. A call after that changes sharedTargets
    // but not the pool that pictures draw from.
    sharedTargets.clear();
    for (RenderTarget* target : {first, second})
        if (target != nullptr)
            sharedTargets.push_back(target);
}

// The first half of an icon's key. It depends on objectState, which can change while the object
// lives, so the value must not be computed again to find an existing entry; iconKeys keeps the one
// that was used.
int32_t MiniMapRenderer::OrderValue(const GameObject& object)
{
    switch (object.GetDefinition().SpecialType) {
    case SmartObjectType::None:
        return object.objectState == kPlayerUnitState ? 20 : 1;
    case SmartObjectType::Loot:
        return 40;
    case SmartObjectType::ShieldGenerator:
        return 30;
    case SmartObjectType::Zone:
        return 50;
    case SmartObjectType::Turret:
        return 10;
    default:
        return 0;
    }
}

void MiniMapRenderer::OnEntityAdded(Entity& entity)
{
    if (entity.type == EntityType::TileMap) {
        MapImage image;
        image.map = static_cast<TileMap*>(&entity);
        mapImages.push_back(image);
        return;
    }
    if (entity.type != EntityType::GameObject || components == nullptr || components->assets == nullptr)
        return;
    const auto& object = static_cast<const GameObject&>(entity);
    const GameObjectDefinition& definition = object.GetDefinition();
    if (definition.MapIcon.empty())
        return;
    TextureHandler& textures = GetTextureHandler(*components->assets);
    const Texture icon = textures.GetTexture(definition.MapIcon.str());
    if (!icon.physical)
        return;
    // Static icons become part of the ship's picture in DrawStaticIcons. They take no part in the
    // visibility pass or in the lists drawn each frame.
    if (definition.MapIconStatic) {
        staticIcons[&object] = icon;
        return;
    }
    MapIconEntry entry;
    entry.icon = icon;
    // The normal icon stands in for the disabled one when the definition names none or its texture
    // has no physical part.
    entry.disabledIcon = icon;
    if (!definition.MapIconDisabled.empty()) {
        Texture disabled = textures.GetTexture(definition.MapIconDisabled.str());
        if (disabled.physical)
            entry.disabledIcon = disabled;
    }
    entry.hideWhenActive = definition.MapIconHideWhenActive;
    entry.hideWhenDisabled = definition.MapIconHideWhenDisabled;
    entry.centerIcon = definition.MapIconCenter;
    entry.anchorIcon = definition.MapIconAnchor;
    entry.rotate = definition.MapIconRotate;
    // Filed under the order it has now; removal finds it by this key even when the order changed.
    const MapIconKey key(OrderValue(object), &object);
    // An object registered a second time may have another order value by now. Without dropping the
    // old key it would have two entries, and removal would find only the newer.
    auto previous = iconKeys.find(&object);
    if (previous != iconKeys.end())
        icons.erase(previous->second);
    icons[key] = entry;
    iconKeys[&object] = key;
}

void MiniMapRenderer::OnEntityRemoved(Entity& entity)
{
    if (entity.type == EntityType::TileMap) {
        const auto found = std::find_if(mapImages.begin(), mapImages.end(),
                                        [&](const MapImage& image) { return image.map == &entity; });
        if (found != mapImages.end()) {
            // The target goes back to the pool before the image is erased, so that
            // TakePicturesToDraw can hand it to a ship still waiting for one.
            if (found->target != nullptr)
                freeTargets.push_back(found->target);
            mapImages.erase(found);
        }
        return;
    }
    if (entity.type != EntityType::GameObject)
        return;
    const auto* object = static_cast<const GameObject*>(&entity);
    const auto key = iconKeys.find(object);
    // The key holds a plain pointer that the visibility and drawing passes dereference, so the
    // entry must go when the object is unregistered.
    if (key != iconKeys.end()) {
        icons.erase(key->second);
        iconKeys.erase(key);
    }
    staticIcons.erase(object);
}

fpVector2 MiniMapRenderer::SnapToMapPixel(const fpVector2& point) const
{
    if (!pixelSnap)
        return point;
    return {SnapCoordinate(point.x), SnapCoordinate(point.y)};
}

// True when the point lies in an unexplored part of the ship, which hides an icon there. A null
// map, one without an image here, one without an active layer and a point off the grid all give
// false, so icons in open space stay visible.
bool MiniMapRenderer::CellCheck(const TileMap* map, const fpVector2& point) const
{
    if (map == nullptr)
        return false;
    const auto listed =
        std::find_if(mapImages.begin(), mapImages.end(), [&](const MapImage& image) { return image.map == map; });
    if (listed == mapImages.end() || !map->HasActiveLayer())
        return false;
    // Floor, not truncation, keeps cells left of and above zero apart: a point a quarter of a cell
    // left of zero belongs to cell -1, not 0.
    const iVector2 tile(FloorToCell(std::floor(point.x / kMapCellUnitsX)),
                        FloorToCell(std::floor(point.y / kMapCellUnitsY)));
    const iVector2 local = map->GetLayerCell(tile);
    const MapCellGrid grid = CellGridOf(*map);
    if (local.x < 0 || local.y < 0 || local.x >= grid.cols || local.y >= grid.rows)
        return false;
    return IsUnexploredArea(grid, local.x, local.y);
}

// The tests run in order of strength. The object's own rules hide it first, then loot detection
// shows marked objects even in unexplored parts, and only then does the cell under the object's
// centre decide.
void MiniMapRenderer::UpdateIconVisibility()
{
    if (world == nullptr)
        return;
    for (auto& [key, entry] : icons) {
        const GameObject& object = *key.second;
        entry.visible = false;
        if (HiddenByRules(object, entry))
            continue;
        if (world->lootDetection && object.GetDefinition().IsLootCollected) {
            entry.visible = true;
            continue;
        }
        const fpVector2 centre = object.GetCenter();
        const TileMap* map = world->GetTileMapAt(TileOfPoint(centre, fpVector2()));
        entry.visible = !CellCheck(map, centre);
    }
}

// The active actor is held back and added last to the players, whatever its faction, so its icon
// lies over the others. The lists point into icons and are good only until that container changes.
MapIconLists MiniMapRenderer::CollectIcons() const
{
    MapIconLists lists;
    if (world == nullptr)
        return lists;
    const Actor* active = world->GetActiveActor();
    const MapIconEntry* activeEntry = nullptr;
    for (const auto& [key, entry] : icons) {
        const GameObject* object = key.second;
        if (!entry.visible || HiddenByRules(*object, entry))
            continue;
        if (object == active) {
            activeEntry = &entry;
            continue;
        }
        if (object->objectState == kPlayerUnitState && object->faction.str() == world->playerFactionName)
            lists.players.emplace_back(object, &entry);
        else
            lists.others.emplace_back(object, &entry);
    }
    if (activeEntry != nullptr)
        lists.players.emplace_back(active, activeEntry);
    return lists;
}

void MiniMapRenderer::Update(const FrameParams& params)
{
    // While the session's map is open the whole step is skipped: view, pool and icon visibility
    // keep their last state.
    if (world != nullptr && world->gameSession != nullptr && world->gameSession->mapOpen)
        return;
    MenuItem::Update(params);
    view.Update(*this, params.step);
    if (!poolFilled) {
        freeTargets.insert(freeTargets.end(), sharedTargets.begin(), sharedTargets.end());
        poolFilled = true;
    }
    // Compares the squared distance, so a map counts as moving when it is more than one unit from
    // its reference position: an offset of (1, 0) does not count, (1, 1) does. One such map sets
    // the flag for all.
    mapsMoving = std::any_of(mapImages.begin(), mapImages.end(), [](const MapImage& image) {
        const fpVector2 d = image.map->ReferencePosition - image.map->GetPosition();
        return d.x * d.x + d.y * d.y > 1.0f;
    });
    UpdateIconVisibility();
}

std::vector<MapImage*> MiniMapRenderer::TakePicturesToDraw()
{
    // A picture is due when its image has just received a target or when its map's cells were
    // revealed. With two targets and three ships, the third image keeps a null target until a ship
    // is removed. The pointers lead into mapImages, which must not change while they are in use.
    std::vector<MapImage*> due;
    for (MapImage& image : mapImages) {
        bool draw = false;
        if (image.target == nullptr && !freeTargets.empty()) {
            image.target = freeTargets.back();
            freeTargets.pop_back();
            draw = true;
        } else {
            draw = image.target != nullptr && image.map->RevealChanged;
        }
        if (draw && image.map->HasActiveLayer())
            due.push_back(&image);
    }
    return due;
}

bool MiniMapRenderer::DrawMapImages(QuadBatch& batch)
{
    const std::vector<MapImage*> due = TakePicturesToDraw();
    if (due.empty())
        return false;
    // Quads queued so far belong to the target bound now, so they must go out before
    // DrawMapPicture binds another. The flush in the loop does the same between pictures.
    batch.Flush();
    for (MapImage* image : due) {
        DrawMapPicture(*image, batch, cellTextures);
        DrawStaticIcons(*image, batch);
        batch.Flush();
        // Cleared only once the picture is drawn. A map still without a target keeps the flag.
        image->map->RevealChanged = false;
    }
    return true;
}

void MiniMapRenderer::DrawStaticIcons(const MapImage& image, QuadBatch& batch) const
{
    if (world == nullptr)
        return;
    const fpVector2 mapPosition = image.map->GetPosition();
    for (const auto& [object, texture] : staticIcons) {
        if (world->GetTileMapAt(object->GetTilePosition()) != image.map)
            continue;
        const fpVector2 position = object->GetPosition();
        if (CellCheck(image.map, position))
            continue;
        // DrawMapPicture leaves the batch projected in cells, so positions and sizes are given in
        // cells here. An object three cell widths right of the map's origin lands at x = 3, and
        // with 18 map pixels to a cell an icon 36 pixels wide covers two cells.
        const fpVector2 at((position.x - mapPosition.x) / kMapCellUnitsX,
                           (position.y - mapPosition.y) / kMapCellUnitsY);
        const fpVector2 size(1.0f / kMapCellPixelsX, 1.0f / kMapCellPixelsY);
        batch.AddScaled(texture, size, at, PackedColor::White(),
                        {texture.rect.width * kBottomCentre.x, texture.rect.height * kBottomCentre.y});
    }
}

void MiniMapRenderer::Draw(RenderContext& context)
{
    if (hidden)
        return;
    // The map fades out sooner than its parent: a parent alpha of 0.6 gives (0.6 - 0.2) / 0.8 =
    // 0.5, and 0.2 or less gives 0.
    float alpha = 1.0f;
    if (parent != nullptr) {
        const float a = parent->GetColor().a;
        if (a < 1.0f)
            alpha = a > 0.2f ? (a - 0.2f) / 0.8f : 0.0f;
    }
    MenuItem::Draw(context);
    QuadBatch* batch = context.quadBatch;
    const ScreenView* screen = FindScreenView(context.viewIndex);
    if (batch == nullptr || screen == nullptr || world == nullptr)
        return;
    // Drawing pictures leaves the last target bound and the batch in that picture's cells, so the
    // screen, the projection and the batch state are set up again before anything else is drawn.
    if (DrawMapImages(*batch)) {
        ScreenView::Bind(*screen);
        ProjectOntoView(*batch, screen->visibleArea);
        batch->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    }
    const fpRect viewRect = compact ? cachedScreenRect : screen->visibleArea;
    if (view.interactive && view.detached) {
        // A pan of the world camera by the user wins over a drag on the map: the drag is marked as
        // blocked and its edge panning stops.
        if (world->cameraState.userPanning && view.dragging) {
            view.dragBlocked = true;
            view.edgePan = {};
        }
        ClampView(0.0f);
    }
    const float sx = PixelsPerUnit();
    const float sy = PixelsPerUnit();
    const fpVector2 cameraCentre = Centre(world->camera.visibleRect);
    const fpVector2 offset = view.interactive && view.detached ? view.viewCentre - cameraCentre : fpVector2();
    const fpVector2 viewCentre = Centre(viewRect);
    // Chosen so that the camera's centre, or the detached view's own centre, falls in the middle
    // of the view. With a view centre at 400, a scale of 0.1 and the camera at 1000, the origin is
    // 400 - 100 = 300, and world x = 1000 lands on 300 + 100 = 400.
    fpVector2 origin(viewCentre.x - (cameraCentre.x + offset.x) * sx, viewCentre.y - (cameraCentre.y + offset.y) * sy);
    if (pixelSnap)
        origin = {std::floor(origin.x), std::floor(origin.y)};
    const fpVector2 shownCorner = SnapToMapPixel({(viewRect.x - origin.x) / sx, (viewRect.y - origin.y) / sy});
    // In world units, like the icon positions tested against it. The margins keep icons whose
    // anchor is just outside the view but whose picture still reaches into it.
    const fpRect cull(shownCorner.x - kMapCullMarginX, shownCorner.y - kMapCullMarginY,
                      viewRect.width / sx + 2.0f * kMapCullMarginX, viewRect.height / sy + 2.0f * kMapCullMarginY);

    const PackedColor colour = Color4{alpha, alpha, alpha, alpha}.ToPremultipliedRGBA8();
    std::unique_ptr<ScissorClip> clip;
    if (compact) {
        // The clip applies when quads are sent, not when they are added. Earlier quads must go out
        // before it is set, and the map's own before it is reset below, or the wrong ones would be
        // cut.
        batch->FlushKeepingState();
        clip = std::make_unique<ScissorClip>(ToScissorRect(*screen, cachedScreenRect));
        batch->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    }
    // Later layers cover earlier ones: ships, other icons, pointer markers, players' icons, the
    // move marker and last the camera's corners.
    for (const MapImage& image : mapImages)
        DrawMapImage(image, *batch, origin, colour);

    const MapIconLists lists = CollectIcons();
    DrawIcons(*batch, lists.others, origin, cull, alpha);
    DrawPointerMarkers(*batch, origin, cull, alpha);
    DrawIcons(*batch, lists.players, origin, cull, alpha);
    DrawMapMarker(*batch, origin, colour);
    DrawCameraCorners(*batch, origin, colour);
    if (compact) {
        batch->FlushKeepingState();
        clip.reset();
        batch->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
    }
}

void MiniMapRenderer::DrawMapImage(const MapImage& image, QuadBatch& batch, const fpVector2& origin,
                                   const PackedColor& colour) const
{
    const float sx = PixelsPerUnit();
    const float sy = PixelsPerUnit();
    const fpVector2 rest = SnapToMapPixel(image.map->ReferencePosition);
    const fpVector2 at(origin.x + sx * rest.x, origin.y + sy * rest.y);
    const MapCellGrid grid = CellGridOf(*image.map);
    if (image.target != nullptr) {
        const Texture picture = image.target->GetTexture();
        const fpRect source(0.0f, 0.0f, static_cast<float>(grid.cols) * image.cellWidth,
                            static_cast<float>(grid.rows) * image.cellHeight);
        // The stretch makes up for cells that were drawn smaller to fit the target. At scale 1, a
        // cell drawn 9 pixels wide with stretchX 2 comes out 18 pixels wide, the same as an
        // unstretched one.
        batch.AddRotatedScaled(picture, at, source, colour, colour, 0.0f, fpVector2(),
                               {scale * image.stretchX, scale * image.stretchY}, 0, 0.0f);
    }
    const fpVector2 cellPixels(kMapCellUnitsX * sx, kMapCellUnitsY * sy);
    for (const ShownZoneCell& shown : ShownZoneCells(*image.map)) {
        const Texture& icon = shown.type == ZoneType::ZoneObjective ? iconObjectiveZone : iconEvac;
        if (!icon.physical)
            continue;
        // The middle of the cell's lower edge: cell (3, 2) puts the icon 3.5 cells right of and 3
        // cells below the ship's corner.
        const fpVector2 bottom(at.x + (static_cast<float>(shown.cell.x) + 0.5f) * cellPixels.x,
                               at.y + (static_cast<float>(shown.cell.y) + 1.0f) * cellPixels.y);
        batch.AddScaled(icon, {scale, scale}, bottom, colour,
                        {icon.rect.width * kBottomCentre.x, icon.rect.height * kBottomCentre.y});
    }
}

std::vector<ShownZoneCell> MiniMapRenderer::ShownZoneCells(const TileMap& map)
{
    std::vector<ShownZoneCell> shown;
    if (map.Zones.empty())
        return shown;
    // Zone cells in unexplored parts of the ship show nothing.
    const MapCellGrid grid = CellGridOf(map);
    for (const TileMapZone& zone : map.Zones) {
        for (const iVector2& tile : zone.Route) {
            const iVector2 local = map.GetLayerCell(tile);
            // The grid reads 0 for cells beyond its edges, so route tiles off the ship's grid are
            // dropped as well.
            if ((grid.At(local.x, local.y) & (cell::kOutside | cell::kRevealed)) != 0)
                shown.push_back({zone.Type, local});
        }
    }
    return shown;
}

void MiniMapRenderer::DrawIcons(QuadBatch& batch, const MapIconList& list, const fpVector2& origin, const fpRect& cull,
                                float alpha) const
{
    const float sx = PixelsPerUnit();
    const float sy = PixelsPerUnit();
    const Actor* active = world->GetActiveActor();
    for (const auto& [object, entry] : list) {
        fpVector2 position = object->GetPosition();
        // Ships are drawn at their reference position, so while one is away from it the icon is
        // shifted by the map's offset to stay on its place in the picture.
        if (mapsMoving)
            position = position + world->GetTileMapOffset(*object);
        if (!Contains(cull, position))
            continue;
        const fpVector2 snapped = SnapToMapPixel(position);
        const fpVector2 screen(origin.x + sx * snapped.x, origin.y + sy * snapped.y);
        // Multiplies the object's own fade with the panel's: a fadeOutLevel of 0.25 under a panel
        // alpha of 0.5 gives 0.75 * 0.5 = 0.375.
        const float fade = object->fadeOutLevel > 0.0f ? 1.0f - object->fadeOutLevel : 1.0f;
        const float a = fade * alpha;
        const PackedColor colour = Color4{a, a, a, a}.ToPremultipliedRGBA8();
        // The selection icon, set just below, also replaces the disabled one, but only for an
        // active actor of the player's faction.
        const Texture* texture = object->interaction.Enabled ? &entry->icon : &entry->disabledIcon;
        if (object == active && object->faction.str() == world->playerFactionName && iconSelection.physical)
            texture = &iconSelection;
        const fpVector2 pivot = entry->centerIcon ? kCentre : entry->anchorIcon ? object->pivot : kBottomCentre;
        const fpVector2 pivotOffset(texture->rect.width * pivot.x, texture->rect.height * pivot.y);
        // Rotating icons turn to the object's direction and are not mirrored. The others stay
        // upright and are flipped by a negative x scale when the object faces left.
        if (entry->rotate) {
            const float angle = std::atan2(object->direction.y, object->direction.x);
            batch.AddRotated(*texture, screen, colour, colour, angle, pivotOffset, {scale, scale}, 0, 0.0f);
        } else if (object->direction.x < 0.0f) {
            batch.AddRotated(*texture, screen, colour, colour, 0.0f, pivotOffset, {-scale, scale}, 0, 0.0f);
        } else {
            batch.AddRotated(*texture, screen, colour, colour, 0.0f, pivotOffset, {scale, scale}, 0, 0.0f);
        }
    }
}

void MiniMapRenderer::DrawPointerMarkers(QuadBatch& batch, const fpVector2& origin, const fpRect& cull,
                                         float alpha) const
{
    if (components == nullptr || components->assets == nullptr)
        return;
    const float s = PixelsPerUnit();
    for (const auto& [key, pointer] : world->pointers) {
        if (pointer == nullptr || pointer->definition == nullptr || pointer->definition->Minimap.empty() ||
            !pointer->owner.IsValid())
            continue;
        const Entity* owner = world->registry.Find(pointer->owner);
        // Nothing over an owner the crew has not uncovered.
        if (owner == nullptr || world->IsEntityTileFree(*owner))
            continue;
        const fpRect bounds = owner->GetBounds();
        // The middle of the owner's upper edge. With the bottom-centre pivot used below, the icon
        // stands on top of the owner.
        fpVector2 top(bounds.x + bounds.width * 0.5f, bounds.y);
        if (mapsMoving)
            top = top + world->GetTileMapOffset(*owner);
        if (!Contains(cull, top))
            continue;
        const std::string name = pointer->definition->Minimap.str();
        auto icon = pointerIcons.find(name);
        // Looked up once for each name. A texture without a physical part is stored too, so it is
        // not requested again every frame.
        if (icon == pointerIcons.end())
            icon = pointerIcons.emplace(name, GetTextureHandler(*components->assets).GetTexture(name)).first;
        const Texture& texture = icon->second;
        if (!texture.physical)
            continue;
        float a = alpha;
        if (owner->type == EntityType::GameObject) {
            const float fade = static_cast<const GameObject*>(owner)->fadeOutLevel;
            if (fade > 0.0f)
                a *= 1.0f - fade;
        }
        const PackedColor colour = Color4{a, a, a, a}.ToPremultipliedRGBA8();
        const fpVector2 screen(origin.x + s * top.x, origin.y + s * top.y);
        batch.AddRotated(texture, screen, colour, colour, 0.0f,
                         {texture.rect.width * kBottomCentre.x, texture.rect.height * kBottomCentre.y}, {scale, scale},
                         0, 0.0f);
    }
}

// Gives the tile the active unit is heading for, while roaming or while the tactics cursor asks
// for the marker. The target may have been written even when the result is false, so it is to be
// read only after true.
bool MiniMapRenderer::FindMarkerTarget(iVector2& target) const
{
    if (world == nullptr)
        return false;
    const bool roaming = world->gameSession != nullptr && world->gameSession->GetGameState() == GameState::Roaming;
    if (!(world->tacticsCursor.active && world->tacticsCursor.minimapMarker) && !roaming)
        return false;
    const Actor* unit = world->GetActiveActor();
    // The unit must still be the one registered under its id before its action is looked at.
    if (unit == nullptr || world->registry.Find(unit->id) != unit || !unit->currentAction)
        return false;
    // The path lists its points from the goal back to the start.
    const auto goalOf = [&](const MovePath& path) {
        if (path.points.empty() || path.points.front().node == nullptr)
            return false;
        target = {path.points.front().node->tileX, path.points.front().node->tileY};
        return true;
    };
    bool found = false;
    if (const auto* roam = dynamic_cast<const ActionRoam*>(unit->currentAction.get())) {
        found = goalOf(roam->path);
    } else if (const auto* walk = dynamic_cast<const ActionWalk*>(unit->currentAction.get())) {
        // A walk towards an object marks the tile under that object's centre, not the end of the
        // path. If the object is no longer registered, the path's goal is used.
        const Entity* object =
            walk->interactionTarget.IsValid() ? world->registry.Find(walk->interactionTarget) : nullptr;
        if (object != nullptr) {
            target = TileOfPoint(object->GetCenter(), fpVector2());
            found = true;
        } else {
            found = goalOf(walk->path);
        }
    }
    // No marker on the tile where the unit already stands.
    return found && target != unit->GetTilePosition();
}

void MiniMapRenderer::DrawMapMarker(QuadBatch& batch, const fpVector2& origin, const PackedColor& colour) const
{
    iVector2 target;
    if (!iconMarker.physical || !FindMarkerTarget(target))
        return;
    // The middle of the tile's lower edge in world units: tile (4, 2) gives 4.5 cell widths and 3
    // cell heights.
    const fpVector2 bottom = SnapToMapPixel({static_cast<float>(target.x) * kMapCellUnitsX + kMapCellUnitsX * 0.5f,
                                             static_cast<float>(target.y) * kMapCellUnitsY + kMapCellUnitsY});
    const fpVector2 screen(origin.x + PixelsPerUnit() * bottom.x, origin.y + PixelsPerUnit() * bottom.y);
    batch.AddRotated(iconMarker, screen, colour, colour, 0.0f,
                     {iconMarker.rect.width * kBottomCentre.x, iconMarker.rect.height * kBottomCentre.y},
                     {scale, scale}, 0, 0.0f);
}

void MiniMapRenderer::DrawCameraCorners(QuadBatch& batch, const fpVector2& origin, const PackedColor& colour) const
{
    if (!cameraCorner.physical)
        return;
    const float sx = PixelsPerUnit();
    const float sy = PixelsPerUnit();
    // These are the bounds of the world camera itself, so with a detached map view the corners
    // move away from the middle of the map.
    const fpRect& shown = world->camera.visibleRect;
    const float left = origin.x + shown.x * sx;
    const float top = origin.y + shown.y * sy;
    const float right = left + shown.width * sx;
    const float bottom = top + shown.height * sy;
    const float c = cameraCornerScale * scale;
    // One piece mirrored onto the four corners, each anchored at its own corner.
    const struct
    {
        fpVector2 at;
        fpVector2 scale;
    } corners[] = {
        {{left, top}, {c, c}}, {{right, top}, {-c, c}}, {{left, bottom}, {c, -c}}, {{right, bottom}, {-c, -c}}};
    // The pivot is the texture's own corner, so a negative scale makes the piece grow the other
    // way: at the right edge -c runs it to the left, and each piece stays inside the camera's
    // rectangle.
    for (const auto& corner : corners)
        batch.AddRotated(cameraCorner, corner.at, colour, colour, 0.0f, fpVector2(), corner.scale, 0, 0.0f);
}

} // namespace qrn
