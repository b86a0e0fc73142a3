/*
 * Builds the shared part of a settings row from a layout sprite and passes focus and activation on
 * to one inner control. The base constructor runs before a subclass can set innerControl, so each
 * forwarding method tests it for null. A row without a control still plays its focus animations.
 */
#include "Game/Hud/Menus/OptionsMenuItem.h"

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Graphics/Sprite.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"

namespace qrn {

namespace {

// Called while the MenuItem base is still being initialised, so it works from its arguments alone
// and touches no member of the row.
SpriteRef OptionsRowSprite(MenuComponents* components, const std::string& layoutName)
{
    if (components == nullptr || components->assets == nullptr)
        return SpriteRef();
    const std::shared_ptr<SpriteManager> set =
        components->assets->Get<SpriteManager>(mapped_const_string_ref::Intern(OptionsMenuItem::kLayoutSet));
    if (!set || !set->GetSet())
        return SpriteRef();
    return SpriteRef(set->CreateSprite(layoutName));
}

} // namespace

OptionsMenuItem::OptionsMenuItem(MenuComponents* components_, const std::string& layoutName,
                                 const std::string& textKey, const std::string& descriptionKey_)
    : MenuItem(components_, nullptr, MenuItemDescription(), OptionsRowSprite(components_, layoutName)),
      descriptionKey(descriptionKey_)
{
    headerLabel = dynamic_cast<Label*>(FindChild(kHeaderLabel));
    // The cast gives null both for an absent child and for one of another type; in either case
    // textKey is dropped without an error.
    if (headerLabel != nullptr)
        headerLabel->SetTextKey(textKey);
}

OptionsMenuItem::~OptionsMenuItem() = default;

bool OptionsMenuItem::IsFocused() const
{
    return innerControl != nullptr && innerControl->IsFocused();
}

void OptionsMenuItem::OnFocus()
{
    if (innerControl != nullptr)
        innerControl->OnFocus();
    if (HasAnimation(kSelectedAnimation))
        PlaySegment(false, kSelectedAnimation);
}

void OptionsMenuItem::OnUnfocus()
{
    if (innerControl != nullptr)
        innerControl->OnUnfocus();
    if (HasAnimation(kIdleAnimation))
        PlaySegment(false, kIdleAnimation);
}

void OptionsMenuItem::OnActivate()
{
    if (innerControl != nullptr)
        innerControl->OnActivate();
}

} // namespace qrn
