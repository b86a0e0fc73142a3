#pragma once
// The main menu's follow panel: one button per channel. The first press on a channel records the
// claim in its setting ("FollowClaim." + channel, saved at once), reveals the channel's check mark
// and shows a message popup; while that claim is acknowledged the bar is busy and its buttons do
// nothing. Claims live in the settings, so they outlast the run; the bar declares none itself.
// The channel's address travels with the button but is never opened.
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/UI/MenuItem.h"

namespace qrn {

class Button;
class Label;

class SocialMediaBar : public MenuItem
{
public:
    SocialMediaBar(MenuComponents* components, MenuItem* parent, const MenuItemDescription& description,
                   const SpriteRef& sprite);
    ~SocialMediaBar() override;

    // Changes nothing, and passes nothing on to the children.
    void Update(const FrameParams& params) override;

    bool IsBusy() const { return claimState != 0; }
    // The channel's claim setting when it is declared, else false.
    static bool IsClaimed(const std::string& channel);
    void OnFollowButton(const std::string& channel, const std::string& address, MenuItem* check);
    // Also the window's focus-gained handler: shows the popup of a claim that waits for it.
    void ShowClaimPopup();
    void OnClaimPopupClosed(int answer);

    static std::string ClaimSetting(const std::string& channel) { return kClaimPrefix + channel; }

    enum ClaimState : int
    {
        kIdle = 0,
        kClaimRecorded = 1,
        kPopupOpen = 2,
    };

    Label* title = nullptr;
    Button* buttonTwitter = nullptr;
    Button* buttonFacebook = nullptr;
    Button* buttonYoutube = nullptr;
    MenuItem* checkTwitter = nullptr;
    MenuItem* checkFacebook = nullptr;
    MenuItem* checkYoutube = nullptr;
    MenuItem* pendingCheck = nullptr;
    int claimState = kIdle;
    std::vector<EventConnection> connections;

    static constexpr const char* kClaimPrefix = "FollowClaim.";
    static constexpr const char* kTitleKey = "menu_social_hats_title";
    static constexpr const char* kPopupText = "popup_social_button_text";
    static constexpr const char* kPopupTitle = "popup_social_button_title";
};

} // namespace qrn
