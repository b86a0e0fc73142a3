#pragma once
// The briefing before a mission: the objectives screen over the mission's description, whose
// prompts start the mission (on to the loadout), go back, or change the difficulty. It takes every
// input while open; accepting or going back runs the owner's callback and closes it.
#include <functional>
#include <memory>

#include "Framework/Code/Common/UI/Menu.h"

namespace qrn {

class GameSession;
class MissionDescriptionScreen;
class MissionObjectivesScreen;

class MissionObjectivesMenu : public Menu
{
public:
    MissionObjectivesMenu(MenuComponents* components, GameSession* session);
    ~MissionObjectivesMenu() override;

    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    // The prompts' answers.
    void Accept();
    void Cancel();
    void ChangeDifficulty();

    std::function<void()> acceptCallback;
    std::function<void()> cancelCallback;
    std::function<void()> difficultyCallback;
    std::shared_ptr<MissionObjectivesScreen> objectives;
    std::shared_ptr<MissionDescriptionScreen> description;
    GameSession* session = nullptr;
};

} // namespace qrn
