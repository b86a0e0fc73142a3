/*
 * Checks how a sprite name is read as a menu item description: Parse cuts it at double underscores
 * into a name and parts, and a part holding a dollar sign also becomes an attribute. Further tests
 * cover the words that set an anchor or stretch bits, and the registry that finds a creator by the
 * type prefix of an item name. Two helpers turn variants into strings so that expected results can
 * be written as plain text.
 */
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Framework/Code/Common/UI/MenuItemRegistry.h"
#include "Framework/Code/Common/UI/Surface.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qrn {
namespace menu_item_description_test {

std::map<std::string, std::string> AttributeTexts(const MenuItemDescription& description)
{
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : description.attributes)
        texts[key] = value.ToString();
    return texts;
}

// Keeps order and empty parts, since a____b must show up as an empty part followed by b.
std::vector<std::string> PartTexts(const MenuItemDescription& description)
{
    std::vector<std::string> texts;
    for (const Variant& part : description.parts)
        texts.push_back(part.ToString());
    return texts;
}

} // namespace menu_item_description_test

using namespace menu_item_description_test;

TEST(MenuItemDescriptionTest, NamesSplitIntoItemNamePartsAndAttributes)
{
    struct Case
    {
        const char* sprite;
        // The result expected from Parse: true as soon as a separator is found, even when nothing
        // follows it, as in trailing__.
        bool hasParts;
        const char* name;
        std::vector<std::string> parts;
        std::map<std::string, std::string> attributes;
    };
    // Cuts are made from the left, so a___b leaves the third underscore in the part _b. A part
    // splits at its first dollar sign: key$one$two gives key the value one$two. When a key
    // repeats, both parts stay but the later value wins.
    const Case cases[] = {
        {"label_", false, "label_", {}, {}},
        {"labels_x", false, "labels_x", {}, {}},
        {"button_ok__action$menu_ok__extra", true, "button_ok", {"action$menu_ok", "extra"}, {{"action", "menu_ok"}}},
        {"label_title__text$menu_title__font$big",
         true,
         "label_title",
         {"text$menu_title", "font$big"},
         {{"text", "menu_title"}, {"font", "big"}}},
        {"item__key$first__key$second", true, "item", {"key$first", "key$second"}, {{"key", "second"}}},
        {"x__key$one$two", true, "x", {"key$one$two"}, {{"key", "one$two"}}},
        {"x__$value__empty$", true, "x", {"$value", "empty$"}, {{"", "value"}, {"empty", ""}}},
        {"a____b", true, "a", {"", "b"}, {}},
        {"a___b", true, "a", {"_b"}, {}},
        {"__only", true, "", {"only"}, {}},
        {"trailing__", true, "trailing", {""}, {}},
        {"", false, "", {}, {}},
    };
    for (const Case& c : cases) {
        MenuItemDescription description;
        EXPECT_EQ(description.Parse(c.sprite), c.hasParts) << c.sprite;
        EXPECT_EQ(description.name, c.name) << c.sprite;
        EXPECT_EQ(PartTexts(description), c.parts) << c.sprite;
        EXPECT_EQ(AttributeTexts(description), c.attributes) << c.sprite;
    }
}

TEST(MenuItemDescriptionTest, AttributesReadAsTextAndAClearedDescriptionParsesAfresh)
{
    MenuItemDescription description;
    description.Parse("bar_x__fill$0.25__align$se");
    EXPECT_EQ(description.GetAttribute("fill"), "0.25");
    EXPECT_TRUE(description.HasAttribute("align"));
    // An attribute written as empty$ holds empty text too, so the text alone does not tell a
    // missing key.
    EXPECT_EQ(description.GetAttribute("missing"), "");
    EXPECT_FALSE(description.HasAttribute("missing"));

    description.Clear();
    EXPECT_FALSE(description.Parse("plain"));
    EXPECT_EQ(description.name, "plain");
    EXPECT_TRUE(description.parts.empty());
    EXPECT_TRUE(description.attributes.empty());
}

TEST(MenuItemDescriptionTest, AlignWordsAreExactAndUnknownOnesLeaveTheAnchor)
{
    const std::pair<const char*, int32_t> known[] = {{"c", 0}, {"n", 1},  {"ne", 2}, {"e", 3}, {"se", 4},
                                                     {"s", 5}, {"sw", 6}, {"w", 7},  {"nw", 8}};
    for (const auto& [word, value] : known) {
        // -5 lies outside the known values 0 to 8, so a match that writes nothing is noticed.
        int32_t anchor = -5;
        EXPECT_TRUE(ParseAlign(word, anchor)) << word;
        EXPECT_EQ(anchor, value) << word;
    }
    for (const char* word : {"N", "north", "", "centre", " n", "nw "}) {
        int32_t anchor = 6;
        EXPECT_FALSE(ParseAlign(word, anchor)) << word;
        EXPECT_EQ(anchor, 6) << word;
    }
}

TEST(MenuItemDescriptionTest, ResizeWordsGiveStretchBits)
{
    struct Case
    {
        const char* text;
        int32_t before;
        int32_t after;
        bool changed;
    };
    // Letters add bits: n is 2, s is 8, and e and w together 5, so wide gives 5 through its w and
    // e, and n on top of 8 gives 10. The words all and none set 15 and 0 as a whole. The result
    // tells whether the value changed, which is why all on 15 is false.
    const Case cases[] = {
        {"all", 0, 15, true},  {"none", 15, 0, true}, {"ns", 0, 10, true}, {"ew", 0, 5, true},
        {"south", 0, 8, true}, {"NE", 0, 0, false},   {"", 0, 0, false},   {"all", 15, 15, false},
        {"nnnn", 0, 2, true},  {"wide", 0, 5, true},  {"n", 8, 10, true},  {"none", 0, 0, false},
        {"All", 0, 0, false},
    };
    for (const Case& c : cases) {
        int32_t stretch = c.before;
        EXPECT_EQ(ParseResize(c.text, stretch), c.changed) << c.text;
        EXPECT_EQ(stretch, c.after) << c.text;
    }
}

TEST(MenuItemDescriptionTest, ATypeIsSelectedByItsNameFollowedByAnUnderscoreAndMore)
{
    struct Case
    {
        const char* name;
        const char* type;
        bool selects;
    };
    // The type must be followed by an underscore and at least one more character; in label__x the
    // second underscore is that character.
    const Case cases[] = {
        {"label_title", "label", true}, {"label_x", "label", true},   {"label_", "label", false},
        {"labels_x", "label", false},   {"label", "label", false},    {"lab_x", "label", false},
        {"label__x", "label", true},    {"button_a", "label", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuItemRegistry::Selects(c.name, c.type), c.selects) << c.name << " " << c.type;
}

TEST(MenuItemDescriptionTest, RegisteringANameAgainReplacesItsCreator)
{
    struct Creators
    {
        static void First(std::shared_ptr<MenuItem>&, MenuComponents*, MenuItem*, const MenuItemDescription&,
                          const SpriteRef&)
        {}
        static void Second(std::shared_ptr<MenuItem>&, MenuComponents*, MenuItem*, const MenuItemDescription&,
                           const SpriteRef&)
        {}
    };
    EXPECT_EQ(MenuItemRegistry::Find("descriptiontesttype_a"), nullptr);
    // Register hands out a reference to the slot, empty at first, and the creator is stored by
    // assigning through it. Asking again for the same name reaches the same slot, so the later
    // assignment replaces the first.
    MenuItemCreator& entry = MenuItemRegistry::Register("descriptiontesttype");
    EXPECT_EQ(entry, nullptr);
    entry = &Creators::First;
    EXPECT_EQ(MenuItemRegistry::Find("descriptiontesttype_a"), &Creators::First);
    MenuItemRegistry::Register("descriptiontesttype") = &Creators::Second;
    EXPECT_EQ(MenuItemRegistry::Find("descriptiontesttype_a"), &Creators::Second);
    EXPECT_EQ(MenuItemRegistry::Find("descriptiontesttype_"), nullptr);
}

} // namespace qrn
