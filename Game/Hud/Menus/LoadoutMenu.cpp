/*
 * Runs the loadout screen: a column of crew rows whose slots are selected, filled through an
 * inventory menu, emptied, and finally confirmed. Crew choices live in the rows until StoreParty
 * writes them to the roster, while weapons, utilities and hats go straight into the member's
 * loadout entry there. selectedRow and selectedSlot are the one record of the selection, and
 * ApplySelection must follow a change to them to bring the focus into line. Leaving goes through
 * RequestClose, and Close then reports to the confirm or the cancel callback according to the
 * confirmed flag.
 */
#include "Game/Hud/Menus/LoadoutMenu.h"

#include <algorithm>
#include <utility>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/MenuActions.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Framework/Code/Common/UI/ScrollArea.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/InfoPanel.h"
#include "Game/Hud/Menus/InfoScreen.h"
#include "Game/Hud/Menus/LoadoutButton.h"
#include "Game/Persistence/CrewInventory.h"
#include "Game/Persistence/CrewLoadoutQueries.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The bar's button padding never grows past this.
constexpr float kMaxBarPadding = 35.0f;

} // namespace

LoadoutMenu::LoadoutMenu(GameSession* session_, MenuComponents* components_, int32_t rowCount)
    : Menu(components_, kLayout, kRoot), menuComponents(components_), session(session_)
{
    // Other component sets carry no world; MarkEquipmentChanged then has nothing to flag.
    if (const auto* game = dynamic_cast<const GameUIComponents*>(components_))
        world = game->world;
    if (components_ != nullptr && components_->assets != nullptr)
        effects = std::make_unique<IngameEffects>(*components_->assets);
    infoScreen = std::make_shared<InfoScreen>(components_, session_);

    const std::shared_ptr<MenuItem> area = FindChildShared(kScrollArea);
    scrollArea = dynamic_cast<ScrollArea*>(area.get());
    if (scrollArea != nullptr) {
        scrollArea->navigator = std::make_unique<FocusNavigator>(scrollArea, 0);
        // The rows move only with the selection.
        scrollArea->inputLocked = true;
        const CrewInventory* roster = Roster();
        SpriteManager* set = FindSpriteSet(sprite.sprite);
        // At least one row is built, even for a count of zero or less.
        for (int32_t i = 0; i < std::max(1, rowCount); ++i) {
            auto row = std::make_shared<LoadoutRow>(set, scrollArea, components, effects.get());
            const fpRect own = row->layoutRect;
            // Rows stack by their own height: with rows 120 high, the third starts 240 below
            // kRowsTop.
            row->SetRectUnanchored(fpRect(0.0f, kRowsTop + static_cast<float>(i) * own.height, own.width, own.height));
            scrollArea->AddChild(row);
            if (roster != nullptr && static_cast<size_t>(i) < roster->Party.size())
                row->crewId = roster->Party[static_cast<size_t>(i)];
            // A plain pointer: the scroll area owns the row, so rows must be emptied whenever the
            // area's children are removed.
            rows.push_back(row.get());
            // Row and slot are captured by value, so each button reports its own place.
            for (int32_t slot = 0; slot < kLoadoutSlots; ++slot)
                if (row->buttons[slot] != nullptr)
                    row->buttons[slot]->onActivate = [this, i, slot] { OnSlotActivated(i, slot); };
        }
    }

    // Needs the crew ids set above.
    RefreshRows();
    if (scrollArea != nullptr) {
        scrollArea->navigator->FocusFirst();
        navigator->ClearFocus();
        SetFocus(area);
    }

    bar = dynamic_cast<IndicatorBar*>(FindChild(kBar));
    if (bar != nullptr) {
        // The layout's own entries are replaced, and dirty marks the bar as changed.
        bar->entries.clear();
        bar->entries.push_back(IndicatorBarEntry::MakeCancel([this] { OnBack(); }));
        bar->entries.emplace_back("menu_accept", "loadout_set", [this] { OnSet(); });
        bar->entries.emplace_back("menu_sell", "inventory_remove", [this] { OnRemove(); });
        bar->entries.emplace_back("menu_info", "loadout_done", [this] { OnDone(); });
        bar->dirty = true;
        const float padding = MenuDefinition::FindDefault().IndicatorBarDynamicButtonsPadding;
        // A padding of 50 becomes 35 and 20 stays 20; zero or less keeps the bar's own padding.
        if (padding > 0.0f)
            bar->buttonPadding = std::min(padding, kMaxBarPadding);
    }
    ApplySelection();
}

LoadoutMenu::~LoadoutMenu()
{
    // The popup's answer handler and the inventory's callbacks capture this menu, so both go
    // before anything they would touch.
    popupConnections.clear();
    inventoryMenu.reset();
    // The buttons' characters came from the effects: they go first.
    if (scrollArea != nullptr)
        scrollArea->RemoveAllChildren();
    rows.clear();
}

// Null without a session or a persistent state. The pointer leads into the session's data, so
// callers fetch it anew instead of keeping it.
CrewInventory* LoadoutMenu::Roster() const
{
    return session != nullptr && session->persistent != nullptr ? &session->persistent->Inventory : nullptr;
}

std::vector<uint32_t> LoadoutMenu::RowCrew() const
{
    // One id per row in row order, with 0 for an empty row.
    std::vector<uint32_t> crew;
    crew.reserve(rows.size());
    for (const LoadoutRow* row : rows)
        crew.push_back(row->crewId);
    return crew;
}

bool LoadoutMenu::AnyRowHasCrew() const
{
    return std::any_of(rows.begin(), rows.end(), [](const LoadoutRow* row) { return row->crewId != 0; });
}

void LoadoutMenu::MarkEquipmentChanged()
{
    if (world != nullptr)
        world->crewEquipmentChanged = true;
}

// ---- Input and selection ----

bool LoadoutMenu::HandleInput(UserInput& input)
{
    // A closing menu swallows all input, so nothing can change the selection or the loadout on the
    // way out.
    if (IsClosing()) {
        input.ConsumeAll();
        return true;
    }
    if (infoScreen->HandleInput(input))
        return true;
    if (inventoryMenu != nullptr) {
        // The copy keeps the inventory menu alive through the call, even if a callback resets the
        // member meanwhile.
        const std::shared_ptr<Menu> open = inventoryMenu;
        return open->HandleInput(input);
    }
    if (input.ConsumePressed("menu_cancel")) {
        // Makes Close take the cancel path.
        confirmed = false;
        OnBack();
        return true;
    }
    // One step per call, the first match winning: left, right, up, then down. Other input goes to
    // the base menu.
    int32_t slotStep = 0;
    int32_t rowStep = 0;
    if (IsMenuLeft(input))
        slotStep = -1;
    else if (IsMenuRight(input))
        slotStep = 1;
    else if (IsMenuUp(input))
        rowStep = -1;
    else if (IsMenuDown(input))
        rowStep = 1;
    else
        return Menu::HandleInput(input);
    if (ValidRow(selectedRow))
        selectedSlot += slotStep;
    selectedRow += rowStep;
    // Both indices wrap: left from slot 0 lands on the last slot, and with three rows down from
    // row 2 lands on row 0. Without rows the row index settles at 0.
    if (selectedSlot < 0)
        selectedSlot = kLoadoutSlots - 1;
    else if (selectedSlot >= kLoadoutSlots)
        selectedSlot = 0;
    const int32_t count = static_cast<int32_t>(rows.size());
    if (selectedRow < 0)
        selectedRow = std::max(count - 1, 0);
    else if (selectedRow >= count)
        selectedRow = 0;
    ApplySelection();
    ConsumeMenuActions(input);
    return true;
}

void LoadoutMenu::ApplySelection()
{
    if (scrollArea != nullptr && ValidRow(selectedRow)) {
        // Focus is set on three levels, each with its own navigator: the area in the menu, the row
        // in the area, the button in the row. Clearing the other rows below leaves a single slot
        // focused.
        SetFocus(FindChildShared(kScrollArea));
        LoadoutRow* selected = rows[static_cast<size_t>(selectedRow)];
        scrollArea->navigator->SetFocus(selected->shared_from_this());
        if (const std::shared_ptr<LoadoutButton>& button = selected->buttons[static_cast<size_t>(selectedSlot)])
            selected->navigator->SetFocus(button);
        for (LoadoutRow* row : rows) {
            if (row == selected)
                continue;
            row->navigator->ClearFocus();
            row->selected = false;
        }
        selected->selected = true;
    }
    RefreshInfo();
}

// ---- Slots and choices ----

void LoadoutMenu::OnSlotActivated(int32_t row, int32_t slot)
{
    inventoryMenu.reset();
    // Activating a slot that is not selected just selects it; a second activation opens the
    // inventory.
    if (row != selectedRow || slot != selectedSlot) {
        selectedRow = row;
        selectedSlot = slot;
        ApplySelection();
        return;
    }
    if (!ValidRow(row) || slot < 0 || slot >= kLoadoutSlots)
        return;
    const uint32_t crew = rows[static_cast<size_t>(row)]->crewId;
    // An empty row has no member to equip, so just its crew slot opens.
    if (crew == 0 && slot != kLoadoutSlotCrew)
        return;
    // Brings the roster's crew order up to date with the rows before the inventory opens.
    StoreParty();
    if (!inventoryOpener)
        return;
    inventoryMenu = inventoryOpener(
        static_cast<LoadoutSlot>(slot), crew, [this] { OnInventoryClosed(); },
        [this, row, slot](uint32_t chosen) { OnItemChosen(row, slot, chosen); });
}

void LoadoutMenu::OnSet()
{
    // Passes the selected pair, so it skips the select-only branch and opens the inventory at
    // once.
    OnSlotActivated(selectedRow, selectedSlot);
}

void LoadoutMenu::OnItemChosen(int32_t row, int32_t slot, uint32_t chosenId)
{
    CrewInventory* roster = Roster();
    if (!ValidRow(row) || roster == nullptr)
        return;
    LoadoutRow& target = *rows[static_cast<size_t>(row)];
    if (slot == kLoadoutSlotCrew) {
        const uint32_t previous = target.crewId;
        // Swaps rather than duplicates: with members 3 and 5 in two rows, choosing 5 for the first
        // gives 5 and 3. Choosing 0 empties the target row alone.
        for (LoadoutRow* other : rows)
            if (other != &target && chosenId != 0 && other->crewId == chosenId)
                other->crewId = previous;
        target.crewId = chosenId;
    } else if (target.crewId != 0 && slot > kLoadoutSlotCrew && slot < kLoadoutSlots) {
        const std::string name = roster->CrewTable.GetName(target.crewId);
        // Loadouts are keyed by the member's name, and a member without one gets it here.
        CrewLoadout& entry = roster->Rows.FindOrAdd(name);
        // The loadout has no word for the crew slot, so slot 2 is word 1.
        const int32_t word = slot - 1;
        if (slot == kLoadoutSlotHat) {
            // A hat is stored as given and stays with other members who wear the same one.
            entry.Values[kLoadoutHat] = chosenId;
        } else {
            // An id the item table does not hold empties the slot. The sweep below is skipped for
            // 0, which would otherwise match empty words.
            const uint32_t id = roster->ItemTable.ContainsId(chosenId) ? chosenId : 0;
            entry.Values[word] = id;
            if (id != 0) {
                // A weapon is carried by one member; a utility once, in one slot of one member.
                for (CrewLoadout& other : roster->Rows.Entries) {
                    if (slot == kLoadoutSlotWeapon) {
                        if (&other != &entry && other.Values[kLoadoutWeapon] == id)
                            other.Values[kLoadoutWeapon] = 0;
                        continue;
                    }
                    // The member's own other utility slot is swept too: with item 7 in utility 1,
                    // choosing 7 for utility 2 moves it there. Just the word written above is
                    // spared.
                    for (int32_t utility : {int32_t(kLoadoutUtility1), int32_t(kLoadoutUtility2)})
                        if (other.Values[utility] == id && !(&other == &entry && utility == word))
                            other.Values[utility] = 0;
                }
            }
        }
    }
    // Asks for the close and leaves the object in place, as this may run inside its own callback;
    // Update drops it once it is closed.
    if (inventoryMenu != nullptr)
        inventoryMenu->RequestClose();
    RefreshRows();
    RefreshInfo();
}

void LoadoutMenu::OnInventoryClosed()
{
    if (inventoryMenu != nullptr)
        inventoryMenu->RequestClose();
    ApplySelection();
    RefreshRows();
}

void LoadoutMenu::OnRemove()
{
    // The rows are refreshed just when something was cleared.
    if (ClearSelectedSlot()) {
        RefreshRows();
        RefreshInfo();
    }
}

bool LoadoutMenu::ClearSelectedSlot()
{
    if (!ValidRow(selectedRow))
        return false;
    LoadoutRow& row = *rows[static_cast<size_t>(selectedRow)];
    if (row.crewId == 0)
        return false;
    if (selectedSlot == kLoadoutSlotCrew) {
        // Takes the member off the row; their loadout entry keeps its items.
        row.crewId = 0;
        return true;
    }
    CrewInventory* roster = Roster();
    CrewLoadout* entry = roster != nullptr ? FindCrewLoadout(*roster, row.crewId) : nullptr;
    if (entry == nullptr || selectedSlot <= kLoadoutSlotCrew || selectedSlot >= kLoadoutSlots)
        return false;
    uint32_t& value = entry->Values[selectedSlot - 1];
    // An already empty slot counts as no change.
    if (value == 0)
        return false;
    value = 0;
    return true;
}

// ---- Confirmation and leaving ----

void LoadoutMenu::OnDone()
{
    ApplySelection();
    const std::string warning = BuildWarning();
    std::string text = Localize("popup_confirm_loadout_text");
    if (!warning.empty() && MenuDefinition::FindDefault().LoadoutConfirmTextSeparated)
        text += "\n";
    text += warning;
    const CrewInventory* roster = Roster();
    const size_t crewCount = roster != nullptr ? roster->CrewTable.Entries.size() : 0;
    // Compares the whole crew with the row count, not the filled rows: two members for three rows
    // pass kMissingCrewLockSeconds, three pass 0. No roster counts as no crew.
    const float lock = crewCount < rows.size() ? kMissingCrewLockSeconds : 0.0f;
    // The session's queue goes first, then the global one. With neither, no question can be asked
    // and the menu stays open.
    PopupQueue* queue = session != nullptr && session->popups != nullptr ? session->popups : PopupQueue::GetGlobal();
    if (queue == nullptr)
        return;
    confirmPopup =
        queue->CreateTimed(Localize("popup_confirm_loadout_title"), text, "loadout_confirm", "loadout_cancel", lock);
    popupConnections.push_back(confirmPopup->answer.Connect([this](int answer) { OnConfirmAnswer(answer); }));
}

void LoadoutMenu::OnConfirmAnswer(int answer)
{
    // The confirming button is the first name, stored second.
    constexpr int kConfirmAnswer = 1;
    // Any other answer, or a confirmation with every row empty, just lets go of the popup and
    // leaves the menu open.
    if (answer == kConfirmAnswer && AnyRowHasCrew()) {
        if (confirmPopup != nullptr)
            confirmPopup->closeAtOnce = true;
        // Set before RequestClose, because Close reads it to choose the callback.
        confirmed = true;
        StoreParty();
        MarkEquipmentChanged();
        RequestClose();
    }
    confirmPopup.reset();
}

void LoadoutMenu::OnBack()
{
    // Backing out keeps the choices as well; what differs from confirming is the callback that
    // Close runs.
    StoreParty();
    MarkEquipmentChanged();
    RequestClose();
}

void LoadoutMenu::StoreParty()
{
    // The rows' crew lead the crew order in row order; everyone else keeps their order.
    if (CrewInventory* roster = Roster())
        SelectParty(*roster, RowCrew());
}

void LoadoutMenu::Close()
{
    // Keeps a second call on a closed menu from running a callback again.
    if (closed)
        return;
    // A confirmed close without a confirm callback stays silent; it does not fall back to the
    // cancel one.
    if (confirmed) {
        if (confirmCallback)
            confirmCallback();
    } else if (cancelCallback) {
        cancelCallback();
    }
    Menu::Close();
}

// ---- Update and draw ----

void LoadoutMenu::Update(const FrameParams& params)
{
    if (const std::shared_ptr<Menu> open = inventoryMenu) {
        open->Update(params);
        // The update can run callbacks that reset or replace the member, so it is dropped only if
        // it is still the menu just updated.
        if (inventoryMenu == open && open->closed)
            inventoryMenu.reset();
        // The loadout and its info screen stand still while the inventory is open.
        return;
    }
    infoScreen->Update(params);
    Menu::Update(params);
}

void LoadoutMenu::Draw(RenderContext& context)
{
    LayoutToView();
    const InfoPanel* panel = infoScreen->GetCurrentPanel();
    // A panel with a submenu takes the whole screen, ahead of an open inventory. Both of these
    // cases draw in any view; the menu itself draws just in its own.
    if (panel != nullptr && panel->HasSubMenu()) {
        infoScreen->Draw(context);
        return;
    }
    if (inventoryMenu != nullptr) {
        inventoryMenu->Draw(context);
        return;
    }
    if (context.viewIndex == viewIndex) {
        Menu::Draw(context);
        infoScreen->Draw(context);
    }
}

} // namespace qrn
