/*
 * Owns the battle HUD and the menus laid over it, and deals out each frame's input and update by
 * priority. The constructor only hooks the session's map signals; Init builds the widgets and must
 * come before HandleInput and Update, which use many of them without a null check. Most menus sit
 * in one slot per kind: updating empties the slots of closed ones, and a menu pushed out by
 * another waits in a retired list until the pass ends. Callbacks from the battle are stored as
 * well as installed, so they may arrive before Init.
 */
#include "Game/Hud/UserInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/ActionIcon.h"
#include "Game/Hud/ActionsUI.h"
#include "Game/Hud/AlarmUI.h"
#include "Game/Hud/BannerQueue.h"
#include "Game/Hud/BannerUI.h"
#include "Game/Hud/ButtonsUI.h"
#include "Game/Hud/CrewUI.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/Menus/AbilityMenu.h"
#include "Game/Hud/Menus/AfterMissionDump.h"
#include "Game/Hud/Menus/DifficultyMenu.h"
#include "Game/Hud/Menus/ExperienceMenu.h"
#include "Game/Hud/Menus/InfoCardMenu.h"
#include "Game/Hud/Menus/LoadoutMenu.h"
#include "Game/Hud/Menus/MissionDescriptionScreen.h"
#include "Game/Hud/Menus/MissionObjectivesMenu.h"
#include "Game/Hud/Menus/MissionObjectivesScreen.h"
#include "Game/Hud/Menus/PopupMenu.h"
#include "Game/Hud/Menus/SpaceMenu.h"
#include "Game/Hud/MiniMapMenu.h"
#include "Game/Hud/ObjectivesList.h"
#include "Game/Hud/StatusUI.h"
#include "Game/Hud/TacticsUI.h"
#include "Game/Hud/TalkUI.h"
#include "Game/Hud/TurnUI.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Input goes to the first open one of these; the pause menu is left out of ConsumeAll.
constexpr BattleMenuKind kInputOrder[] = {
    BattleMenuKind::Difficulty, BattleMenuKind::Options,    BattleMenuKind::Inventory,
    BattleMenuKind::Items,      BattleMenuKind::Pause,      BattleMenuKind::Loot,
    BattleMenuKind::Loadout,    BattleMenuKind::Objectives, BattleMenuKind::Buy,
};

// The menus updated under no popup, in order; the options menu is updated on its own.
constexpr BattleMenuKind kUpdateOrder[] = {
    BattleMenuKind::Difficulty,     BattleMenuKind::Inventory,  BattleMenuKind::Items,      BattleMenuKind::Pause,
    BattleMenuKind::Loot,           BattleMenuKind::Loadout,    BattleMenuKind::Objectives, BattleMenuKind::Buy,
    BattleMenuKind::MissionSummary, BattleMenuKind::Experience,
};

size_t IndexOf(BattleMenuKind kind)
{
    return static_cast<size_t>(kind);
}

} // namespace

UserInterface::UserInterface(World& world, const UserInterfaceServices& services) : world(&world), services(services)
{
    // The signals are connected before any widget exists, which is why OnMapModeChanged has to
    // bear a null buttonsUI.
    if (GameSession* session = world.gameSession) {
        sessionConnections.push_back(session->mapOpened.Connect([this] { OnMapModeChanged(); }));
        sessionConnections.push_back(session->mapClosed.Connect([this] { OnMapModeChanged(); }));
    }
    // Without the freeze fade Update never moves hudFade, so full visibility is set once here.
    if (!MenuDefinition::GetDefault().FadeUiWhileFrozen)
        world.hudFade = 1.0f;
}

// The widgets released here go before components, because they were built with its raw pointer.
// The session connections go last; a map signal arriving after buttonsUI is gone ends at the null
// test in OnMapModeChanged.
UserInterface::~UserInterface()
{
    floatingTexts.clear();
    secondaryBackground = Texture{};
    singlePrompt.clear();
    for (std::shared_ptr<BattleMenuStub>& slot : slots)
        slot.reset();
    objectivesMenu.reset();
    retired_.clear();
    infoCardMenu.reset();
    popupMenu.reset();
    banners.reset();
    statusUI.reset();
    talkUI.reset();
    alarmUI.reset();
    buttonsUI.reset();
    tacticsUI.reset();
    spaceMenu.reset();
    components.reset();
    sessionConnections.clear();
}

void UserInterface::Init(SpaceGame& spaceGame, Simulator& simulator)
{
    components = std::make_unique<GameUIComponents>(services.assets, services.input, services.sound, services.fonts,
                                                    world, &simulator, this);
    // Options and minimap targets are filled in before the first widget is built, since the
    // widgets receive components in their constructors.
    components->options = MenuDefinition::GetDefault().ToUiOptions();
    components->minimapTargets = services.minimapTargets;
    spaceMenu = std::make_shared<SpaceMenu>(components.get(), world->gameSession, &spaceGame);
    tacticsUI = std::make_shared<TacticsUI>(components.get());
    // Needs tacticsUI to exist, and gives it the world's present fade before the first Update.
    ApplyHudFade();
    // These callbacks capture this object, so tacticsUI must not outlive it. They let the widget
    // ask about menus it does not hold itself.
    tacticsUI->isModalOpen = [this] { return IsModalOpen(); };
    tacticsUI->isOpaqueMenuOpen = [this] { return IsOpaqueMenuOpen(); };
    tacticsUI->canOpenPauseMenu = [this] { return CanOpenPauseMenu(); };
    tacticsUI->togglePauseMenu = [this] { TogglePauseMenu(); };
    buttonsUI = std::make_shared<ButtonsUI>(components.get());
    buttonsUI->hidden = MenuDefinition::GetDefault().HideButtonsUI;
    alarmUI = std::make_shared<AlarmUI>(components.get());
    talkUI = std::make_shared<TalkUI>(components.get());
    statusUI = std::make_shared<StatusUI>(components.get());
    banners = std::make_unique<BannerQueue>(components.get());
    infoCardMenu = std::make_shared<InfoCardMenu>(components.get());
    popupMenu = std::make_shared<PopupMenu>(components.get(), &popups);
    secondaryBackground = Texture{};
    const mapped_const_string_ref background = MenuDefinition::GetDefault().BackgroundBottom;
    // With no name or no texture handler the background stays the empty texture assigned above.
    if (!background.empty() && services.textures != nullptr)
        secondaryBackground = services.textures->GetTexture(background.c_str());
    // Callbacks set before this point found no widget to go to and were only stored; they are
    // handed over now.
    InstallActionCallbacks();
    InstallCrewCallback();
}

bool UserInterface::MapMode() const
{
    return world->gameSession != nullptr && world->gameSession->mapOpen;
}

bool UserInterface::NoEncounter() const
{
    return world->encounter == nullptr;
}

// Looks only in the slots: a menu held in difficultyMenu or objectivesMenu is not found here. The
// pointer is borrowed, so it must not be kept across an update or a Place that may empty the slot.
BattleMenuStub* UserInterface::GetMenu(BattleMenuKind kind) const
{
    return slots[IndexOf(kind)].get();
}

ActionsUI* UserInterface::GetActionsUI() const
{
    return tacticsUI != nullptr ? tacticsUI->actionsArea : nullptr;
}

void UserInterface::ApplyHudFade()
{
    // The exact comparison works because Update clamps the fade, so a full fade-out ends at
    // precisely 0. Any value above that keeps the widget shown at the matching alpha.
    tacticsUI->hidden = world->hudFade == 0.0f;
    tacticsUI->colour.a = world->hudFade;
    if (tacticsUI->sprite.sprite != nullptr)
        tacticsUI->sprite.sprite->SetAlpha(world->hudFade);
}

// Null before Init. The box stays owned here; the caller only borrows it.
ITalkUI* UserInterface::GetTalkUI()
{
    return talkUI.get();
}

bool UserInterface::DialogueShowing() const
{
    // Goes by the fade and not by the box's shown flag, so a box that is still fading out counts
    // as showing.
    return talkUI != nullptr && talkUI->fade > 0.0f;
}

// Counts the pause menu, an info card and a popup. Other slots, such as loot, do not count, so the
// status panel, alarms and banners keep updating beneath them.
bool UserInterface::IsModalOpen() const
{
    return GetMenu(BattleMenuKind::Pause) != nullptr || IsCardOpen() || (popupMenu && popupMenu->IsShowing());
}

// Describes what is on screen as lines of text, in a fixed order of blocks. Each block tests its
// widget first, so the call also works before Init and then gives few or no lines.
std::vector<std::string> UserInterface::Dump() const
{
    std::vector<std::string> lines;
    for (int32_t kind = 0; kind < kMenuKinds; ++kind) {
        // The difficulty and objectives menus can be held in members of their own, so either place
        // yields the line, and it appears once even if both are filled.
        if (slots[kind] != nullptr || (kind == static_cast<int32_t>(BattleMenuKind::Difficulty) && difficultyMenu) ||
            (kind == static_cast<int32_t>(BattleMenuKind::Objectives) && objectivesMenu))
            lines.push_back(std::string("menu ") + BattleMenuKindName(static_cast<BattleMenuKind>(kind)));
    }
    // The briefing's difficulty line as it reads, then its objectives and its description with
    // the mission's marks and prompts.
    const auto append = [&lines](std::vector<std::string> more) {
        // Takes its lines by value and moves the strings on, which spares a copy for the
        // temporaries passed in.
        lines.insert(lines.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    };
    if (objectivesMenu != nullptr) {
        if (const auto* label = dynamic_cast<const Label*>(
                objectivesMenu->objectives->FindChild(MissionObjectivesScreen::kDifficultyLabel)))
            lines.push_back("objectives " + label->BuildText());
        append(DumpUiTree(*objectivesMenu->objectives, "objectives"));
        append(objectivesMenu->description->Dump("mission"));
    }
    // The status panel while its territory's name shows (on the map, or asked for in battle).
    if (statusUI != nullptr && statusUI->territoryLabel != nullptr && !statusUI->territoryLabel->hidden)
        append(DumpUiTree(*statusUI, "status"));
    // The difficulty list and the name of its focused row.
    if (difficultyMenu != nullptr) {
        lines.push_back("difficulty " + difficultyMenu->FocusedName());
        append(DumpUiTree(*difficultyMenu, "difficulty"));
    }
    // The screens hosted in the slots after a mission, the pause menu and the shop's question, each
    // under its kind's name; a level-up's ability menu under "ability".
    for (const BattleMenuKind kind : {BattleMenuKind::Loot, BattleMenuKind::MissionSummary, BattleMenuKind::Experience,
                                      BattleMenuKind::Pause, BattleMenuKind::Buy}) {
        const BattleMenuStub* host = GetMenu(kind);
        // A slot's menu may host no screen; its "menu" line above is then all that is printed for
        // it.
        if (host == nullptr || host->screen == nullptr)
            continue;
        append(DumpUiTree(*host->screen, BattleMenuKindName(kind)));
        append(DumpAfterMissionScreen(*host->screen, BattleMenuKindName(kind)));
        // An ability menu that has closed but is still held by the experience screen is left out.
        if (const auto* experience = dynamic_cast<const ExperienceMenu*>(host->screen.get());
            experience != nullptr && experience->abilityMenu != nullptr && !experience->abilityMenu->closed) {
            lines.emplace_back("menu ability");
            append(DumpUiTree(*experience->abilityMenu, "ability"));
            if (const auto* ability = dynamic_cast<const AbilityMenu*>(experience->abilityMenu.get()))
                append(DumpBarPrompts(ability->bar, "ability"));
        }
    }
    // The crew choice's rows and slots, and its inventory while one is open.
    if (const BattleMenuStub* host = GetMenu(BattleMenuKind::Loadout))
        if (const auto* loadout = dynamic_cast<const LoadoutMenu*>(host->screen.get()))
            append(loadout->Dump());
    // The info card's name, title, page and buttons while one is up.
    if (infoCardMenu != nullptr) {
        if (std::string card = infoCardMenu->DumpLine(); !card.empty())
            lines.push_back(std::move(card));
    }
    // The popup's card and buttons while one is on screen.
    if (popupMenu != nullptr)
        for (std::string& line : popupMenu->Dump())
            lines.push_back(std::move(line));
    // The dialogue box's line while it shows, and "talked" once its speaker's sound has played.
    if (talkUI != nullptr) {
        if (std::string talk = talkUI->DumpLine(); !talk.empty()) {
            lines.push_back(std::move(talk));
            if (talkUI->Talked())
                lines.push_back("talked");
        }
    }
    if (buttonsUI != nullptr && buttonsUI->holdTimer > 0.0f) {
        for (const ButtonHint& hint : buttonsUI->hints)
            lines.push_back("prompt " + hint.text + " " + hint.actions);
    }
    if (tacticsUI != nullptr && tacticsUI->actionsBar != nullptr) {
        for (const IndicatorBarEntry& entry : tacticsUI->actionsBar->entries) {
            if (!entry.hidden && !entry.omitted)
                lines.push_back("bar " + entry.actionName + " " + IndicatorBar::EntryLabel(entry) +
                                (entry.disabled ? " disabled" : ""));
        }
    }
    if (const ActionsUI* actions = GetActionsUI()) {
        // Each icon's screen rectangle goes with its line, for tests that look at the pixels.
        std::vector<std::string> icons = actions->Dump();
        // Lines and entries are paired by index, so the loop ends with the shorter of the two.
        for (size_t i = 0; i < icons.size() && i < actions->entries.size(); ++i) {
            const fpRect& r = actions->entries[i].icon->screenRect;
            lines.push_back(icons[i] + " at=" + std::to_string(std::lround(r.x)) + "," +
                            std::to_string(std::lround(r.y)) + "," + std::to_string(std::lround(r.width)) + "," +
                            std::to_string(std::lround(r.height)));
        }
    }
    // Goes by the requested faction, so the line disappears as soon as the banner is sent away,
    // even while "outro" still plays. A name that has faded to 0 is hidden by the banner and
    // leaves only "turn " here.
    if (tacticsUI != nullptr && tacticsUI->turnUI != nullptr && !tacticsUI->turnUI->requestedFaction.empty()) {
        const Label* label = tacticsUI->turnUI->turnLabel;
        lines.push_back("turn " + (label != nullptr && !label->hidden ? label->BuildText() : std::string()));
    }
    if (banners != nullptr) {
        for (const std::shared_ptr<BannerUI>& banner : banners->showing)
            lines.push_back("banner " + banner->name);
    }
    // The minimap's form with its areas, for tests that click and drag on it.
    if (const MiniMapMenu* map = GetMiniMap()) {
        std::vector<std::string> mapLines = map->Dump();
        lines.insert(lines.end(), mapLines.begin(), mapLines.end());
    }
    // The open map's territory, node, ship and camera motion, then where its ship and nodes show.
    if (MapMode() && spaceMenu != nullptr && spaceMenu->spaceGame != nullptr) {
        if (std::string map = spaceMenu->spaceGame->DumpLine(); !map.empty())
            lines.push_back(std::move(map));
        std::vector<std::string> view = spaceMenu->spaceGame->DumpViewLines();
        lines.insert(lines.end(), view.begin(), view.end());
    }
    // The crew portraits with their screen rectangles, for tests that click them.
    if (const CrewUI* crew = tacticsUI != nullptr ? tacticsUI->crewArea : nullptr) {
        std::vector<std::string> portraits = crew->Dump();
        lines.insert(lines.end(), portraits.begin(), portraits.end());
    }
    return lines;
}

// Without a banner queue, as before Init, the request is dropped and not kept for later.
void UserInterface::ShowBanner(const std::string& name, const std::string& header, const std::string& text)
{
    if (banners != nullptr)
        banners->Show(name, header, text);
}

void UserInterface::HideBanner(const std::string& name)
{
    if (banners != nullptr)
        banners->Hide(name);
}

void UserInterface::ClearBanners()
{
    if (banners != nullptr)
        banners->Clear();
}

bool UserInterface::IsBannerShown(const std::string& name) const
{
    return banners != nullptr && banners->IsShown(name);
}

MiniMapMenu* UserInterface::GetMiniMap() const
{
    return tacticsUI != nullptr ? tacticsUI->miniMapMenu.get() : nullptr;
}

bool UserInterface::IsSmallMapShown() const
{
    const MiniMapMenu* map = GetMiniMap();
    return map != nullptr && !map->hidden && !map->onSecondaryScreen;
}

bool UserInterface::IsSmallMapInteractive() const
{
    const MiniMapMenu* map = GetMiniMap();
    // IsSmallMapShown comes first because it also establishes that map is not null before its
    // members are read.
    return IsSmallMapShown() && map->smallArea != nullptr && !map->expanded;
}

bool UserInterface::IsMapDragging() const
{
    const MiniMapMenu* map = GetMiniMap();
    return map != nullptr && map->IsMapDragging();
}

bool UserInterface::IsCardOpen() const
{
    return infoCardMenu != nullptr && infoCardMenu->shown;
}

void UserInterface::OpenCard(const std::string& card)
{
    if (infoCardMenu != nullptr)
        infoCardMenu->ShowCard(card);
}

// Tells whether a menu that covers the whole view is up. It is false throughout unless the menu
// definition makes these menus opaque, and the pause, options, items, difficulty and objectives
// slots are not asked.
bool UserInterface::IsOpaqueMenuOpen() const
{
    if (!MenuDefinition::GetDefault().LoadoutInventoryOpaque)
        return false;
    for (BattleMenuKind kind : {BattleMenuKind::MissionSummary, BattleMenuKind::Loot, BattleMenuKind::Loadout,
                                BattleMenuKind::Inventory, BattleMenuKind::Experience, BattleMenuKind::Buy})
        if (GetMenu(kind) != nullptr)
            return true;
    return false;
}

bool UserInterface::CanOpenPauseMenu() const
{
    if (popupMenu && popupMenu->IsShowing())
        return false;
    if (difficultyMenu != nullptr || objectivesMenu != nullptr)
        return false;
    // The pause slot is passed over, so a pause menu that is already open does not by itself
    // forbid the toggle; any other occupied slot does.
    for (size_t i = 0; i < slots.size(); ++i)
        if (i != IndexOf(BattleMenuKind::Pause) && slots[i] != nullptr)
            return false;
    if (FindUnfinishedStep(world->sequenceQueue, Game::kNewGamePlusStep) != nullptr)
        return false;
    return !MapMode();
}

// Wider than IsModalOpen, since any occupied slot counts, but an info card does not.
bool UserInterface::IsBattleMenuOpen() const
{
    if (popupMenu && popupMenu->IsShowing())
        return true;
    return difficultyMenu != nullptr || objectivesMenu != nullptr ||
           std::any_of(slots.begin(), slots.end(), [](const auto& slot) { return slot != nullptr; });
}

// Walks the layers from the top down and stops at the first that takes the input. The lambda lets
// each layer return early while the retired menus are still released afterwards on every one of
// those paths.
bool UserInterface::HandleInput(UserInput& input)
{
    const bool taken = [&] {
        // Zeroed on each pass, so that a direction held earlier does not go on steering once a
        // layer above takes the input before RouteToHud sets it again.
        world->roamSteering = iVector2(0, 0);
        // The popup is asked first, but input it declines goes on to the layers below.
        if (popupMenu->IsShowing() && popupMenu->HandleInput(input))
            return true;
        // While the session is in transition the input counts as taken and reaches none of the
        // layers below.
        if (world->gameSession != nullptr && world->gameSession->transition)
            return true;
        if (IsCardOpen()) {
            infoCardMenu->HandleInput(input);
            // The card's own result is ignored: whatever it leaves unused is swallowed, so nothing
            // beneath reacts to the same press.
            input.ConsumeAll();
            return true;
        }
        // The local pointer keeps the menu alive through its own handler, which may reset or
        // replace the member.
        if (const std::shared_ptr<DifficultyMenu> difficulty = difficultyMenu) {
            difficulty->HandleInput(input);
            input.ConsumeAll();
            return true;
        }
        if (const std::shared_ptr<MissionObjectivesMenu> briefing = objectivesMenu) {
            briefing->HandleInput(input);
            input.ConsumeAll();
            return true;
        }
        for (BattleMenuKind kind : kInputOrder) {
            const std::shared_ptr<BattleMenuStub> menu = slots[IndexOf(kind)];
            if (menu == nullptr)
                continue;
            menu->HandleInput(input);
            if (kind != BattleMenuKind::Pause)
                input.ConsumeAll();
            // The first menu found ends the walk whether or not it used the input, so two open
            // menus never both receive it in this loop.
            return true;
        }
        // Unlike the menus above, these two let input they do not handle pass on to the HUD.
        for (BattleMenuKind kind : {BattleMenuKind::Experience, BattleMenuKind::MissionSummary}) {
            const std::shared_ptr<BattleMenuStub> menu = slots[IndexOf(kind)];
            if (menu != nullptr && menu->HandleInput(input)) {
                input.ConsumeAll();
                return true;
            }
        }
        if (RouteToHud(input))
            return true;
        // The press is consumed before the permission is asked, so it is used up even when the
        // pause menu may not open.
        if (input.ConsumePressed("menu_pause") && CanOpenPauseMenu()) {
            TogglePauseMenu();
            return true;
        }
        return false;
    }();
    // By now the handlers have returned, so a menu that was replaced from inside its own call can
    // be destroyed.
    ReleaseRetired();
    return taken;
}

// Offers the input to the HUD's widgets in order, with the dialogue box first so that its continue
// and skip win over the rest. The result is true once one of them takes it.
bool UserInterface::RouteToHud(UserInput& input)
{
    if (!talkUI->hidden && talkUI->HandleInput(input))
        return true;
    if (!buttonsUI->hidden && buttonsUI->HandleInput(input))
        return true;
    // The map gets no input while the dialogue box is visible, including its fade-out.
    if (!spaceMenu->hidden && !DialogueShowing() && spaceMenu->HandleInput(input))
        return true;
    if (NoEncounter()) {
        // The four directions are asked separately, so opposite ones cancel: left and right
        // together give 0, and right with down gives (1, 1). Consuming them here also keeps them
        // from the tactics UI below.
        const int right = input.ConsumeDown("move_right") ? 1 : 0;
        const int left = input.ConsumeDown("move_left") ? 1 : 0;
        const int down = input.ConsumeDown("move_down") ? 1 : 0;
        const int up = input.ConsumeDown("move_up") ? 1 : 0;
        world->roamSteering = iVector2(right - left, down - up);
    }
    if (tacticsUI->HandleInput(input))
        return true;
    if (!alarmUI->hidden && alarmUI->HandleInput(input))
        return true;
    return statusUI->HandleInput(input);
}

// Advances the HUD by one frame. The order matters: the fade is moved before it is applied, the
// tactics UI is updated before its action state is read for the objectives, and the slots come
// before the dialogue box because they can stop the rest of the frame.
void UserInterface::Update(const FrameTime& timing)
{
    const float dt = timing.dt;
    const FrameParams params{dt, timing.time, false};
    const MenuDefinition& options = MenuDefinition::GetDefault();
    if (!IsModalOpen())
        statusUI->Update(params);
    // Stands outside the modal test, so the money goes on counting under a pause menu, card or
    // popup.
    UpdateMoneyCounter(dt);
    if (options.FadeUiWhileFrozen) {
        // The fade falls while input is frozen and rises otherwise. It moves from wherever it
        // stands, so a freeze that ends halfway turns it round without a jump.
        const float direction = world->inputFreeze != 0 ? -1.0f : 1.0f;
        world->hudFade = std::clamp(world->hudFade + dt * kHudFadeRate * direction, 0.0f, 1.0f);
    }
    // Set before the update, so the space menu already knows in this frame whether the map is
    // open.
    spaceMenu->hidden = !MapMode();
    spaceMenu->Update(params);
    ApplyHudFade();
    tacticsUI->Update(params);
    // A described action covers the objectives while it is chosen: the list fades away.
    if (statusUI->objectivesList != nullptr) {
        const ActionsUI* actions = GetActionsUI();
        if (actions != nullptr && !tacticsUI->hidden && actions->objectivesHidden)
            statusUI->objectivesList->RequestHide();
    }
    if (!options.ActionsUIVertical)
        if (const ActionsUI* actions = GetActionsUI())
            statusUI->SetObjectivesOffset(actions->scaleSlack);
    buttonsUI->Update(params);
    if (!IsModalOpen()) {
        alarmUI->Update(params);
        banners->Update(params);
    }
    popupMenu->Update(params);
    bool stopFrame = false;
    // When the slots raise stopFrame, the dialogue box, options menu, floating texts, interaction
    // hint and backdrop timer all stand still for this frame. Only the release of retired menus
    // still runs.
    UpdateSlots(params, stopFrame);
    // A card or popup also pauses the dialogue box, so a line does not go on revealing itself
    // beneath it.
    if (!stopFrame && !IsCardOpen() && !popupMenu->IsShowing())
        talkUI->Update(params);
    if (!stopFrame) {
        // The shared pointer keeps the menu alive through its update. It is compared with the slot
        // afterwards, so that a new options menu placed meanwhile is not removed in its stead.
        if (const std::shared_ptr<BattleMenuStub> options = slots[IndexOf(BattleMenuKind::Options)]) {
            options->Update(params);
            if (slots[IndexOf(BattleMenuKind::Options)] == options && options->closed) {
                slots[IndexOf(BattleMenuKind::Options)].reset();
                // A pause menu still in its slot comes back into view here, so it plays its intro
                // again.
                if (BattleMenuStub* pause = GetMenu(BattleMenuKind::Pause))
                    pause->ReplayIntro();
            }
        }
        for (FloatingText& text : floatingTexts)
            text.age += dt;
        // Runs after the ageing, so a text goes in the very frame in which it reaches its
        // lifetime.
        std::erase_if(floatingTexts, [](const FloatingText& text) { return text.age >= FloatingText::kLifeSeconds; });
        // The hint lasts until this point of the frame; to stay visible it has to be set again for
        // the next one.
        world->interactionHint.clear();
        // The flag is dropped once, when the countdown crosses zero. A timer that is already at 0
        // leaves the flag alone.
        if (backdropLinger > 0.0f) {
            backdropLinger -= dt;
            if (backdropLinger <= 0.0f)
                backdropDrawn = false;
        }
    }
    ReleaseRetired();
}

// Updates the menus and takes out those that closed. An open card or a showing popup holds back
// everything beneath it; the card is updated here, while the popup has had its update in Update.
// The flag stopFrame is only ever raised, never cleared, so the caller must pass it in as false.
void UserInterface::UpdateSlots(const FrameParams& params, bool& stopFrame)
{
    if (IsCardOpen()) {
        infoCardMenu->Update(params);
        return;
    }
    if (popupMenu->IsShowing())
        return;
    if (const std::shared_ptr<DifficultyMenu> difficulty = difficultyMenu) {
        difficulty->Update(params);
        // A menu replaced during its own update has left already.
        if (difficultyMenu == difficulty && difficulty->closed)
            difficultyMenu.reset();
    }
    if (const std::shared_ptr<MissionObjectivesMenu> briefing = objectivesMenu) {
        briefing->Update(params);
        // Reopened during its own update: the new one stays.
        if (objectivesMenu == briefing && briefing->closed)
            objectivesMenu.reset();
    }
    for (BattleMenuKind kind : kUpdateOrder) {
        std::shared_ptr<BattleMenuStub>& slot = slots[IndexOf(kind)];
        // The reference above shows at once if the slot is refilled, while this copy keeps the old
        // menu alive through its update and the tests that follow.
        const std::shared_ptr<BattleMenuStub> menu = slot;
        if (menu != nullptr) {
            menu->Update(params);
            // A menu replaced during its own update has left the slot already.
            if (slot == menu && menu->closed) {
                slot.reset();
                if (kind == BattleMenuKind::Inventory) {
                    // A save is asked for only when the inventory was changed, the lowest bit of
                    // its mode is clear and no encounter is running. Closing it unchanged
                    // therefore requests none.
                    if (menu->changed && (menu->mode & 1) == 0 && NoEncounter())
                        Game::RequestSave(SaveGameFrequency::Routine);
                    // Closing goes back one level at a time: from the inventory to the items menu,
                    // and from the items menu to the pause menu. A level that is not open is
                    // skipped.
                    if (BattleMenuStub* items = GetMenu(BattleMenuKind::Items))
                        items->ReplayIntro();
                } else if (kind == BattleMenuKind::Items) {
                    if (BattleMenuStub* pause = GetMenu(BattleMenuKind::Pause))
                        pause->ReplayIntro();
                }
            }
        }
        // Uses the copy, so the test also holds in the frame in which the loadout menu closes. If
        // its update left the encounter simulator busy, the later kinds (objectives, buy, mission
        // summary, experience) are not updated this frame.
        if (kind == BattleMenuKind::Loadout && menu != nullptr && components->simulator != nullptr &&
            components->simulator->GetEncounterSimulator().IsBusy()) {
            stopFrame = true;
            return;
        }
    }
}

void UserInterface::ReleaseRetired()
{
    // Destroyed outside the loop: a destructor may not open or close menus, but be safe anyway.
    std::vector<std::shared_ptr<Menu>> done;
    // The swap empties the member first. A menu retired by one of these destructors then joins a
    // fresh list instead of the one being cleared, and goes at the next release.
    done.swap(retired_);
    done.clear();
}

// Puts a menu into the slot of its kind, sharing ownership with the caller. The former occupant is
// retired and not destroyed, because the call may come from inside one of its own methods.
void UserInterface::Place(const std::shared_ptr<BattleMenuStub>& menu)
{
    std::shared_ptr<BattleMenuStub>& slot = slots[IndexOf(menu->kind)];
    if (slot != nullptr) {
        // A closed menu has run its callback, or is running it right now (loot handling opens
        // the next loot menu from there): destroying that callable would pull it from under
        // its own call. An open one must never run it.
        if (!slot->closed)
            slot->onCloseCallback = nullptr;
        retired_.push_back(std::move(slot));
    }
    slot = menu;
}

// Lets the displayed money run towards the stash's amount in whole units. The rate is the gap
// divided by kMoneyCountSeconds, so large and small changes take about the same time. Without a
// session or its saved data the target stays as it is, but a count already begun goes on.
void UserInterface::UpdateMoneyCounter(float dt)
{
    // Read before the reset to 0 below, which would otherwise hide a negative clock. A negative
    // clock means that the display takes the target at once, without counting.
    const float entryClock = moneyCountClock;
    const GameSession* session = world->gameSession;
    if (session != nullptr && session->persistent != nullptr) {
        const int32_t money = session->persistent->Stash.Money;
        if (money != world->moneyTarget) {
            world->moneyTarget = money;
            // Measured from the figure now on display, so a change in the middle of a count starts
            // a new run from there rather than from the old target.
            world->moneyCountRate =
                static_cast<float>(std::abs(world->moneyTarget - world->displayedMoney)) / kMoneyCountSeconds;
            moneyCountClock = 0.0f;
        }
    }
    if (world->displayedMoney == world->moneyTarget)
        return;
    if (entryClock < 0.0f) {
        world->displayedMoney = world->moneyTarget;
        return;
    }
    moneyCountClock += dt;
    const int32_t steps = static_cast<int32_t>(world->moneyCountRate * moneyCountClock);
    // Less than one whole unit is due; the time stays in the clock and adds up over the next
    // frames.
    if (steps <= 0)
        return;
    const int32_t gap = world->moneyTarget - world->displayedMoney;
    // The step is cut to the remaining gap, so the display cannot overshoot: 5 steps with a gap of
    // -3 subtract 3.
    world->displayedMoney += gap > 0 ? std::min(steps, gap) : -std::min(steps, -gap);
    // Only the time of the whole steps is taken off. At 50 units a second and a clock of 0.05, 2.5
    // units are due: 2 are shown, 0.04 is deducted, and 0.01 carries over as the missing half.
    moneyCountClock -= static_cast<float>(steps) / world->moneyCountRate;
}

// Runs both when the map opens and when it closes. The prompts of the mode being left are dropped,
// and the alpha of 0 keeps them from showing at full strength in the new one.
void UserInterface::OnMapModeChanged()
{
    if (buttonsUI == nullptr)
        return;
    buttonsUI->DropIndicators();
    buttonsUI->alpha = 0.0f;
}

// Hands the stored callbacks to the actions UI. It runs from Init and again from each setter, so
// it has to bear being repeated and finding no widget yet.
void UserInterface::InstallActionCallbacks()
{
    ActionsUI* actions = GetActionsUI();
    if (actions == nullptr)
        return;
    // The wrapper holds its own copy of the callback, so replacing the stored one takes effect
    // only through another install. It also drops a null action, since the battle's callback takes
    // a reference.
    if (actionSelect_)
        actions->selectCallback = [select = actionSelect_](Entity::ID id, Action* action, const std::string& text) {
            if (action != nullptr)
                select(id, *action, text);
        };
    if (actionCancel_)
        actions->cancelCallback = actionCancel_;
    if (actionActivate_)
        actions->activateCallback = [activate = actionActivate_](Entity::ID id, Action* action) {
            if (action != nullptr)
                activate(id, *action);
        };
    // Installed whatever callbacks the battle has set, because these questions are answered by
    // this object itself.
    actions->isModalOpen = [this] { return IsModalOpen(); };
    actions->canOpenPauseMenu = [this] { return CanOpenPauseMenu(); };
    actions->openPauseMenu = [this] { TogglePauseMenu(); };
}

void UserInterface::SetActionSelectCallback(ActionSelectCallback callback)
{
    actionSelect_ = std::move(callback);
    InstallActionCallbacks();
}

void UserInterface::SetActionCancelCallback(ActionCancelCallback callback)
{
    actionCancel_ = std::move(callback);
    InstallActionCallbacks();
}

void UserInterface::SetActionActivateCallback(ActionActivateCallback callback)
{
    actionActivate_ = std::move(callback);
    InstallActionCallbacks();
}

void UserInterface::SetCrewSelectCallback(CrewSelectCallback callback)
{
    crewSelect_ = std::move(callback);
    InstallCrewCallback();
}

// The crew area may be missing, before Init or in the layout; the stored callback then waits for
// the next install.
void UserInterface::InstallCrewCallback()
{
    // Also an emptied one: the battle takes its callback back before it goes.
    if (CrewUI* crew = tacticsUI != nullptr ? tacticsUI->crewArea : nullptr)
        crew->selectCallback = crewSelect_;
}

bool UserInterface::HighlightActionButton(const std::string& action)
{
    ActionsUI* actions = GetActionsUI();
    // False also when there is no actions UI, so a caller can tell that nothing was highlighted.
    return actions != nullptr && actions->HighlightAction(action, "button_tutorial_highlight");
}

void UserInterface::ShowTurn(const std::string& faction)
{
    if (tacticsUI != nullptr && tacticsUI->turnUI != nullptr)
        tacticsUI->turnUI->ShowTurn(faction);
}

void UserInterface::SetUnitChangeTimer(float seconds)
{
    if (tacticsUI != nullptr)
        tacticsUI->crewNameTimer = seconds;
}

void UserInterface::SetEndTurnHighlight(bool on)
{
    ActionsUI* actions = GetActionsUI();
    if (actions == nullptr || actions->indicatorBar == nullptr)
        return;
    IndicatorBar& bar = *actions->indicatorBar;
    const auto index = static_cast<size_t>(actions->activatePrompt);
    // The prompt's index may be negative, which the cast would turn into a huge number, so the
    // sign is tested as well as the upper bound. An unchanged state returns here too, so the bar
    // is marked dirty only by a real change, even if the call comes every frame.
    if (actions->activatePrompt < 0 || index >= bar.entries.size() || bar.entries[index].toggled == on)
        return;
    bar.entries[index].toggled = on;
    bar.dirty = true;
}

} // namespace qrn
