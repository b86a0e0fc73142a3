/*
 * Checks how Conversation elements turn into definitions and how those definitions hand out their
 * dialogs. The tests pass XML text through the loading helpers, then either look up the definition
 * named x and inspect its steps, or compare the error text of a failed load. A step gives its
 * dialog through GetDialog, and a random step draws from the global generator. That generator is
 * shared state, so the test that installs one must take it out again before it ends.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Random.h"
#include "Game/Definitions/Base/ConversationDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace conversation_test {

using test::Load;
using test::LoadError;

// Interns the expected text, so that it has the same type as the fields it is compared with.
mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// Callers pass bare Conversation elements, since Load adds the root element around them. A loader
// error passes through here and fails the calling test.
std::unique_ptr<DefinitionTable<ConversationDefinition>> LoadConversations(const std::string& elements)
{
    return Load<ConversationDefinition>("ConversationDefinition", elements);
}

TEST(ConversationDefinition, ReadsDialogEntriesAndTheirIndex)
{
    // The entries get the indices 0 for A, 1 for the unnamed one and 2 for exit. The second
    // Response has no Next on purpose.
    const auto table = LoadConversations("<Conversation><Name>x</Name><MaxDialogCount>2</MaxDialogCount><Dialog>"
                                         "<Entry><Name>A</Name></Entry>"
                                         "<Entry Speaker='piper' Text='t1' Animation='wave' TalkTo='ruby' Remote='1'>"
                                         "<Response Next='A'/><Response/><Response Next='exit'/></Entry>"
                                         "<Entry><Name>exit</Name></Entry>"
                                         "</Dialog></Conversation>");
    const ConversationDefinition& c = table->Get("x");
    EXPECT_EQ(c.MaxDialogCount, 2);
    ASSERT_EQ(c.Steps.size(), 1u);
    // The references a and b below point into this dialog, so the shared pointer is held in a
    // local that outlives them.
    const std::shared_ptr<DialogDefinition> dialog = c.Steps[0]->GetDialog();
    ASSERT_EQ(dialog->Entries.size(), 3u);
    // This compares addresses: the owner must be the very object that the table holds, not an
    // equal copy.
    EXPECT_EQ(dialog->Owner, &c);

    const DialogEntry& a = dialog->Entries[0];
    EXPECT_EQ(a.Name, Name("A"));
    ASSERT_EQ(a.Responses.size(), 1u); // no Response children: one empty answer
    EXPECT_EQ(a.Responses[0], Name(""));

    const DialogEntry& b = dialog->Entries[1];
    EXPECT_EQ(b.Speaker, Name("piper"));
    EXPECT_EQ(b.Text, Name("t1"));
    EXPECT_EQ(b.Animation, Name("wave"));
    EXPECT_EQ(b.TalkTo, Name("ruby"));
    EXPECT_TRUE(b.Remote);
    // A Response without Next still takes its place as an empty name, so the answers after it keep
    // their index and exit stays at 2.
    EXPECT_EQ(b.Responses, (std::vector<mapped_const_string_ref>{Name("A"), Name(""), Name("exit")}));

    // A continues after A; "exit" always ends, also past an entry named "exit".
    EXPECT_EQ(dialog->FindNext(Name("A")), 1);
    // Three is the number of entries, one past the last valid index 2, so a caller must check the
    // range before using the result. An unknown name gives -1, which keeps the two outcomes apart.
    EXPECT_EQ(dialog->FindNext(Name("exit")), 3);
    EXPECT_EQ(dialog->FindNext(Name("nowhere")), -1);
}

TEST(ConversationDefinition, StepsFollowTheDocumentAndRandomStepsPickEachDialog)
{
    // Note adds no step, and a Random counts as one step however many dialogs it holds: Dialog,
    // Note, Random, Dialog makes three.
    const auto table =
        LoadConversations("<Conversation><Name>x</Name><Dialog><Entry Text='first'/></Dialog><Note/>"
                          "<Random><Dialog><Entry Text='r0'/></Dialog><Dialog><Entry Text='r1'/></Dialog>"
                          "<Dialog><Entry Text='r2'/></Dialog></Random>"
                          "<Dialog><Entry Text='last'/></Dialog></Conversation>");
    const ConversationDefinition& c = table->Get("x");
    ASSERT_EQ(c.Steps.size(), 3u);
    EXPECT_EQ(c.Steps[0]->GetDialog()->Entries[0].Text, Name("first"));
    EXPECT_EQ(c.Steps[2]->GetDialog()->Entries[0].Text, Name("last"));
    // Two calls must return the same shared object, not two equal dialogs.
    EXPECT_EQ(c.Steps[0]->GetDialog(), c.Steps[0]->GetDialog());

    // Each draw takes one value r of the generator and picks floor(r * 3 / 2^32).
    Random random(7, 11);
    // The generator is installed by address and stays in use by the steps until it is replaced.
    SetGlobalRandom(&random);
    std::set<std::string> picked;
    for (int i = 0; i < 60; ++i) {
        // The copy is taken before the draw, so it yields the same value that GetDialog is about
        // to use. Comparing both generators afterwards shows that one pick consumes exactly one
        // value.
        Random expected = random;
        const uint64_t r = expected.NextUInt();
        const std::string text = c.Steps[1]->GetDialog()->Entries[0].Text.c_str();
        // With r = 2147483648 the product is 6442450944, and dropping the low 32 bits leaves 1, so
        // r1 is expected. The product needs 64 bits, as it can exceed 32.
        EXPECT_EQ(text, "r" + std::to_string((r * 3) >> 32));
        EXPECT_EQ(random, expected);
        picked.insert(text);
    }
    // The generator is a local of this test, so the global pointer must be cleared before it goes
    // out of scope. This also sets up the last check.
    SetGlobalRandom(nullptr);
    EXPECT_EQ(picked, (std::set<std::string>{"r0", "r1", "r2"}));
    // Without a generator the first dialog plays.
    EXPECT_EQ(c.Steps[1]->GetDialog()->Entries[0].Text, Name("r0"));
}

TEST(ConversationDefinition, ReadsTheModalAndItsFollowUps)
{
    // OnResponse 2 appears twice and one PostModal has no OnResponse. The second Conversation has
    // the same name and overrides the first.
    const auto table = LoadConversations(
        "<Conversation><Name>x</Name><Modal><Name>choice</Name>"
        "<PostModal OnResponse='1' Conversation='yes'/><PostModal OnResponse='2' Conversation='no'/>"
        "<PostModal Conversation='default'/><PostModal OnResponse='2' Conversation='no_again'/></Modal>"
        "<Dialog/></Conversation>"
        "<Conversation Override='1'><Name>x</Name><Dialog/><Dialog/></Conversation>");
    const ConversationDefinition& c = table->Get("x");
    EXPECT_EQ(c.Modal, Name("choice"));
    // Four elements fill three keys: a missing OnResponse is stored under 0, and the later element
    // for 2 replaces the earlier one.
    ASSERT_EQ(c.PostModal.size(), 3u);
    EXPECT_EQ(c.PostModal.at(0), Name("default"));
    EXPECT_EQ(c.PostModal.at(1), Name("yes"));
    EXPECT_EQ(c.PostModal.at(2), Name("no_again"));
    // The override rebuilt the steps and, without a Modal, kept the modal.
    EXPECT_EQ(c.Steps.size(), 2u);
}

TEST(ConversationDefinition, RejectsBrokenElements)
{
    // The children are placed after the Name, and the reason is the innermost part of the expected
    // message.
    struct Case
    {
        const char* children;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"<Modal><PostModal Conversation='c'/></Modal>", "Missing node: /Conversations/Conversation/Modal/Name"},
        {"<Modal><Name>m</Name><PostModal OnResponse='1'/></Modal>",
         "Missing attribute: /Conversations/Conversation/Modal/PostModal/@Conversation"},
        // A random step must have a dialog to pick.
        {"<Dialog/><Random><Entry/></Random>", "Random step without a Dialog in conversation 'x'"},
    };
    for (const Case& c : cases) {
        const std::string error = LoadError<ConversationDefinition>(
            "ConversationDefinition", std::string("<Conversation><Name>x</Name>") + c.children + "</Conversation>");
        // The message nests from the file to the definition to the cause, and the whole text is
        // compared, so a changed wording at any level fails here.
        EXPECT_EQ(error, std::string("Could not load Conversations from file 'Definitions/test.xml', reason: Could not "
                                     "read Conversation definition 'x' in file 'Definitions/test.xml', reason: ") +
                             c.reason);
    }
}

} // namespace conversation_test
} // namespace qrn
