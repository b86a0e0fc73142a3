#pragma once
// Prepares the inventory for one purpose: choosing a crew member or an item for a loadout slot,
// browsing the items, crew or hats, or selling down an overloaded inventory after a mission. It
// picks the table listed, the current entry, the refused entries and why, the prompts and the grid.
#include <cstdint>
#include <memory>

namespace qrn {

class GameSession;
class InfoScreen;
class InventoryMenu;
class MenuComponents;

// The slot values past the loadout's: the whole item table.
inline constexpr int32_t kInventoryAllItems = 5;

// How the inventory is opened; the values are the mode numbers callers of the user interface pass.
enum class InventoryMode : int32_t
{
    BrowseSelling = 0,
    Choose = 1,
    Browse = 2,
    Overloaded = 3,
};

// slot: a LoadoutSlot (0 crew .. 4 hat) or kInventoryAllItems; crewId 0 for none. Null without a
// campaign. The caller sets the chosen and on-close callbacks and keeps the menu.
std::shared_ptr<InventoryMenu> OpenInventoryForSlot(GameSession* session, int32_t slot, InventoryMode mode,
                                                    std::shared_ptr<InfoScreen> infoScreen, MenuComponents* components,
                                                    uint32_t crewId);

} // namespace qrn
