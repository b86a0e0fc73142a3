/*
 * Turns one roster table into a grid of cells and runs choosing, selling and sorting on it.
 * Rebuild makes the cells from the table's entries; a sale or a sort changes the table first and
 * then rebuilds, so a cell pointer held across either goes stale. Direction keys move a row and
 * column cursor that FocusEntry turns into focus, and SyncCursor copies the focus back when
 * something else moved it. While the menu is open, Update shows the focused entry in the
 * information screen. In the limited mode, closing is held back until enough entries are sold.
 */
#include "Game/Hud/Menus/InventoryMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/MenuActions.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Base/NameIdTable.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/InfoPanel.h"
#include "Game/Hud/Menus/InfoScreen.h"
#include "Game/Hud/Menus/InventoryScrollArea.h"
#include "Game/Hud/Menus/ItemInfoTexts.h"
#include "Game/Hud/Menus/LoadoutButton.h"
#include "Game/Hud/Menus/MenuColumn.h"
#include "Game/Hud/StatusBar.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/CrewInventory.h"
#include "Game/Persistence/CrewLoadoutQueries.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// An empty cell's id as the 32-bit item id of its button.
constexpr uint32_t kEmptyCellItemId = std::numeric_limits<uint32_t>::max();
constexpr const char* kSellSound = "sell_item";
constexpr const char* kOverloadTutorial = "inventory_overload";

// An entry's place in the sorted list: its kind (weapons 3 first), sort tier and rarity key.
struct SortRank
{
    int32_t kind = 0;
    int32_t tier = 0;
    int32_t key = 0;
};

// Looks the name up as a weapon, then a utility, then a treasure, and the first match decides the
// kind. A name found in none gets all zeros and so sorts last, because higher kinds come first.
// Weapons alone carry a sort tier; the others differ by key and name.
SortRank RankOf(const std::string& name)
{
    // One rarity tier weighs as much as four rarity steps: rarity 1 in tier 2 gives 1 + 4 * 2 = 9.
    const auto key = [](const ItemDefinition& item) { return static_cast<int32_t>(item.Rarity) + 4 * item.RarityTier; };
    if (const WeaponDefinition* weapon = WeaponDefinition::Find(name))
        return {3, weapon->SortTier, key(*weapon)};
    if (const UtilityDefinition* utility = UtilityDefinition::Find(name))
        return {2, 0, key(*utility)};
    if (const TreasureDefinition* treasure = TreasureDefinition::Find(name))
        return {1, 0, key(*treasure)};
    return {};
}

} // namespace

// The table is borrowed and has to outlive the menu. The bar is filled before Rebuild runs,
// because Rebuild rewrites its entries in the limited mode.
InventoryMenu::InventoryMenu(MenuComponents* components_, GameSession* session_,
                             std::unordered_map<int64_t, ItemEntryInfo> info, NameIdTable* table_, int64_t selectedId_,
                             std::string comparison, int32_t flags_, int32_t buttonKind_, int32_t layoutMode_,
                             int32_t columns_, std::shared_ptr<InfoScreen> infoScreen_, float cellWidth_,
                             float cellHeight_)
    : Menu(components_, kLayout, kRoot), session(session_), table(table_), selectedId(selectedId_),
      entryInfo(std::move(info)), comparisonName(std::move(comparison)), flags(flags_), buttonKind(buttonKind_),
      layoutMode(layoutMode_), columns(std::max(columns_, 1)), cellWidth(cellWidth_), cellHeight(cellHeight_),
      infoScreen(std::move(infoScreen_))
{
    if (const auto* game = dynamic_cast<const GameUIComponents*>(components_))
        world = game->world;
    if (components_ != nullptr && components_->assets != nullptr)
        effects = std::make_unique<IngameEffects>(*components_->assets);
    area = dynamic_cast<InventoryScrollArea*>(FindChild(kArea));
    if (area != nullptr) {
        area->unselectable = true;
        constexpr int32_t kLowFlags =
            FocusNavigator::kAutoFocus | FocusNavigator::kWrapHorizontal | FocusNavigator::kWrapVertical;
        // Keeps the area's other navigation flags but drops auto focus and wrapping: Rebuild picks
        // the first focus itself, and MoveCursor does its own wrapping around a last row that may
        // be short.
        area->navigator = std::make_unique<FocusNavigator>(area, area->navigator->GetFlags() & ~kLowFlags);
        // The grid slides in from above.
        area->shownOffset.y = -1.05f * area->layoutRect.height;
    }
    statusBar = dynamic_cast<StatusBar*>(FindChild(kStatus));
    bar = dynamic_cast<IndicatorBar*>(FindChild(kBar));
    if (bar != nullptr) {
        bar->entries.clear();
        // The order of these insertions must match kBackEntry to kInfoEntry, the indices by which
        // the entries are changed later.
        bar->entries.push_back(IndicatorBarEntry::MakeCancel([this] { RequestClose(); }));
        bar->entries.emplace_back("menu_accept", "loadout_set", [this] { OnAccept(); });
        bar->entries.emplace_back("menu_sell", "inventory_sell", [this] { OnSell(); });
        if ((flags & kSortable) != 0)
            bar->entries.emplace_back("menu_info", "inventory_sort", [this] { OnSort(); });
        else
            bar->entries.emplace_back("menu_info", "inventory_abilities", [this] { OnAbilities(); });
        bar->entries[kAcceptEntry].hidden = (flags & kChoosing) == 0;
        bar->entries[kSellEntry].hidden = (flags & kSelling) == 0;
        bar->dirty = true;
    }
    if (infoScreen == nullptr)
        infoScreen = std::make_shared<InfoScreen>(components_, session_);
    Rebuild();
}

InventoryMenu::~InventoryMenu()
{
    // The answer handlers hold a plain pointer to this menu, so their connections are dropped
    // before the state they use.
    popupConnections.clear();
    // The cells' characters came from the effects: they go first.
    if (area != nullptr)
        area->RemoveAllChildren();
    cells.clear();
    lastFocused.reset();
}

const ItemEntryInfo* InventoryMenu::InfoOf(int64_t id) const
{
    const auto found = entryInfo.find(id);
    return found != entryInfo.end() ? &found->second : nullptr;
}

// An empty cell stores the largest 32-bit value. A plain cast would make it 4294967295, which
// passes for a real id in the id > 0 tests, so it is mapped back to -1.
int64_t InventoryMenu::CellId(const LoadoutButton& cell)
{
    return cell.itemId == kEmptyCellItemId ? kEmptyCell : static_cast<int64_t>(cell.itemId);
}

// A slot count below 1 means no limit. With 20 slots, 23 entries give 3 and 18 entries give 0.
int32_t InventoryMenu::Excess() const
{
    if ((flags & kLimited) == 0 || table == nullptr || table->Slots < 1)
        return 0;
    return std::max(static_cast<int32_t>(table->Entries.size()) - table->Slots, 0);
}

void InventoryMenu::SetStatus(const std::string& text)
{
    if (statusBar != nullptr)
        statusBar->SetStatus(text);
}

// Throws away the cells and builds them anew from the table. lastFocused is cleared too, so that
// SyncCursor at the end works the cursor out again from the new cells.
void InventoryMenu::Rebuild()
{
    if (area != nullptr)
        for (const std::shared_ptr<LoadoutButton>& cell : cells)
            cell->RemoveFromParent();
    cells.clear();
    lastFocused.reset();
    if (area == nullptr || table == nullptr)
        return;
    const fpVector2 savedShown = area->shownOffset;
    const fpVector2 savedWanted = area->wantedOffset;

    const int32_t n = static_cast<int32_t>(table->Entries.size());
    const float areaWidth = area->layoutRect.width;
    const float areaHeight = area->layoutRect.height;
    // Centres the full set of columns: an area 1000 wide with 4 columns of 240 starts at (1000 -
    // 960) / 2 = 20.
    float x0 = (areaWidth - static_cast<float>(columns) * cellWidth) * 0.5f;
    float y0 = 0.0f;
    if (layoutMode == 1 || layoutMode == 2) {
        // These two modes centre just the columns in use, so 2 entries in that same area start at
        // (1000 - 480) / 2 = 260.
        const int32_t usedColumns = std::min(columns, n);
        const int32_t fittingRows = cellHeight > 0.0f ? static_cast<int32_t>(areaHeight / cellHeight) : 0;
        const int32_t rows = std::min(fittingRows, n / columns + 1);
        x0 = (areaWidth - static_cast<float>(usedColumns) * cellWidth) * 0.5f;
        // Mode 1 also centres the rows. With 5 entries in 4 columns, cells 150 high and an area
        // 600 high, 2 rows are counted and the grid starts at (600 - 300) / 2 = 150.
        if (layoutMode == 1)
            y0 = (areaHeight - static_cast<float>(rows) * cellHeight) * 0.5f;
    }

    if ((flags & kLimited) != 0 && bar != nullptr && bar->entries.size() > kInfoEntry) {
        // Recounted on each rebuild, so every sale refreshes the message, and the sale that brings
        // the excess to 0 switches the bar over to "continue".
        const int32_t excess = Excess();
        if (table->Slots >= 1 && excess >= 1) {
            bar->entries[kSellEntry].toggled = true;
            bar->entries[kBackEntry].hidden = true;
            overloadShown = true;
            SetStatus(excess == 1 ? Localize("inventory_overload_1")
                                  : FormatLocalized("inventory_overload_n", std::to_string(excess)));
        } else {
            SetStatus(std::string());
            // The accept prompt now closes the menu instead of choosing a cell. continueShown then
            // keeps UpdatePrompts from disabling it and ShowEntryInfo from bringing the info
            // prompt back.
            bar->entries[kAcceptEntry] = IndicatorBarEntry("menu_accept", "continue", [this] { RequestClose(); });
            bar->entries[kAcceptEntry].toggled = true;
            for (size_t entry : {kBackEntry, kSellEntry, kInfoEntry})
                bar->entries[entry].hidden = true;
            continueShown = true;
        }
        bar->dirty = true;
    }

    // Empty cells up to the slot limit, but never more than a screenful of them past the entries.
    int32_t count = n;
    // With 12 entries, 200 slots give min(200, 112) = 112 cells. With 8 slots the count stays 12,
    // so an overloaded table still lists its surplus.
    if (table->Slots >= 1 && table->Slots >= n)
        count = std::min(table->Slots, n + kMaxEmptyCells);
    SpriteManager* set = FindSpriteSet(sprite.sprite);
    const bool lateScroll = MenuDefinition::FindDefault().LateScrollButtonsActive;
    std::shared_ptr<LoadoutButton> selected;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t column = i % columns;
        const int32_t row = i / columns;
        const int64_t id = i < n ? static_cast<int64_t>(table->Entries[static_cast<size_t>(i)].Id) : kEmptyCell;
        const ItemEntryInfo* record = InfoOf(id);
        if (record != nullptr && record->hidden)
            continue;
        const int32_t kind = record != nullptr && record->buttonKind != 3 ? record->buttonKind : buttonKind;
        const fpVector2 centre(x0 + (static_cast<float>(column) + 0.5f) * cellWidth,
                               y0 + (static_cast<float>(row) + 0.5f) * cellHeight);
        std::shared_ptr<LoadoutButton> cell =
            LoadoutButton::LoadoutButton_Kind(components, set, area, kind, centre, effects.get());
        if (cell == nullptr)
            continue;
        cell->itemId = id == kEmptyCell ? kEmptyCellItemId : static_cast<uint32_t>(id);
        if (id != kEmptyCell) {
            const int32_t state = record != nullptr ? record->state : 0;
            // An id still in the table's Ids marks the entry as new; Update erases it once the
            // cell has been focused.
            cell->SetItem(table->Entries[static_cast<size_t>(i)].Name, state == 1, state == 2,
                          table->Ids.count(static_cast<uint32_t>(id)) != 0);
        }
        // The callback is stored in the cell itself, so capturing the shared pointer would make
        // the cell own itself and never be freed.
        LoadoutButton* raw = cell.get();
        cell->onActivate = [this, raw] { OnEntryActivated(raw); };
        if (record != nullptr && !record->error.empty()) {
            // A refused cell can still take the focus although it is disabled, which lets the
            // player read the reason in the status strip.
            cell->frozenText = record->error;
            cell->disabled = true;
            cell->focusWhenDisabled = true;
        }
        cell->delayedPress = lateScroll;
        area->AddChild(cell);
        cells.push_back(cell);
        if (selectedId != 0 && id == selectedId)
            selected = cell;
    }
    // The old scroll position comes back only with a cell to focus, so the list does not jump
    // after a sale. A selectedId of 0 means no preference and focuses the first cell; an id that
    // matches no cell leaves the focus unset.
    if (selected != nullptr) {
        area->navigator->SetFocus(selected);
        area->shownOffset = savedShown;
        area->wantedOffset = savedWanted;
    } else if (selectedId == 0) {
        area->navigator->FocusFirst();
    }
    SyncCursor();
}

// Gives -1 when nothing is focused or the focus is on something other than a cell. Callers must
// test for it before indexing.
int32_t InventoryMenu::FocusedIndex() const
{
    if (area == nullptr)
        return -1;
    const std::shared_ptr<MenuItem> focused = area->navigator->GetFocused();
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] == focused)
            return static_cast<int32_t>(i);
    return -1;
}

// Refusals are written as their string-table keys, so the output does not depend on the language.
std::vector<std::string> InventoryMenu::Dump() const
{
    std::vector<std::string> lines;
    const int32_t focused = FocusedIndex();
    for (size_t i = 0; i < cells.size(); ++i) {
        const LoadoutButton& cell = *cells[i];
        const int64_t id = CellId(cell);
        const bool named = id > 0 && table != nullptr && table->ContainsId(static_cast<uint32_t>(id));
        std::string line = "inventorycell " + std::to_string(i) + " " +
                           (named ? table->GetName(static_cast<uint32_t>(id)) : std::string("-"));
        if (!cell.frozenText.empty())
            line += " refused=" + cell.frozenText;
        if (cell.current)
            line += " current";
        if (cell.equipped)
            line += " equipped";
        if (static_cast<int32_t>(i) == focused)
            line += " focused";
        lines.push_back(std::move(line));
    }
    if (statusBar != nullptr)
        lines.push_back("inventorystatus " + statusBar->text);
    return lines;
}

// Positive dx is right and positive dy is up, so dy is subtracted from the row. Only the cursor
// changes here; the caller passes the result to FocusEntry to move the focus. The examples below
// use 10 cells in 4 columns: 3 rows, the last holding cells 8 and 9.
int32_t InventoryMenu::MoveCursor(int32_t dx, int32_t dy)
{
    const int32_t n = static_cast<int32_t>(cells.size());
    if (n == 0)
        return -1;
    const int32_t c = columns;
    const int32_t r = (n + c - 1) / c;
    int32_t column = cursorColumn + dx;
    int32_t row = cursorRow - dy;
    // Leaving a row sideways continues in the neighbouring one: right from cell 3 goes to cell 4,
    // and left from cell 4 goes to cell 3.
    if (column < 0) {
        column = c - 1;
        if (--row < 0)
            row = r - 1;
    } else if (column >= c) {
        column = 0;
        if (++row >= r)
            row = 0;
    }
    if (row < 0)
        row = r - 1;
    else if (row >= r)
        row = 0;
    // Right from cell 9 would land on index 10 and goes to cell 0 instead. Left from cell 0 wraps
    // to index 11 and is pulled back to cell 9. Down from cell 7 also meets index 11 and goes to
    // cell 3 at the top, while up from cell 3 steps one row further to cell 7.
    if (row * c + column >= n) {
        // Into the gap after the last cell.
        if (dx > 0) {
            column = 0;
            row = 0;
        } else if (dx < 0) {
            row = r - 1;
            // The gap exists only when the last row is partly filled, so the remainder is at least
            // 1 here and the column cannot become -1.
            column = n % c - 1;
        }
        if (dy < 0) {
            row = 0;
        } else if (dy > 0) {
            if (--row < 0) {
                row = r - 1;
                column = n % c - 1;
            }
        }
    }
    // The cursor may be left over from a longer list, so it is forced back into the grid, and the
    // returned index is capped at the last cell.
    column = std::clamp(column, 0, std::min(c, n) - 1);
    row = std::clamp(row, 0, r - 1);
    cursorColumn = column;
    cursorRow = row;
    return std::min(row * c + column, n - 1);
}

// Accept is off for an empty or refused cell, but sell is off only for an empty one, as an entry
// refused for a slot may still be sold. The bar is marked dirty only on a real change, since this
// runs on each SyncCursor.
void InventoryMenu::UpdatePrompts(const std::shared_ptr<LoadoutButton>& cell)
{
    if (bar == nullptr || bar->entries.size() <= kSellEntry)
        return;
    const bool empty = cell == nullptr || CellId(*cell) == kEmptyCell;
    const bool acceptOff = empty || cell->disabled;
    if (!continueShown && bar->entries[kAcceptEntry].disabled != acceptOff) {
        bar->entries[kAcceptEntry].disabled = acceptOff;
        bar->dirty = true;
    }
    if (bar->entries[kSellEntry].disabled != empty) {
        bar->entries[kSellEntry].disabled = empty;
        bar->dirty = true;
    }
}

void InventoryMenu::FocusEntry(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= cells.size() || area == nullptr)
        return;
    const std::shared_ptr<LoadoutButton>& cell = cells[static_cast<size_t>(index)];
    area->navigator->SetFocus(cell);
    // Ends manual scrolling, during which the area would not follow the focus.
    area->manualScroll = false;
    // Recording the cell here makes the next SyncCursor see no change and keep this cursor.
    lastFocused = cell;
    cursorRow = index / columns;
    cursorColumn = index % columns;
    UpdatePrompts(cell);
}

// Leaves the cursor where it was when no cell is focused, so the next key press goes on from the
// last position.
void InventoryMenu::SyncCursor()
{
    const int32_t index = FocusedIndex();
    const std::shared_ptr<LoadoutButton> cell = index >= 0 ? cells[static_cast<size_t>(index)] : nullptr;
    UpdatePrompts(cell);
    if (cell != lastFocused) {
        lastFocused = cell;
        if (index >= 0) {
            cursorRow = index / columns;
            cursorColumn = index % columns;
        }
    }
}

// The information screen gets the input before the grid, which lets it handle cancel and the
// directions first. While the menu is closing, input is swallowed so that nothing can be chosen or
// sold any more.
bool InventoryMenu::HandleInput(UserInput& input)
{
    if (IsClosing()) {
        input.ConsumeAll();
        return true;
    }
    if (infoScreen->HandleInput(input))
        return true;
    if (input.IsPressed("menu_cancel")) {
        PlayMenuCancelCue(components);
        // With entries still over the limit the cue plays and the press is consumed, but the menu
        // stays open.
        if ((flags & kLimited) == 0 || Excess() == 0)
            RequestClose();
        input.ConsumeAll();
        return true;
    }
    // The focus may have moved by other means since the last key, so the cursor is brought up to
    // date before the step is taken from it.
    SyncCursor();
    int32_t dx = 0;
    int32_t dy = 0;
    if (IsMenuLeft(input))
        dx = -1;
    else if (IsMenuRight(input))
        dx = 1;
    else if (IsMenuUp(input))
        dy = 1;
    else if (IsMenuDown(input))
        dy = -1;
    else
        return Menu::HandleInput(input);
    FocusEntry(MoveCursor(dx, dy));
    ConsumeMenuActions(input);
    return true;
}

// Closing stops the work on the focused entry, but the base update at the end still runs.
void InventoryMenu::Update(const FrameParams& params)
{
    if (!closed && !IsClosing()) {
        const int32_t index = FocusedIndex();
        const std::shared_ptr<LoadoutButton> focused = index >= 0 ? cells[static_cast<size_t>(index)] : nullptr;
        // From here on 0 stands for no focused cell and -1 for an empty one, so id > 0 picks out
        // real entries.
        const int64_t id = focused != nullptr ? CellId(*focused) : 0;
        if (focused != nullptr && id > 0) {
            focused->isNew = false;
            // With a campaign the id is cleared from all three roster tables, whichever is listed;
            // without one, from the listed table.
            if (CrewInventory* roster =
                    session != nullptr && session->persistent != nullptr ? &session->persistent->Inventory : nullptr)
                for (NameIdTable* owner : {&roster->ItemTable, &roster->HatTable, &roster->CrewTable})
                    owner->Ids.erase(static_cast<uint32_t>(id));
            else if (table != nullptr)
                table->Ids.erase(static_cast<uint32_t>(id));
        }
        ShowEntryInfo(id);
        infoScreen->Update(params);
        // Rebuild only raises this flag, as it also runs inside the constructor. The popup is
        // requested here, once for each rebuild that found an excess.
        if (overloadShown) {
            overloadShown = false;
            if (session != nullptr && session->popups != nullptr && session->ShouldShowTutorialPopup(kOverloadTutorial))
                session->ShowTutorialPopup(kOverloadTutorial);
        }
    }
    Menu::Update(params);
}

// Takes the first case that fits: empty cell, substitute text, roster item, entry of the listed
// table, and last a blank panel. The order matters, because a substitute has to win over the
// entry's own name.
void InventoryMenu::ShowEntryInfo(int64_t id)
{
    const CrewInventory* roster =
        session != nullptr && session->persistent != nullptr ? &session->persistent->Inventory : nullptr;
    if (!continueShown && bar != nullptr && bar->entries.size() > kInfoEntry) {
        // The info prompt opens abilities, which only crew entries offer, unless the menu is
        // sortable and uses it for sorting.
        const bool isCrew = roster != nullptr && id > 0 && roster->CrewTable.ContainsId(static_cast<uint32_t>(id));
        const bool hide = !isCrew && (flags & kSortable) == 0;
        if (bar->entries[kInfoEntry].hidden != hide) {
            bar->entries[kInfoEntry].hidden = hide;
            bar->dirty = true;
        }
    }
    // In the limited mode the strip holds the overload message from Rebuild, so nothing here may
    // overwrite it.
    const bool limited = (flags & kLimited) != 0;
    if (id == kEmptyCell) {
        if (!limited)
            SetStatus(std::string());
        infoScreen->ShowPlaceholderEmptySlot();
        return;
    }
    const ItemEntryInfo* record = InfoOf(id);
    const auto showError = [&] {
        if (!limited)
            SetStatus(record != nullptr && !record->error.empty() ? Localize(record->error) : std::string());
    };
    if (record != nullptr && !record->substitute.empty()) {
        infoScreen->Show(record->substitute);
        showError();
        return;
    }
    const uint32_t entryId = id > 0 ? static_cast<uint32_t>(id) : 0;
    if (roster != nullptr && entryId != 0 && roster->ItemTable.ContainsId(entryId)) {
        // A refused item is shown without the comparison.
        const bool refused = record != nullptr && !record->error.empty();
        infoScreen->Show(roster->ItemTable.GetName(entryId), refused ? std::string() : comparisonName);
        // The first loadout with the item as weapon or either utility names the holder. Without
        // one the portrait is set to nothing, which replaces that of the entry shown before.
        std::optional<std::string> holder;
        for (const CrewLoadout& entry : roster->Rows.Entries)
            for (int32_t word : {int32_t(kLoadoutWeapon), int32_t(kLoadoutUtility1), int32_t(kLoadoutUtility2)})
                if (!holder && entry.Values[word] == entryId)
                    holder = roster->CrewTable.GetName(entry.NameId);
        infoScreen->SetHolderPortrait(holder);
        showError();
        return;
    }
    if (entryId != 0 && table != nullptr && table->ContainsId(entryId)) {
        infoScreen->Show(table->GetName(entryId));
        showError();
        return;
    }
    infoScreen->Show(std::string());
}

// An open submenu takes the place of the grid, so only the information screen is drawn then. That
// screen is drawn for every view, the grid only for the menu's own.
void InventoryMenu::Draw(RenderContext& context)
{
    const InfoPanel* panel = infoScreen->GetCurrentPanel();
    if ((panel == nullptr || !panel->HasSubMenu()) && context.viewIndex == viewIndex) {
        LayoutToView();
        MenuItem::Draw(context);
    }
    infoScreen->Draw(context);
}

// Goes through the cell instead of calling chosenCallback, so that the checks in OnEntryActivated
// apply to the prompt as well.
void InventoryMenu::OnAccept()
{
    const int32_t index = FocusedIndex();
    if (index >= 0)
        cells[static_cast<size_t>(index)]->Activate();
}

// Passes on an activation only from the focused cell and only if it is not refused. An empty cell
// hands the callback -1, which the receiver has to expect.
void InventoryMenu::OnEntryActivated(const LoadoutButton* cell)
{
    const int32_t index = FocusedIndex();
    if (cell == nullptr || index < 0 || cells[static_cast<size_t>(index)].get() != cell || !chosenCallback ||
        cell->disabled)
        return;
    chosenCallback(CellId(*cell));
}

void InventoryMenu::OnAbilities()
{
    if (InfoPanel* panel = infoScreen->GetCurrentPanel())
        panel->OpenSubMenu();
}

// Only asks the question; money and table change in OnSellAnswer. An id of 0 or below covers both
// no focus and an empty cell. A name without a definition is offered under its raw name at price
// 0.
void InventoryMenu::OnSell()
{
    if ((flags & kSelling) == 0 || table == nullptr)
        return;
    const int32_t index = FocusedIndex();
    const int64_t id = index >= 0 ? CellId(*cells[static_cast<size_t>(index)]) : 0;
    const ItemEntryInfo* record = InfoOf(id);
    if (id <= 0 || (record != nullptr && !record->sellable))
        return;
    const ItemDefinition* item = FindItemDefinition(table->GetName(static_cast<uint32_t>(id)));
    const int32_t price = item != nullptr ? ItemSellPrice(*item) : 0;
    const std::string name = item != nullptr ? ItemDisplayName(*item) : table->GetName(static_cast<uint32_t>(id));
    PopupQueue* queue = session != nullptr && session->popups != nullptr ? session->popups : PopupQueue::GetGlobal();
    if (queue == nullptr)
        return;
    const std::shared_ptr<BasicPopup> question =
        queue->ShowPopupQuestion(Localize("inventory_confirm_sell_title"),
                                 FormatLocalized("inventory_confirm_sell_message", name, std::to_string(price)), 0.0f);
    // The connection is kept as a member so that the destructor can drop it if the menu goes
    // before the answer comes.
    popupConnections.push_back(question->answer.Connect([this](int answer) { OnSellAnswer(answer); }));
}

void InventoryMenu::OnSellAnswer(int answer)
{
    // "yes" is the first name, stored second.
    constexpr int kYes = 1;
    const int32_t index = FocusedIndex();
    const int64_t id = index >= 0 ? CellId(*cells[static_cast<size_t>(index)]) : 0;
    if (answer != kYes || id <= 0 || table == nullptr)
        return;
    const auto soldIndex = static_cast<size_t>(index);
    selectedId = 0;
    // The focus for the rebuilt grid is picked while the old cells still exist: the next entry if
    // there is one, otherwise the last entry other than the sold one. Selling the fifth of 5
    // entries selects the fourth; selling the only one leaves 0.
    if (soldIndex + 1 < cells.size() && CellId(*cells[soldIndex + 1]) != kEmptyCell) {
        selectedId = CellId(*cells[soldIndex + 1]);
    } else {
        for (size_t i = cells.size(); i-- > 0;) {
            const int64_t other = CellId(*cells[i]);
            if (other != kEmptyCell && other != id) {
                selectedId = other;
                break;
            }
        }
    }
    Persistent* campaign = session != nullptr ? session->persistent.get() : nullptr;
    // The price is looked up before the removal, because the name comes from the table by id.
    // Money beyond the maximum is lost.
    if (const ItemDefinition* item = FindItemDefinition(table->GetName(static_cast<uint32_t>(id)));
        item != nullptr && campaign != nullptr)
        campaign->Stash.Money = std::clamp(campaign->Stash.Money + ItemSellPrice(*item), 0, CampaignRules::kMaxMoney);
    if (campaign != nullptr)
        RemoveItemId(campaign->Inventory, static_cast<uint32_t>(id));
    // Set after each sale, whether or not a crew member carried the item.
    if (world != nullptr)
        world->crewEquipmentChanged = true;
    if (components != nullptr && components->sound != nullptr)
        components->sound->Play(kSellSound, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
    // Comes after the removal, so that the cells and the excess are counted from the shortened
    // table.
    Rebuild();
    sold = true;
}

// Kinds run from high to low, everything else from low to high. A weapon of sort tier 1 with key 9
// therefore comes before one of tier 2 with key 0.
bool InventoryMenu::CompareEntries(const std::string& a, const std::string& b)
{
    const SortRank ra = RankOf(a);
    const SortRank rb = RankOf(b);
    if (ra.kind != rb.kind)
        return ra.kind > rb.kind;
    if (ra.tier != rb.tier)
        return ra.tier < rb.tier;
    if (ra.key != rb.key)
        return ra.key < rb.key;
    return a < b;
}

void InventoryMenu::OnSort()
{
    if ((flags & kSortable) == 0 || table == nullptr)
        return;
    // Reorders the roster's own table, so the new order outlasts the menu. Entries with equal
    // names compare as equal, and the stable sort keeps them in their previous order.
    std::stable_sort(
        table->Entries.begin(), table->Entries.end(),
        [](const NameIdTable::Entry& a, const NameIdTable::Entry& b) { return CompareEntries(a.Name, b.Name); });
    Rebuild();
}

} // namespace qrn
