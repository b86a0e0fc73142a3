#pragma once
// Before a mission: one row per crew place the mission allows, each choosing a crew member and
// what they carry. A slot's second activation opens the inventory for it; a choice is written
// into the campaign's roster at once. "loadout_done" asks for confirmation, warning about empty
// places and unused equipment; confirming or backing out stores the party from the rows.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Hud/Menus/LoadoutRow.h"

namespace qrn {

class BasicPopup;
class CrewInventory;
class GameSession;
class IndicatorBar;
class InfoScreen;
class IngameEffects;
class ScrollArea;
class World;

class LoadoutMenu : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "loadout";
    static constexpr const char* kScrollArea = "scrollarea_loadout";
    static constexpr const char* kBar = "indicatorbar_bot";
    // The row layouts start this far down the scroll area.
    static constexpr float kRowsTop = 10.0f;
    // Confirming with fewer crew members than places keeps the popup's confirm locked this long.
    static constexpr float kMissingCrewLockSeconds = 2.0f;
    // The bar's entries.
    static constexpr size_t kBackEntry = 0;
    static constexpr size_t kSetEntry = 1;
    static constexpr size_t kRemoveEntry = 2;
    static constexpr size_t kDoneEntry = 3;

    // Opens the inventory for a slot of a row showing that crew member (0 none); the menu hears
    // the inventory closing and the chosen id (0 for none) through the two callbacks. May return
    // null when no inventory opens.
    using InventoryOpener = std::function<std::shared_ptr<Menu>(
        LoadoutSlot slot, uint32_t crewId, std::function<void()> closed, std::function<void(uint32_t)> chosen)>;

    // rowCount below 1 still makes one row: the selection always indexes a row.
    LoadoutMenu(GameSession* session, MenuComponents* components, int32_t rowCount);
    ~LoadoutMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    void Close() override;

    void OnSlotActivated(int32_t row, int32_t slot);
    void OnBack();
    void OnSet();
    void OnRemove();
    void OnDone();
    void OnConfirmAnswer(int answer);
    void OnInventoryClosed();
    void OnItemChosen(int32_t row, int32_t slot, uint32_t chosenId);

    void RefreshRows();
    void ApplySelection();
    void RefreshInfo();
    void RefreshPrompts();
    void StoreParty();
    std::string BuildWarning();
    void MarkPlacedCrewSeen();
    bool ClearSelectedSlot();

    // The crew id of each row, in row order.
    std::vector<uint32_t> RowCrew() const;
    // What the debug UI dump prints: per row "loadoutrow <i> <crew> <weapon> <utility> <utility>
    // <hat>" from the roster ("-" where empty), then each slot button's screen rectangle as
    // "loadoutslot <row> <slot> <x> <y> <w> <h>" (" selected" on the selection); then the open
    // inventory's lines.
    std::vector<std::string> Dump() const;
    // The roster of the session's campaign; null without one.
    CrewInventory* Roster() const;

    std::function<void()> confirmCallback;
    std::function<void()> cancelCallback;
    InventoryOpener inventoryOpener;
    MenuComponents* menuComponents = nullptr;
    GameSession* session = nullptr;
    // Told that the crew's equipment changed; taken from the game's components when they are.
    World* world = nullptr;
    std::vector<EventConnection> popupConnections;
    std::shared_ptr<InfoScreen> infoScreen;
    std::shared_ptr<Menu> inventoryMenu;
    std::unique_ptr<IngameEffects> effects;
    ScrollArea* scrollArea = nullptr;
    bool selectedSlotHasContent = false;
    bool confirmed = false;
    int32_t selectedRow = 0;
    int32_t selectedSlot = kLoadoutSlotCrew;
    std::vector<LoadoutRow*> rows;
    IndicatorBar* bar = nullptr;
    std::shared_ptr<BasicPopup> confirmPopup;

private:
    bool ValidRow(int32_t row) const { return row >= 0 && static_cast<size_t>(row) < rows.size(); }
    bool AnyRowHasCrew() const;
    void MarkEquipmentChanged();
};

} // namespace qrn
