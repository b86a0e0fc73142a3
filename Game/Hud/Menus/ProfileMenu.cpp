/*
 * Shows the profile slots as a column of buttons and lets the player select one, erase one or go
 * back. The constructor reads which slots hold a campaign into hasCampaign, and the labels, the
 * erase prompt and the load setting all go by that copy, so it has to change together with the
 * saves. Selecting acts at once and then calls chosen. Erasing goes through a popup question, and
 * its answer just marks the slot for the next Update to clear.
 */
#include "Game/Hud/Menus/ProfileMenu.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/MenuColumn.h"
#include "Game/Hud/Menus/ProfileScrollArea.h"
#include "Game/Hud/Menus/ProfileSlot.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Rules/LocalizedText.h"

namespace qrn {

namespace {

constexpr const char* kProfileMenuLoadSetting = "Game.LoadSaveGame";

// Falls back to the default of a freshly built definition when the table has no "default" entry.
bool ProfileMenuDynamicWidth()
{
    const MenuDefinition* menus = TableOf<MenuDefinition>().Find("default");
    return menus != nullptr ? menus->MenuDynamicWidth : MenuDefinition().MenuDynamicWidth;
}

// Called while the constructor initialises its members, so a system without profile slots fails
// there and Profiles() can dereference the pointer unchecked.
ProfileSaves* ProfileMenuProfiles(SystemComponents* system)
{
    auto* profiles = system != nullptr ? dynamic_cast<ProfileSaves*>(system->profileSaves) : nullptr;
    if (profiles == nullptr)
        ThrowAssertReleaseError("Profile menu: the system has no profile slots");
    return profiles;
}

Label* ProfileMenuLabel(ProfileSlot& button, const char* name)
{
    return dynamic_cast<Label*>(button.FindChild(name));
}

} // namespace

// Moves the centre right by a quarter of the width, at most 500, and keeps it 300 or more from the
// right edge where the width allows. With x 0, width 1920 gives 960 + 480 = 1440. Width 1000 would
// give 750, too near the edge, so the shift drops to 200 and the centre is 700. Width 500 leaves
// no room for a shift and gives 250.
float MenuColumnCentre(float x, float width, bool dynamicWidth)
{
    const float c = width * 0.5f;
    float d = std::min(c * 0.5f, 500.0f);
    if (c - d < 300.0f)
        d = std::max(c - 300.0f, 0.0f);
    return x + c + (dynamicWidth ? d : 0.0f);
}

ProfileMenu::ProfileMenu(MenuComponents* components_, bool* logoHidden_, SystemComponents* system_)
    : Menu(components_, kLayout, kRoot), system(system_), logoHidden(logoHidden_),
      profiles_(ProfileMenuProfiles(system_))
{
    bar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"));
    list = dynamic_cast<ProfileScrollArea*>(FindChild(kList));
    if (list == nullptr)
        ThrowAssertReleaseError(std::string("Profile menu: the layout ") + kLayout + "/" + kRoot + " has no '" + kList +
                                "' list");
    for (int32_t i = 0; i < kSlots; ++i) {
        hasCampaign[static_cast<size_t>(i)] = !profiles_->Slots[static_cast<size_t>(i)].Summary.NewCampaign;
        AddSlot(i);
    }
    list->inputLocked = true;
    list->StartFocus(profiles_->CurrentSlot);
    SetFocus(FindChildShared(kList));

    if (bar != nullptr) {
        bar->entries.clear();
        // Update addresses entries of this list through kBackEntry and kEraseEntry, so a change of
        // order here must be matched there.
        bar->entries.push_back(IndicatorBarEntry::MakeCancel([this] { Back(); }));
        bar->entries.emplace_back("menu_sell", "menu_profile_erase", [this] { ConfirmErase(); });
        bar->entries.emplace_back("menu_accept", "menu_profile_select", [this] { OnAcceptPrompt(); });
        bar->dirty = true;
    }
}

ProfileMenu::~ProfileMenu() = default;

ProfileSaves& ProfileMenu::Profiles() const
{
    return *profiles_;
}

int32_t ProfileMenu::FocusedSlot() const
{
    return list->GetNavigator().GetFocusedIndex();
}

bool ProfileMenu::PopupOpen()
{
    const PopupQueue* queue = PopupQueue::GetGlobal();
    return queue != nullptr && !queue->IsEmpty();
}

void ProfileMenu::AddSlot(int32_t index)
{
    auto slot = std::make_shared<ProfileSlot>(components, list, FindSpriteSet(sprite.sprite), kSlotLayout);
    const fpRect own = slot->layoutRect;
    float listHeight = list->layoutRect.height;
    if (bar != nullptr)
        listHeight -= bar->layoutRect.height;
    // Stacks three rows without gaps, centred in the height the bar leaves free. A list 900 high
    // with a bar of 100 and rows of 200 starts at (800 - 600) / 2 = 100, which puts the rows at
    // 100, 300 and 500. The 3 is written out, so it must follow kSlots if that changes.
    slot->SetRectUnanchored(fpRect((list->layoutRect.width - own.width) * 0.5f,
                                   (listHeight - 3.0f * own.height) * 0.5f + static_cast<float>(index) * own.height,
                                   own.width, own.height));
    FillSlot(Profiles().Slots[static_cast<size_t>(index)], *slot, index);
    slot->onActivate = [this, index] { SelectSlot(index); };
    list->AddChild(slot);
    slots_.push_back(slot);
}

void ProfileMenu::FillSlot(const ProfileSaveSlot& record, ProfileSlot& button, int32_t index)
{
    // Being unused is tested before being unreadable, so a slot without a campaign shows the empty
    // texts whatever its Readable flag says.
    const bool used = hasCampaign[static_cast<size_t>(index)];
    const bool readable = record.Readable;
    const std::string number = Localize("menu_profile_header") + " " + std::to_string(index + 1);
    if (Label* header = ProfileMenuLabel(button, "label_header")) {
        if (!used)
            header->SetTextKey("menu_profile_slot_empty_header");
        else if (readable)
            header->SetText(number);
        else
            header->SetText(number + " - " + Localize("menu_profile_header_corrupt"));
    }
    if (Label* time = ProfileMenuLabel(button, "label_time")) {
        if (!used)
            time->SetTextKey("menu_profile_slot_empty_details");
        else if (readable)
            time->SetText(FormatPlayTime(record.Summary.PlayTime));
        else
            time->SetText(Localize("menu_profile_corrupt_desc"));
    }
    if (Label* difficulty = ProfileMenuLabel(button, "label_difficulty")) {
        // A difficulty missing from the table leaves the label blank, as an empty or unreadable
        // slot does.
        const DifficultyDefinition* definition =
            used && readable ? TableOf<DifficultyDefinition>().Find(record.Summary.DifficultyName) : nullptr;
        if (definition != nullptr)
            difficulty->SetTextKey(definition->LocalizedNameId);
        else
            difficulty->SetText("");
    }
}

void ProfileMenu::SelectSlot(int32_t index)
{
    // An activation from a slot that does not have the focus is ignored, as is the index -1.
    if (index != FocusedSlot() || index < 0 || index >= kSlots)
        return;
    SelectProfile(Profiles(), index);
    // Set before chosen is called, so its handler already finds whether the selected slot has a
    // campaign to load.
    if (SettingsHandler* settings = SettingsHandler::GetInstance())
        if (SettingsHandler::Setting* setting = settings->FindSetting(kProfileMenuLoadSetting))
            settings->AssignValue(Variant(static_cast<bool>(hasCampaign[static_cast<size_t>(index)])),
                                  kProfileMenuLoadSetting, *setting);
    if (chosen)
        chosen();
}

void ProfileMenu::ConfirmErase()
{
    PopupQueue* queue = PopupQueue::GetGlobal();
    if (queue == nullptr)
        return;
    const std::shared_ptr<BasicPopup> question = queue->ShowPopupQuestion(
        Localize("popup_confirm_erase_profile_title"), Localize("popup_confirm_erase_profile_text"), kEraseLockSeconds);
    // The handler captures this menu, so the connection is kept in a member of the menu.
    answerConnections.push_back(question->answer.Connect([this](int answer) { OnEraseAnswer(answer); }));
}

void ProfileMenu::OnEraseAnswer(int answer)
{
    // The slot is the one focused when the answer arrives, not when the question was asked.
    // Deleting waits for Update, outside the popup's answer call.
    if (answer == 1)
        pendingErase = FocusedSlot();
}

void ProfileMenu::EraseSlot(int32_t index)
{
    if (index < 0 || index >= kSlots)
        return;
    // DeleteProfileSave comes before FillSlot, which reads the record again, and hasCampaign has
    // to be cleared in between for the slot to show as empty.
    DeleteProfileSave(Profiles(), index);
    hasCampaign[static_cast<size_t>(index)] = false;
    FillSlot(Profiles().Slots[static_cast<size_t>(index)], *slots_[static_cast<size_t>(index)], index);
    // The list was the focused child already; clearing first makes the next call a real change of
    // focus.
    navigator->ClearFocus();
    SetFocus(FindChildShared(kList));
}

void ProfileMenu::PlaceList()
{
    const fpRect& own = screenRect;
    const fpRect& current = list->screenRect;
    // Turns the column's centre into a left edge. The other three values are passed back as they
    // are, so repeated calls in Update and Draw do not make the list drift.
    const float left = MenuColumnCentre(own.x, own.width, ProfileMenuDynamicWidth()) - current.width * 0.5f;
    list->SetRect(fpRect(left, current.y, current.width, current.height));
}

void ProfileMenu::OnAcceptPrompt()
{
    SelectSlot(FocusedSlot());
}

void ProfileMenu::Back()
{
    PlayMenuCancelCue(components);
    if (back)
        back();
}

bool ProfileMenu::HandleInput(UserInput& input)
{
    // A closing menu swallows all input, so neither back nor a slot can be triggered during its
    // outro.
    if (IsClosing())
        return true;
    if (input.IsPressed("menu_cancel")) {
        Back();
        return true;
    }
    return Menu::HandleInput(input);
}

void ProfileMenu::Update(const FrameParams& params)
{
    // Keeps the menu alive to the end of the pass, even if something called below drops its last
    // other owner.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    if (bar != nullptr) {
        const int32_t focused = FocusedSlot();
        // The range test comes first because the focused index may be -1, which must not reach the
        // array.
        const bool erasable = focused >= 0 && focused < kSlots && hasCampaign[static_cast<size_t>(focused)];
        bar->SetEntryOmitted(kEraseEntry, !erasable);
        bar->SetEntryHidden(kBackEntry, PopupOpen());
    }
    if (pendingErase != -1) {
        // The mark is cleared before the erase, so one answer erases once.
        const int32_t index = pendingErase;
        pendingErase = -1;
        EraseSlot(index);
    }
    PlaceList();
    // Layout follows PlaceList so that it works with the list's new position. Menu::Update is not
    // called here; the navigator and the children are updated directly, so a step added to
    // Menu::Update would not reach this menu.
    LayoutToView();
    navigator->Update();
    MenuItem::Update(params);
}

void ProfileMenu::Draw(RenderContext& context)
{
    PlaceList();
    // Other views draw nothing, though the list has been placed by then.
    if (context.viewIndex != viewIndex)
        return;
    LayoutToView();
    MenuItem::Draw(context);
}

} // namespace qrn
