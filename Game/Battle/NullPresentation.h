#pragma once
// The parts above the battle for runs without them (headless tests, the program before its menus
// and renderer exist): nothing is drawn, the HUD never pauses, a cutscene ends on its first update,
// the space map keeps only its state record, popups are answered at once, and the audio, popups and
// notifications keep what was asked of them so that tests can read it.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/UI/NotificationSink.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Persistence/GameSession.h"
#include "Game/World/SpaceGameState.h"

namespace qrn {

class NullVisualizer : public IVisualizer
{
public:
    void CreateRenderResources() override {}
    void Update(const FrameTime&) override {}
    void Draw(RenderContext&) override {}
};

// Keeps the texts of the notifications it was asked to show.
class RecordingNotifications : public NotificationSink
{
public:
    void ShowText(const std::string& text) override { texts.push_back(text); }
    void ShowTexture(const std::string& texture, float, float) override { textures.push_back(texture); }

    std::vector<std::string> texts;
    std::vector<std::string> textures;
};

// A dialogue box that reads nothing out: once the box would open (the camera at the step's target,
// the active unit not walking) it answers each line with response 0 after `answerSteps` steps, and
// keeps the text keys of the lines it showed.
class RecordingTalkUI : public ITalkUI
{
public:
    static constexpr std::int32_t kAnswerSteps = 20;

    void Reset() override;
    // Open from the first line shown until the conversation ends.
    bool IsOpen() const override { return shownDialog_ >= 0; }
    void Update(World& world);

    std::int32_t answerSteps = kAnswerSteps;
    std::vector<std::string> shownLines;
    std::int32_t resets = 0;

private:
    std::int32_t shownDialog_ = -1;
    std::int32_t shownLine_ = -1;
    std::int32_t waited_ = 0;
};

class NullUserInterface : public IUserInterface
{
public:
    explicit NullUserInterface(World& world) : world_(&world) {}

    void Init(SpaceGame&, Simulator&) override {}
    // Answers every queued popup with its button 0, oldest first, and keeps it in shownPopups; the
    // dialogue box answers its lines.
    void Update(const FrameTime& timing) override;
    // Writes the roam's steering from the direction keys while no encounter runs, as the HUD does;
    // takes nothing.
    bool HandleInput(UserInput& input) override;
    void PrepareBackdrop(RenderContext&) override {}
    void Draw(RenderContext&) override {}
    bool IsModalOpen() const override { return false; }
    // Only the space map stands in the way: there are no menus.
    bool CanOpenPauseMenu() const override;
    // There is no menu to open; counted.
    void TogglePauseMenu() override { ++pauseMenuRequests; }
    // Chosen at once: the campaign keeps its difficulty.
    void OpenDifficultyMenu(std::function<void()> chosen) override { chosen(); }
    bool IsBattleMenuOpen() const override { return false; }
    bool GetBackdrop() const override { return false; }
    PopupQueue& GetPopups() override { return popups; }
    NotificationSink& GetNotifications() override { return notifications; }
    // Kept for reading back; nothing answers them.
    void OpenBuyMenu(BuyMenuRequest request) override { buyRequests.push_back(std::move(request)); }
    void ShowButtonPrompts(const std::vector<ButtonPrompt>& shown) override
    {
        prompts = shown;
        promptPoint.reset();
    }
    void ShowButtonPromptsAt(const std::vector<ButtonPrompt>& shown, const fpVector2& point) override
    {
        prompts = shown;
        promptPoint = point;
    }

    ITalkUI* GetTalkUI() override { return &talk; }
    // The dialogue box's part of the update.
    void UpdateTalk() { talk.Update(*world_); }

    std::vector<BuyMenuRequest> buyRequests;
    std::vector<ButtonPrompt> prompts;
    std::optional<fpVector2> promptPoint;

    PopupQueue popups;
    std::vector<std::shared_ptr<BasicPopup>> shownPopups;
    RecordingNotifications notifications;
    RecordingTalkUI talk;
    int pauseMenuRequests = 0;

private:
    World* world_;
};

class NullCutscenePlayer : public CutscenePlayer
{
public:
    using CutscenePlayer::CutscenePlayer;

    void Update(const FrameTime&) override;
    void Draw(RenderContext&) override {}
    bool HandleInput(UserInput&) override { return false; }

private:
    bool ended_ = false;
};

class NullSpaceGame : public SpaceGame
{
public:
    // Block version 0, then the state record.
    void Save(OutputArchive& archive) const override;
    void Load(InputArchive& archive) override;
    void EnterCurrentTerritory() override {}
    void CreateRenderResources() override {}
    fpVector2 GetPlayerShipPosition() const override { return {}; }
    fpRect GetCameraVisibleRect() const override { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    bool HasQuestGiverAtCurrentNode() const override { return false; }
    // There are no territories to enter.
    std::string GetStartCutscene() const override { return std::string(); }

    SpaceGameState state;
};

class NullWorldAudio : public IWorldAudio
{
public:
    explicit NullWorldAudio(GameSession& session) : session_(&session) {}

    // Keeps the frame's requests in lastFrameSounds and empties the queue.
    void Update(const FrameTime& timing) override;

    std::vector<SoundRequest> lastFrameSounds;
    // Every request played so far, in order.
    std::vector<SoundRequest> playedSounds;

private:
    GameSession* session_;
};

// Factories of the null parts above.
GamePresentationFactories MakeNullPresentation();

} // namespace qrn
