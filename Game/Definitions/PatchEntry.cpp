/*
 * Appends one entry to the caller's list for each Entry child and reads its five attributes; the
 * list is not cleared, so repeated calls accumulate.
 */
#include "Game/Definitions/PatchEntry.h"

#include <pugixml.hpp>

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

void PatchEntry::ReadList(const pugi::xml_node& element, std::vector<PatchEntry>& list) {
  for (const pugi::xml_node child : element.children("Entry")) {
    PatchEntry& entry = list.emplace_back();
    ReadAttributeName(child, "Name", entry.Name);
    ReadAttributeBool(child, "Preplaced", entry.Preplaced);
    ReadAttributeInt(child, "Priority", entry.Priority);
    ReadAttributeInt(child, "Min", entry.Min);
    ReadAttributeInt(child, "Max", entry.Max);
  }
}

}  // namespace qrn
