// The first screen's layout as the game reads it from the built file.
#include "Framework/Code/Common/Graphics/ButtonStateNames.h"
#include "Framework/Code/Common/Graphics/SpriteSetFormat.h"
#include "Tools/SpriteSet/Lib/SpriteSetSource.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace qrn::SpriteTool {
namespace PlaceholderLayoutTest {

namespace fs = std::filesystem;

// Builds the layout from its source in memory on each call, so a test sees the current description
// and needs no bundle built beforehand.
SpriteSet LoadPlaceholder()
{
    const fs::path path = fs::path(QRN_SOURCE_DIR) / "Content/Sources/SpriteSets/Menus/placeholder.xml";
    std::ifstream in(path, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const SpriteSetSource source = ReadSpriteSetSource(xml, path.string(), path.parent_path());
    const std::vector<uint8_t> bytes = WriteSpriteSetData(source.set, "Menus/placeholder");
    SpriteSet set;
    ReadSpriteSetData(bytes.data(), bytes.size(), set);
    LinkSpriteSet(set, "Menus/placeholder");
    return set;
}

TEST(PlaceholderLayoutTest, RootOpensIdlesAndFadesOutInAThirdOfASecond)
{
    const SpriteSet set = LoadPlaceholder();
    // The pointer leads into set, which has to stay alive as long as root is used.
    const SpriteDefinition* root = set.FindDefinition("menu_placeholder");
    ASSERT_NE(root, nullptr);
    const SpriteLabelRange intro = root->labelRanges.at("intro");
    const SpriteLabelRange idle = root->labelRanges.at("idle");
    const SpriteLabelRange outro = root->labelRanges.at("outro");
    // Ranges include their last frame, so the next segment must start exactly one later; a gap or
    // an overlap fails.
    EXPECT_EQ(intro.end + 1, idle.start);
    EXPECT_EQ(idle.end + 1, outro.start);
    // A one-shot segment ends when its last frame is reached.
    EXPECT_FLOAT_EQ(float(outro.end - outro.start) / float(set.framesPerSecond), 0.3f);

    std::vector<std::string> names;
    for (uint32_t i = 0; i < root->elements.count; ++i) {
        const SpriteElement& element = set.elements[root->elements.first + i];
        names.push_back(element.instanceName);
        // Every item is opaque through "idle" and gone at the outro's end.
        const SpriteKeyframe* idleKey = nullptr;
        const SpriteKeyframe* lastKey = nullptr;
        // The idle keyframe has to cover the segment alone, so a colour change in the middle of
        // "idle" leaves idleKey null. An item that disappears before the outro's last frame leaves
        // lastKey null.
        for (uint32_t k = 0; k < element.keyframes.count; ++k) {
            const SpriteKeyframe& keyframe = set.keyframes[element.keyframes.first + k];
            if (keyframe.firstFrame <= idle.start && keyframe.lastFrame >= idle.end)
                idleKey = &keyframe;
            if (keyframe.lastFrame == outro.end)
                lastKey = &keyframe;
        }
        // These must be ASSERT checks, since the pointers are read right after them.
        ASSERT_NE(idleKey, nullptr) << element.instanceName;
        ASSERT_NE(lastKey, nullptr) << element.instanceName;
        EXPECT_EQ(idleKey->alpha, 255) << element.instanceName;
        EXPECT_EQ(lastKey->alpha, 0) << element.instanceName;
    }
    // The list is exact in names and order, so adding, renaming or moving an item in the layout
    // means changing it here too.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "label_title__text$placeholder_title__font$ingame_small", "button_a", "button_b", "button_c",
                         "bar_progress", "label_status__font$debug_small__textalign$w",
                         "frame_box__frame$Frames_Test_box", "panel_testcard", "indicatorbar_bot"}));
}

TEST(PlaceholderLayoutTest, ButtonStatesShowDistinctFlatColours)
{
    const SpriteSet set = LoadPlaceholder();
    const SpriteDefinition* button = set.FindDefinition("button");
    ASSERT_NE(button, nullptr);
    // The button has a single child, and the colours of the states are that child's keyframes.
    ASSERT_EQ(button->elements.count, 1u);
    const SpriteElement& face = set.elements[button->elements.first];
    std::set<std::tuple<int, int, int>> colours;
    // The names come from the framework's own list, so a state that the layout fails to label is
    // noticed.
    for (const char* state : kButtonStateNames) {
        const SpriteLabelRange range = button->labelRanges.at(state);
        // One colour over the whole state, fully opaque.
        const SpriteKeyframe* found = nullptr;
        for (uint32_t k = 0; k < face.keyframes.count; ++k) {
            const SpriteKeyframe& keyframe = set.keyframes[face.keyframes.first + k];
            // One keyframe has to span the whole state; a colour that changes within it matches
            // nothing and found stays null.
            if (keyframe.firstFrame <= range.start && keyframe.lastFrame >= range.end)
                found = &keyframe;
        }
        ASSERT_NE(found, nullptr) << state;
        EXPECT_EQ(found->alpha, 255) << state;
        colours.emplace(found->red, found->green, found->blue);
    }
    // Equal colours fall together in the set, so two states that look alike leave it one entry
    // short.
    EXPECT_EQ(colours.size(), kButtonStateNames.size());
}

} // namespace PlaceholderLayoutTest
} // namespace qrn::SpriteTool
