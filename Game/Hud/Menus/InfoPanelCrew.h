#pragma once
// The crew member's information panel: the common panel plus attribute icons, experience figures
// and the member's ability menu, which takes over input, update and drawing while it is open.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Game/Hud/Menus/InfoPanel.h"

namespace qrn {

class GameSession;
class Menu;

// What the crew panel shows of a member besides the common texts.
struct CrewStats
{
    int32_t hitPoints = 0;
    int32_t movement = 0;
    int32_t rangedBase = 0;
    int32_t rangedExtra = 0;
    int32_t meleeBase = 0;
    int32_t meleeExtra = 0;
    std::string classKey;
    int32_t level = 0;
    int32_t points = 0;
    // The threshold of the next level; 0 when out of range.
    int32_t nextThreshold = 0;
    bool atMaximum = false;
};

// "<class> - Level <level>": the class line of a crew member.
std::string CrewClassText(const std::string& classKey, int32_t level);
// "Highest level" at the maximum, else "Next level: <threshold>".
std::string CrewNextLevelText(bool atMaximum, int32_t nextThreshold);

class InfoPanelCrew : public InfoPanel
{
public:
    using SubMenuFactory = std::function<std::shared_ptr<Menu>(const std::string& memberName)>;

    InfoPanelCrew(std::string_view layoutName, MenuComponents* components, GameSession* session);
    ~InfoPanelCrew() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;
    bool HasSubMenu() const override { return subMenu != nullptr; }
    void OpenSubMenu() override;

    void SetStats(const CrewStats& stats);
    void ClearStats();

    std::string memberName;
    GameSession* session = nullptr;
    MenuItem* attributesPanel = nullptr;
    MenuItem* abilitiesPanel = nullptr;
    MenuItem* xpIcon = nullptr;
    MenuItem* xpIconSmall = nullptr;
    Label* expLabel = nullptr;
    Label* expNextLabel = nullptr;
    std::vector<InfoPanelAttributeEntry> attributes;
    // Makes the member's ability menu; the member's own ability menu unless replaced.
    SubMenuFactory makeSubMenu;
    std::shared_ptr<Menu> subMenu;
};

} // namespace qrn
