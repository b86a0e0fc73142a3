/*
 * Reads a cutscene in three levels, each with its own field table: the definition, its entries,
 * and each entry's timed texts. FindEntry then searches the entries by name.
 */
#include "Game/Definitions/Base/CutsceneDefinition.h"

#include "Framework/Code/Common/Core/FieldTable.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(CutsceneDefinition)

namespace {

using C = CutsceneDefinition;

const FieldRow<C> kFields[] = {
    Field<&C::LocalizedNameId>("LocalizedNameId"),
    Field<&C::SpriteSet>("SpriteSet").NonEmpty(),
    Field<&C::Sprite>("Sprite").NonEmpty(),
    Field<&C::Music>("Music").NonEmpty(),
};

// StartOffset sits on the Texts element that wraps the subtitles, not on the Entry.
const FieldRow<CutsceneEntry> kEntryFields[] = {
    Field<&CutsceneEntry::Name>(nullptr, "Name"),
    Field<&CutsceneEntry::Audio>(nullptr, "Audio"),
    Field<&CutsceneEntry::StartOffset>("Texts", "StartOffset"),
};

const FieldRow<CutsceneText> kTextFields[] = {
    Field<&CutsceneText::Name>(nullptr, "Name"),
    Field<&CutsceneText::Duration>(nullptr, "Duration"),
};

} // namespace

void CutsceneDefinition::Read(pugi::xml_node element)
{
    ReadFields(element, *this, kFields);
    const pugi::xml_node entries = element.child("Entries");
    // Entries are appended to those already held. Without an Entries child the node is null and
    // the loop doesn't run.
    for (pugi::xml_node node = entries.child("Entry"); node; node = node.next_sibling("Entry")) {
        CutsceneEntry& entry = Entries.emplace_back();
        ReadFields(node, entry, kEntryFields);
        for (pugi::xml_node text = node.child("Texts").child("Text"); text; text = text.next_sibling("Text"))
            ReadFields(text, entry.Texts.emplace_back(), kTextFields);
    }
}

const CutsceneEntry* CutsceneDefinition::FindEntry(const std::string& name) const
{
    for (const CutsceneEntry& entry : Entries) {
        // The pointer leads into the vector, so it is valid only until Entries changes.
        if (entry.Name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace qrn
