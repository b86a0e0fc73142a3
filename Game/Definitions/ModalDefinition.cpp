/*
 * Reads a modal's texts, its reply and argument lists, and its response effects and requirements
 * from XML. Missing children leave the object's current content alone. ReadStringList and
 * ReadModalResponses take element names as arguments, so the same code serves both lists and both
 * response maps.
 */
#include "Game/Definitions/ModalDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ModalDefinition)

namespace {

// A present child sets the text, an empty one included.
void ReadChildText(const pugi::xml_node& element, const char* child, std::string& field) {
  if (const pugi::xml_node node = element.child(child)) field = node.child_value();
}

}  // namespace

void ReadStringList(const pugi::xml_node& element, std::vector<std::string>& list, const char* listName,
                    const char* itemName) {
  const pugi::xml_node listElement = element.child(listName);
  if (!listElement) return;
  // A list holding Yes and No that meets one new item Maybe ends with three entries if the element
  // inherits, else with Maybe alone.
  if (!InheritsList(listElement)) list.clear();
  for (const pugi::xml_node item : listElement.children(itemName)) list.emplace_back(item.child_value());
}

void ReadModalResponses(const pugi::xml_node& element, const char* container, const char* group,
                        ModalResponseMap& responses) {
  const pugi::xml_node containerElement = element.child(container);
  if (!containerElement) return;
  // Every element from the first group on is a group, whatever its name.
  for (pugi::xml_node groupElement = containerElement.child(group); groupElement;
       groupElement = groupElement.next_sibling()) {
    if (groupElement.type() != pugi::node_element) continue;
    // Groups with the same OnResponse share one list, and a group without it counts as 0. Nothing
    // is cleared, so groups numbered 1, none and 1 put the first and third under key 1, after any
    // entries already there.
    std::vector<ModalResponseEntry>& entries = responses[XmlReadAttributeInt(groupElement, "OnResponse", 0)];
    for (const pugi::xml_node child : groupElement.children()) {
      if (child.type() != pugi::node_element) continue;
      ModalResponseEntry& entry = entries.emplace_back();
      entry.Name = child.name();
      for (const pugi::xml_attribute attribute : child.attributes())
        entry.Properties[attribute.name()] = attribute.value();
    }
  }
}

void ModalDefinition::Read(pugi::xml_node element) {
  ReadChildText(element, "Title", Title);
  ReadChildText(element, "Text", Text);
  ReadChildText(element, "Type", Type);
  ReadStringList(element, Replies, "Replies", "Reply");
  ReadStringList(element, Arguments, "Arguments", "Argument");
  ReadModalResponses(element, "ResponseEffects", "Effects", ResponseEffects);
  ReadModalResponses(element, "ResponseRequirements", "Requirements", ResponseRequirements);
}

}  // namespace qrn
