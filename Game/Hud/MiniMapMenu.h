#pragma once
// The minimap panel: hidden, compact in its small area or expanded in its big one, framed; or,
// where the menu data asks for it and a second screen view exists, full size on that view. It
// places its map ("mapui_maparea") and switches it between passive and interactive use, and fades
// out while the HUD asks it to.

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class Frame;
class GameUIComponents;
class MiniMapRenderer;

class MiniMapMenu : public Menu
{
public:
    explicit MiniMapMenu(GameUIComponents* components);
    ~MiniMapMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Compact (or hidden, with the minimap setting off) <-> expanded.
    void ToggleExpanded();
    // Back to the form the setting asks for.
    void Collapse();
    bool IsCompactShown() const;
    // A drag on the shown, interactive map steers the camera now.
    bool IsMapDragging() const;
    // The map took a press whose release it has not seen yet: the frames up to that release are
    // its own, blocked drag or not.
    bool HoldsPress() const;
    // The expanded map lies under the pointer, which is then the map's and not the battle's.
    bool CoversPointer(const UserInput& input) const;
    // The minimap setting changed: on shows the compact map, off hides even an expanded one.
    void OnMinimapSettingChanged(bool on);
    // The map; null when the layout has no map area of the map's type.
    MiniMapRenderer* Renderer() const;
    // "minimap <hidden|compact|expanded>", then "minimaparea <i> <name> at=<x>,<y>,<w>,<h>" for
    // each shown area (0 the small one, 1 the big one, 2 the map). A shown map adds the lines
    // "minimapships <n>" and, with zone cells to show, "minimapzones <objective> <other>".
    std::vector<std::string> Dump() const;

    GameUIComponents* gameComponents = nullptr;
    bool expanded = true; // so the first ToggleExpanded settles the start form
    bool expansionLocked = false;
    bool fadeRequested = false;
    bool onSecondaryScreen = false;
    float fade = 0.0f;           // seconds of fade-out, 0 to 0.5
    MenuItem* mapArea = nullptr; // children, not owned
    MenuItem* smallArea = nullptr;
    MenuItem* bigArea = nullptr;
    std::shared_ptr<Frame> mapFrame; // around the expanded map; null without one
    Texture secondaryMapBackground;

private:
    bool MinimapSettingOn() const;
    void CollapseTo(bool settingOn);
    void Hide();
    // The decorations of one form, the map's rectangle, scale and interactivity.
    void ShowForm(bool big);
    void EnterSecondaryScreen();
    bool HandleSecondaryInput(UserInput& input);
    float Alpha() const;
    void ApplyAlpha();
};

} // namespace qrn
