// The dialogue box over the bundle: its layout holds every part the box drives, its bottom panel
// offers "continue", and the pictures of every line style are in the bundle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/UI/ComplexLabel.h"
#include "Framework/Code/Common/UI/IndicatorBar.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Hud/TalkUI.h"
#include "Game/Hud/TalkUISub.h"
#include "tests/Content/HudContentFixture.h"

namespace qrn {
namespace {

// Makes the dialogue box from its layout and reads back the parts, animation segments and prompt
// it holds, then looks for the picture files of the line styles. No frame is run, so the tests see
// the state that construction leaves. The prompt is tried by calling its callback directly, and
// the result is read from the flag on the sub panel.
class TalkUIContent : public test::HudContentFixture
{};

TEST_F(TalkUIContent, TheDialogueBoxFindsItsPartsAndItsBottomPanel)
{
    auto talk = std::make_shared<TalkUI>(&components_);
    EXPECT_NE(talk->dialogBackground, nullptr);
    EXPECT_NE(talk->dialogLabel, nullptr);
    EXPECT_NE(talk->nametag, nullptr);
    EXPECT_NE(talk->readMore, nullptr);
    EXPECT_NE(talk->skipPrompt, nullptr);
    ASSERT_NE(talk->speakerArrow, nullptr);
    for (const char* segment : {"intro", "outro"}) {
        EXPECT_TRUE(talk->HasAnimation(segment)) << segment;
        EXPECT_TRUE(talk->speakerArrow->HasAnimation(segment)) << segment;
    }
    // Asked for by hand, as no Update runs in this test before the shape is read.
    talk->speakerArrow->RefreshBoundsShape();
    EXPECT_NE(talk->speakerArrow->boundsShape, nullptr) << "the pointer picture's frame";
    ASSERT_NE(talk->sub, nullptr);
    ASSERT_NE(talk->sub->bar, nullptr);
    // Exactly one prompt: the lines below index entry 0, and a second entry would fail the test
    // too.
    ASSERT_EQ(talk->sub->bar->entries.size(), 1u);
    EXPECT_EQ(talk->sub->bar->entries[0].actionName, TalkUISub::kContinueAction);
    EXPECT_EQ(std::string(talk->sub->bar->entries[0].textKey), TalkUISub::kContinueTextKey);
    // Stands in for the player's key press; the callback has to reach the sub panel's flag.
    talk->sub->bar->entries[0].onActivate();
    EXPECT_TRUE(talk->sub->continuePressed);
}

TEST_F(TalkUIContent, EveryLineStyleHasItsPictures)
{
    // Three fixed names, then two for each faction: four factions would make 3 + 8 = 11.
    std::vector<std::string> names = {TalkUI::kDefaultBackground, TalkUI::kDefaultPointer, TalkUI::kRemoteBackground};
    const DefinitionTable<FactionDefinition>& factions = TableOf<FactionDefinition>();
    // With an empty table the loop would add nothing, and the test would pass on the fixed names
    // alone.
    ASSERT_GT(factions.size(), 0u);
    for (size_t i = 0; i < factions.size(); ++i) {
        names.push_back(factions.At(i).ConversationBackground.str());
        names.push_back(factions.At(i).ConversationPointer.str());
    }
    for (const std::string& name : names) {
        // Unlike a faction's icon, both of its conversation pictures are required; an empty name
        // would otherwise show up just as a failed search for ".png".
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(FileHandler::FileExists(FileHandler::ContentRoot, name + ".png")) << name;
    }
}

} // namespace
} // namespace qrn
