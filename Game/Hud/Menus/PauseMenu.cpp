/*
 * Runs the pause menu: a column of buttons beside a panel that is either the mission name or the
 * objectives screen. The constructor creates exactly one of sub and objectives, and input, update,
 * drawing and the intro go to the one that exists. Buttons either call a request callback set by
 * the owner or put a question into the popup queue, whose answer comes back later through a
 * connected method. Only a yes raises the event that ends the mission or leaves for the front end.
 */
#include "Game/Hud/Menus/PauseMenu.h"

#include <cmath>
#include <limits>
#include <string>

#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/FrameworkConstants.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/Menus/MenuColumn.h"
#include "Game/Hud/Menus/MissionHeader.h"
#include "Game/Hud/Menus/MissionObjectivesScreen.h"
#include "Game/Hud/UserInterface.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

constexpr const char* kEvacStep = "evac";
constexpr const char* kVictoryStep = "victory";
// No countdown on the questions.
constexpr float kNoCountdown = -1.0f;

// The battle's live objective states, copied for the list.
std::vector<ObjectiveState> LiveObjectives(World& world)
{
    // Null entries are left out, so the result can be shorter than the world's own list.
    std::vector<ObjectiveState> states;
    for (const ObjectiveState* state : world.GetObjectives())
        if (state != nullptr)
            states.push_back(*state);
    return states;
}

} // namespace

MinutesSeconds SplitTimeSinceSave(double seconds)
{
    // The upper limit keeps the casts below within int32_t, and it catches infinity, for which
    // fmod would give NaN.
    constexpr double kLargest = static_cast<double>(std::numeric_limits<int32_t>::max());
    // Written so that NaN falls to 0 as well.
    if (!(seconds > 0.0))
        seconds = 0.0;
    else if (seconds > kLargest)
        seconds = kLargest;
    // Fractions are dropped: 125.9 seconds give 2 minutes and 5 seconds.
    return MinutesSeconds{static_cast<int32_t>(seconds / 60.0), static_cast<int32_t>(std::fmod(seconds, 60.0))};
}

// ---- The panel outside a mission ----

PauseMenuSub::PauseMenuSub(MenuComponents* components_, const EncounterDefinition* encounter)
    : Menu(components_, kLayout, kRoot)
{
    missionName = dynamic_cast<Label*>(FindChild(kNameLabel));
    if (missionName == nullptr)
        return;
    if (encounter != nullptr)
        missionName->SetTextKey(encounter->LocalizedNameId.str());
    else
        missionName->hidden = true;
}

PauseMenuSub::~PauseMenuSub() = default;

// ---- The menu ----

PauseMenu::PauseMenu(GameUIComponents* components_, PauseMenuPanel panel)
    : DynamicMenu(components_, kLayout, kRoot), world(components_ != nullptr ? components_->world : nullptr)
{
    // A missing world or session counts as no demo, so the items and exit buttons are then present
    // and the demo help button is not.
    const GameSession* session = world != nullptr ? world->gameSession : nullptr;
    const bool demo = session != nullptr && session->demo;
    const EncounterDefinition* encounter = world != nullptr ? world->encounter.get() : nullptr;
    // Read at activation: the owner sets the requests after construction.
    if (!demo)
        AddButton(kItemsKey, [this] {
            if (itemsRequested)
                itemsRequested();
        });
    AddButton(kOptionsKey, [this] {
        if (optionsRequested)
            optionsRequested();
    });
    if (demo)
        AddButton(kDemoHelpKey, [this] {
            if (demoHelpRequested)
                demoHelpRequested();
        });
    const std::shared_ptr<CompoundButton> mission = AddButton(kAbortKey, [this] { ConfirmEndMission(); });
    missionButton = mission.get();
    // The test is made once, when the menu is built; ConfirmEndMission does not repeat it.
    missionButton->disabled = !MissionCanEnd();
    // SkipsTutorial wins when both flags are set. ConfirmEndMission tests them in the same order,
    // so the button's text and the question agree; keep the two in step.
    if (encounter != nullptr && encounter->SkipsTutorial)
        missionButton->SetTextKey(kSkipTutorialKey);
    else if (encounter != nullptr && encounter->CanRestart)
        missionButton->SetTextKey(kRestartKey);
    if (!demo)
        AddButton(kExitKey, [this] { ConfirmExitToMenu(); });
    if (auto* bar = dynamic_cast<IndicatorBar*>(FindChild(kBar)))
        SetBackEntryOnly(*bar, [this] { RequestClose(); });
    if (IsSmallScreenLayout())
        verticalOffset = static_cast<float>(HudMenuSettings().SmallScreenMenuPauseOffset);
    // Comes after the last button and the offset are set, so that this layout pass covers them
    // all.
    Relayout();
    if (panel == PauseMenuPanel::Objectives) {
        GameSession* live = world != nullptr ? world->gameSession : nullptr;
        objectives = std::make_shared<MissionObjectivesScreen>(
            components_, encounter, live, world != nullptr ? LiveObjectives(*world) : std::vector<ObjectiveState>());
    } else {
        sub = std::make_shared<PauseMenuSub>(components_, encounter);
    }
}

PauseMenu::~PauseMenu()
{
    // These connections tie popup answers to this object, so they are released before any member
    // is destroyed.
    answerConnections.clear();
}

// Ending is allowed only in the Battle phase of an encounter that is not of type Bar, and only
// while no unfinished evac or victory step is in the sequence queue. A missing world or encounter
// gives false, which leaves the mission button disabled.
bool PauseMenu::MissionCanEnd() const
{
    if (world == nullptr || world->encounterPhase != EncounterState::Battle || world->encounter == nullptr)
        return false;
    if (world->encounter->MissionType == MissionType::Bar)
        return false;
    return FindUnfinishedStep(world->sequenceQueue, kEvacStep) == nullptr &&
           FindUnfinishedStep(world->sequenceQueue, kVictoryStep) == nullptr;
}

CompoundButton* PauseMenu::FindButton(const std::string& textKey) const
{
    // The key moves onto the inner label with the first update.
    for (const std::shared_ptr<CompoundButton>& button : buttons) {
        const std::shared_ptr<Label> inner = button->innerLabel.lock();
        // Both places are compared, so the lookup works before and after the key has moved. The
        // returned pointer is borrowed from the buttons list.
        if (button->textKey == textKey || (inner != nullptr && inner->textKey == textKey))
            return button.get();
    }
    return nullptr;
}

bool PauseMenu::HandleInput(UserInput& input)
{
    // While the menu closes, input is reported as taken but nothing acts on it.
    if (IsClosing())
        return true;
    // Holds the menu until the function returns, since a close or a button's callback may drop the
    // owner's last reference. The call needs the menu to be owned by a shared_ptr already.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    if (input.IsPressed("menu_pause") || input.IsPressed("menu_cancel")) {
        RequestClose();
        return true;
    }
    // The panel's result is ignored, so the menu's own buttons are offered the same input
    // afterwards.
    if (sub != nullptr)
        sub->HandleInput(input);
    else if (objectives != nullptr)
        objectives->HandleInput(input);
    return Menu::HandleInput(input);
}

void PauseMenu::Update(const FrameParams& params)
{
    const std::shared_ptr<MenuItem> self = shared_from_this();
    DynamicMenu::Update(params);
    if (sub != nullptr) {
        sub->Update(params);
        return;
    }
    if (objectives == nullptr)
        return;
    // The mission's title stays hidden while the ships dock and the crew boards.
    if (objectives->header != nullptr && objectives->header->headerLabel != nullptr && world != nullptr)
        objectives->header->headerLabel->hidden =
            world->encounterPhase == EncounterState::Docking || world->encounterPhase == EncounterState::Boarding;
    // Runs after the header's hidden flag is set, so the panel updates with the flag for the
    // current phase.
    objectives->Update(params);
}

void PauseMenu::RequestClose()
{
    // A repeated request returns before the cue, so the cancel sound is not played again for the
    // same closing.
    if (closed || IsClosing())
        return;
    PlayMenuCancelCue(components);
    DynamicMenu::RequestClose();
}

void PauseMenu::DrawPanel(RenderContext& context)
{
    if (sub != nullptr)
        sub->Draw(context);
    else if (objectives != nullptr)
        objectives->Draw(context);
}

void PauseMenu::PlayIntro()
{
    if (HasAnimation("intro"))
        PlaySegment(false, "intro");
    if (sub != nullptr) {
        if (sub->HasAnimation("intro"))
            sub->PlaySegment(false, "intro");
    } else if (objectives != nullptr) {
        objectives->PlayIntro();
    }
}

PopupQueue* PauseMenu::Popups() const
{
    // The queue of the game's user interface comes first; the global queue serves when the
    // components are of another type or have no user interface. The result may be null, which Ask
    // tests for.
    if (const auto* game = dynamic_cast<const GameUIComponents*>(components))
        if (game->userInterface != nullptr)
            return &game->userInterface->GetPopups();
    return PopupQueue::GetGlobal();
}

// Shows the question and returns at once; the answered method runs when the popup reports its
// answer. Without a queue nothing is shown and the method is not called, so the action in question
// does not happen.
void PauseMenu::Ask(const std::string& title, const std::string& text, void (PauseMenu::*answered)(int))
{
    PopupQueue* queue = Popups();
    if (queue == nullptr)
        return;
    const std::shared_ptr<BasicPopup> question = queue->ShowPopupQuestion(title, text, kNoCountdown);
    answerConnections.push_back(question->answer.Connect(this, answered));
}

void PauseMenu::ConfirmEndMission()
{
    const EncounterDefinition* encounter = world != nullptr ? world->encounter.get() : nullptr;
    if (encounter != nullptr && encounter->SkipsTutorial) {
        Ask(Localize("popup_skip_tutorial_title"), Localize("popup_skip_tutorial_text"),
            &PauseMenu::OnEndMissionAnswer);
    } else if (encounter != nullptr && encounter->CanRestart) {
        Ask(Localize("popup_confirm_restart_mission_title"), Localize("popup_confirm_restart_mission_text"),
            &PauseMenu::OnEndMissionAnswer);
    } else {
        const GameSession* session = world != nullptr ? world->gameSession : nullptr;
        // The cost is only quoted in the question here, not deducted. It reads 0 without a session
        // or its persistent data.
        const int32_t cost =
            session != nullptr && session->persistent != nullptr ? session->GetDifficultyScaledValue() : 0;
        Ask(Localize("popup_confirm_abort_mission_title"),
            FormatLocalized("popup_confirm_abort_mission_text", std::to_string(cost)), &PauseMenu::OnEndMissionAnswer);
    }
}

void PauseMenu::OnEndMissionAnswer(int answer)
{
    if (answer != kYes)
        return;
    // Listeners of the event may release the menu, so this reference keeps it valid for the
    // RequestClose call below. Locking the weak pointer gives null where shared_from_this would
    // throw if no shared_ptr owns the menu.
    const std::shared_ptr<MenuItem> self = weak_from_this().lock();
    // The battle's encounter code decides what ending means for this encounter.
    LogLine(LogCategory::General, LogHandler::LevelNotice, "Pause menu: end-mission request");
    if (world != nullptr)
        world->onRestartEncounter.Raise();
    RequestClose();
}

void PauseMenu::ConfirmExitToMenu()
{
    const GameSession* session = world != nullptr ? world->gameSession : nullptr;
    // The play time since the last save is the difference of two clock values: a SaveClock of 4000
    // and a playTimeAtSave of 3875 give 125 seconds, shown as 2 minutes and 5 seconds. A negative
    // difference is shown as 0 and 0.
    const double played = session != nullptr && session->persistent != nullptr
                              ? session->persistent->Summary.SaveClock - session->playTimeAtSave
                              : 0.0;
    const MinutesSeconds since = SplitTimeSinceSave(played);
    Ask(Localize("popup_confirm_exit_to_menu_title"),
        FormatLocalized("popup_confirm_exit_to_menu_text", std::to_string(since.minutes),
                        std::to_string(since.seconds)),
        &PauseMenu::OnExitAnswer);
}

void PauseMenu::OnExitAnswer(int answer)
{
    // Any other answer leaves the menu open and the game as it was.
    if (answer != kYes)
        return;
    // The in-game state leaves for the front end; this menu stays until it does.
    if (GameEvents* events = GameEvents::GetInstance())
        events->leaveToFrontEnd.Raise();
}

} // namespace qrn
