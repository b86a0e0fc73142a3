#pragma once
// After a mission: where the experience came from (objectives, loot, the difficulty bonus), the
// total and each member's share, revealed line by line, then every member's bar counted up. A
// member reaching a level plays the level-up and the ability menu opens for the new level; the
// count goes on once it has closed. Accept, back or "skip" reveals the lines at once, or finishes
// the counted row; once the "continue" prompt shows, back or the prompt closes the screen.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class ExperienceMenuSub;
class Label;
class World;

class ExperienceMenu : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_experience";
    static constexpr const char* kExperienceName = "upgrades";
    static constexpr const char* kShowSound = "mission_summary_show";
    static constexpr const char* kLevelSound = "gain_level";
    static constexpr const char* kLevelEffect = "xp_levelup";
    static constexpr const char* kLevelAnimation = "level_up";
    static constexpr float kLineSeconds = 0.4f;
    // The bonus line is dimmed to this when there is no bonus.
    static constexpr float kNoBonusAlpha = 0.4f;

    enum class Phase : int32_t
    {
        Reveal = 0,
        Count = 1,
        LevelUp = 2,
        AbilityOpen = 3,
        Prompts = 4,
        Waiting = 5
    };
    enum Line : size_t
    {
        Objective,
        Loot,
        DifficultyBonus,
        TotalLine,
        Share,
        LineCount
    };
    struct SummaryLine
    {
        MenuItem* label = nullptr;
        Label* value = nullptr;
        MenuItem* icon = nullptr;
    };

    // Makes the ability menu for a member reaching a level: (member name, the points of the new
    // level, the level reached so far). The menu it returns is shown alone until it is closed;
    // null shows none.
    using AbilityMenuOpener =
        std::function<std::shared_ptr<Menu>(const std::string& member, int32_t experience, int32_t level)>;

    ExperienceMenu(MenuComponents* components, World* world, int32_t objective, int32_t loot, int32_t bonus);
    ~ExperienceMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    void RevealLine(const SummaryLine& line);
    // The first row ready to level; it starts its level-up. False when none is.
    bool FindLevelUp();
    // The total shared by every member of the party; 0 for an empty party.
    static int32_t ShareOf(int32_t total, size_t partySize);

    AbilityMenuOpener abilityMenuOpener;
    World* world = nullptr;
    Texture background;
    std::shared_ptr<ExperienceMenuSub> sub;
    std::shared_ptr<Menu> abilityMenu;
    int32_t levellingRow = -1;
    bool skipping = false;
    float timer = kLineSeconds;
    Phase phase = Phase::Reveal;
    SummaryLine lines[LineCount];
    MenuItem* totalLinePanel = nullptr;

private:
    void RunPhase(float dt, float nextDelay);
    void PlaySound(const char* cue);
};

} // namespace qrn
