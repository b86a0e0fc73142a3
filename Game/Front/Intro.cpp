/*
 * Looks up a cutscene by the name held in the settings, hands input, updates and drawing to a
 * player made for it, and requests the following state when the player's finished event fires.
 * Without a definition or components no player is made and the constructor itself sends that
 * request, so the later methods have to cope with an empty player.
 */
#include "Game/Front/Intro.h"

#include <string>
#include <utility>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Front/GameStartup.h"
#include "Game/Front/SpriteCutscenePlayer.h"
#include "Game/Front/ViewFill.h"

namespace qrn {

Intro::Intro(StateSwitchCallback callback, SystemComponents* components)
    : StateSurface(ViewVisibleArea(0)), callback_(std::move(callback))
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    const std::string name =
        settings != nullptr && settings->HasSetting(kNameSetting) ? settings->GetStringNotify(kNameSetting) : "";
    const CutsceneDefinition* definition =
        name.empty() ? nullptr
                     : TableOf<CutsceneDefinition>().Find(mapped_const_string_ref::InternString(name).c_str());
    // The callback can run here, before the constructor has returned, so it must not rely on a
    // finished Intro.
    if (definition == nullptr || components == nullptr) {
        OnCutsceneFinished();
        return;
    }
    player_ = CreateSpriteCutscenePlayer(*components, *definition);
    connections_.push_back(player_->finished.Connect(this, &Intro::OnCutsceneFinished));
}

Intro::~Intro()
{
    // Members are destroyed in reverse order of declaration, which would take the player before
    // the connections to its event; clearing here turns that round.
    connections_.clear();
    player_.reset();
}

std::unique_ptr<StateSurface> Intro::Create(const StateSwitchCallback& callback, SystemComponents* components)
{
    return std::make_unique<Intro>(callback, components);
}

void Intro::OnCutsceneFinished()
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    const int32_t next = settings != nullptr && settings->HasSetting(kNextStateSetting)
                             ? settings->GetIntNotify(kNextStateSetting)
                             : StateIdOf(GameStateId::Menus);
    if (callback_)
        callback_(StateRequest{StateRequestSwitch, next});
}

bool Intro::HandleInput(UserInput& input)
{
    return player_ ? player_->HandleInput(input) : false;
}

void Intro::Update(const FrameParams& params)
{
    if (player_)
        player_->Update(FrameTime{params.step, params.runningTime, false});
    if (TakeUiDumpRequest())
        PrintUiDump(DumpUi());
}

std::vector<std::string> Intro::DumpUi() const
{
    // The cast gives null both without a player and for another kind of player.
    const auto* sprite = dynamic_cast<const SpriteCutscenePlayer*>(player_.get());
    if (sprite == nullptr)
        return {};
    // A cutscene that has loaded but not started still counts as loading, and done is tested only
    // after that.
    const char* phase = sprite->IsLoading() || !sprite->IsStarted() ? "loading" : sprite->IsDone() ? "done" : "playing";
    const bool prompt = !sprite->IsDone() && sprite->GetPromptTimer() > 0.0f;
    return {"cutscene " + sprite->GetName() + " " + phase + (prompt ? " prompt=shown" : " prompt=hidden")};
}

void Intro::Draw(RenderContext& context)
{
    if (player_)
        player_->Draw(context);
    else
        FillViewArea(context, kOpaqueBlack);
}

} // namespace qrn
