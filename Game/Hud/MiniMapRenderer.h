#pragma once
// The minimap ("mapui"): every ship of the battle from its cached picture, the ships' zones, an icon
// for each object whose definition names a map icon, the pointer markers, the active unit's walk
// marker and four corners framing what the camera shows. The MiniMapMenu places it and switches it
// between compact and interactive use; the view and the steering live in MiniMapView.

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Hud/MiniMapImage.h"
#include "Game/Hud/MiniMapView.h"
#include "Game/World/TileMapZone.h"

namespace qrn {

class Entity;
class GameObject;
class GameUIComponents;
class QuadBatch;
class RenderTarget;
class World;

// World units per cell and the map's pixels per world unit at scale 1.
inline constexpr float kMapCellUnitsX = 120.0f;
inline constexpr float kMapCellUnitsY = 60.0f;
inline constexpr float kMapPixelsPerUnit = kMapCellPixelsX / kMapCellUnitsX;
// Pixel snap steps: one base map pixel (6 per cell).
inline constexpr float kMapSnapUnits = kMapCellUnitsX / 6.0f;
// Icons this far outside the shown rectangle are skipped.
inline constexpr float kMapCullMarginX = 240.0f;
inline constexpr float kMapCullMarginY = 300.0f;

// One object with a movable icon.
struct MapIconEntry
{
    Texture icon;
    Texture disabledIcon;
    bool hideWhenActive = false;
    bool hideWhenDisabled = false;
    bool centerIcon = false;
    bool anchorIcon = false;
    bool rotate = false;
    bool visible = false;
};

// Icons sort by their order value, then by object.
using MapIconKey = std::pair<int32_t, const GameObject*>;

using MapIconList = std::vector<std::pair<const GameObject*, const MapIconEntry*>>;

// A zone cell the map shows: its kind and its cell of the ship's grid.
struct ShownZoneCell
{
    ZoneType type = ZoneType::Evacuation;
    iVector2 cell;
};

// The icons of one frame: the player list ends with the active unit when it has an icon.
struct MapIconLists
{
    MapIconList others;
    MapIconList players;
};

class MiniMapRenderer : public MenuItem
{
public:
    MiniMapRenderer(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                    const SpriteRef& sprite);
    ~MiniMapRenderer() override;

    bool HandleInput(UserInput& input) override { return view.HandleInput(*this, input); }
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    void SetInteractive(bool on) { view.SetInteractive(*this, on); }
    void ClampView(float margin) { view.ClampView(*this, margin); }
    void JumpCameraTo(const fpVector2& point) { view.JumpCameraTo(*this, point); }

    // The two shared render targets; they join the pool on the first update. Not owned.
    void SetRenderTargets(RenderTarget* first, RenderTarget* second);

    void OnEntityAdded(Entity& entity);
    void OnEntityRemoved(Entity& entity);

    // The draw order of an object's icon by its special type and state.
    static int32_t OrderValue(const GameObject& object);
    // Without pixel snap the point itself, else each coordinate to the nearest 20 units.
    fpVector2 SnapToMapPixel(const fpVector2& point) const;
    // True when the point lies in unexplored cells of that map; false on no listed map.
    bool CellCheck(const TileMap* map, const fpVector2& point) const;
    // The cells of the ship's zones that show: only where the crew has been or outside the ship.
    static std::vector<ShownZoneCell> ShownZoneCells(const TileMap& map);
    // Recomputes each icon's visibility.
    void UpdateIconVisibility();
    // The icons to draw this frame, in draw order.
    MapIconLists CollectIcons() const;
    // Map pixels per world unit at the current scale.
    float PixelsPerUnit() const { return kMapPixelsPerUnit * scale; }
    // The map's rectangle on screen (the item's laid-out rectangle).
    fpRect MapRect() const { return cachedScreenRect; }
    // The cell the active unit is heading for while its marker shows (the tactics cursor's marker
    // switches, or roaming); false when there is none or it is the unit's own cell.
    bool FindMarkerTarget(iVector2& target) const;
    // The images that get a picture now (taking free targets in order) or whose map changed.
    std::vector<MapImage*> TakePicturesToDraw();
    // Draws the pictures that are new or dirty; true when any was drawn.
    bool DrawMapImages(QuadBatch& batch);

    GameUIComponents* gameComponents = nullptr; // not owned
    std::vector<EventConnection> connections;
    std::map<MapIconKey, MapIconEntry> icons;
    // The key each object's icon was filed under: its order may change before it is removed.
    std::unordered_map<const GameObject*, MapIconKey> iconKeys;
    std::unordered_map<const GameObject*, Texture> staticIcons;
    std::vector<MapImage> mapImages;
    std::vector<RenderTarget*> freeTargets;
    std::vector<RenderTarget*> sharedTargets; // not owned
    Texture cellTextures[kMapCellTextureCount];
    Texture cameraCorner;
    Texture iconSelection;
    Texture iconEvac;
    Texture iconObjectiveZone;
    Texture iconMarker;
    // The pointers' minimap pictures by name, fetched on first use.
    mutable std::unordered_map<std::string, Texture> pointerIcons;
    World* world = nullptr; // not owned
    bool poolFilled = false;
    bool mapsMoving = false;
    bool compact = false;
    bool pixelSnap = false;
    float cameraCornerScale = 1.0f;
    float scale = 1.0f;
    MiniMapView view;

private:
    void DrawStaticIcons(const MapImage& image, QuadBatch& batch) const;
    // The picture and the zones of one ship; origin is the screen point of world (0, 0).
    void DrawMapImage(const MapImage& image, QuadBatch& batch, const fpVector2& origin,
                      const PackedColor& colour) const;
    void DrawIcons(QuadBatch& batch, const MapIconList& list, const fpVector2& origin, const fpRect& cull,
                   float alpha) const;
    // The minimap pictures of the pointers that mark an entity the crew can see.
    void DrawPointerMarkers(QuadBatch& batch, const fpVector2& origin, const fpRect& cull, float alpha) const;
    void DrawMapMarker(QuadBatch& batch, const fpVector2& origin, const PackedColor& colour) const;
    void DrawCameraCorners(QuadBatch& batch, const fpVector2& origin, const PackedColor& colour) const;
};

} // namespace qrn
