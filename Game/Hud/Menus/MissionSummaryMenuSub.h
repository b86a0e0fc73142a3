#pragma once
// The lower part of the mission summary: the mission's stars in its territory, the territory's
// reputation and whether the mission improved on its best. The summary above it reveals these
// parts in turn; its "continue" prompt stays hidden until the summary shows it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class IndicatorBar;
class Label;
class MissionInfoIcon;

class MissionSummaryMenuSub : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_mission_summary_sub";
    static constexpr const char* kStarSprite = "summary_stars";

    // The mission's name as shown, the best star count before this mission, the mission's star
    // maximum and the territory's reputation.
    MissionSummaryMenuSub(const std::string& missionName, MenuComponents* components, int32_t oldBest,
                          int32_t starMaximum, int32_t territoryReputation);
    ~MissionSummaryMenuSub() override;

    void Draw(RenderContext& context) override;

    // Once only: the "continue" prompt appears, highlighted.
    void ShowContinue();
    // The stars are centred on "panel_mission_sum", `spacing` apart, and advanced.
    void PlaceStars(float spacing, float dt);

    MenuItem* missionLabel = nullptr;
    MenuItem* missionPanel = nullptr;
    std::vector<std::shared_ptr<MissionInfoIcon>> stars;
    Label* territoryLabel = nullptr;
    MenuItem* territoryPanel = nullptr;
    Label* territoryDigit = nullptr;
    Label* changeYes = nullptr;
    Label* changeNo = nullptr;
    bool continueShown = false;
    IndicatorBar* bar = nullptr;
};

} // namespace qrn
