// The openers of the in-battle menus: each builds its menu, puts it into its slot and wires the
// callbacks through which the menu reports back. UserInterface::Update destroys a menu once it
// reports itself closed.
#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/Menus/AbilityMenu.h"
#include "Game/Hud/Menus/BuyMenu.h"
#include "Game/Hud/Menus/DifficultyMenu.h"
#include "Game/Hud/Menus/ExperienceMenu.h"
#include "Game/Hud/Menus/InventoryForSlot.h"
#include "Game/Hud/Menus/InventoryMenu.h"
#include "Game/Hud/Menus/ItemsMenu.h"
#include "Game/Hud/Menus/LoadoutMenu.h"
#include "Game/Hud/Menus/LoadoutRow.h"
#include "Game/Hud/Menus/LootMenu.h"
#include "Game/Hud/Menus/MissionObjectivesMenu.h"
#include "Game/Hud/Menus/MissionObjectivesScreen.h"
#include "Game/Hud/Menus/MissionSummaryMenu.h"
#include "Game/Hud/Menus/OptionsMenuModal.h"
#include "Game/Hud/Menus/PauseMenu.h"
#include "Game/Hud/UserInterface.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The mode number the inventory opener takes (bit 0 marks the loot mode).
constexpr int32_t ModeNumber(InventoryMode mode)
{
    return static_cast<int32_t>(mode);
}
// The difficulty menu's mode when a running game opens it.
constexpr int32_t kDifficultyInGame = 1;

} // namespace

// Makes a bare host that borrows the components through a raw pointer and stands in no slot yet;
// the caller gives it its screen and callbacks and hands it to Place.
std::shared_ptr<BattleMenuStub> UserInterface::Build(BattleMenuKind kind)
{
    return std::make_shared<BattleMenuStub>(components.get(), kind);
}

// Works as a switch: a pause menu found in its slot is asked to close, otherwise a new one is
// built, wired and placed.
void UserInterface::TogglePauseMenu()
{
    if (BattleMenuStub* open = GetMenu(BattleMenuKind::Pause)) {
        // A host without a screen has no outro to wait for, so the request goes to the host
        // itself.
        if (open->screen == nullptr) {
            open->RequestClose();
            return;
        }
        // This copy keeps the screen alive through RequestClose, so that its closed flag can still
        // be read even if the host lets go of it during the call.
        const std::shared_ptr<Menu> screen = open->screen;
        screen->RequestClose();
        // Closed at once (a layout without an outro): the host goes along, as its update would.
        if (screen->closed && !open->closed)
            open->Close();
        return;
    }
    std::shared_ptr<BattleMenuStub> host = Build(BattleMenuKind::Pause);
    // These names tie the two halves together: the screen's requests below press the host's
    // buttons by the same strings, so a name changed in one place must change in the other.
    host->buttonCallbacks["menu_loadout"] = [this] { OpenItemsMenu(); };
    host->buttonCallbacks["menu_options"] = [this] { OpenOptionsMenu(); };
    host->buttonCallbacks["menu_demo_help"] = [this] { ToggleDemoHelp(); };
    // A mission's own objectives stand beside the column; anywhere else the place's name.
    const bool mission = world->encounter != nullptr && world->encounter->MissionType == MissionType::Tolva;
    auto pause = std::make_shared<PauseMenu>(components.get(),
                                             mission ? PauseMenuPanel::Objectives : PauseMenuPanel::MissionName);
    // The screen's callbacks hold the host by raw pointer. The host owns the screen, so a shared
    // pointer here would make the two own each other and neither would be freed.
    BattleMenuStub* shown = host.get();
    pause->itemsRequested = [shown] { shown->PressButton("menu_loadout"); };
    pause->optionsRequested = [shown] { shown->PressButton("menu_options"); };
    pause->demoHelpRequested = [shown] { shown->PressButton("menu_demo_help"); };
    pause->onCloseCallback = [] {};
    // Taken before the move into host->screen empties pause. The two host callbacks below use it,
    // so it is good only as long as the host keeps this screen.
    PauseMenu* menu = pause.get();
    host->replayIntro = [menu] { menu->PlayIntro(); };
    host->drawBeside = [menu](RenderContext& context) { menu->DrawPanel(context); };
    host->screen = std::move(pause);
    Place(host);
    host->onCloseCallback = [] {};
}

// Flips the flag on the current program services, not on this interface, and returns the new
// state: true means the help is now hidden. Without current services nothing changes and the
// answer is false.
bool UserInterface::ToggleDemoHelp()
{
    ProgramServices* owner = ProgramServices::GetCurrent();
    if (owner == nullptr)
        return false;
    owner->demoHelpHidden = !owner->demoHelpHidden;
    return owner->demoHelpHidden;
}

// Counts as not hidden when there are no current program services. Draw asks this before drawing
// the button strip.
bool UserInterface::IsDemoHelpHidden()
{
    const ProgramServices* owner = ProgramServices::GetCurrent();
    return owner != nullptr && owner->demoHelpHidden;
}

// The pause menu it is reached from is not closed here. The draw order ranks Items before Pause,
// and Inventory before Items, so the menu opened last in this chain is the one drawn.
void UserInterface::OpenItemsMenu()
{
    std::shared_ptr<BattleMenuStub> host = Build(BattleMenuKind::Items);
    auto items = std::make_shared<ItemsMenu>(components.get());
    // Each inventory takes the inventory slot; the items menu stays open beneath it.
    items->inventoryCallback = [this] { OpenInventoryTab(); };
    items->charactersCallback = [this] { OpenCharacterTab(); };
    items->hatsCallback = [this] { OpenHatsTab(); };
    host->screen = std::move(items);
    Place(host);
}

// The inventory tabs and the loot inventory all come through here. The mode travels as a plain
// number, is kept on the host and is cast back to InventoryMode for the screen.
void UserInterface::OpenInventoryForSlot(int32_t equipmentSlot, int32_t mode, std::function<void()> closed)
{
    std::shared_ptr<BattleMenuStub> inventory = Build(BattleMenuKind::Inventory);
    inventory->mode = mode;
    // The qrn:: is needed: inside this member function the bare name would find the member itself,
    // not the free function that builds the screen.
    std::shared_ptr<InventoryMenu> screen = qrn::OpenInventoryForSlot(
        world->gameSession, equipmentSlot, static_cast<InventoryMode>(mode), nullptr, components.get(), 0);
    // Without a screen the host is still placed and takes the Inventory slot on its own.
    if (screen != nullptr) {
        // The slot's menu reports a sale, so that a routine save follows.
        InventoryMenu* own = screen.get();
        BattleMenuStub* host = inventory.get();
        // Both pointers are raw because the host owns the screen and the screen owns this
        // callback; shared ones would form a cycle.
        screen->onCloseCallback = [own, host] { host->changed = own->sold; };
        inventory->screen = std::move(screen);
    }
    Place(inventory);
    // The caller's callback goes on the host, so it does not overwrite the sale report on the
    // screen. An empty one, as the tabs pass, leaves the host's own callback alone.
    if (closed)
        inventory->onCloseCallback = std::move(closed);
}

// Selling is offered only while there is no encounter; during one the same items can just be
// browsed.
void UserInterface::OpenInventoryTab()
{
    OpenInventoryForSlot(kInventoryAllItems,
                         ModeNumber(NoEncounter() ? InventoryMode::BrowseSelling : InventoryMode::Browse), nullptr);
}

// Asks for plain Browse with or without an encounter, unlike the full inventory above; the hats
// tab does the same.
void UserInterface::OpenCharacterTab()
{
    OpenInventoryForSlot(kLoadoutSlotCrew, ModeNumber(InventoryMode::Browse), nullptr);
}

void UserInterface::OpenHatsTab()
{
    OpenInventoryForSlot(kLoadoutSlotHat, ModeNumber(InventoryMode::Browse), nullptr);
}

// The answer is true in every case, even when only a host without a screen was placed.
bool UserInterface::OpenLootInventory(std::function<void()> closed)
{
    OpenInventoryForSlot(kInventoryAllItems, ModeNumber(InventoryMode::Overloaded), std::move(closed));
    return true;
}

void UserInterface::OpenOptionsMenu()
{
    std::shared_ptr<BattleMenuStub> host = Build(BattleMenuKind::Options);
    // Works on a copy, so that the modal steps added below for this one menu stay out of the hooks
    // kept in services.
    OptionsMenuHooks hooks = services.optionsHooks;
    OptionsMenuModalServices modal;
    modal.components = components.get();
    modal.popups = &GetPopups();
    modal.language = services.optionsLanguage;
    // Must follow the line above, whose assignment would overwrite it: the language services are
    // to use this interface's own popups.
    modal.language.popups = &GetPopups();
    AddModalSteps(hooks, modal);
    host->screen = std::make_shared<OptionsMenu>(components.get(), std::move(hooks));
    Place(host);
}

// This menu lives in difficultyMenu instead of a slot, and Draw puts it ahead of the briefing and
// the slot menus. The callback passed in runs only after a difficulty was really chosen, not on
// the way back.
void UserInterface::OpenDifficultyMenu(std::function<void()> chosen)
{
    const GameSession* session = world->gameSession;
    // Without a session or a campaign the menu opens with an empty current name.
    const std::string current = session != nullptr && session->persistent != nullptr
                                    ? session->persistent->Summary.DifficultyName
                                    : std::string();
    auto difficulty = std::make_shared<DifficultyMenu>(components.get(), true, kDifficultyInGame, current);
    difficulty->chosen = [this, chosen](const std::string& name) { OnDifficultyChosen(name, chosen); };
    difficulty->back = [this] { OnDifficultyCancelled(); };
    // A menu already open may be inside its own call: it lives until the pass is over.
    if (difficultyMenu != nullptr)
        retired_.push_back(std::move(difficultyMenu));
    difficultyMenu = std::move(difficulty);
}

void UserInterface::OnDifficultyChosen(const std::string& name, const std::function<void()>& followUp)
{
    // This runs inside the menu's own callback, which also owns followUp. It may therefore only
    // ask the menu to close; dropping the pointer here could destroy both while they are in use.
    if (difficultyMenu != nullptr)
        difficultyMenu->RequestClose();
    // An empty name counts as no choice: the menu closes, the difficulty stays and the follow-up
    // does not run.
    if (name.empty())
        return;
    // The simulator keeps the campaign's name and its lowest-difficulty record.
    if (components != nullptr && components->simulator != nullptr)
        components->simulator->SetDifficulty(name);
    // Comes after SetDifficulty, so that a follow-up such as the briefing's refresh finds the new
    // difficulty in place.
    if (followUp)
        followUp();
}

// Like an empty choice: it closes the menu but neither sets a difficulty nor runs the follow-up.
void UserInterface::OnDifficultyCancelled()
{
    if (difficultyMenu != nullptr)
        difficultyMenu->RequestClose();
}

// The callback is attached to the host, not to the loot screen, so it is the host's closing that
// is reported. The summary and experience openers follow the same steps, and all three return true
// in every case.
bool UserInterface::OpenLootMenu(const std::shared_ptr<LootList>& list, std::function<void()> closed)
{
    std::shared_ptr<BattleMenuStub> loot = Build(BattleMenuKind::Loot);
    loot->screen = std::make_shared<LootMenu>(components.get(), list);
    Place(loot);
    loot->onCloseCallback = std::move(closed);
    return true;
}

bool UserInterface::OpenMissionSummaryMenu(const MissionSummaryView& view, std::function<void()> closed)
{
    std::shared_ptr<BattleMenuStub> summary = Build(BattleMenuKind::MissionSummary);
    summary->screen = std::make_shared<MissionSummaryMenu>(components.get(), view);
    Place(summary);
    summary->onCloseCallback = std::move(closed);
    return true;
}

bool UserInterface::OpenExperienceMenu(const ExperienceView& view, std::function<void()> closed)
{
    std::shared_ptr<BattleMenuStub> experience = Build(BattleMenuKind::Experience);
    auto screen = std::make_shared<ExperienceMenu>(components.get(), world, view.base, view.loot, view.difficultyBonus);
    // A level reached reveals its perk in the member's ability menu, listed up to the new level.
    screen->abilityMenuOpener = [this](const std::string& member, int32_t experience,
                                       int32_t level) -> std::shared_ptr<Menu> {
        // The new menu goes back to the experience screen that asked for it and takes no slot
        // here. PrepareUnlock runs first, so the screen receives it already set to the level
        // reached.
        auto abilities = std::make_shared<AbilityMenu>(world != nullptr ? world->gameSession : nullptr,
                                                       components.get(), member, experience);
        abilities->PrepareUnlock("upgrades", level);
        return abilities;
    };
    experience->screen = std::move(screen);
    Place(experience);
    experience->onCloseCallback = std::move(closed);
    return true;
}

void UserInterface::OpenLoadoutMenu(std::int32_t characterLimit, std::function<void()> confirm,
                                    std::function<void()> cancel)
{
    // With the crew choice off no menu is built and the Loadout slot stays as it is.
    if (!showCrewChoice) {
        // Behind a briefing accepted at once the pre-filled party is confirmed unchanged, and a
        // confirmed choice puts the party at the head of the crew order.
        if (Persistent* campaign =
                world != nullptr && world->gameSession != nullptr ? world->gameSession->persistent.get() : nullptr) {
            // A copy, because SelectParty is handed the very inventory that owns this list and
            // could change it while reading.
            const std::vector<uint32_t> party = campaign->Inventory.Party;
            SelectParty(campaign->Inventory, party);
        }
        // The qualified call runs the base class's version; a plain one would come straight back
        // into this function.
        IUserInterface::OpenLoadoutMenu(characterLimit, std::move(confirm), std::move(cancel));
        return;
    }
    std::shared_ptr<BattleMenuStub> host = Build(BattleMenuKind::Loadout);
    auto loadout = std::make_shared<LoadoutMenu>(world->gameSession, components.get(), characterLimit);
    loadout->confirmCallback = std::move(confirm);
    loadout->cancelCallback = std::move(cancel);
    // Raw, because the opener is stored in this same menu and a shared pointer would make it own
    // itself. Its infoScreen is read when a slot is opened, not now.
    LoadoutMenu* chooser = loadout.get();
    loadout->inventoryOpener = [this, chooser](LoadoutSlot slot, uint32_t crew, std::function<void()> closed,
                                               std::function<void(uint32_t)> chosen) -> std::shared_ptr<Menu> {
        std::shared_ptr<InventoryMenu> inventory = qrn::OpenInventoryForSlot(
            world->gameSession, slot, InventoryMode::Choose, chooser->infoScreen, components.get(), crew);
        if (inventory == nullptr)
            return nullptr;
        // An empty cell chooses nothing for the slot.
        inventory->chosenCallback = [chosen = std::move(chosen)](int64_t id) {
            // The cell id is signed and 64 bits wide, the slot takes 32 unsigned bits: 17 passes
            // as 17, while 0 and -1 both become 0.
            chosen(id > 0 ? static_cast<uint32_t>(id) : 0u);
        };
        inventory->onCloseCallback = std::move(closed);
        return inventory;
    };
    host->screen = std::move(loadout);
    Place(host);
}

// The briefing lives in objectivesMenu, outside the slots. Draw tries difficultyMenu first, so a
// difficulty menu opened from here is drawn in place of the briefing.
void UserInterface::OpenMissionObjectivesMenu(std::function<void()> accept, std::function<void()> cancel)
{
    auto briefing = std::make_shared<MissionObjectivesMenu>(components.get(), world->gameSession);
    briefing->acceptCallback = std::move(accept);
    briefing->cancelCallback = std::move(cancel);
    // Weak for two reasons: the briefing stores a callback holding this pointer and must not keep
    // itself alive, and it may be gone when a difficulty is chosen, in which case the refresh is
    // skipped.
    const std::weak_ptr<MissionObjectivesMenu> shown = briefing;
    briefing->difficultyCallback = [this, shown] {
        OpenDifficultyMenu([shown] {
            if (const std::shared_ptr<MissionObjectivesMenu> open = shown.lock())
                open->objectives->RefreshDifficulty();
        });
    };
    // The loadout's way back reopens the briefing from inside the old one's answer.
    if (objectivesMenu != nullptr)
        retired_.push_back(std::move(objectivesMenu));
    objectivesMenu = std::move(briefing);
}

void UserInterface::OpenBuyMenu(BuyMenuRequest request)
{
    std::shared_ptr<BattleMenuStub> host = Build(BattleMenuKind::Buy);
    // The values are matched by position, so their order here must follow BuyOffer's.
    const BuyOffer offer{request.name, request.title, request.heading, request.text, request.status};
    // The battle counts the answer as the chosen button's index: 1 buys, 0 declines.
    auto buy =
        std::make_shared<BuyMenu>(world, components.get(), offer, [answer = std::move(request.answer)](bool yes) {
            if (answer)
                answer(yes ? 1 : 0);
        });
    host->screen = std::move(buy);
    Place(host);
}

} // namespace qrn
