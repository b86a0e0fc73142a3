#pragma once
// The state that plays one cutscene and then moves on. Whoever asks for it names the cutscene in
// "Cutscene.Name" and the state that follows in "Cutscene.SystemState"; both are read once and fall
// back to their defaults, so the start-up sequence plays "Intro" and then opens the front end. A
// name that finds no cutscene asks for the successor at once.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"

namespace qrn {

class CutscenePlayer;

class Intro : public StateSurface
{
public:
    Intro(StateSwitchCallback callback, SystemComponents* components);
    ~Intro() override;

    static std::unique_ptr<StateSurface> Create(const StateSwitchCallback& callback, SystemComponents* components);

    void OnCutsceneFinished();
    bool HandleInput(UserInput& input) override;
    void Update(const FrameParams& params) override;
    void Draw(RenderContext& context) override;

    CutscenePlayer* GetPlayer() const { return player_.get(); }
    // What "Debug.DumpUi" prints at the next update: "cutscene <name> loading|playing|done
    // prompt=shown|hidden" for a sprite cutscene (keys reach it only while it is playing; the skip
    // action skips only while the prompt shows), nothing for another player.
    std::vector<std::string> DumpUi() const;

    static constexpr const char* kNameSetting = "Cutscene.Name";
    static constexpr const char* kNextStateSetting = "Cutscene.SystemState";

private:
    std::vector<EventConnection> connections_;
    std::unique_ptr<CutscenePlayer> player_;
    StateSwitchCallback callback_;
};

} // namespace qrn
