/*
 * Asks for a yes or no to a purchase and reports it through one callback. The constructor fills
 * the layout from the offer and wires the buttons and the bar; the buy action, the buttons and the
 * back prompt all end in Answer, which lets only the first reply through. The information screen
 * is handled, updated and drawn before the menu itself, so it has first claim on input and lies
 * beneath the confirmation.
 */
#include "Game/Hud/Menus/BuyMenu.h"

#include <utility>

#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuActions.h"
#include "Game/Hud/Menus/InfoPanel.h"
#include "Game/Hud/Menus/InfoScreen.h"
#include "Game/Hud/Menus/MenuColumn.h"
#include "Game/Hud/StatusBar.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

void SetLiteral(MenuItem* item, const std::string& text)
{
    if (auto* label = dynamic_cast<Label*>(item))
        label->SetText(text);
}

} // namespace

BuyMenu::BuyMenu(World* world_, MenuComponents* components_, const BuyOffer& offer, std::function<void(bool)> answer)
    : Menu(components_, kLayout, kRoot), answerCallback(std::move(answer)), world(world_)
{
    GameSession* session = world != nullptr ? world->gameSession : nullptr;
    infoScreen = std::make_shared<InfoScreen>(components_, session);
    infoScreen->Show(offer.name);

    SetLiteral(FindChild("label_generic_header"), offer.genericTitle);
    SetLiteral(FindChild("label_header"), offer.title);
    SetLiteral(FindChild("label_description"), offer.body);

    // Taken as a shared pointer because SetFocus below needs one; the member keeps just the raw
    // pointer.
    const std::shared_ptr<MenuItem> yes = FindChildShared(kYesButton);
    yesButton = dynamic_cast<CompoundButton*>(yes.get());
    if (yesButton != nullptr) {
        yesButton->onActivate = [this] { OnYes(); };
        // Any status text blocks the purchase: an empty status leaves yes enabled, a filled one
        // disables it.
        yesButton->disabled = !offer.status.empty();
        // A refused purchase still opens on yes; only no and back answer it.
        yesButton->focusWhenDisabled = true;
        SetFocus(yes);
    }
    noButton = dynamic_cast<CompoundButton*>(FindChild(kNoButton));
    if (noButton != nullptr)
        noButton->onActivate = [this] { OnNo(); };

    bar = dynamic_cast<IndicatorBar*>(FindChild(kBar));
    if (bar != nullptr) {
        // The layout's own entries are replaced. Back must be pushed before info to match
        // kBackEntry 0 and kInfoEntry 1.
        bar->entries.clear();
        IndicatorBarEntry back = IndicatorBarEntry::MakeCancel([this] { OnNo(); });
        // Declining plays the cancel cue itself.
        back.activateSoundOverride = std::string();
        bar->entries.push_back(std::move(back));
        IndicatorBarEntry info("menu_info", "inventory_abilities", [this] { OnInfo(); });
        // Only a crew member being recruited has abilities to show.
        const Persistent* campaign = session != nullptr ? session->persistent.get() : nullptr;
        // Hidden, not left out, so the entry keeps its index when there is no campaign or the
        // offer is no crew member.
        info.hidden = campaign == nullptr || !campaign->Crew.contains(offer.name);
        bar->entries.push_back(std::move(info));
        bar->dirty = true;
    }

    statusBar = dynamic_cast<StatusBar*>(FindChild(kStatusBar));
    if (statusBar != nullptr && !offer.status.empty())
        statusBar->SetStatus(offer.status);
}

BuyMenu::~BuyMenu()
{
    answerCallback = nullptr;
    infoScreen.reset();
}

bool BuyMenu::AnswerButtonFocused() const
{
    const std::shared_ptr<MenuItem> focused = navigator->GetFocused();
    return focused != nullptr && (focused.get() == yesButton || focused.get() == noButton);
}

bool BuyMenu::HandleInput(UserInput& input)
{
    // Input is swallowed while the menu goes away, so a late press reaches nothing beneath it.
    if (IsClosing() || closed)
        return true;
    const std::shared_ptr<MenuItem> self = shared_from_this();
    // Comes before the cancel check, so a press the information screen takes does not also decline
    // the offer.
    if (infoScreen->HandleInput(input))
        return true;
    if (input.IsPressed("menu_cancel")) {
        OnNo();
        return true;
    }
    // The yes button answers to its own action alone; the no button to none (back declines).
    if (input.ConsumePressed(kBuyAction)) {
        if (yesButton != nullptr && !yesButton->disabled && !yesButton->hidden)
            yesButton->OnActivate();
        return true;
    }
    // Stops accept before the base menu could activate the focused answer button. With any other
    // focus it passes on.
    if (IsMenuAccept(input) && AnswerButtonFocused()) {
        input.ConsumePressed("menu_accept");
        return true;
    }
    return Menu::HandleInput(input);
}

void BuyMenu::Update(const FrameParams& params)
{
    const std::shared_ptr<MenuItem> self = shared_from_this();
    infoScreen->Update(params);
    Menu::Update(params);
}

void BuyMenu::Draw(RenderContext& context)
{
    infoScreen->Draw(context);
    // An open ability list covers the confirmation.
    const InfoPanel* panel = infoScreen->GetCurrentPanel();
    if (panel != nullptr && panel->HasSubMenu())
        return;
    Menu::Draw(context);
}

void BuyMenu::Answer(bool yes)
{
    if (answered_)
        return;
    // Set before the callback runs, so an answer given from inside it is already dropped.
    answered_ = true;
    // The callback may replace this menu with another.
    const std::shared_ptr<MenuItem> self = weak_from_this().lock();
    if (answerCallback)
        answerCallback(yes);
    // The cue belongs to declining alone and plays after the callback, before the close is
    // requested.
    if (!yes)
        PlayMenuCancelCue(components);
    RequestClose();
}

void BuyMenu::OnYes()
{
    Answer(true);
}

void BuyMenu::OnNo()
{
    Answer(false);
}

void BuyMenu::OnInfo()
{
    // Without a current panel the prompt does nothing.
    if (InfoPanel* panel = infoScreen->GetCurrentPanel())
        panel->OpenSubMenu();
}

} // namespace qrn
