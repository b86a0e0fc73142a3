#pragma once
// The root of everything drawn over the running game: the permanent HUD pieces, the popups, one
// slot per kind of in-battle menu, the prompt strip's operations and the floating texts. The Game
// routes input to it, updates it and draws it every frame.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/ButtonHint.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Hud/Menus/BattleMenuStub.h"
#include "Game/Hud/Menus/LanguageSwitch.h"
#include "Game/Hud/Menus/OptionsMenu.h"

namespace qrn {

class ActionsUI;
class AlarmUI;
class BannerQueue;
class StatusUI;
class TacticsUI;
class TalkUI;
class AssetHandler;
class ButtonsUI;
class DifficultyMenu;
class FontSet;
class GameUIComponents;
class ISoundPlayer;
class InfoCardMenu;
class InputHandler;
class MiniMapMenu;
class Menu;
class MissionObjectivesMenu;
class PopupMenu;
class RenderTarget;
class SpaceMenu;
class TextureHandler;
struct FrameParams;

// What the HUD's menus are built with; the pointers are not owned and outlive the interface.
struct UserInterfaceServices
{
    AssetHandler* assets = nullptr;
    InputHandler* input = nullptr;
    ISoundPlayer* sound = nullptr;
    FontSet* fonts = nullptr;
    TextureHandler* textures = nullptr;
    // The minimap's ship picture targets (not owned); null where there are none.
    std::array<RenderTarget*, 2> minimapTargets{};
    // What the options menu opened from the pause menu is given (its version text and hooks).
    OptionsMenuHooks optionsHooks;
    // Its change of language (the run's state, the loading indicator).
    LanguageSwitchServices optionsLanguage;
};

// A text over the battle for 1.5 s: kind 0 green and rising, 1 red and rising, 2 white in place.
struct FloatingText
{
    static constexpr float kLifeSeconds = 1.5f;
    static constexpr float kRiseUnitsPerSecond = 15.0f;

    std::string text;
    // Laid out once, centred on the view's origin; null without fonts.
    boost::intrusive_ptr<TextLayout> layout;
    float age = 0.0f;
    int32_t kind = 0;
    int32_t view = 0;
};

// The premultiplied colour of a floating text of that kind and age (any other kind: transparent).
PackedColor FloatingTextColor(int32_t kind, float age);
// Its vertical offset in whole units: rising texts go up 15 units a second.
int32_t FloatingTextOffset(int32_t kind, float age);

class UserInterface : public IUserInterface
{
public:
    static constexpr int32_t kMenuKinds = static_cast<int32_t>(BattleMenuKind::Experience) + 1;
    // A changed amount of money is counted out over this long.
    static constexpr float kMoneyCountSeconds = 0.7f;
    // The HUD fades by this much a second while the battle is frozen.
    static constexpr float kHudFadeRate = 4.0f;
    // After a popup, its blur stays over the menus this long.
    static constexpr float kBackdropLingerSeconds = 0.2f;
    static constexpr const char* kFloatingTextFont = "ingame_small";

    UserInterface(World& world, const UserInterfaceServices& services);
    ~UserInterface() override;
    UserInterface(const UserInterface&) = delete;
    UserInterface& operator=(const UserInterface&) = delete;

    // ---- Life cycle ----
    void Init(SpaceGame& spaceGame, Simulator& simulator) override;
    void Update(const FrameTime& timing) override;
    bool HandleInput(UserInput& input) override;
    void PrepareBackdrop(RenderContext& context) override;
    void Draw(RenderContext& context) override;

    // ---- Queries ----
    bool IsModalOpen() const override;
    bool IsOpaqueMenuOpen() const;
    bool CanOpenPauseMenu() const override;
    bool IsBattleMenuOpen() const override;
    bool GetBackdrop() const override { return backdropWanted; }
    PopupQueue& GetPopups() override { return popups; }
    NotificationSink& GetNotifications() override { return notifications; }
    bool IsCardOpen() const override;
    // The tactics panel's minimap is up on the main screen, compact or expanded.
    bool IsSmallMapShown() const override;
    // ... in its compact form.
    bool IsSmallMapInteractive() const override;
    // The minimap's drag steers the camera.
    bool IsMapDragging() const override;
    void OpenCard(const std::string& card) override;
    ITalkUI* GetTalkUI() override;
    // The banner queue (BannerQueue.h); updated unless a modal is up, drawn over the HUD pieces.
    bool HasBannerQueue() const override { return banners != nullptr; }
    void ShowBanner(const std::string& name, const std::string& header, const std::string& text) override;
    void HideBanner(const std::string& name) override;
    void ClearBanners() override;
    bool IsBannerShown(const std::string& name) const override;
    // "menu <kind>" per open menu; the trees of the screens after a mission with their own lines
    // (AfterMissionDump.h) and a level-up's ability menu with its "abilityprompt" lines; the info
    // card's line while one is up (InfoCardMenu::DumpLine),
    // "popup" while one shows, "talk <name tag> | <dialogue text>"
    // while the dialogue box shows a line, "prompt <text> <actions>" per prompt
    // in the strip, "bar <action> <text>[ disabled]" per shown entry of the tactics prompt bar, then
    // the action bar's lines, each with " at=<x>,<y>,<w>,<h>" (screen); "turn <label text>" while the
    // turn banner announces a faction (the text empty once its name has faded); "banner <name>" per
    // banner on screen.
    std::vector<std::string> Dump() const override;

    // ---- Menu openers (UserInterfaceMenus.cpp) ----
    void TogglePauseMenu() override;
    // Flips the program's switch that hides the prompt strip (kept by its services owner; without
    // one nothing changes) and returns its value.
    bool ToggleDemoHelp();
    static bool IsDemoHelpHidden();
    void OpenItemsMenu();
    void OpenInventoryTab();
    void OpenCharacterTab();
    void OpenHatsTab();
    bool OpenLootInventory(std::function<void()> closed) override;
    void OpenOptionsMenu();
    void OpenDifficultyMenu(std::function<void()> chosen) override;
    void OnDifficultyChosen(const std::string& name, const std::function<void()>& followUp);
    void OnDifficultyCancelled();
    bool OpenLootMenu(const std::shared_ptr<LootList>& list, std::function<void()> closed) override;
    bool OpenMissionSummaryMenu(const MissionSummaryView& view, std::function<void()> closed) override;
    bool OpenExperienceMenu(const ExperienceView& view, std::function<void()> closed) override;
    void OpenLoadoutMenu(std::int32_t characterLimit, std::function<void()> confirm,
                         std::function<void()> cancel) override;
    void OpenMissionObjectivesMenu(std::function<void()> accept, std::function<void()> cancel) override;
    void OpenBuyMenu(BuyMenuRequest request) override;

    // ---- Prompts: all end in the strip's SetPrompts with a layout mode ----
    void ShowButtonPrompts(const std::vector<ButtonPrompt>& prompts) override;
    void ShowButtonPromptsAt(const std::vector<ButtonPrompt>& prompts, const fpVector2& point) override;
    void ShowButtonPrompts(const std::vector<ButtonHint>& hints, bool animated) override;
    void ShowButtonPromptsAt(const fpVector2& anchor, const std::vector<ButtonHint>& hints, bool animated) override;
    void ShowButtonPromptsColumn(const std::vector<ButtonHint>& hints) override;
    void ShowButtonPromptsAtHints(const std::vector<ButtonHint>& hints, bool animated) override;
    void ShowSinglePromptAt(const std::string& action, const std::string& text, float holdSeconds,
                            const fpVector2& point, bool animated) override;

    // ---- Forwarding to the HUD pieces ----
    bool HighlightActionButton(const std::string& action) override;
    void SetEndTurnHighlight(bool on) override;
    // On the tactics panel's turn banner; nothing without the panel.
    void ShowTurn(const std::string& faction) override;
    // The tactics panel's crew name timer; nothing without the panel.
    void SetUnitChangeTimer(float seconds) override;
    void SetActionSelectCallback(ActionSelectCallback callback) override;
    void SetActionCancelCallback(ActionCancelCallback callback) override;
    void SetActionActivateCallback(ActionActivateCallback callback) override;
    void SetCrewSelectCallback(CrewSelectCallback callback) override;
    // ---- The status panel ----
    // Someone wants the status panel shown this frame; it fades out once nobody asks.
    void KeepStatusShown();
    void FinishObjective(const std::string& objective) override;
    void FinishAllObjectives() override;
    void SpawnObjectiveEffect(const std::string& effect, const std::string& objective) override;

    // The map mode was entered or left: the prompt strip vanishes at once.
    void OnMapModeChanged();
    // A text at age 0 at the end of the list.
    void AddFloatingText(const std::string& text, int32_t kind, int32_t view);
    // Counts the money shown toward the player's money (see kMoneyCountSeconds).
    void UpdateMoneyCounter(float dt);

    // The menu in the slot of that kind; null while it is closed.
    BattleMenuStub* GetMenu(BattleMenuKind kind) const;
    ActionsUI* GetActionsUI() const;
    // The tactics panel's minimap; null without one.
    MiniMapMenu* GetMiniMap() const;

    World* world; // not owned
    UserInterfaceServices services;
    std::vector<EventConnection> sessionConnections;
    std::unique_ptr<GameUIComponents> components;
    std::shared_ptr<SpaceMenu> spaceMenu;
    std::shared_ptr<TacticsUI> tacticsUI;
    std::shared_ptr<ButtonsUI> buttonsUI;
    std::shared_ptr<AlarmUI> alarmUI;
    std::shared_ptr<TalkUI> talkUI;
    std::shared_ptr<StatusUI> statusUI;
    std::unique_ptr<BannerQueue> banners;
    std::shared_ptr<PopupMenu> popupMenu;
    std::shared_ptr<InfoCardMenu> infoCardMenu;
    std::array<std::shared_ptr<BattleMenuStub>, kMenuKinds> slots;
    // The difficulty choice before a new game plus; above every slot while open.
    std::shared_ptr<DifficultyMenu> difficultyMenu;
    // The briefing before a mission; under the difficulty menu, above every slot.
    std::shared_ptr<MissionObjectivesMenu> objectivesMenu;
    std::vector<ButtonHint> singlePrompt;
    // Drawn behind the HUD of every view but the main one; empty when none is configured.
    Texture secondaryBackground;
    std::vector<FloatingText> floatingTexts;
    bool backdropWanted = false;
    // The crew choice shows its screen; while off, the loadout confirms the pre-filled party at
    // once (for callers that have no one to answer it).
    bool showCrewChoice = true;
    bool backdropDrawn = false;
    float backdropLinger = 0.0f;
    // Set while entities were moving; it holds the minimap faded while the scene they belong to plays.
    bool minimapFadeLatch = false;
    float moneyCountClock = -1.0f;
    // What the last Draw did with the blur: under the menus, over them (for a popup).
    bool blurredUnder = false;
    bool blurredOver = false;

    PopupQueue popups;
    RecordingNotifications notifications;

private:
    // Puts the menu into its slot. A menu already there leaves the slot at once without its close
    // callback; it lives on until the running input or update pass is over, since that pass may
    // be inside one of its own calls.
    void Place(const std::shared_ptr<BattleMenuStub>& menu);
    std::shared_ptr<BattleMenuStub> Build(BattleMenuKind kind);
    void OpenInventoryForSlot(int32_t equipmentSlot, int32_t mode, std::function<void()> closed);
    void UpdateSlots(const FrameParams& params, bool& stopFrame);
    // Ends a pass: the menus replaced during it are destroyed.
    void ReleaseRetired();
    bool NoEncounter() const;
    bool MapMode() const;
    void InstallActionCallbacks();
    // The crew portraits' select callback, once both it and the row exist.
    void InstallCrewCallback();
    // The minimap fades out and stays collapsed while the battle stages something.
    void ApplyMinimapRules();
    void DrawSecondaryBackground(RenderContext& context);
    // The tactics panel is hidden at no HUD fade and drawn with its alpha.
    void ApplyHudFade();
    // The dialogue box shows (its fade above 0).
    bool DialogueShowing() const;
    // The HUD pieces after the menus, in their order; true when one took the input.
    bool RouteToHud(UserInput& input);

    std::vector<std::shared_ptr<Menu>> retired_;
    ActionSelectCallback actionSelect_;
    ActionCancelCallback actionCancel_;
    ActionActivateCallback actionActivate_;
    CrewSelectCallback crewSelect_;
};

} // namespace qrn
