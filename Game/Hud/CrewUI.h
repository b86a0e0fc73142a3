#pragma once
// The row of crew portraits ("crewui"): one CrewIcon per crew member of the campaign, in the crew
// order, with health, modifier icon, dead look, a shade for units done for the turn and a highlight
// on the active unit. A click asks the battle for that member's unit as the next to act. It only
// shows in the tactics game state.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class BracketIndicator;
class CrewIcon;
class GameUIComponents;
class ParticleManager;
class World;

class CrewUI : public MenuItem
{
public:
    // The layout a portrait is made from.
    static constexpr const char* kIconSpriteName = "crew_icon_wrapper";
    // A member without a unit in the battle.
    static constexpr uint8_t kAbsentShade = 127;
    // The bracket lights up once this many units may still act.
    static constexpr int32_t kReadyUnitsForBracket = 2;

    CrewUI(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
           const SpriteRef& sprite);
    ~CrewUI() override;

    // Children get the input only in the tactics game state.
    bool HandleInput(UserInput& input) override;
    // Builds the portraits when needed and shows each member's state.
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // Places the portraits at iconScale, works out scaleSlack and places the bracket.
    void Relayout();
    // The union of the portraits' screen rectangles; zero without portraits.
    fpRect GetIconBounds() const;
    // The portrait of the campaign's crew member at that place in the crew order was clicked: that
    // member's unit is asked for as the next to act. Nothing without a callback, while the battle
    // stages a step or holds the input, for a place outside the crew order, or without the unit.
    void OnIconClicked(int32_t crewIndex);
    // One line per portrait: "crew <index> <name>[ active][ dead] at=x,y,w,h" (screen rectangle).
    std::vector<std::string> Dump() const;

    // Asks for the unit to act next; installed by the battle.
    std::function<void(Entity::ID)> selectCallback;
    // The current input device; replaceable for tests.
    std::function<DeviceKind()> deviceSource;
    GameUIComponents* gameComponents = nullptr;
    std::shared_ptr<ParticleManager> particles;
    std::vector<CrewIcon*> icons;       // children, not owned; null until built
    std::vector<std::string> iconNames; // the member's name per portrait
    BracketIndicator* bracket = nullptr;
    bool rebuildIcons = true;
    bool bracketClipped = false;
    float iconScale = 1.0f;
    // The extra height the scale leaves above the portraits; the turn banner moves down by it.
    float scaleSlack = 0.0f;
    fpRect keepClearRect;

private:
    bool InTactics() const;
    // The member's unit: the first crew unit aboard made from the member's character.
    Actor* FindMemberUnit(const std::string& name) const;
    // The name of the member at that place of the crew order; empty when none.
    std::string MemberName(size_t crewIndex) const;
    // An empty place gets its portrait; false when the layout has none.
    bool BuildIcon(size_t crewIndex, const std::string& name);
    // Shows the unit's state on the portrait; true when it counts as ready to act.
    bool ShowUnit(CrewIcon& icon, Actor* unit, bool playerTurn, bool changed);

    bool iconLayoutMissingLogged = false;
    // Asked every frame.
    mutable HudMenuSettingsLookup menuSettings_;
};

} // namespace qrn
