#pragma once
// The details panel of the difficulty menu: the focused difficulty's name, description, four level
// bars and bonus percentages. The menu updates, draws and feeds it; it is no child of the menu.
#include <array>
#include <cstdint>
#include <string>

#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class DifficultyBar;
class DifficultyDefinition;
class Label;

// The bars in the order of a level row.
enum class DifficultyBarKind : int32_t
{
    MissionFailure,
    EnemyNumbers,
    EnemyDamage,
    EnemyHealth,
};

// The rows of bar levels cover the first five table positions; later ones show the last row.
inline constexpr int32_t kDifficultyLevelRows = 5;
std::array<int32_t, 4> DifficultyBarLevels(std::ptrdiff_t tablePosition);
// " (50%)" for a mission-failure factor of 0.5: the share of the money lost.
std::string MissionPenaltySuffix(float missionFailMoneyFactor);
// A multiplier as the bonus percentage the panel shows: 1.25 -> 25, 0.9 -> -9.
int32_t BonusPercent(float multiplier);

class DifficultyMenuSub : public MenuItem
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_difficulty_top";
    static constexpr std::array<const char*, 4> kBarNames = {
        "difficultybar_mission_failure", "difficultybar_enemy_numbers", "difficultybar_enemy_damage",
        "difficultybar_enemy_health"};

    explicit DifficultyMenuSub(MenuComponents* components);
    ~DifficultyMenuSub() override;

    void ShowDifficulty(const DifficultyDefinition& definition);

    // Each null when the layout lacks it.
    Label* header = nullptr;
    Label* descriptionHeader = nullptr;
    Label* description = nullptr;
    Label* bonus = nullptr;
    std::array<DifficultyBar*, 4> bars{};
};

} // namespace qrn
