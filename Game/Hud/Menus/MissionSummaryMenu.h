#pragma once
// After a mission with stars to win: the stars counted up row by row (objectives, master-loot
// chests, casualties, the mission's total), then the lower part with the mission's stars in its
// territory. Each step waits kStepSeconds; accept, back or "skip" makes every update run the next
// step at once, silently. Once the "continue" prompt shows, back or the prompt closes it.
#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Battle/BattleMenus.h"

namespace qrn {

class MissionInfoIcon;
class MissionSummaryMenuSub;
class World;

class MissionSummaryMenu : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_mission_summary";
    static constexpr const char* kStarSprite = "summary_stars";
    static constexpr const char* kShowSound = "mission_summary_show";
    static constexpr float kStepSeconds = 0.4f;
    // Icons lie this far apart when the star sprite has no "bounds" child.
    static constexpr float kDefaultIconSpacing = 69.0f;
    // A row without icons shows its label at this alpha.
    static constexpr float kEmptyRowAlpha = 0.4f;

    // Rows then the territory, the gain, the prompt; then waiting for the close.
    enum class Step : int32_t
    {
        Rows = 0,
        Gain = 1,
        Prompt = 2,
        Waiting = 3
    };
    enum Row : size_t
    {
        Objectives,
        MasterLoot,
        Casualties,
        Total,
        RowCount
    };
    struct IconRow
    {
        MenuItem* label = nullptr;
        MenuItem* panel = nullptr;
        std::vector<std::shared_ptr<MissionInfoIcon>> icons;
    };

    // The world comes from the components when they are the game's.
    MissionSummaryMenu(MenuComponents* components, const MissionSummaryView& values);
    ~MissionSummaryMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // False unless the label exists and is hidden; otherwise shows the label and the panel (with
    // the show sound unless skipping).
    bool RevealRow(MenuItem* label, MenuItem* panel);
    // The mission's stars minus its casualties.
    int32_t MissionTotal() const;

    World* world = nullptr;
    const EncounterProgress* record = nullptr;
    std::shared_ptr<MissionSummaryMenuSub> sub;
    Texture background;
    bool skipping = false;
    float stepTimer = kStepSeconds;
    Step step = Step::Rows;
    int32_t oldBest = 0;
    MissionSummaryView values;
    IconRow rows[RowCount];
    MenuItem* totalLine = nullptr;
    fpVector2 iconSpacing{kDefaultIconSpacing, kDefaultIconSpacing};

private:
    void BuildIcons();
    void RunStep();
    void ShowTerritory();
    void ShowGain();
    void PlaceRows(float dt);
    void PlaySound();
};

} // namespace qrn
