#pragma once
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Game/Definitions/DefinitionTables.h"

namespace qrn {

class ConversationDefinition;

// One spoken line of a dialog.
struct DialogEntry
{
    mapped_const_string_ref Name;
    mapped_const_string_ref Speaker;
    mapped_const_string_ref Text;
    mapped_const_string_ref Animation;
    mapped_const_string_ref TalkTo;
    bool Remote = false;
    // The Next of each answer; an empty one continues with the following entry.
    std::vector<mapped_const_string_ref> Responses{mapped_const_string_ref()};
};

struct DialogDefinition
{
    const ConversationDefinition* Owner = nullptr;
    std::vector<DialogEntry> Entries;
    // Entry name -> the position after that entry; "exit" -> the entry count.
    std::unordered_map<mapped_const_string_ref, int32_t> EntryIndex;

    // The position a Next name continues at; -1 when it names no entry.
    int32_t FindNext(const mapped_const_string_ref& next) const;
};

// A conversation of the battle: dialogs in order, some steps picking one dialog
// at random, and an optional modal with follow-up conversations.
class ConversationDefinition : public DefinitionBase_AutoDecl<ConversationDefinition>
{
public:
    class SequenceEntry
    {
    public:
        virtual ~SequenceEntry() = default;
        // The dialog to play for this step.
        virtual std::shared_ptr<DialogDefinition> GetDialog() const = 0;
    };

    std::vector<std::shared_ptr<SequenceEntry>> Steps;
    int32_t MaxDialogCount = 0;
    mapped_const_string_ref Modal;
    // Index of the modal's answer -> conversation to start next.
    std::unordered_map<int32_t, mapped_const_string_ref> PostModal;

    void Read(pugi::xml_node element) override;
};

QRN_DECLARE_DEFINITION_TABLE(ConversationDefinition);

} // namespace qrn
