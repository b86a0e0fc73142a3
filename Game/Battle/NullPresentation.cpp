#include "Game/Battle/NullPresentation.h"

#include "Framework/Code/Common/Core/Archive.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/World/World.h"

namespace qrn {

void NullCutscenePlayer::Update(const FrameTime&)
{
    if (ended_)
        return;
    ended_ = true;
    finished.Raise();
}

void NullSpaceGame::Save(OutputArchive& archive) const
{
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
    session_->soundRequests.clear();
    playedSounds.insert(playedSounds.end(), lastFrameSounds.begin(), lastFrameSounds.end());
}

void NullUserInterface::Update(const FrameTime&)
{
    while (std::shared_ptr<AbstractPopup> oldest = popups.GetOldest()) {
        if (auto popup = std::dynamic_pointer_cast<BasicPopup>(oldest)) {
            popup->chosen = 0;
            shownPopups.push_back(popup);
        }
        oldest->Close();
        popups.RemovePopup(oldest);
    }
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
