#include "Game/Hud/Menus/LanguageSwitch.h"

#include "Framework/Code/Common/Core/Assert.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

namespace {

constexpr float kNoCountdown = -1.0f;

void ClearSwitch(LanguageSwitchState& state)
{
    state.switching = false;
    state.countdown = 0.0f;
    state.pendingLanguage.clear();
    state.loaderNeeded = false;
}

// What ends every switch, whether or not the menu that started it is still there.
void EndSwitch(LanguageSwitchState& state, bool success)
{
    if (success) {
        const LocalizationHandler* localization = LocalizationHandler::GetInstance();
        SettingsHandler* settings = SettingsHandler::GetInstance();
        if (localization != nullptr && settings != nullptr && settings->HasSetting(LanguageSwitch::kLanguageSetting))
            settings->SetValue(LanguageSwitch::kLanguageSetting, Variant(localization->GetLanguage()));
    }
    state.refreshRows = true;
    ClearSwitch(state);
}

} // namespace

bool IsCurrentLanguage(const std::string& name)
{
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr && localization->GetLanguage() == name;
}

LanguageSwitch::LanguageSwitch(LanguageSwitchServices services)
    : services_(std::move(services)), self_(std::make_shared<LanguageSwitch*>(this))
{
    QRN_ASSERT(services_.state != nullptr, "the language switch needs the run's switch state");
}

LanguageSwitch::~LanguageSwitch()
{
    Cancel();
}

void LanguageSwitch::OnLanguageToggle(bool on, const std::string& name)
{
    LanguageSwitchState& state = *services_.state;
    // A nameless language would never start its countdown and keep the switch for good.
    if (!on || name.empty() || state.switching)
        return;
    state.switching = true;
    state.pendingLanguage = name;
    started_ = true;
    loading_ = false;
    if (services_.popups != nullptr) {
        popup_ = services_.popups->CreateNoButton(Localize(kPopupTitle), Localize(kPopupText), kNoCountdown);
        popup_->delay = kPopupMinimumSeconds;
        popup_->closeAtOnce = true;
    }
    state.countdown = kCountdownSeconds;
}

bool LanguageSwitch::Update(float step)
{
    if (IsLoaderShowing()) {
        if (services_.state->loaderNeeded && started_ && !loading_) {
            services_.state->loaderNeeded = false;
            StartLoad();
        }
        indicator_->Update(step);
        return true;
    }
    UpdateCountdown(step);
    return false;
}

void LanguageSwitch::UpdateCountdown(float step)
{
    LanguageSwitchState& state = *services_.state;
    if (!started_ || loading_ || state.countdown <= 0.0f || state.pendingLanguage.empty())
        return;
    state.countdown -= step;
    if (state.countdown > 0.0f)
        return;
    state.countdown = 0.0f;
    ReleasePopup();
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    state.loaderNeeded = localization != nullptr && localization->NeedsFontReload(state.pendingLanguage);
    if (state.loaderNeeded && !indicator_ && services_.makeIndicator)
        indicator_ = services_.makeIndicator();
    if (!state.loaderNeeded || !indicator_) {
        state.loaderNeeded = false;
        StartLoad();
        return;
    }
    // The load starts on the indicator's first frame.
    indicator_->Show();
}

void LanguageSwitch::StartLoad()
{
    LanguageSwitchState& state = *services_.state;
    LocalizationHandler* localization = LocalizationHandler::GetInstance();
    IWorkQueue* queue = services_.completionQueue != nullptr ? services_.completionQueue : GetMainThreadQueue();
    if (localization == nullptr || queue == nullptr) {
        OnLanguageLoaded(false);
        return;
    }
    loading_ = true;
    std::weak_ptr<LanguageSwitch*> self = self_;
    std::shared_ptr<LanguageSwitchState> shared = services_.state;
    localization->LoadLanguage(
        state.pendingLanguage,
        [self, shared](bool success) {
            if (const std::shared_ptr<LanguageSwitch*> menu = self.lock())
                (*menu)->OnLanguageLoaded(success);
            else
                EndSwitch(*shared, success);
        },
        *queue);
}

void LanguageSwitch::OnLanguageLoaded(bool success)
{
    EndSwitch(*services_.state, success);
    if (indicator_)
        indicator_->Close();
    started_ = false;
    loading_ = false;
}

bool LanguageSwitch::IsLoaderShowing() const
{
    return indicator_ && indicator_->IsShowing();
}

void LanguageSwitch::Draw(RenderContext& context)
{
    if (!indicator_)
        return;
    // What the menu queued so far goes out under its own transform first.
    if (context.quadBatch != nullptr)
        context.quadBatch->Flush();
    indicator_->Draw(context);
}

bool LanguageSwitch::TakeRefreshRows()
{
    if (!services_.state->refreshRows)
        return false;
    services_.state->refreshRows = false;
    return true;
}

void LanguageSwitch::Cancel()
{
    if (!started_ || loading_)
        return;
    // The popup goes from the queue at once: a popup menu that comes later (the front end
    // starting again) must not put up the notice of a switch that is over. One that shows it
    // already keeps it for its minimum time.
    if (popup_ && services_.popups != nullptr)
        services_.popups->RemovePopup(popup_);
    ReleasePopup();
    if (indicator_)
        indicator_->Close();
    ClearSwitch(*services_.state);
    started_ = false;
}

void LanguageSwitch::ReleasePopup()
{
    // Answered with no button; it leaves the queue once its minimum time has run out.
    if (popup_)
        popup_->Close();
    popup_.reset();
}

} // namespace qrn
