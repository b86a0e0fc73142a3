/*
 * Offers the visible difficulties as a list of rows and shows the focused one in a separate
 * details menu. The names vector is the link between them: the list's focused index selects a
 * name, and the name finds the definition. Confirming by row or by prompt goes through Confirm,
 * which reports that name. Update compares the focused index with the last one shown and refreshes
 * the details when it changes.
 */
#include "Game/Hud/Menus/DifficultyMenu.h"

#include <cmath>
#include <utility>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/HudSpriteSet.h"
#include "Game/Hud/Menus/DifficultyMenuSub.h"
#include "Game/Hud/Menus/MenuColumn.h"
#include "Game/Hud/Menus/ProfileScrollArea.h"
#include "Game/Hud/Menus/ProfileSlot.h"

namespace qrn {

DifficultyMenu::DifficultyMenu(MenuComponents* components_, bool canGoBack_, int32_t mode_,
                               const std::string& currentName)
    : Menu(components_, kLayout, kRoot), canGoBack(canGoBack_), mode(mode_)
{
    details = std::make_shared<DifficultyMenuSub>(components_);
    details->PlaySegment(false, "intro");
    list = dynamic_cast<ProfileScrollArea*>(FindChild(kList));
    // The other methods use the list without a null test, so a layout without it must fail here.
    if (list == nullptr)
        ThrowAssertReleaseError(std::string("Difficulty menu: the layout ") + kLayout + "/" + kRoot + " has no '" +
                                kList + "' list");
    const DefinitionTable<DifficultyDefinition>& table = TableOf<DifficultyDefinition>();
    // Row 0 keeps the focus when the current name is unknown or belongs to a hidden difficulty.
    int32_t selected = 0;
    for (size_t p = 0; p < table.size(); ++p) {
        const DifficultyDefinition& definition = table.At(p);
        if (definition.Hidden)
            continue;
        // Rows, not table positions: a hidden difficulty out of place leaves no gap and is never
        // picked by a row.
        const int32_t row = static_cast<int32_t>(names.size());
        AddDifficultyButton(definition, row, [this, row] { OnDifficultyButton(row); });
        names.emplace_back(definition.Name.c_str());
        if (names.back() == currentName) {
            selected = row;
            details->ShowDifficulty(definition);
        }
    }
    // Focus is set only after the rows exist, so the selected row can be found.
    list->StartFocus(selected);
    SetFocus(FindChildShared(kList));

    if (auto* bar = dynamic_cast<IndicatorBar*>(FindChild("indicatorbar_bot"))) {
        // Replaces whatever entries the bar had. Without permission to go back there is no cancel
        // entry, matching the test in HandleInput.
        bar->entries.clear();
        if (canGoBack)
            bar->entries.push_back(IndicatorBarEntry::MakeCancel([this] { Back(); }));
        bar->entries.emplace_back("menu_accept", "menu_difficulty_select", [this] { Confirm(); });
        bar->dirty = true;
        bar->RebuildButtons();
    }
}

DifficultyMenu::~DifficultyMenu() = default;

void DifficultyMenu::AddDifficultyButton(const DifficultyDefinition& definition, int32_t row,
                                         std::function<void()> activation)
{
    auto slot = std::make_shared<ProfileSlot>(components, list, FindSpriteSet(sprite.sprite), kSlotLayout);
    const fpRect own = slot->layoutRect;
    const float h = own.height;
    // Centres the slot across the list and stacks rows by slot height, with half a slot of space
    // above the first. For a list 300 wide and slots 200 by 40, row 2 gets x 50 and y 80 + 20 +
    // kListTop.
    const fpRect place((list->layoutRect.width - own.width) * 0.5f, static_cast<float>(row) * h + h * 0.5f + kListTop,
                       own.width, own.height);
    slot->SetRectUnanchored(place);
    const MenuDefinition* menus = TableOf<MenuDefinition>().Find("default");
    if (menus != nullptr && menus->LateScrollButtonsActive)
        slot->delayedPress = true;
    if (auto* header = dynamic_cast<Label*>(slot->FindChild("label_header")))
        header->SetTextKey(definition.LocalizedNameId);
    if (!definition.Icon.empty())
        slot->SetIcon(definition.Icon.c_str());
    slot->onActivate = std::move(activation);
    // Rows must be added in the same order as names, because FocusedName uses the list's focused
    // index to read that vector.
    list->AddChild(slot);
}

std::string DifficultyMenu::FocusedName() const
{
    const int32_t index = list->GetNavigator().GetFocusedIndex();
    // No focus or an index beyond the names gives an empty string, which Confirm and Update treat
    // as nothing selected.
    if (index < 0 || static_cast<size_t>(index) >= names.size())
        return {};
    return names[static_cast<size_t>(index)];
}

void DifficultyMenu::OnDifficultyButton(int32_t row)
{
    // Activating a row that doesn't have the focus confirms nothing, so Confirm can't report a
    // different row from the one activated.
    if (row == list->GetNavigator().GetFocusedIndex())
        Confirm();
}

void DifficultyMenu::Confirm()
{
    // A copy of the name, so it remains valid even if the callback changes or releases the menu.
    const std::string name = FocusedName();
    if (chosen && !name.empty())
        chosen(name);
}

void DifficultyMenu::Back()
{
    PlayMenuCancelCue(components);
    if (back)
        back();
}

bool DifficultyMenu::HandleInput(UserInput& input)
{
    if (IsClosing())
        return true;
    // Checked before the details and the list see the input, so going back ends the handling for
    // this call. When going back isn't allowed, the press continues to them.
    if (canGoBack && input.IsPressed("menu_cancel")) {
        Back();
        return true;
    }
    details->HandleInput(input);
    return Menu::HandleInput(input);
}

void DifficultyMenu::Update(const FrameParams& params)
{
    // Holds the menu alive through the updates below, should one of them lead to its release.
    const std::shared_ptr<MenuItem> self = shared_from_this();
    const int32_t index = list->GetNavigator().GetFocusedIndex();
    // The definition is looked up only when the focus moves. If the new index has no name, the
    // details keep showing the previous difficulty.
    if (index != lastShownIndex) {
        lastShownIndex = index;
        const std::string name = FocusedName();
        if (const DifficultyDefinition* definition =
                name.empty() ? nullptr : TableOf<DifficultyDefinition>().Find(name))
            details->ShowDifficulty(*definition);
    }
    details->Update(params);
    LayoutToView();
    navigator->Update();
    MenuItem::Update(params);
}

void DifficultyMenu::Draw(RenderContext& context)
{
    // The details are drawn before the view test below, so they appear in view 0 even when the
    // list belongs to another view.
    if (context.viewIndex == 0)
        details->Draw(context);
    if (context.viewIndex != viewIndex)
        return;
    LayoutToView();
    MenuItem::Draw(context);
}

} // namespace qrn
