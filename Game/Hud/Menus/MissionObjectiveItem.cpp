/*
 * Builds the row for one objective from the menu's sprite set and keeps its text in the current
 * language. The sprite and its description are made first, since the base MenuItem is built from
 * them; then the button is found, the row placed and the text written. textKey, progress and count
 * are stored so that Refresh can write the text again later.
 */
#include "Game/Hud/Menus/MissionObjectiveItem.h"

#include <utility>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Hud/ObjectiveText.h"

namespace qrn {

namespace {

SpriteRef ItemSprite(SpriteManager* set)
{
    // A null set and a set without the sprite end alike, in the error below, so no row exists
    // without its sprite.
    SpritePtr tree = set != nullptr ? set->CreateSprite(MissionObjectiveItem::kSpriteName) : SpritePtr();
    if (!tree)
        ThrowAssertReleaseError(std::string("Mission objectives: the menu's sprite set has no sprite '") +
                                MissionObjectiveItem::kSpriteName + "'");
    return SpriteRef(std::move(tree));
}

MenuItemDescription ItemDescription()
{
    MenuItemDescription description;
    description.Parse(MissionObjectiveItem::kSpriteName);
    return description;
}

} // namespace

MissionObjectiveItem::MissionObjectiveItem(SpriteManager* set, MenuComponents* components_, MenuItem* parent_,
                                           const fpVector2& position, std::string textKey_, std::int32_t progress_,
                                           std::int32_t count_)
    : MenuItem(components_, parent_, ItemDescription(), ItemSprite(set)), textKey(std::move(textKey_)),
      progress(progress_), count(count_)
{
    button = FindChild("button_item");
    SetPositionUnanchored(position);
    // The connection is a member because its handler captures this. Without a localization handler
    // the text is not renewed on a language change.
    if (LocalizationHandler* localization = LocalizationHandler::GetInstance())
        languageConnection = localization->LanguageChanged.Connect([this] { Refresh(); });
    Refresh();
}

MissionObjectiveItem::~MissionObjectiveItem() = default;

void MissionObjectiveItem::Refresh()
{
    if (auto* label = dynamic_cast<Label*>(FindChild("label_objective")))
        label->SetText(ObjectiveText(textKey, progress, count));
}

void MissionObjectiveItem::SetDone()
{
    if (auto* shown = dynamic_cast<Button*>(button))
        shown->toggled = true;
    // Looked up as a plain MenuItem, since only its sprite's alpha matters here.
    if (MenuItem* label = FindChild("label_objective"); label != nullptr && label->sprite)
        label->sprite.sprite->SetAlpha(kDoneAlpha);
}

} // namespace qrn
