/*
 * Fills a cutscene from its XML element: plain children first, then one entry per Entry node with
 * its audio and timed texts. Entries keep document order, and FindEntry later searches them by
 * name.
 */
#include "Game/Definitions/CutsceneDefinition.h"

#include "Game/Definitions/XmlReaders.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(CutsceneDefinition)

void CutsceneDefinition::Read(pugi::xml_node element) {
  ReadChildName(element, "LocalizedNameId", LocalizedNameId);
  ReadChildString(element, "SpriteSet", SpriteSet);
  ReadChildString(element, "Sprite", Sprite);
  ReadChildString(element, "Music", Music);
  const pugi::xml_node entries = element.child("Entries");
  for (pugi::xml_node node = entries.child("Entry"); node; node = node.next_sibling("Entry")) {
    CutsceneEntry& entry = Entries.emplace_back();
    entry.Name = node.attribute("Name").value();
    entry.Audio = node.attribute("Audio").value();
    const pugi::xml_node texts = node.child("Texts");
    // An entry without Texts stays in the list with its name and audio, and has no texts.
    if (!texts) continue;
    ReadAttributeFloat(texts, "StartOffset", entry.StartOffset);
    for (pugi::xml_node text = texts.child("Text"); text; text = text.next_sibling("Text")) {
      CutsceneText& added = entry.Texts.emplace_back();
      added.Name = text.attribute("Name").value();
      ReadAttributeFloat(text, "Duration", added.Duration);
    }
  }
}

// With duplicate names the first entry wins. The pointer goes into Entries, so it must not outlive
// the definition.
const CutsceneEntry* CutsceneDefinition::FindEntry(const std::string& name) const {
  for (const CutsceneEntry& entry : Entries) {
    if (entry.Name == name) return &entry;
  }
  return nullptr;
}

}  // namespace qrn
