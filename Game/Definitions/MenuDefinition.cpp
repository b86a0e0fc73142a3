/*
 * Reads the menu values from XML through a field table and gives access to the record named
 * "default".
 */
#include "Game/Definitions/MenuDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(MenuDefinition)

namespace {

using M = MenuDefinition;

// Built from the same macro list that names the members, so a field added there is read here with
// no further change.
const DefinitionField<M> kFields[] = {
#define QRN_MENU_FIELD(type, member, child, attribute, init) {child, attribute, &M::member},
    QRN_MENU_DEFINITION_FIELDS(QRN_MENU_FIELD)
#undef QRN_MENU_FIELD
};

}  // namespace

void MenuDefinition::Read(pugi::xml_node element) {
  ReadFields<M>(element, *this, kFields);
  if (element.child("UITextureScale")) {
    // One number from the XML is written to every slot, and the first slot supplies the starting
    // value.
    float value = UITextureScale[0];
    ReadChildFloat(element, "UITextureScale", value);
    UITextureScale.fill(value);
  }
}

const MenuDefinition& MenuDefinition::GetDefault() { return TableOf<MenuDefinition>().Get("default"); }

}  // namespace qrn
