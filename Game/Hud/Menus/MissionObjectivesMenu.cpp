/*
 * Shows the objectives list and the mission briefing as one menu. Both are separate screens held
 * as members, so this class passes input, update and drawing to each itself. The briefing's
 * prompts come back through its three callbacks: accept and cancel run the owner's callback and
 * then ask to close, while a difficulty change only runs the owner's callback.
 */
#include "Game/Hud/Menus/MissionObjectivesMenu.h"

#include <vector>

#include "Game/Hud/Menus/MissionDescriptionScreen.h"
#include "Game/Hud/Menus/MissionObjectivesScreen.h"

namespace qrn {

MissionObjectivesMenu::MissionObjectivesMenu(MenuComponents* components_, GameSession* session_)
    : Menu(components_, 0), session(session_)
{
    objectives =
        std::make_shared<MissionObjectivesScreen>(components_, nullptr, session_, std::vector<ObjectiveState>());
    description = std::make_shared<MissionDescriptionScreen>(session_, components_,
                                                             MissionDescriptionScreen::kObjectivesMode, nullptr);
    description->acceptCallback = [this] { Accept(); };
    description->cancelCallback = [this] { Cancel(); };
    description->infoCallback = [this] { ChangeDifficulty(); };
}

MissionObjectivesMenu::~MissionObjectivesMenu() = default;

void MissionObjectivesMenu::Accept()
{
    // The callback may replace this menu with the next one.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    if (acceptCallback)
        acceptCallback();
    RequestClose();
}

void MissionObjectivesMenu::Cancel()
{
    // As in Accept, self keeps the menu alive until RequestClose has run; shared_from_this needs
    // the menu to be held by a shared_ptr.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    if (cancelCallback)
        cancelCallback();
    RequestClose();
}

void MissionObjectivesMenu::ChangeDifficulty()
{
    if (difficultyCallback)
        difficultyCallback();
}

bool MissionObjectivesMenu::HandleInput(UserInput& input)
{
    // A prompt can run Accept or Cancel from inside the briefing's HandleInput, and the owner may
    // then drop this menu; self keeps both screens until that call has returned.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    objectives->HandleInput(input);
    description->HandleInput(input);
    // Nothing under the briefing sees input while it is open.
    return true;
}

void MissionObjectivesMenu::Update(const FrameParams& params)
{
    objectives->Update(params);
    description->Update(params);
}

void MissionObjectivesMenu::Draw(RenderContext& context)
{
    description->Draw(context);
    objectives->Draw(context);
}

} // namespace qrn
