#pragma once
// The prompt strip under the mission objectives: back, change the difficulty, and go on to the
// loadout. The owner fills the three callbacks; the strip never closes itself. While a
// conversation runs it is hidden and takes no input.
#include <functional>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class GameSession;
class IndicatorBar;

class MissionObjectivesPrompts : public Menu
{
public:
    static constexpr const char* kLayout = "Menus/game_menus";
    static constexpr const char* kRoot = "menu_talk_bottom";
    static constexpr const char* kBar = "indicatorbar_bot";

    MissionObjectivesPrompts(MenuComponents* components, GameSession* session);
    ~MissionObjectivesPrompts() override;

    // Back the way the strip's back prompt does, also when the strip did not take the key.
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;

    std::function<void()> acceptCallback;
    std::function<void()> cancelCallback;
    std::function<void()> infoCallback;
    IndicatorBar* bar = nullptr; // "indicatorbar_bot", a child; may be null
    GameSession* session = nullptr;

private:
    bool ConversationActive() const;
};

} // namespace qrn
