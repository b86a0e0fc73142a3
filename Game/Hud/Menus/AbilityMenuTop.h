#pragma once
// The ability menu's top panel: the focused perk's name, description, level and overview (its
// cooldown, uses and charges, or "passive"), the member's portrait and experience figures. The
// menu updates, draws and feeds it; it is no child of the menu.
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Label;
class PerkDefinition;
struct ExperienceState;

// The overview lines of a perk, each ending with "\n".
struct AbilityOverview
{
    std::string text;
    int32_t lines = 0;
};

// The member's standing in "upgrades": what the panel's class and experience lines show.
struct UpgradesStanding
{
    int32_t points = 0;
    int32_t level = 0;
    // The threshold of the next level; 0 outside the list.
    int32_t nextThreshold = 0;
    bool atMaximum = false;
};
UpgradesStanding UpgradesStandingOf(const ExperienceState& record);

class AbilityMenuTop : public MenuItem
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_ability_top";

    // Throws, naming the set and the sprite, when the layout is missing.
    explicit AbilityMenuTop(MenuComponents* components);
    ~AbilityMenuTop() override;

    void Draw(RenderContext& context) override;

    void Show(const ExperienceState& record, const std::string& perk, const std::string& category, int32_t level);
    static AbilityOverview BuildOverview(const PerkDefinition& perk);

    Texture perkIcon;
    Texture portrait;
    Texture background;
    std::string perkName;
    // Each null when the layout lacks it.
    Label* header = nullptr;
    Label* abilityHeader = nullptr;
    Label* abilityDescription = nullptr;
    Label* overviewSingle = nullptr;
    Label* overviewDouble = nullptr;
    Label* abilityLevel = nullptr;
    MenuItem* iconPanel = nullptr;
    MenuItem* portraitPanel = nullptr;
    Label* expLabel = nullptr;
    Label* expNextLabel = nullptr;
    Label* classLabel = nullptr;
};

} // namespace qrn
