/*
 * Fills the details panel beside the difficulty list. The constructor builds the panel's sprite
 * tree from the menu layout and looks up its labels and bars once; ShowDifficulty then rewrites
 * their texts and levels for the definition it is given. The free functions turn a table position
 * and the definition's factors into the numbers shown. A label or bar the layout lacks is skipped,
 * while a missing root sprite raises an assert error.
 */
#include "Game/Hud/Menus/DifficultyMenuSub.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Hud/Menus/DifficultyBar.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

namespace {

// One row per table position, with the columns in DifficultyBarKind order. The levels are fixed
// here and not derived from the definition, so reordering the difficulty table changes which
// levels a difficulty shows.
constexpr int32_t kDifficultyBarTable[kDifficultyLevelRows][4] = {
    {0, 1, 1, 1}, {1, 2, 2, 2}, {3, 3, 3, 2}, {3, 3, 4, 3}, {3, 4, 5, 4},
};

// Called while the base class is being initialised, before the panel's own members exist, so it
// works from the components alone. Null components, null assets and an unknown set or sprite all
// end in the same error.
SpriteRef DifficultyMenuSubSprite(MenuComponents* components)
{
    std::shared_ptr<SpriteManager> set;
    if (components != nullptr && components->assets != nullptr)
        set = components->assets->Get<SpriteManager>(mapped_const_string_ref::Intern(DifficultyMenuSub::kLayout));
    SpritePtr tree = set ? set->CreateSprite(DifficultyMenuSub::kRoot) : SpritePtr();
    if (!tree)
        ThrowAssertReleaseError(std::string("Difficulty menu: the sprite set ") + DifficultyMenuSub::kLayout +
                                " has no sprite '" + DifficultyMenuSub::kRoot + "'");
    return SpriteRef(std::move(tree));
}

} // namespace

std::array<int32_t, 4> DifficultyBarLevels(std::ptrdiff_t tablePosition)
{
    // Position 7 reads row 4, {3, 4, 5, 4}, and a negative position reads row 0, so the index
    // stays inside the table.
    const std::ptrdiff_t row = std::clamp<std::ptrdiff_t>(tablePosition, 0, kDifficultyLevelRows - 1);
    const int32_t* levels = kDifficultyBarTable[row];
    return {levels[0], levels[1], levels[2], levels[3]};
}

std::string MissionPenaltySuffix(float missionFailMoneyFactor)
{
    char text[48];
    // A factor of 0.75 gives " (25%)". The format rounds to a whole percent, and snprintf cuts a
    // longer text at the buffer's end.
    std::snprintf(text, sizeof text, " (%.0f%%)", (1.0 - static_cast<double>(missionFailMoneyFactor)) * 100.0);
    return text;
}

int32_t BonusPercent(float multiplier)
{
    // The added half rounds a bonus to the nearest percent. Trunc cuts toward zero, so 0.9 goes
    // from -10 to -9.5 and ends as -9.
    return static_cast<int32_t>(std::trunc((multiplier - 1.0f) * 100.0f + 0.5f));
}

DifficultyMenuSub::DifficultyMenuSub(MenuComponents* components_)
    : MenuItem(components_, nullptr, MenuItemDescription(), DifficultyMenuSubSprite(components_))
{
    header = dynamic_cast<Label*>(FindChild("label_header"));
    descriptionHeader = dynamic_cast<Label*>(FindChild("label_description_header"));
    description = dynamic_cast<Label*>(FindChild("label_description"));
    bonus = dynamic_cast<Label*>(FindChild("label_bonus"));
    for (size_t i = 0; i < bars.size(); ++i)
        bars[i] = dynamic_cast<DifficultyBar*>(FindChild(kBarNames[i]));
    if (header != nullptr)
        header->SetTextKey("menu_difficulty_start_title");
}

DifficultyMenuSub::~DifficultyMenuSub() = default;

void DifficultyMenuSub::ShowDifficulty(const DifficultyDefinition& definition)
{
    // The position only selects the bar levels; the texts and percentages come from the definition
    // itself.
    const std::ptrdiff_t position = TableOf<DifficultyDefinition>().FindIndex(definition.Name.c_str());
    if (descriptionHeader != nullptr)
        descriptionHeader->SetTextKey(definition.LocalizedNameId);
    if (description != nullptr)
        description->SetTextKey(definition.LocalizedDescId.c_str());
    const std::array<int32_t, 4> levels = DifficultyBarLevels(position);
    // In the order of the bars. Null marks the mission penalty, whose text carries a computed
    // percentage and so cannot be a plain key.
    static constexpr const char* kBarTexts[4] = {nullptr, "difficulty_enemy_numbers", "difficulty_enemy_damage",
                                                 "difficulty_enemy_health"};
    for (size_t i = 0; i < bars.size(); ++i) {
        DifficultyBar* bar = bars[i];
        if (bar == nullptr)
            continue;
        bar->ShowLevel(levels[i]);
        if (bar->description == nullptr)
            continue;
        if (kBarTexts[i] == nullptr)
            bar->description->SetText(Localize("difficulty_mission_penalty") +
                                      MissionPenaltySuffix(definition.MissionFailMoneyFactor));
        else
            bar->description->SetTextKey(kBarTexts[i]);
    }
    if (bonus != nullptr) {
        bonus->SetTextKey("difficulty_bonus");
        // Argument 0 is the experience bonus and argument 1 the money bonus.
        bonus->SetArgument(0, std::to_string(BonusPercent(definition.ExperienceMultiplier)));
        bonus->SetArgument(1, std::to_string(BonusPercent(definition.MoneyMultiplier)));
    }
}

} // namespace qrn
