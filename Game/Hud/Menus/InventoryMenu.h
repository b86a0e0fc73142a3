#pragma once
// One table of the crew roster (items, hats or crew) as a grid of loadout buttons beside the
// information area. Depending on its flags it browses, sells, sorts, picks an entry for an
// equipment slot or, after a mission, sells until the items fit their slot limit again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class GameSession;
class IndicatorBar;
class InfoScreen;
class IngameEffects;
class InventoryScrollArea;
class LoadoutButton;
class NameIdTable;
class StatusBar;
class World;

// What the opener says of one listed entry.
struct ItemEntryInfo
{
    // A string-table key: the entry cannot be chosen, and the cell shows it frozen.
    std::string error;
    // Shown in the information area instead of the entry's own name.
    std::string substitute;
    // 1 current in the slot being chosen, 2 carried by another member of the party.
    int32_t state = 0;
    // 3: the menu's own kind.
    int32_t buttonKind = 3;
    bool hidden = false;
    bool sellable = true;
};

class InventoryMenu : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_inventory";
    static constexpr const char* kArea = "inventoryscrollarea_inventory";
    static constexpr const char* kStatus = "statusbar_top";
    static constexpr const char* kBar = "indicatorbar_bot";
    // Mode flags.
    static constexpr int32_t kLimited = 1;
    static constexpr int32_t kSelling = 2;
    static constexpr int32_t kSortable = 4;
    static constexpr int32_t kChoosing = 8;
    static constexpr int32_t kEmptyCell = -1;
    // Empty cells shown beyond the entries up to the slot limit, at most.
    static constexpr int32_t kMaxEmptyCells = 100;
    // The bar's entries.
    static constexpr size_t kBackEntry = 0;
    static constexpr size_t kAcceptEntry = 1;
    static constexpr size_t kSellEntry = 2;
    static constexpr size_t kInfoEntry = 3;

    // table: the roster's table listed (sorting reorders it); columns below 1 count as 1.
    InventoryMenu(MenuComponents* components, GameSession* session, std::unordered_map<int64_t, ItemEntryInfo> info,
                  NameIdTable* table, int64_t selectedId, std::string comparison, int32_t flags, int32_t buttonKind,
                  int32_t layoutMode, int32_t columns, std::shared_ptr<InfoScreen> infoScreen, float cellWidth,
                  float cellHeight);
    ~InventoryMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    void Rebuild();
    // The index of the cell the cursor moves to; -1 without cells.
    int32_t MoveCursor(int32_t dx, int32_t dy);
    void FocusEntry(int32_t index);
    void SyncCursor();
    void ShowEntryInfo(int64_t id);
    void OnAccept();
    void OnEntryActivated(const LoadoutButton* cell);
    void OnAbilities();
    void OnSell();
    void OnSellAnswer(int answer);
    void OnSort();
    // Weapons, then utilities, then treasures, then the rest; by sort tier, rarity key and name.
    static bool CompareEntries(const std::string& a, const std::string& b);

    // Entries past the slot limit; 0 when within it or without a limit.
    int32_t Excess() const;
    // The id a cell stands for: an entry's id, or -1 for an empty cell.
    static int64_t CellId(const LoadoutButton& cell);
    int32_t FocusedIndex() const;
    // What the debug UI dump prints: one "inventorycell <i> <name>" line per cell ("-" for an empty
    // one) with its refusal key, marks and focus, then the status strip's text.
    std::vector<std::string> Dump() const;

    std::function<void(int64_t)> chosenCallback;
    GameSession* session = nullptr;
    NameIdTable* table = nullptr;
    int64_t selectedId = 0;
    std::unordered_map<int64_t, ItemEntryInfo> entryInfo;
    std::string comparisonName;
    int32_t flags = 0;
    int32_t buttonKind = 0;
    int32_t layoutMode = 0;
    int32_t columns = 1;
    float cellWidth = 240.0f;
    float cellHeight = 150.0f;
    std::shared_ptr<InfoScreen> infoScreen;
    std::unique_ptr<IngameEffects> effects;
    InventoryScrollArea* area = nullptr;
    StatusBar* statusBar = nullptr;
    IndicatorBar* bar = nullptr;
    std::vector<std::shared_ptr<LoadoutButton>> cells;
    int32_t cursorRow = 0;
    int32_t cursorColumn = 0;
    std::shared_ptr<LoadoutButton> lastFocused;
    bool overloadShown = false;
    bool continueShown = false;
    bool sold = false;
    // Told that the crew's equipment changed; taken from the game's components when they are.
    World* world = nullptr;
    std::vector<EventConnection> popupConnections;

private:
    const ItemEntryInfo* InfoOf(int64_t id) const;
    void SetStatus(const std::string& text);
    void UpdatePrompts(const std::shared_ptr<LoadoutButton>& cell);
};

} // namespace qrn
