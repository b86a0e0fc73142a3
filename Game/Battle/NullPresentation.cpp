/*
 * Takes the place of the game's presentation and answers by itself whatever the simulation would
 * wait for: cutscenes end, conversation lines advance and popups are closed with their first
 * choice. On the way it records the sounds, lines and popups, so that they can be looked at
 * afterwards. MakeNullPresentation hands out these parts as factories. The user interface's Update
 * drives the conversation first and the popups after it.
 */
#include "Game/Battle/NullPresentation.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Game/Battle/ConversationSimulator.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/World.h"

namespace qrn {

void NullCutscenePlayer::Update(const FrameTime&)
{
    if (ended_)
        return;
    // Set before the event is raised, so a handler that leads back into Update cannot raise it
    // again.
    ended_ = true;
    finished.Raise();
}

void NullSpaceGame::Save(OutputArchive& archive) const
{
    // Load reads a version before the state, so this number has to be written first.
    archive.WriteVarUInt(0);
    state.Write(archive);
}

void NullSpaceGame::Load(InputArchive& archive)
{
    std::uint32_t version = 0;
    archive.ReadVersion(version);
    state.Read(archive);
}

void NullWorldAudio::Update(const FrameTime&)
{
    lastFrameSounds = std::move(session_->soundRequests);
    // A moved-from vector has no promised content; clearing it makes sure the next update does not
    // take the same requests again.
    session_->soundRequests.clear();
    playedSounds.insert(playedSounds.end(), lastFrameSounds.begin(), lastFrameSounds.end());
}

void RecordingTalkUI::Reset()
{
    ++resets;
    // Update ignores negative entry indices, so -1 never equals a real one and the next line
    // counts as new.
    shownDialog_ = -1;
    shownLine_ = -1;
    waited_ = 0;
}

void RecordingTalkUI::Update(World& world)
{
    SequenceConversation* step = FindActiveConversation(world.sequenceQueue);
    if (step == nullptr || step->lines.empty())
        return;
    // A hold costs exactly one update: it is cleared here and the conversation goes on with the
    // next call.
    if (step->actionHold) {
        step->actionHold = false;
        return;
    }
    // Without the camera's flights a move that has run its time has arrived.
    const CameraMove& camera = step->camera;
    const bool arrived = (camera.started && camera.elapsed >= camera.duration) ||
                         (camera.to - world.camera.position).Length() <= ConversationSimulator::kBoxOpenDistanceUnits;
    const Actor* active = world.GetActiveActor();
    if (!arrived || (active != nullptr && !active->locomotion.path.points.empty()))
        return;
    if (step->entryIndex < 0 || static_cast<std::size_t>(step->entryIndex) >= step->lines.size())
        return;
    // A change of entry or line restarts the wait and records the text once, however many updates
    // the line stays.
    if (step->entryIndex != shownDialog_ || step->lineIndex != shownLine_) {
        shownDialog_ = step->entryIndex;
        shownLine_ = step->lineIndex;
        waited_ = 0;
        step->earlyAdvance = false;
        const DialogDefinition& dialog = *step->lines[static_cast<std::size_t>(step->entryIndex)];
        if (step->lineIndex >= 0 && static_cast<std::size_t>(step->lineIndex) < dialog.Entries.size())
            shownLines.push_back(dialog.Entries[static_cast<std::size_t>(step->lineIndex)].Text.str());
    }
    // The update that first shows a line already counts: with answerSteps at 3, two calls return
    // here and the third continues.
    if (++waited_ < answerSteps)
        return;
    waited_ = 0;
    if (continueCallback)
        continueCallback(0);
}

void NullUserInterface::Update(const FrameTime&)
{
    UpdateTalk();
    // Answers popups from the oldest on until the queue is empty. The choice is set before Close,
    // and the removal is what lets the loop reach the next popup.
    while (std::shared_ptr<AbstractPopup> oldest = popups.GetOldest()) {
        if (auto popup = std::dynamic_pointer_cast<BasicPopup>(oldest)) {
            popup->chosen = 0;
            shownPopups.push_back(popup);
        }
        oldest->Close();
        popups.RemovePopup(oldest);
    }
}

bool NullUserInterface::HandleInput(UserInput& input)
{
    iVector2& steering = world_->roamSteering;
    // Reset on every call, so steering does not linger once the phase is no longer Free. Opposite
    // keys held together also give 0.
    steering = {0, 0};
    if (world_->encounterPhase == EncounterState::Free) {
        steering.x = (input.IsDown("move_right") ? 1 : 0) - (input.IsDown("move_left") ? 1 : 0);
        steering.y = (input.IsDown("move_down") ? 1 : 0) - (input.IsDown("move_up") ? 1 : 0);
    }
    return false;
}

bool NullUserInterface::CanOpenPauseMenu() const
{
    return !world_->gameSession->mapOpen;
}

GamePresentationFactories MakeNullPresentation()
{
    GamePresentationFactories factories;
    factories.createSpaceGame = [](GameContext&, GameSession&) { return std::make_unique<NullSpaceGame>(); };
    factories.createVisualizer = [](GameContext&, World&) { return std::make_unique<NullVisualizer>(); };
    factories.createWorldAudio = [](GameContext&, World& world) {
        // The session is dereferenced here, so the world must have one before its audio is
        // created.
        return std::make_unique<NullWorldAudio>(*world.gameSession);
    };
    factories.createUserInterface = [](World& world, GameContext&) {
        return std::make_unique<NullUserInterface>(world);
    };
    factories.createCutscenePlayer = [](GameContext&, const CutsceneDefinition& cutscene) {
        return std::make_unique<NullCutscenePlayer>(std::string(cutscene.Name.c_str()));
    };
    return factories;
}

} // namespace qrn
