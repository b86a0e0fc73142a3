// The bundle's key-binding rows with its fonts and strings: the row has its slots, labels and
// animations, every bindable action has its texts and shipped keys, and the capture's message and
// refusals read as the player sees them.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Hud/Menus/KeyBindingActions.h"
#include "Game/Hud/Menus/KeyBindingCapture.h"
#include "Game/Hud/Menus/OptionsKeyBinding.h"
#include "Game/Rules/LocalizedText.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn::test {
namespace {

// Checks the key-binding options against the bundle: one row built from its layout, the list of
// bindable actions, and the messages of the key capture. The list of actions leads to the text
// keys, which are looked up in the loaded strings, and to the lines of the shipped controls file.
// No key is captured here; the tests read what a player would see before and during a capture.
class KeyBindingContentTest : public HudContentFixture
{
protected:
    BundleTexts texts_{components_, assets_};
};

TEST_F(KeyBindingContentTest, TheRowHasItsSlotsLabelsAndAnimations)
{
    // The empty request function and the two null arguments are enough here, because the test
    // never activates the row.
    auto row = std::make_shared<OptionsKeyBinding>(&components_, GetBindableActionTextKey("move_up"),
                                                   GetBindableActionDescriptionKey("move_up"), "move_up",
                                                   KeyBindingRequestFunction(), nullptr, nullptr);
    ASSERT_NE(row->rowButton, nullptr);
    ASSERT_NE(row->headerLabel, nullptr);
    EXPECT_EQ(row->headerLabel->BuildText(), "Move up");
    EXPECT_NE(row->headerLabel->font, nullptr);
    // An action has two slots, each with a button and its own group of labels.
    for (size_t slot = 0; slot < 2; ++slot) {
        ASSERT_NE(row->slotButtons[slot], nullptr) << slot;
        // The glyphs stand inside the row, right of the header.
        EXPECT_GT(row->slotButtons[slot]->screenRect.x, row->headerLabel->screenRect.Right());
        EXPECT_LE(row->slotButtons[slot]->screenRect.Right(), row->screenRect.Right());
        for (const Label* label : row->actionLabels[slot]) {
            ASSERT_NE(label, nullptr);
            EXPECT_NE(label->font, nullptr);
        }
    }
    for (const char* animation : {"idle", "selected", "activated"})
        EXPECT_TRUE(row->HasAnimation(animation)) << animation;
}

TEST_F(KeyBindingContentTest, EveryBindableActionHasItsTextsAndShippedKeys)
{
    std::vector<std::string> controls;
    ASSERT_GT(FileHandler::ReadLines("Config/default_controls.cfg", controls, FileHandler::ContentRoot, true), 0u);
    // True if some line starts with the action's name and " = " and has something after it. For
    // "move_up" the bare "move_up = " has 10 characters, which is not more than 7 + 3, so an
    // action without a key counts as unbound. Including the separator keeps a longer name with the
    // same beginning from matching.
    const auto bound = [&controls](const std::string& action) {
        return std::any_of(controls.begin(), controls.end(), [&action](const std::string& line) {
            return line.rfind(action + " = ", 0) == 0 && line.size() > action.size() + 3;
        });
    };
    for (const BindableAction& entry : GetBindableActions()) {
        SCOPED_TRACE(entry.action);
        EXPECT_TRUE(texts_.strings.HasString(GetBindableActionTextKey(entry.action)));
        EXPECT_TRUE(texts_.strings.HasString(GetBindableActionDescriptionKey(entry.action)));
        EXPECT_TRUE(bound(entry.action));
    }
    // The options menu's reset and the rows' clear prompt have keys of their own.
    EXPECT_TRUE(bound("menu_sell"));
    // These actions are checked by name, apart from the loop, so they need keys whether or not the
    // bindable list holds them.
    EXPECT_TRUE(bound("menu_info"));
    EXPECT_TRUE(bound(KeyBindingCapture::kCancelOrPauseAction));
    EXPECT_TRUE(bound(KeyBindingCapture::kPauseAction));
    EXPECT_TRUE(bound(KeyBindingCapture::kPointerAction));
}

TEST_F(KeyBindingContentTest, TheCapturesMessagesReadAsThePlayerSeesThem)
{
    // One title is compared word for word, which shows that the lookup gives real text; for the
    // other messages it is enough that the key exists, so their wording can change freely.
    EXPECT_EQ(Localize(KeyBindingCapture::kWaitTitleKeyboard), "Press a key");
    for (const char* key :
         {KeyBindingCapture::kWaitTextKeyboard, KeyBindingCapture::kWaitTitleGamepad,
          KeyBindingCapture::kWaitTextGamepad, KeyBindingCapture::kPointerRefusedTitle,
          KeyBindingCapture::kPointerRefusedText, KeyBindingCapture::kWrongInputTitle,
          KeyBindingCapture::kWrongInputText, OptionsKeyBinding::kSetPromptKey, OptionsKeyBinding::kClearPromptKey})
        EXPECT_TRUE(texts_.strings.HasString(key)) << key;
}

} // namespace
} // namespace qrn::test
