#pragma once
// The briefing of a mission before it starts: title, description, the mark row and a bar of
// prompts. Mode 0 is the space map's briefing of the ship's node (a bubble beside the node when the
// map briefing is dynamic), mode 1 the objectives menu's. All content comes from its
// EncounterDescriptionPanel; the owner fills the three callbacks and never sees it close itself.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Hud/HudMenuSettings.h"

namespace qrn {

class BriefingMap;
class EncounterDescriptionPanel;
class GameSession;
class IndicatorBar;

class MissionDescriptionScreen : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_mission_description";
    static constexpr const char* kDynamicRoot = "menu_mission_description_dynamic";
    static constexpr int32_t kMapMode = 0;
    static constexpr int32_t kObjectivesMode = 1;

    // The map is null in the objectives mode.
    MissionDescriptionScreen(GameSession* session, MenuComponents* components, int32_t mode, const BriefingMap* map);
    ~MissionDescriptionScreen() override;

    // Nothing while a conversation or a camera tour runs. A pointer event on the prompt bar counts
    // as taken; "menu_cancel" left untaken runs the cancel callback.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    EncounterDescriptionPanel& GetPanel() const { return *panel; }
    // What the debug UI dump prints under the name: "<name> <layout root>", the screen's items,
    // "<name>prompt <action> <text>" for each prompt of its bar, then "<name>icon <sprite> <label>"
    // for each mark of the row.
    std::vector<std::string> Dump(const std::string& name) const;

    std::function<void()> acceptCallback;
    std::function<void()> cancelCallback;
    std::function<void()> infoCallback;
    std::unique_ptr<EncounterDescriptionPanel> panel;
    IndicatorBar* bar = nullptr;
    GameSession* session = nullptr;
    const BriefingMap* map = nullptr;
    // The layout the screen was built from.
    const char* layoutRoot = kRoot;

private:
    static const char* LayoutFor(int32_t mode);

    // Asked on every input.
    HudMenuSettingsLookup menuSettings_;
};

} // namespace qrn
