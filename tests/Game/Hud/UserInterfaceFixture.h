#pragma once
// A HUD root over a World of its own: the layouts it builds its pieces and placeholder menus from
// (boxes only, no fonts; a minimap with its small and big areas, hidden while the minimap setting is
// unknown), a secondary background picture that the menu definition may name, prompts on an xbox
// pad, a Simulator that is never started, and helpers that run frames and press single actions the
// way the Game routes them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/ButtonsUI.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Hud/Menus/ExperienceMenu.h"
#include "Game/Hud/Menus/MissionSummaryMenu.h"
#include "Game/Hud/Menus/PopupMenu.h"
#include "Game/Hud/UserInterface.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Game/Hud/Menus/FrontMenuLayouts.h"
#include "tests/Game/Hud/PopupLayouts.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/LayoutSprites.h"
#include "tests/Support/PromptContent.h"

namespace qrn::test {

// "UI/bottom_background": 64 x 32.
inline constexpr const char* kSecondaryBackground = "UI/bottom_background";
inline constexpr float kSecondaryBackgroundWidth = 64.0f;
inline constexpr float kSecondaryBackgroundHeight = 32.0f;

inline void WriteHudLayouts(const std::string& dir)
{
    const std::vector<uint8_t> pixels(64 * 32 * 4, 255);
    const std::vector<uint8_t> png = EncodePngImage(pixels.data(), 64, 32, {});
    WriteContentFile(dir, std::string(kSecondaryBackground) + ".png", std::string(png.begin(), png.end()));
    LayoutSprites ui;
    ui.AddBox("buttons_panel", 600.0f, 100.0f);
    ui.AddBox("ui_buttons", 1920.0f, 1080.0f, {{"panel_buttons", "buttons_panel", fpVector2(660.0f, 900.0f)}});
    ui.AddBox("actions_area", 600.0f, 120.0f);
    ui.AddBox("crew_area", 400.0f, 120.0f);
    // A crew portrait without parts: the row places it and its click still works.
    ui.AddBox("crew_icon_wrapper", 80.0f, 100.0f);
    ui.AddBox("ui_tactics_status", 1920.0f, 1080.0f,
              {{"actionsui_actionsarea", "actions_area", fpVector2(1200.0f, 900.0f)},
               {"crewui_crewarea", "crew_area", fpVector2(40.0f, 900.0f)}});
    // The turn banner: its name label only.
    ui.AddBox("turn_name", 200.0f, 40.0f);
    ui.AddBox("ui_turn", 400.0f, 80.0f, {{"label_turn", "turn_name", fpVector2(80.0f, 20.0f)}});
    ui.AddBox("ui_alarm", 1920.0f, 1080.0f);
    ui.AddBox("ui_status", 1920.0f, 1080.0f);
    ui.AddBox("space_main_panel", 1920.0f, 1080.0f);
    ui.AddBox("ui_space_main", 1920.0f, 1080.0f, {{"panel_main", "space_main_panel", fpVector2(0.0f, 0.0f)}});
    ui.WriteSet(dir, "UI/ui");
    LayoutSprites talk;
    talk.AddBox("talkui_talkarea", 1920.0f, 1080.0f);
    talk.WriteSet(dir, "UI/ui_talk");
    LayoutSprites minimap;
    minimap.AddBox("map_big", 1200.0f, 800.0f);
    minimap.AddBox("map_small", 260.0f, 160.0f);
    minimap.AddBox("menu_minimap", 1920.0f, 1080.0f,
                   {{"panel_big_maparea", "map_big", fpVector2(360.0f, 140.0f)},
                    {"panel_small_maparea", "map_small", fpVector2(1640.0f, 20.0f)},
                    {"mapui_maparea", "map_small", fpVector2(1640.0f, 20.0f)}});
    minimap.WriteSet(dir, "Menus/minimap");
    LayoutSprites placeholder;
    placeholder.AddBox("placeholder_back", 800.0f, 400.0f);
    placeholder.AddBox("placeholder_menu", 1920.0f, 1080.0f,
                       {{"panel_background", "placeholder_back", fpVector2(560.0f, 340.0f)}});
    placeholder.WriteSet(dir, "Menus/placeholder_menu");
    WritePopupLayouts(dir, false);
    WriteFrontMenuLayouts(dir);
    WriteMissionObjectivesStrings(dir);
    WritePauseStrings(dir);
    WriteBareInfoLayouts(dir);
}

// A space map that counts what the HUD's map menu hands it and never uses an input.
class CountingSpaceGame : public NullSpaceGame
{
public:
    bool HandleInput(UserInput&) override
    {
        ++inputs;
        return false;
    }
    void Update(float dt) override
    {
        ++updates;
        elapsed += dt;
    }
    void Draw(RenderContext&) override { ++draws; }
    std::string DumpLine() const override { return dumpLine; }

    int inputs = 0;
    int updates = 0;
    int draws = 0;
    float elapsed = 0.0f;
    std::string dumpLine = "map sector_1 start 1.50 -2.25 0";
};

// One at a time: it sets the program's definition tables, screen views and content folder.
class UserInterfaceHarness
{
public:
    // Powers of two, so that fades and clocks add up exactly.
    static constexpr float kStep = 1.0f / 64.0f;

    // `configure` sets the menu definition's switches before the interface is built.
    explicit UserInterfaceHarness(const std::function<void(MenuDefinition&)>& configure = {})
        : content_(&WriteHudLayouts)
    {
        MenuItem::RegisterBuiltinTypes();
        RegisterHudWidgetTypes();
        TableOf<MenuDefinition>().Clear();
        menuDefinition_ = &Define<MenuDefinition>("default");
        menuDefinition_->ActionIndicatorWorldSpace = false;
        if (configure)
            configure(*menuDefinition_);
        content_.SetDevice(DeviceKind::GamepadXbox);
        session_.persistent->Stash.Money = 100;
        UserInterfaceServices services;
        services.assets = content_.assets.get();
        services.input = &content_.input;
        services.textures = &GetTextureHandler(*content_.assets);
        ui_ = std::make_unique<UserInterface>(world_, services);
        simulator_ = std::make_unique<Simulator>(world_, ui_.get());
        ui_->Init(spaceGame_, *simulator_);
    }
    ~UserInterfaceHarness()
    {
        // As the Game: the battle goes first, it takes its callbacks back from the interface.
        simulator_.reset();
        ui_.reset();
        TableOf<MenuDefinition>().Clear();
    }

    UserInterface& Ui() { return *ui_; }
    void Frame(float dt = kStep)
    {
        clock_ += dt;
        ui_->Update(FrameTime{dt, clock_, false});
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // One action pressed this step, routed to the HUD root; the input is left for the caller.
    bool Press(UserInput& input, const char* action)
    {
        input.GetAction(action).Press();
        return ui_->HandleInput(input);
    }
    bool Press(const char* action)
    {
        UserInput input;
        return Press(input, action);
    }
    BattleMenuStub* Slot(BattleMenuKind kind) const { return ui_->GetMenu(kind); }
    // Frames, at most ten seconds of them, until the open experience and summary screens wait at
    // their prompts; whether they all do.
    bool RunToAfterMissionPrompts()
    {
        const auto waiting = [this] {
            const BattleMenuStub* experience = Slot(BattleMenuKind::Experience);
            const BattleMenuStub* summary = Slot(BattleMenuKind::MissionSummary);
            const auto* experienceScreen =
                experience != nullptr ? dynamic_cast<const ExperienceMenu*>(experience->screen.get()) : nullptr;
            const auto* summaryScreen =
                summary != nullptr ? dynamic_cast<const MissionSummaryMenu*>(summary->screen.get()) : nullptr;
            return (experienceScreen == nullptr || experienceScreen->phase == ExperienceMenu::Phase::Waiting) &&
                   (summaryScreen == nullptr || summaryScreen->step == MissionSummaryMenu::Step::Waiting);
        };
        for (int i = 0; i < 640 && !waiting(); ++i)
            Frame();
        return waiting();
    }
    // A popup the popup menu has taken on screen.
    std::shared_ptr<BasicPopup> ShowPopup()
    {
        std::shared_ptr<BasicPopup> popup = ui_->GetPopups().ShowPopupMessage("text", "title", -1.0f);
        Frame();
        EXPECT_TRUE(ui_->popupMenu->IsShowing());
        return popup;
    }

    DesignViewScope designView_;
    PromptContent content_;
    // A campaign needs a quest to log.
    bool questDefined_ = [] {
        if (TableOf<QuestDefinition>().size() == 0)
            Define<QuestDefinition>("quest");
        return true;
    }();
    MenuDefinition* menuDefinition_ = nullptr;
    GameSession session_{std::make_shared<Persistent>()};
    World world_{&session_};
    CountingSpaceGame spaceGame_;
    std::unique_ptr<UserInterface> ui_;
    std::unique_ptr<Simulator> simulator_;
    double clock_ = 0.0;
};

} // namespace qrn::test
