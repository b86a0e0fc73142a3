#pragma once
// A user interface that shows nothing and never pauses, with a popup queue and notifications the
// test reads; tests derive from it to record the calls they look at.
#include <functional>

#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/NullPresentation.h"

namespace qrn::test {

class QuietUserInterface : public IUserInterface
{
public:
    void Init(SpaceGame&, Simulator&) override {}
    void Update(const FrameTime&) override {}
    bool HandleInput(UserInput&) override { return false; }
    void PrepareBackdrop(RenderContext&) override {}
    void Draw(RenderContext&) override {}
    bool IsModalOpen() const override { return false; }
    bool CanOpenPauseMenu() const override { return false; }
    void TogglePauseMenu() override {}
    void OpenDifficultyMenu(std::function<void()>) override {}
    bool IsBattleMenuOpen() const override { return false; }
    bool GetBackdrop() const override { return false; }
    PopupQueue& GetPopups() override { return popups; }
    NotificationSink& GetNotifications() override { return notifications; }

    PopupQueue popups;
    RecordingNotifications notifications;
};

} // namespace qrn::test
