/*
 * Runs the follow buttons as a small state machine: idle, claim recorded, popup open. The
 * constructor finds the layout's parts, sets the check marks from the saved claims and wires the
 * buttons. A press reaches OnFollowButton, which stores the claim and calls ShowClaimPopup; the
 * popup's answer brings the bar back to idle. Regained window focus calls ShowClaimPopup too, and
 * its state test decides whether there is anything to show.
 */
#include "Game/Hud/Menus/SocialMediaBar.h"

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Mission/MenuDefinition.h"

namespace qrn {

namespace {

constexpr float kSocialPopupNoCountdown = -1.0f;

std::string SocialText(const char* key)
{
    // With no localization handler, or a key it does not have, the text is empty.
    const LocalizationHandler* localization = LocalizationHandler::GetInstance();
    return localization != nullptr && localization->HasString(key) ? localization->GetString(key) : std::string();
}

} // namespace

SocialMediaBar::SocialMediaBar(MenuComponents* components_, MenuItem* parent_, const MenuItemDescription& description,
                               const SpriteRef& sprite_)
    : MenuItem(components_, parent_, description, sprite_, kMenuItemNeverFocus)
{
    // The casts and lookups give null for parts the layout lacks; the code below tests each before
    // using it.
    title = dynamic_cast<Label*>(FindChild("label_social_hats_title"));
    buttonTwitter = dynamic_cast<Button*>(FindChild("button_twitter"));
    buttonFacebook = dynamic_cast<Button*>(FindChild("button_facebook"));
    buttonYoutube = dynamic_cast<Button*>(FindChild("button_youtube"));
    checkTwitter = FindChild("panel_twittercheck");
    checkFacebook = FindChild("panel_facebookcheck");
    checkYoutube = FindChild("panel_youtubecheck");
    if (title != nullptr)
        title->SetTextKey(kTitleKey);

    // Without a "default" row the addresses stay empty and the buttons still work.
    const MenuDefinition* definition = TableOf<MenuDefinition>().Find("default");
    const struct
    {
        const char* channel;
        Button* button;
        MenuItem* check;
        mapped_const_string_ref address;
    } channels[] = {
        {"Twitter", buttonTwitter, checkTwitter,
         definition != nullptr ? definition->URLTwitter : mapped_const_string_ref()},
        {"Youtube", buttonYoutube, checkYoutube,
         definition != nullptr ? definition->URLYoutube : mapped_const_string_ref()},
        {"Facebook", buttonFacebook, checkFacebook,
         definition != nullptr ? definition->URLFacebook : mapped_const_string_ref()},
    };
    // This table lives only as long as the constructor, so each handler copies the strings and the
    // check pointer instead of referring to its entry.
    for (const auto& entry : channels) {
        if (entry.button == nullptr)
            continue;
        if (entry.check != nullptr)
            entry.check->hidden = !IsClaimed(entry.channel);
        // The bar owns its buttons, so they never outlive it.
        entry.button->onActivate = [this, channel = std::string(entry.channel), address = entry.address.str(),
                                    check = entry.check] {
            // Presses are dropped until the current claim is answered, so two claims never share
            // pendingCheck and claimState.
            if (claimState == kIdle)
                OnFollowButton(channel, address, check);
        };
    }
    if (SystemEvents* events = SystemEvents::GetInstance())
        connections.push_back(events->FocusGained.Connect([this] { ShowClaimPopup(); }));
}

SocialMediaBar::~SocialMediaBar()
{
    // The handlers behind these connections capture this, so they are let go before the members
    // are destroyed.
    connections.clear();
}

void SocialMediaBar::Update(const FrameParams&) {}

bool SocialMediaBar::IsClaimed(const std::string& channel)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    const std::string key = ClaimSetting(channel);
    // A setting that is not declared counts as unclaimed and its value is not asked for.
    return settings != nullptr && settings->HasSetting(key) && settings->GetBool(key);
}

void SocialMediaBar::OnFollowButton(const std::string& channel, const std::string&, MenuItem* check)
{
    pendingCheck = nullptr;
    SettingsHandler* settings = SettingsHandler::GetInstance();
    const std::string key = ClaimSetting(channel);
    // A channel already claimed or not declared ends here with the state still idle, so no popup
    // appears.
    if (settings == nullptr || !settings->HasSetting(key) || settings->GetBool(key))
        return;
    settings->SetValue(key, Variant(true));
    pendingCheck = check;
    // Must be set before ShowClaimPopup runs, which returns at once in any other state.
    claimState = kClaimRecorded;
    // A failed save keeps the flag dirty, so a later save writes the claim.
    settings->SaveIfDirty();
    ShowClaimPopup();
}

void SocialMediaBar::ShowClaimPopup()
{
    // Focus can come back at any time; without this test it would show a popup with no claim
    // behind it.
    if (claimState != kClaimRecorded)
        return;
    if (pendingCheck != nullptr) {
        pendingCheck->hidden = false;
        pendingCheck = nullptr;
    }
    // The state moves on before the popup is queued, so a further call finds no recorded claim and
    // cannot queue a second one.
    claimState = kPopupOpen;
    PopupQueue* queue = PopupQueue::GetGlobal();
    if (queue == nullptr) {
        // Nothing can answer a popup that was never queued.
        claimState = kIdle;
        return;
    }
    const std::shared_ptr<BasicPopup> popup =
        queue->ShowPopupMessage(SocialText(kPopupText), SocialText(kPopupTitle), kSocialPopupNoCountdown);
    connections.push_back(popup->answer.Connect([this](int answer) { OnClaimPopupClosed(answer); }));
}

void SocialMediaBar::OnClaimPopupClosed(int)
{
    // Any answer will do: the popup only informs, and closing it frees the buttons.
    claimState = kIdle;
}

} // namespace qrn
