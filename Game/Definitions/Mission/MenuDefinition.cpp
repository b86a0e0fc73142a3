/*
 * Loads the menu settings from XML and hands them out. A field table generated from the header's
 * list drives Read, which handles the texture scale by hand because one number fills three
 * components. Callers then reach the "default" record through GetDefault or FindDefault, and
 * ToUiOptions copies the part that the engine's widgets need.
 */
#include "Game/Definitions/Mission/MenuDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(MenuDefinition)

namespace {

using M = MenuDefinition;

// Uses only the member, child and attribute of a list row; the type follows from the member
// pointer, and the default is applied in the class instead. The SmallScreenMenu PauseOffset row,
// for example, becomes Field<&M::SmallScreenMenuPauseOffset>("SmallScreenMenu", "PauseOffset").
const FieldRow<M> kFields[] = {
#define QRN_MENU_FIELD(type, member, child, attribute, init) Field<&M::member>(child, attribute),
    QRN_MENU_DEFINITION_FIELDS(QRN_MENU_FIELD)
#undef QRN_MENU_FIELD
};

} // namespace

void MenuDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    // Starts from the current first component, and the array is filled only if ReadField returns
    // true, so otherwise all three components stay as they were. A value of 1.0 turns the initial
    // {2/3, 2/3, 2/3} into {1, 1, 1}.
    float value = UITextureScale[0];
    if (ReadField(element, "UITextureScale", nullptr, value))
        UITextureScale.fill(value);
}

const MenuDefinition& MenuDefinition::GetDefault()
{
    return TableOf<MenuDefinition>().Get("default");
}

const MenuDefinition& MenuDefinition::FindDefault()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A caller that keeps this reference does not switch over when a "default" entry is
    // added later; call again to get the entry.
    static const MenuDefinition builtin;
    const MenuDefinition* found = TableOf<MenuDefinition>().Find("default");
    return found != nullptr ? *found : builtin;
}

UiOptions MenuDefinition::ToUiOptions() const
{
    // Returned by value, so later changes to the definition do not reach options already handed
    // out. The button size comes from IndicatorBarButtonSize (70 by default), not from its
    // SmallScreen counterpart (105).
    UiOptions options;
    options.buttonPadding = ButtonPadding;
    options.indicatorBarsForceBorders = IndicatorBarsForceBorders;
    options.showSmallIndicatorButtons = ShowSmallIndicatorButtons;
    options.indicatorBarButtonSize = IndicatorBarButtonSize;
    options.indicatorBarDynamicButtonsPadding = IndicatorBarDynamicButtonsPadding;
    return options;
}

} // namespace qrn
