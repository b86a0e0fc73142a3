#pragma once
// The in-battle menus until their screens exist: each is the placeholder layout showing its kind,
// closed by "menu_cancel", carrying the callback members the user interface wires into it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

enum class BattleMenuKind : int32_t
{
    Pause,
    Items,
    Inventory,
    Options,
    Difficulty,
    Loot,
    Loadout,
    Objectives,
    Buy,
    MissionSummary,
    Experience,
};

// "pause", "items", ...: the label the placeholder shows and the name the dump gives.
const char* BattleMenuKindName(BattleMenuKind kind);

class BattleMenuStub : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/placeholder_menu";
    static constexpr const char* kRoot = "placeholder_menu";
    static constexpr const char* kKindLabel = "label_kind";

    BattleMenuStub(MenuComponents* components, BattleMenuKind kind);
    ~BattleMenuStub() override;

    // Takes every input while open. "menu_cancel" runs the cancel callback and asks the menu to
    // close; "menu_accept" does the same with the confirm callback, when one is wired.
    bool HandleInput(UserInput& input) override;
    // With a screen of its own: it is updated and drawn instead, and its close closes this menu.
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    // Plays "intro" again (when the layout has one), on the own screen when there is one.
    void ReplayIntro();
    // The button of that name was chosen: its callback runs; false when none is wired.
    bool PressButton(const std::string& name);

    const BattleMenuKind kind;
    // The kind's own screen, shown in the placeholder's place; null while the kind has none. It
    // takes every input.
    std::shared_ptr<Menu> screen;
    // The screen's own ways of playing its intro again and of drawing what stands beside it
    // (before the screen); unset, the shown menu's intro plays and nothing else is drawn.
    std::function<void()> replayIntro;
    std::function<void(RenderContext&)> drawBeside;
    // Named buttons: the pause menu's "menu_loadout", "menu_options", "menu_demo_help".
    std::map<std::string, std::function<void()>> buttonCallbacks;
    // Difficulty: the chosen name; loadout and briefing: confirm; every menu with a way back: cancel.
    std::function<void(const std::string&)> chosenCallback;
    std::function<void()> confirmCallback;
    std::function<void()> cancelCallback;
    // The briefing opens the difficulty choice through this, with its own context.
    std::function<void(void*)> difficultyHook;
    // Inventory: its mode bits (bit 0 set for the loot mode) and whether an item was acted on.
    int32_t mode = 0;
    bool changed = false;
    int32_t introReplays = 0;
};

} // namespace qrn
