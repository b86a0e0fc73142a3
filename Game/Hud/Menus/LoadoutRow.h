#pragma once
// One crew place of the loadout menu: the five slot buttons (crew member, weapon, two utilities,
// hat) in slot order, the crew id shown and whether the row is the selected one.
#include <array>
#include <cstdint>
#include <memory>

#include "Framework/Code/Common/UI/FocusNavigator.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class IngameEffects;
class LoadoutButton;
class SpriteManager;

enum LoadoutSlot : int32_t
{
    kLoadoutSlotCrew = 0,
    kLoadoutSlotWeapon = 1,
    kLoadoutSlotUtility1 = 2,
    kLoadoutSlotUtility2 = 3,
    kLoadoutSlotHat = 4,
};
inline constexpr int32_t kLoadoutSlots = 5;

class LoadoutRow : public MenuItem
{
public:
    static constexpr const char* kLayout = "loadout_row";
    static constexpr const char* kButtonNames[kLoadoutSlots] = {"loadoutbutton_crew", "loadoutbutton_weapon",
                                                                "loadoutbutton_utility1", "loadoutbutton_utility2",
                                                                "loadoutbutton_hat"};

    LoadoutRow(SpriteManager* set, MenuItem* parent, MenuComponents* components, IngameEffects* effects);
    ~LoadoutRow() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;

    std::array<std::shared_ptr<LoadoutButton>, kLoadoutSlots> buttons;
    uint32_t crewId = 0;
    bool selected = false;
    std::unique_ptr<FocusNavigator> navigator;
    bool wasSelected = false;
};

} // namespace qrn
