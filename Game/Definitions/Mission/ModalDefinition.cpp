/*
 * Builds modal dialogues from XML. A field table covers the plain values and the two string lists,
 * and one shared routine, called twice, fills the effect and requirement maps. Both maps are keyed
 * by response number, so the number of a chosen reply looks up its entries in either. Nothing here
 * checks that such a number matches an entry in Replies.
 */
#include "Game/Definitions/Mission/ModalDefinition.h"

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ModalDefinition)

namespace {

const FieldRow<ModalDefinition> kFields[] = {
    Field<&ModalDefinition::Title>("Title"),
    Field<&ModalDefinition::Text>("Text"),
    Field<&ModalDefinition::Type>("Type"),
    List<&ModalDefinition::Replies>("Replies", "Reply"),
    List<&ModalDefinition::Arguments>("Arguments", "Argument"),
};

} // namespace

void ReadModalResponses(const pugi::xml_node& element, const char* container, const char* group,
                        ModalResponseMap& responses)
{
    // Without the container the map stays as it was, including whatever a template put there.
    const pugi::xml_node containerElement = element.child(container);
    if (!containerElement)
        return;
    // Every element from the first group on is a group, whatever its name.
    for (pugi::xml_node groupElement = containerElement.child(group); groupElement;
         groupElement = groupElement.next_sibling()) {
        if (groupElement.type() != pugi::node_element)
            continue;
        // Declared inside the loop so that one group's number cannot carry over to the next.
        int32_t response = 0;
        ReadField(groupElement, nullptr, "OnResponse", response);
        // Creates the key even if the group turns out to have no child elements. Groups sharing a
        // number are joined in document order: two children under response 1, then one more under
        // a second group for 1, give three entries in responses[1].
        std::vector<ModalResponseEntry>& entries = responses[response];
        for (const pugi::xml_node child : groupElement.children()) {
            if (child.type() != pugi::node_element)
                continue;
            // This reference holds only until the next emplace_back on the same vector, so the
            // entry is completed before the loop moves on.
            ModalResponseEntry& entry = entries.emplace_back();
            entry.Name = child.name();
            for (const pugi::xml_attribute attribute : child.attributes())
                entry.Properties[attribute.name()] = attribute.value();
        }
    }
}

void ModalDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    ReadModalResponses(element, "ResponseEffects", "Effects", ResponseEffects);
    ReadModalResponses(element, "ResponseRequirements", "Requirements", ResponseRequirements);
}

} // namespace qrn
