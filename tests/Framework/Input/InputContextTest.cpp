/*
 * Checks how an input context reads its controls lines, answers lookups in both directions and
 * writes changes back. Most tests feed lines from memory through Parse, then ask for the inputs of
 * an action or the actions of an input. Two maps have to agree for that, so additions and removals
 * are checked from both sides. The file tests run Load, ResetToFile and Save against a temporary
 * content directory, with the FileHandler initialized after the default file is written.
 */
#include "Framework/Code/Common/Input/InputContext.h"

#include "../Engine/Services/ServicesTestSupport.h"
#include "Framework/Code/Common/Services/ConfigFile.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

using Strings = std::vector<std::string>;

// The lines are put straight into the object, so these tests need neither a file on disk nor the
// FileHandler.
std::shared_ptr<ConfigFile> MakeFile(const Strings& lines)
{
    auto file = std::make_shared<ConfigFile>("controls.cfg");
    file->Lines() = lines;
    return file;
}

// A context read from the given controls lines.
std::shared_ptr<InputContext> Parse(const Strings& lines)
{
    auto context = CreateControlsContext();
    // ParseBindings takes its lines from this file, so the file has to be set first.
    context->SetConfig(MakeFile(lines));
    context->ParseBindings();
    return context;
}

Strings Bindings(const InputContext& context, const std::string& action)
{
    // Starts empty because GetBindings adds to the vector it is given and does not clear it.
    Strings out;
    context.GetBindings(action, out);
    return out;
}

// FindActions answers null for an input that nothing is bound to; that becomes an empty list here
// so that results can be compared directly.
Strings Actions(const InputContext& context, const char* input)
{
    const Strings* actions = context.FindActions(FindKeyCode(input));
    return actions != nullptr ? *actions : Strings{};
}

TEST(InputContextTest, ControlsLines)
{
    struct Case
    {
        const char* line;
        const char* action;
        Strings bindings;
    };
    // Entries are trimmed, and empty or unknown ones are dropped without losing the rest of the
    // line. The stored text keeps its spelling, as "key.space" shows. An analogue axis is no
    // binding, and a second equals sign makes the line yield none.
    const Case cases[] = {
        {"menu_accept = Key.Return, Gamepad.A,, key.space", "menu_accept", {"Key.Return", "Gamepad.A", "key.space"}},
        {"move_left = Gamepad.AnalogueLeftX", "move_left", {}},
        {"#menu_cancel = Key.Escape", "#menu_cancel", {}},
        {"fire = Key.F , Mouse.Left ,Nothing.At.All", "fire", {"Key.F", "Mouse.Left"}},
        {"Fire = Key.G", "fire", {}}, // action names keep their case
        {"version = 1.0", "version", {}},
        {"a = Key.A = Key.B", "a", {}},
    };
    for (const Case& c : cases) {
        const auto context = Parse({c.line});
        EXPECT_EQ(Bindings(*context, c.action), c.bindings) << c.line;
    }
    const auto context = Parse({cases[0].line});
    // The line spells it "key.space"; the lookup goes by key code, so the difference in case does
    // not matter.
    EXPECT_EQ(Actions(*context, "Key.Space"), Strings{"menu_accept"});
    EXPECT_EQ(Actions(*context, "Gamepad.A"), Strings{"menu_accept"});
    // Looks at the whole map, since a lookup under one name could miss a binding stored under
    // another.
    EXPECT_TRUE(Parse({"#menu_cancel = Key.Escape"})->KeyBindings().empty());
}

TEST(InputContextTest, SensitivityLines)
{
    struct Case
    {
        const char* line;
        AxisCode axis;
        bool stored;
        float deadZone, exponent;
    };
    // Exactly two clean numbers are needed: one value, three values or "0.2x" store nothing. The
    // axis name may be in any case, but the "Sensitivity:" prefix may not. Both axes of a stick
    // share one entry, so a line for AnalogueLeftY is found under code 4.
    const Case cases[] = {
        {"Sensitivity:Gamepad.AnalogueLeftY = 0.25, 1", 4, true, 0.25f, 1.0f},
        {"Sensitivity:Gamepad.AnalogueLeftX = 0.25", 4, false, 0, 0},
        {"Sensitivity:gamepad.analoguerighty = 0.1, 0", 6, true, 0.1f, 0.0f},
        {"Sensitivity:Gamepad.TriggerLeft = 0.2 , 2", 8, true, 0.2f, 2.0f},
        {"Sensitivity:Gamepad.TriggerLeft = 0.2x, 2", 8, false, 0, 0},
        {"Sensitivity:Gamepad.TriggerLeft = 0.2, 1, 3", 8, false, 0, 0},
        {"Sensitivity:Gamepad.A = 0.2, 1", 4, false, 0, 0},
        {"sensitivity:Gamepad.AnalogueLeftX = 0.2, 1", 4, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto context = Parse({c.line});
        const InputContext::AxisRange* range = context->FindAxisRange(c.axis);
        // Ends the test on a mismatch, so the pointer is not null when the values below are read.
        ASSERT_EQ(range != nullptr, c.stored) << c.line;
        if (c.stored) {
            EXPECT_EQ(range->first, c.deadZone) << c.line;
            EXPECT_EQ(range->second, c.exponent) << c.line;
            // Codes 4 and 6 are the X axes of the sticks and have a partner at the next code. The
            // trigger at 8 has none. Comparing pointers proves that the partner uses the same
            // entry and not an equal copy.
            if (c.axis == 4 || c.axis == 6) {
                EXPECT_EQ(context->FindAxisRange(c.axis + 1), range) << "the Y axis reads its stick's X range";
            }
        }
        EXPECT_TRUE(context->KeyBindings().empty()) << c.line;
    }
}

// Duplicates are kept: adding the same pair twice stores it twice, and one removal takes away one
// of them on both sides. The analogue input adds nothing.
TEST(InputContextTest, AddAndRemoveKeepBothSidesInStep)
{
    InputContext context("c", "c.cfg");
    context.AddBinding("jump", "Key.Space");
    context.AddBinding("jump", "Key.Space");
    context.AddBinding("jump", "Gamepad.AnalogueLeftX");
    EXPECT_TRUE(context.TakeDirty());
    // TakeDirty clears the flag as it reads it, so a second call without a change in between
    // answers false.
    EXPECT_FALSE(context.TakeDirty());
    EXPECT_EQ(Bindings(context, "jump"), (Strings{"Key.Space", "Key.Space"}));
    EXPECT_EQ(Actions(context, "Key.Space"), (Strings{"jump", "jump"}));
    context.RemoveBinding("jump", "Key.Space");
    EXPECT_TRUE(context.TakeDirty());
    EXPECT_EQ(Bindings(context, "jump"), Strings{"Key.Space"});
    EXPECT_EQ(Actions(context, "Key.Space"), Strings{"jump"});
    // Nothing matches this pair, and a removal without effect must not mark the context as
    // changed.
    context.RemoveBinding("other", "Key.Q");
    EXPECT_FALSE(context.TakeDirty());
}

// The given text differs in case from the stored one. Both sides must still lose the entry, or the
// key would go on triggering an action that no longer lists it.
TEST(InputContextTest, RemovingWithAnotherCaseRemovesTheStoredText)
{
    const auto context = Parse({"menu_accept = Key.Return, Gamepad.A"});
    context->RemoveBinding("menu_accept", "key.return");
    EXPECT_TRUE(Actions(*context, "Key.Return").empty());
    EXPECT_EQ(Bindings(*context, "menu_accept"), Strings{"Gamepad.A"});
}

// Results go in front of what the vector already holds, in the order of the line, and an unknown
// action leaves it as it is.
TEST(InputContextTest, GetBindingsInsertsAtTheFront)
{
    const auto context = Parse({"a = Key.A, Key.B"});
    Strings out = {"x"};
    context->GetBindings("a", out);
    context->GetBindings("none", out);
    EXPECT_EQ(out, (Strings{"Key.A", "Key.B", "x"}));
}

class InputContextFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops a handler that an earlier test may have left running, so that Initialize below
        // starts afresh with this directory.
        FileHandler::Shutdown();
        TempEnvironment::WriteFile(env.ContentDir() + "/Config/default_controls.cfg",
                                   "version = 1.0\nmenu_accept = Key.Return\nmenu_cancel = Key.Escape\n"
                                   "Sensitivity:Gamepad.AnalogueLeftX = 0.2, 0\n");
        FileHandler::Initialize(env.ContentDir());
    }
    void TearDown() override { FileHandler::Shutdown(); }

    TempEnvironment env;
};

// The three Dummy bindings are added by Load and do not come from the file. ResetToFile goes back
// to the file's lines alone, so they vanish together with the added Key.Space.
TEST_F(InputContextFileTest, LoadAddsTheFixedBindingsAndResetDropsThem)
{
    const auto context = CreateControlsContext();
    context->Load();
    EXPECT_EQ(Bindings(*context, "menu_accept"), Strings{"Key.Return"});
    EXPECT_EQ(Bindings(*context, "dummy_camera_pan"), Strings{"Dummy.MousePan"});
    EXPECT_EQ(Bindings(*context, "dummy_left_click"), Strings{"Dummy.MouseLeftClick"});
    EXPECT_EQ(Bindings(*context, "dummy_drag"), Strings{"Dummy.MouseDrag"});
    context->AddBinding("menu_accept", "Key.Space");
    // Clears the flag set by AddBinding, so the true answer below can come just from the reset.
    context->TakeDirty();
    context->ResetToFile();
    EXPECT_TRUE(context->TakeDirty());
    EXPECT_TRUE(Bindings(*context, "dummy_drag").empty());
    EXPECT_EQ(Bindings(*context, "menu_accept"), Strings{"Key.Return"});
    ASSERT_NE(context->FindAxisRange(4), nullptr);
}

TEST_F(InputContextFileTest, SaveWritesListedKeysAndARemovedBindingStaysRemoved)
{
    const auto context = CreateControlsContext();
    context->Load();
    context->RemoveBinding("menu_accept", "KEY.RETURN");
    context->AddBinding("menu_accept", "Gamepad.A");
    context->AddBinding("menu_accept", "Key.Space");
    // Given for the Y axis but kept in the entry shared by the stick, so Save writes it under the
    // AnalogueLeftX key that the file lists.
    context->ParseAxisRange({"0.25", "1"}, "Sensitivity:Gamepad.AnalogueLeftY");
    EXPECT_TRUE(context->Save());

    ConfigFile saved("controls.cfg");
    ASSERT_TRUE(saved.ReadUser());
    std::string value;
    // FindKey answers the position of the key, negative if it is absent, and fills in the value.
    ASSERT_GE(saved.FindKey("menu_accept", value), 0);
    EXPECT_EQ(value, "Gamepad.A, Key.Space");
    ASSERT_GE(saved.FindKey("Sensitivity:Gamepad.AnalogueLeftX", value), 0);
    EXPECT_EQ(value, "0.25, 1");
    EXPECT_LT(saved.FindKey("dummy_drag", value), 0) << "keys the file never listed are not added";

    // A fresh context must take the saved line in place of the default one; otherwise the removed
    // Key.Return would come back.
    const auto again = CreateControlsContext();
    again->Load();
    EXPECT_EQ(Bindings(*again, "menu_accept"), (Strings{"Gamepad.A", "Key.Space"}));
}

TEST(InputContextTest, SaveWithoutAFileAnswersFalse)
{
    // Built directly, with neither SetConfig nor Load called, so there is no file to write to.
    InputContext context("c", "c.cfg");
    EXPECT_FALSE(context.Save());
}

} // namespace
} // namespace qrn
