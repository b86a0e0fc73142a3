/*
 * Places button menus in a shared column, sets a bar to a lone back prompt and plays the cancel
 * cue. PlaceFrontMenuColumn reads the menu definition and works out the height, then leaves the
 * placing to PlaceMenuColumn. That one only reads the buttons' sizes and moves them, so the
 * buttons must be added first.
 */
#include "Game/Hud/Menus/MenuColumn.h"

#include <string>
#include <utility>

#include "Framework/Code/Common/Audio/SoundPlayer.h"
#include "Framework/Code/Common/UI/DynamicMenu.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Hud/Menus/MainMenu.h"

namespace qrn {

void PlaceMenuColumn(DynamicMenu& menu, float height, bool dynamicWidth)
{
    const fpRect& area = menu.screenRect;
    const float centre = MainMenu::ColumnCentre(area.width, dynamicWidth);
    const float spacing = static_cast<float>(menu.buttonSpacing);
    const float middle = (static_cast<float>(menu.buttons.size()) - 1.0f) / 2.0f;
    for (size_t i = 0; i < menu.buttons.size(); ++i) {
        CompoundButton& button = *menu.buttons[i];
        const float w = button.screenRect.width;
        const float h = button.screenRect.height;
        // Offsets count from the middle of the column. Three buttons 40 high with spacing 10 in a
        // height of 400 give middle 1 and tops at 130, 180 and 230 below area.y; with two, middle
        // is 0.5 and the tops are 155 and 205.
        const float top = area.y + (spacing + h) * (static_cast<float>(i) - middle) + (height - h) / 2.0f;
        button.PlaceOnScreen(fpRect(area.x + centre - w / 2.0f, top, w, h));
    }
}

void PlaceFrontMenuColumn(DynamicMenu& menu, const IndicatorBar* bar)
{
    const bool dynamicWidth = MenuDefinition::GetDefault().MenuDynamicWidth;
    float height = menu.screenRect.height;
    if (!dynamicWidth && bar != nullptr)
        height -= bar->screenRect.height;
    PlaceMenuColumn(menu, height, dynamicWidth);
}

void SetBackEntryOnly(IndicatorBar& bar, std::function<void()> onBack)
{
    IndicatorBarEntry back = IndicatorBarEntry::MakeCancel(std::move(onBack));
    back.text.clear();
    // Back plays the cancel cue itself; the button would play it a second time.
    back.activateSoundOverride = std::string();
    bar.entries.assign(1, std::move(back));
    bar.dirty = true;
}

void PlayMenuCancelCue(const MenuComponents* components)
{
    if (components != nullptr && components->sound != nullptr && !components->cancelSoundName.empty())
        components->sound->Play(components->cancelSoundName, 0, fpVector3(0.0f, 0.0f, 0.0f), 1.0f, 1.0f);
}

} // namespace qrn
