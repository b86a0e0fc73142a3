#pragma once
// The pause menu of a battle: a column of buttons (items, options, the demo help, the mission
// button that aborts, restarts or skips the tutorial, and exit to the main menu), a back prompt,
// and beside the column either the mission's live objectives or a small panel naming the mission.
// The two buttons that end the mission ask first through yes/no popups.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/UI/DynamicMenu.h"

namespace qrn {

class CompoundButton;
class EncounterDefinition;
class GameUIComponents;
class Label;
class MissionObjectivesScreen;
class PopupQueue;
class World;

// The panel beside the column outside a mission: the encounter's name, hidden without one.
class PauseMenuSub : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_pause_sub";
    static constexpr const char* kNameLabel = "label_mission_name";

    PauseMenuSub(MenuComponents* components, const EncounterDefinition* encounter);
    ~PauseMenuSub() override;

    Label* missionName = nullptr; // a child; null when the layout has none
};

// What stands beside the column.
enum class PauseMenuPanel : int32_t
{
    Objectives = 0,
    MissionName = 1,
};

// Whole minutes and the whole seconds after them.
struct MinutesSeconds
{
    int32_t minutes = 0;
    int32_t seconds = 0;
};

// The time since the last save as the exit question shows it. The two clocks it comes from are
// saved doubles: a negative, huge or non-finite difference is clamped to 0 .. 2^31 - 1 seconds
// before it is cut into whole numbers.
MinutesSeconds SplitTimeSinceSave(double seconds);

class PauseMenu : public DynamicMenu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_pause";
    static constexpr const char* kBar = "indicatorbar_bot";
    static constexpr const char* kItemsKey = "menu_loadout";
    static constexpr const char* kOptionsKey = "menu_options";
    static constexpr const char* kDemoHelpKey = "menu_demo_help";
    static constexpr const char* kAbortKey = "menu_abort";
    static constexpr const char* kRestartKey = "menu_restart";
    static constexpr const char* kSkipTutorialKey = "menu_skip_tutorial";
    static constexpr const char* kExitKey = "menu_exit";
    // The answer of a popup question that means yes.
    static constexpr int kYes = 1;

    // The components must be a game's (they carry the World).
    PauseMenu(GameUIComponents* components, PauseMenuPanel panel);
    ~PauseMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    // Plays the cancel cue, then the outro (or closes at once); repeated calls do nothing.
    void RequestClose() override;

    // The panel beside the column; the owner draws it.
    void DrawPanel(RenderContext& context);
    // Again from the start, on the menu and on its panel (after a menu opened from it closed).
    void PlayIntro();

    // The mission button's question and its answer (yes asks the battle to end the mission).
    void ConfirmEndMission();
    void OnEndMissionAnswer(int answer);
    // "menu_exit"'s question and its answer (yes leaves for the main menu).
    void ConfirmExitToMenu();
    void OnExitAnswer(int answer);

    // The button showing that key; null when the menu has none.
    CompoundButton* FindButton(const std::string& textKey) const;

    std::function<void()> itemsRequested;
    std::function<void()> optionsRequested;
    std::function<void()> demoHelpRequested;
    // The popups' answers; they go with the menu.
    std::vector<EventConnection> answerConnections;
    World* world = nullptr;
    std::shared_ptr<PauseMenuSub> sub;
    std::shared_ptr<MissionObjectivesScreen> objectives;
    CompoundButton* missionButton = nullptr;

private:
    // Where the questions are queued: the user interface's queue, else the program's.
    PopupQueue* Popups() const;
    void Ask(const std::string& title, const std::string& text, void (PauseMenu::*answered)(int));
    bool MissionCanEnd() const;
};

} // namespace qrn
