/*
 * Builds conversations from XML and chooses the dialog each step plays. Read turns Dialog and
 * Random children into step objects, and ReadDialog fills each dialog's entries together with the
 * name index that FindNext later uses to turn an answer's Next into a position. Each dialog keeps
 * a plain pointer to its conversation, so the definition must stay at its address while its
 * dialogs are in use. A Random step draws anew on every GetDialog call, so a caller should keep
 * the result for as long as the dialog plays.
 */
#include "Game/Definitions/Base/ConversationDefinition.h"

#include <stdexcept>
#include <string>

#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Random.h"

namespace qrn {

QRN_DEFINE_DEFINITION_TABLE(ConversationDefinition)

namespace {

class DialogSequenceEntry final : public ConversationDefinition::SequenceEntry
{
public:
    explicit DialogSequenceEntry(std::shared_ptr<DialogDefinition> dialog) : dialog_(std::move(dialog)) {}
    std::shared_ptr<DialogDefinition> GetDialog() const override { return dialog_; }

private:
    std::shared_ptr<DialogDefinition> dialog_;
};

// Never empty: the reader rejects a Random step without dialogs.
class RandomSequenceEntry final : public ConversationDefinition::SequenceEntry
{
public:
    explicit RandomSequenceEntry(std::vector<std::shared_ptr<DialogDefinition>> dialogs) : dialogs_(std::move(dialogs))
    {}
    std::shared_ptr<DialogDefinition> GetDialog() const override
    {
        // Without the program's generator (tools, tests) the first dialog plays.
        Random* random = GetGlobalRandom();
        const uint64_t r = random != nullptr ? random->NextUInt() : 0;
        // Scales a 32-bit draw to an index: with 3 dialogs and r = 2147483648, the product shifted
        // right by 32 gives 1. The index stays below the size only while r is below 2^32, and r is
        // 64 bits wide so that the product doesn't wrap.
        return dialogs_[static_cast<size_t>((r * dialogs_.size()) >> 32)];
    }

private:
    std::vector<std::shared_ptr<DialogDefinition>> dialogs_;
};

const char* const kExit = "exit";

// The steps of a conversation, by element name; other elements are no step.
#define QRN_CONVERSATION_STEP_WORDS(X)                                                                                 \
    X(None, 0, nullptr)                                                                                                \
    X(Dialog, 1, "Dialog")                                                                                             \
    X(Random, 2, "Random")
QRN_VOCABULARY(ConversationStep, int32_t, QRN_CONVERSATION_STEP_WORDS)

const FieldRow<DialogEntry> kEntryFields[] = {
    Field<&DialogEntry::Name>("Name"),
    Field<&DialogEntry::Speaker>(nullptr, "Speaker"),
    Field<&DialogEntry::Text>(nullptr, "Text"),
    Field<&DialogEntry::Animation>(nullptr, "Animation"),
    Field<&DialogEntry::TalkTo>(nullptr, "TalkTo"),
    Field<&DialogEntry::Remote>(nullptr, "Remote"),
};

void ReadEntry(const pugi::xml_node& element, DialogEntry& entry)
{
    ReadFields(element, entry, kEntryFields);
    // A new entry already holds one empty answer, which an entry without Response elements keeps.
    // It has to go before real answers are added, or two Response elements would give three
    // answers.
    if (element.child("Response"))
        entry.Responses.clear();
    for (pugi::xml_node response = element.child("Response"); response; response = response.next_sibling("Response")) {
        // The answer is appended before its Next is read, so a Response without Next still takes
        // its place in the order and stays empty.
        ReadField(response, nullptr, "Next", entry.Responses.emplace_back());
    }
}

std::shared_ptr<DialogDefinition> ReadDialog(const pugi::xml_node& element, const ConversationDefinition& owner)
{
    auto dialog = std::make_shared<DialogDefinition>();
    dialog->Owner = &owner;
    size_t count = 0;
    for (pugi::xml_node entry = element.child("Entry"); entry; entry = entry.next_sibling("Entry"))
        ++count;
    dialog->Entries.reserve(count);
    for (pugi::xml_node entry = element.child("Entry"); entry; entry = entry.next_sibling("Entry")) {
        DialogEntry& added = dialog->Entries.emplace_back();
        ReadEntry(entry, added);
        if (added.Name.c_str()[0] != '\0') {
            // The size is taken after the entry was added, so the first entry maps to 1. A
            // repeated name keeps the later position.
            dialog->EntryIndex[added.Name] = static_cast<int32_t>(dialog->Entries.size());
        }
    }
    // Written after the loop, so it replaces the position of an entry that is itself named "exit".
    // With 3 entries it is 3, one past the last index.
    dialog->EntryIndex[mapped_const_string_ref::Intern(kExit)] = static_cast<int32_t>(dialog->Entries.size());
    return dialog;
}

} // namespace

int32_t DialogDefinition::FindNext(const mapped_const_string_ref& next) const
{
    const auto found = EntryIndex.find(next);
    // Stored positions are never negative, which leaves -1 free for a miss. The result can also
    // equal the entry count, so callers must check both ends before indexing Entries.
    return found == EntryIndex.end() ? -1 : found->second;
}

void ConversationDefinition::Read(pugi::xml_node element)
{
    ReadField(element, "MaxDialogCount", nullptr, MaxDialogCount);
    const pugi::xml_node modal = element.child("Modal");
    if (modal) {
        Modal = RequiredField<mapped_const_string_ref>(modal, "Name", nullptr);
        // Follow-ups belong to their modal, so a new Modal drops the earlier ones, while an
        // element without Modal leaves both members as they were.
        PostModal.clear();
        for (pugi::xml_node post = modal.child("PostModal"); post; post = post.next_sibling("PostModal")) {
            const auto conversation = RequiredField<mapped_const_string_ref>(post, nullptr, "Conversation");
            // A PostModal without OnResponse belongs to answer 0; of two for the same answer, the
            // later wins.
            int32_t response = 0;
            ReadField(post, nullptr, "OnResponse", response);
            PostModal[response] = conversation;
        }
    }
    // Steps are replaced even when the element has none, unlike the modal.
    Steps.clear();
    // Walks all children rather than one name at a time, to keep the file order of mixed Dialog
    // and Random steps.
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        const ConversationStep step = ParseWord<ConversationStep>(child.name());
        if (step == ConversationStep::Dialog) {
            Steps.push_back(std::make_shared<DialogSequenceEntry>(ReadDialog(child, *this)));
        } else if (step == ConversationStep::Random) {
            std::vector<std::shared_ptr<DialogDefinition>> dialogs;
            for (pugi::xml_node dialog = child.child("Dialog"); dialog; dialog = dialog.next_sibling("Dialog")) {
                dialogs.push_back(ReadDialog(dialog, *this));
            }
            // Picking from an empty step would index an empty list when played.
            if (dialogs.empty()) {
                throw std::runtime_error(std::string("Random step without a Dialog in conversation '") + Name.c_str() +
                                         "'");
            }
            Steps.push_back(std::make_shared<RandomSequenceEntry>(std::move(dialogs)));
        }
    }
}

} // namespace qrn
