#pragma once
// The minimap panel: hidden, compact in its small area or expanded in its big one. A shell for
// now: it switches its forms and places its map area; the map itself is not drawn.

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class GameUIComponents;

class MiniMapMenu : public Menu
{
public:
    explicit MiniMapMenu(GameUIComponents* components);
    ~MiniMapMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;

    // Compact (or hidden, with the minimap setting off) <-> expanded.
    void ToggleExpanded();
    // Back to the form the setting asks for.
    void Collapse();
    bool IsCompactShown() const;
    // The minimap setting changed: on shows the compact map, off hides even an expanded one.
    void OnMinimapSettingChanged(bool on);

    GameUIComponents* gameComponents = nullptr;
    bool expanded = true; // so the first ToggleExpanded settles the start form
    bool expansionLocked = false;
    bool fadeRequested = false;
    bool onSecondaryScreen = false;
    float fade = 0.0f;
    MenuItem* mapArea = nullptr; // children, not owned
    MenuItem* smallArea = nullptr;
    MenuItem* bigArea = nullptr;

private:
    bool MinimapSettingOn() const;
    void CollapseTo(bool settingOn);
    void ShowForm(bool big);
};

} // namespace qrn
