// The item information area over test layouts of "Menus/info": which panel a name opens, what
// the common labels say, the placeholders, the background pictures and their late arrivals, the
// property labels' fitting and the crew panel's attributes.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/Menu.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Battle/ActionChange.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "Game/Definitions/Items/HatDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "Game/Definitions/Items/TreasureDefinition.h"
#include "Game/Definitions/Items/UtilityDefinition.h"
#include "Game/Definitions/Items/WeaponDefinition.h"
#include "Game/Definitions/Mission/PersonaDefinition.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Hud/Menus/InfoPanel.h"
#include "Game/Hud/Menus/InfoPanelCrew.h"
#include "Game/Hud/Menus/InfoScreen.h"
#include "Game/Persistence/CrewLoadoutQueries.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"

#include "tests/Game/DefineSupport.h"
#include "tests/Support/DesignView.h"
#include "tests/Support/PromptContent.h"
#include "tests/Support/TestFont.h"

namespace qrn::test {
namespace {

// The names carry no extension, because panels and texture lookups use them this way. WritePicture
// adds ".png" when it creates the files.
constexpr const char* kPictureA = "Pictures/a";
constexpr const char* kPictureB = "Pictures/b";

// The four panels and the attribute item: every panel has the common children and an "intro"
// segment; the property labels hold one line of ten test glyphs, or two.
void WriteInfoLayouts(const std::string& dir)
{
    LayoutSprites info;
    info.AddBox("line", 400.0f, 20.0f);
    info.AddBox("short_line", 80.0f, 20.0f);
    info.AddBox("two_lines", 80.0f, 40.0f);
    info.AddBox("box", 100.0f, 100.0f);
    // The tests reach these children through panel members such as nameLabel and classLabel, so
    // the names here have to match what the panels look for. A child that is not found leaves a
    // null label, which TextOf reports as "<no label>".
    const std::vector<LayoutChild> common = {
        {"label_name", "line", fpVector2(0.0f, 0.0f)},         {"label_class", "line", fpVector2(0.0f, 30.0f)},
        {"label_description", "line", fpVector2(0.0f, 60.0f)}, {"label_value", "line", fpVector2(0.0f, 90.0f)},
        {"panel_image", "box", fpVector2(0.0f, 120.0f)},       {"panel_portrait", "box", fpVector2(200.0f, 120.0f)}};
    // The boxes set the fitting limits: both labels are 80 wide, but the double one is 40 high,
    // room for two lines of 20. Changing these sizes changes the expected break in the property
    // test.
    const std::vector<LayoutChild> properties = {{"label_properties_single", "short_line", fpVector2(0.0f, 300.0f)},
                                                 {"label_properties_double", "two_lines", fpVector2(0.0f, 330.0f)},
                                                 {"panel_properties_single", "box", fpVector2(100.0f, 300.0f)},
                                                 {"panel_properties_double", "box", fpVector2(100.0f, 330.0f)}};
    // Builds one panel from a copy of the common children followed by its own, so the extras of
    // one panel do not leak into the next. The label records give it the "intro" segment that the
    // tests expect to be playing after a Show.
    const auto panel = [&](const char* name, std::vector<LayoutChild> extra) {
        std::vector<LayoutChild> children = common;
        children.insert(children.end(), extra.begin(), extra.end());
        info.AddBox(name, 800.0f, 600.0f, children, 4).labelRecords = {{0, "intro"}, {2, "idle"}};
    };
    panel("info_misc", {});
    panel("info_utility", properties);
    std::vector<LayoutChild> weapon = properties;
    weapon.push_back({"label_damage_value", "line", fpVector2(0.0f, 240.0f)});
    weapon.push_back({"label_critical_value", "line", fpVector2(0.0f, 270.0f)});
    panel("info_weapon", weapon);
    panel("info_crew", {{"panel_attributes", "line", fpVector2(0.0f, 400.0f)},
                        {"panel_abilities", "box", fpVector2(0.0f, 450.0f)},
                        {"panel_icon_xp", "box", fpVector2(300.0f, 0.0f)},
                        {"panel_icon_xp_small", "box", fpVector2(300.0f, 100.0f)},
                        {"label_exp", "line", fpVector2(300.0f, 200.0f)},
                        {"label_exp_next", "line", fpVector2(300.0f, 230.0f)}});
    // The width of 60 is what spaces the attributes in the crew panel: the stats test expects the
    // four items at x = 0, 60, 120 and 180.
    info.AddBox("attribute_item", 60.0f, 20.0f,
                {{"label_attribute", "short_line", fpVector2(20.0f, 0.0f)}, {"panel_icon", "box", fpVector2()}});
    info.WriteSet(dir, kInfoLayoutSet);
}

void WriteInfoStrings(const std::string& dir)
{
    // A row is a key, a tab and the text, with %1% standing for the inserted figure. "cap_name"
    // and "ghost_name" have no row on purpose of the tests: the hat "cap" is expected to show an
    // empty name.
    WriteContentFile(dir, "en.csv",
                     "unassigned\tNone\n"
                     "pistol_name\tPistol\n"
                     "pistol_class\tPistols\n"
                     "boots_name\tBoots\n"
                     "idol_name\tIdol\n"
                     "weapon_tier\tTier %1%\n"
                     "weapon_rare_tag\tRare\n"
                     "info_value\tValue %1%\n"
                     "coins_name\t%1% coins\n"
                     "info_level\tLevel %1%\n"
                     "info_next_level\tNext:\n"
                     "info_max_level\tTop level\n"
                     "crew_class\tGunner\n"
                     "piper_name\tPiper\n"
                     "piper_full\tPiper Quill\n"
                     "ruby_name\tRuby\n"
                     "piper_desc\tA sharp shot\n"
                     "placeholder_character_name\tCrew member\n"
                     "placeholder_utility_name\tUtility\n"
                     "placeholder_hat_name\tHat\n"
                     "placeholder_emptyslot_name\tEmpty\n");
}

void WritePicture(const std::string& dir, const char* name, int side)
{
    // Four bytes a pixel, all 255, give an opaque white square. A side of 4 therefore takes 64
    // bytes.
    const std::vector<uint8_t> pixels(static_cast<size_t>(side * side * 4), 255);
    const std::vector<uint8_t> png = EncodePngImage(pixels.data(), side, side, {});
    WriteContentFile(dir, std::string(name) + ".png", std::string(png.begin(), png.end()));
}

// Defines an entry of type T and sets its name key in one go. The reference is to the entry in the
// table, so callers go on filling in the remaining fields through it.
template <class T>
T& DefineItem(const std::string& name, const char* nameKey)
{
    T& item = Define<T>(name);
    item.LocalizedNameId = mapped_const_string_ref::Intern(nameKey);
    return item;
}

// Base fixture: a small set of item definitions and a screen without a campaign session, so names
// shown on screen_ are looked up as items and not as crew. The definition tables are shared by the
// whole process, which is why they are emptied both before and after a test.
class InfoScreenTest : public ::testing::Test
{
protected:
    // The layouts, strings and pictures belong to content_, a member built before this body runs.
    // The screen is made last, once the item types are registered and the definitions stand.
    InfoScreenTest()
    {
        MenuItem::RegisterBuiltinTypes();
        ClearTables();
        WeaponDefinition& pistol = DefineItem<WeaponDefinition>("pistol", "pistol_name");
        pistol.Projectile = mapped_const_string_ref::Intern("bullet");
        pistol.LocalizedClassId = mapped_const_string_ref::Intern("pistol_class");
        // Tier 2 and cost 40 lead to "Tier 2" and "Value 20" on the weapon panel. The damage of 3
        // set below is also the ranged figure of a crew member who falls back on this pistol.
        pistol.RarityTier = 2;
        pistol.Loot.Cost = 40;
        pistol.Damage.Amount = 3;
        Define<ProjectileDefinition>("bullet").Life = 1.0f;
        // No projectile is defined under "none", so this weapon exists but cannot be shown.
        DefineItem<WeaponDefinition>("broken_gun", "pistol_name").Projectile = mapped_const_string_ref::Intern("none");
        DefineItem<UtilityDefinition>("boots", "boots_name").Loot.Cost = 10;
        // An odd cost, to pin down the rounding: half of 7 is shown as 3.
        DefineItem<TreasureDefinition>("idol", "idol_name").Loot.Cost = 7;
        DefineItem<HatDefinition>("cap", "cap_name").Loot.Cost = 100;
        DefineItem<LootDefinition>("coins", "coins_name").Money = 25;
        screen_ = std::make_shared<InfoScreen>(&content_.components, nullptr);
    }
    ~InfoScreenTest() override
    {
        // The screen goes first so that its panels are gone before the wait, and no new picture
        // can be asked for while the last loads run out.
        screen_.reset();
        // Background loads still running would reach the texture handler after it is gone.
        EXPECT_TRUE(PumpUntil([] { return GetWorkerQueue() == nullptr || !GetWorkerQueue()->IsBusy(); }));
        // PumpUntil returns without pumping once its condition holds, so completions posted by the
        // last job may still be queued. They run here, while content_ and its texture handler
        // still exist.
        MainThreadQueue::Pump();
        ClearTables();
    }

    static void ClearTables()
    {
        TableOf<WeaponDefinition>().Clear();
        TableOf<ProjectileDefinition>().Clear();
        TableOf<UtilityDefinition>().Clear();
        TableOf<TreasureDefinition>().Clear();
        TableOf<HatDefinition>().Clear();
        TableOf<LootDefinition>().Clear();
        TableOf<Constants>().Clear();
    }

    // A missing label gives a text that no test expects, so a broken layout shows up as a failed
    // comparison and is not mistaken for an empty label or read through a null pointer.
    static std::string TextOf(const Label* label) { return label != nullptr ? label->BuildText() : "<no label>"; }

    // Updates the item by one frame of 1/60 second. The running time moves on together with the
    // step, so the two stay consistent over several calls.
    void Step(MenuItem& item)
    {
        clock_ += kStep;
        item.Update(FrameParams{kStep, clock_, false});
    }

    // Runs the main thread's queue until the condition holds; false after ten seconds.
    static bool PumpUntil(const std::function<bool()>& done)
    {
        // The steady clock keeps the limit independent of changes to the system time. The
        // condition is tested before the deadline, so a result that arrives just in time still
        // counts.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            MainThreadQueue::Pump();
            // The short sleep leaves time to the worker threads whose results are being waited
            // for.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The handler that belongs to this fixture's assets, the one in which the pictures loaded by
    // the panels can be found.
    TextureHandler& Textures() { return GetTextureHandler(*content_.assets); }

    static constexpr float kStep = 1.0f / 60.0f;
    DesignViewScope view_;
    // Has to stay declared before screen_, which keeps a pointer into its components: members are
    // built in this order and destroyed in reverse.
    PromptContent content_{[](const std::string& dir) {
        WriteInfoLayouts(dir);
        WriteInfoStrings(dir);
        WritePicture(dir, kPictureA, 4);
        WritePicture(dir, kPictureB, 8);
    }};
    std::shared_ptr<InfoScreen> screen_;
    double clock_ = 0.0;
};

// A name found in an item table decides the panel by the kind of item. Treasures, hats and loot
// share the misc panel, and an unknown name ends up there as well.
TEST_F(InfoScreenTest, EachKindOfNameOpensItsPanel)
{
    const std::vector<std::pair<const char*, std::shared_ptr<InfoPanel>>> cases = {
        {"pistol", screen_->weaponPanel}, {"boots", screen_->utilityPanel},
        {"idol", screen_->miscPanel},     {"cap", screen_->miscPanel},
        {"coins", screen_->miscPanel},    {"nothing_by_this_name", screen_->miscPanel},
    };
    for (const auto& [name, panel] : cases) {
        // Showing the boots first puts another panel up, so the row has to switch. In the row for
        // "boots" itself the second call repeats the name and the utility panel simply stays.
        screen_->Show("boots");
        screen_->Show(name);
        EXPECT_EQ(screen_->GetCurrentPanel(), panel.get()) << name;
        EXPECT_TRUE(panel->segmentPlaying) << name;
        EXPECT_EQ(panel->GetAnimationName(), "intro") << name;
    }
    // The last row was the unknown name. Before it the misc panel held "25 coins", so an empty
    // label proves that the fallback clears the old text.
    EXPECT_EQ(TextOf(screen_->miscPanel->nameLabel), "");
    // A weapon whose projectile is gone leaves the screen as it was.
    screen_->Show("boots");
    screen_->Show("broken_gun");
    EXPECT_EQ(screen_->GetCurrentPanel(), screen_->utilityPanel.get());
}

// The shown value is half the cost with the fraction dropped: 40 gives 20, 10 gives 5 and 7 gives
// 3. The cap costs 100 and still shows none, and the coins put their money of 25 into the name.
TEST_F(InfoScreenTest, ValuesNamesAndClassLinesOfEachKind)
{
    struct Case
    {
        const char* name;
        const char* shownName;
        const char* classLine;
        const char* value;
    } const cases[] = {
        {"pistol", "Pistol", "Pistols - Tier 2", "Value 20"},
        {"boots", "Boots", "", "Value 5"},
        {"idol", "Idol", "", "Value 3"},
        // Hats and loot entries show no value; a name without a table entry is empty.
        {"cap", "", "", ""},
        {"coins", "25 coins", "", ""},
    };
    for (const Case& c : cases) {
        screen_->Show(c.name);
        const InfoPanel& panel = *screen_->GetCurrentPanel();
        EXPECT_EQ(TextOf(panel.nameLabel), c.shownName) << c.name;
        EXPECT_EQ(TextOf(panel.classLabel), c.classLine) << c.name;
        EXPECT_EQ(TextOf(panel.valueLabel), c.value) << c.name;
    }
}

// The value line needs a value above zero. The tier needs both a tier of at least 0, so that 0
// itself is shown and -1 is not, and a class text to follow: tier 3 with an empty class key leaves
// the line empty.
TEST_F(InfoScreenTest, SetInfoWritesTheValueAndTheTierOnlyWhereTheyApply)
{
    InfoPanel& panel = *screen_->miscPanel;
    struct Case
    {
        ItemRarity rarity;
        const char* classKey;
        int32_t value;
        const char* classLine;
        const char* valueText;
    } const cases[] = {
        {{-1, RarityType::Common}, "pistol_class", 0, "Pistols", ""},
        {{0, RarityType::Common}, "pistol_class", 1, "Pistols - Tier 0", "Value 1"},
        {{3, RarityType::Rare}, "", 250, "", "Value 250"},
        {{1, RarityType::Common}, "pistol_class", -5, "Pistols - Tier 1", ""},
    };
    // The rows share one panel, so they also check that old text is cleared: the last one follows
    // "Value 250" and has to end with an empty value line.
    for (const Case& c : cases) {
        panel.SetInfo(c.rarity, "Name", c.classKey, "", "", c.value);
        EXPECT_EQ(TextOf(panel.classLabel), c.classLine) << c.value;
        EXPECT_EQ(TextOf(panel.valueLabel), c.valueText) << c.value;
    }
}

TEST_F(InfoScreenTest, TheNameIsColouredByRarityType)
{
    InfoPanel& panel = *screen_->miscPanel;
    ASSERT_NE(panel.nameLabel, nullptr);
    // Taken before the first SetInfo. It is the colour expected for Common and for a type outside
    // the known ones, such as 7.
    const Color4 saved = panel.nameColor;
    struct Case
    {
        RarityType type;
        Color4 color;
    } const cases[] = {
        {RarityType::Default, {0.7f, 0.7f, 0.7f, 1.0f}},
        {RarityType::Rare, {1.0f, 0.44f, 0.78f, 1.0f}},
        {RarityType::Money, {1.0f, 1.0f, 1.0f, 1.0f}},
        {RarityType::Common, saved},
        {static_cast<RarityType>(7), saved},
    };
    // Common comes after three rows that recolour the label, so the saved colour must be put back
    // and not merely left alone.
    for (const Case& c : cases) {
        panel.SetInfo({-1, c.type}, "Name", "", "", "", 0);
        const Color4& color = panel.nameLabel->sprite.sprite->color;
        EXPECT_FLOAT_EQ(color.r, c.color.r) << ToNumber(c.type);
        EXPECT_FLOAT_EQ(color.g, c.color.g) << ToNumber(c.type);
        EXPECT_FLOAT_EQ(color.b, c.color.b) << ToNumber(c.type);
    }
}

// Text written by hand into the label serves as a marker: if it survives a Show, the call returned
// early, and if "Pistol" is back, the panel was filled again.
TEST_F(InfoScreenTest, TheSameNamesTwiceDoNothingUnlessForced)
{
    screen_->Show("pistol", "boots");
    Label* name = screen_->weaponPanel->nameLabel;
    name->SetText("changed");
    screen_->Show("pistol", "boots");
    EXPECT_EQ(TextOf(name), "changed");
    screen_->Show("pistol", "boots", true);
    EXPECT_EQ(TextOf(name), "Pistol");
    name->SetText("changed");
    // The comparison name counts as part of the request, so changing it from "boots" to empty
    // refills the panel although the item is the same.
    screen_->Show("pistol", "");
    EXPECT_EQ(TextOf(name), "Pistol");
}

// A placeholder stores its text key as the shown name, which is how a second request for it is
// recognised and skipped. This works on a screen without a session too, as nothing about a crew
// member is looked up.
TEST_F(InfoScreenTest, PlaceholdersFillTheirPanelOnce)
{
    struct Case
    {
        void (InfoScreen::*show)();
        const char* key;
        const char* text;
        bool crew;
    } const cases[] = {
        {&InfoScreen::ShowPlaceholderCrew, "placeholder_character_name", "Crew member", true},
        {&InfoScreen::ShowPlaceholderUtility, "placeholder_utility_name", "Utility", false},
        {&InfoScreen::ShowPlaceholderHat, "placeholder_hat_name", "Hat", false},
        {&InfoScreen::ShowPlaceholderEmptySlot, "placeholder_emptyslot_name", "Empty", false},
    };
    for (const Case& c : cases) {
        // Starting from an item with a comparison gives both names something to lose. The
        // placeholder must replace the first and empty the second.
        screen_->Show("pistol", "pistol");
        (*screen_.*c.show)();
        InfoPanel* panel = screen_->GetCurrentPanel();
        // The cast gives both branches a common pointer type; the two panels are of different
        // classes.
        EXPECT_EQ(panel, c.crew ? static_cast<InfoPanel*>(screen_->crewPanel.get()) : screen_->miscPanel.get());
        EXPECT_EQ(screen_->shownName, c.key);
        EXPECT_EQ(screen_->comparisonName, "");
        EXPECT_EQ(TextOf(panel->nameLabel), c.text);
        EXPECT_EQ(TextOf(panel->classLabel), "");
        // The wanted picture is recorded when the panel is filled, so it can be checked without
        // waiting for a load.
        EXPECT_EQ(panel->wantedPicture, c.crew ? InfoScreen::kPlaceholderPortrait : InfoScreen::kPlaceholderEmptySlot);
        // Asked again while shown: nothing is filled anew.
        panel->nameLabel->SetText("kept");
        (*screen_.*c.show)();
        EXPECT_EQ(TextOf(panel->nameLabel), "kept") << c.key;
    }
}

// A picture that loads after another was asked for is not shown but put on the release list, which
// the next Update empties. Until then the list keeps the texture alive.
TEST_F(InfoScreenTest, TwoQuickPicturesShowOnlyTheSecondAndReleaseTheFirst)
{
    InfoPanel& panel = *screen_->miscPanel;
    // The main thread's queue is not pumped between the two calls, so the second request is made
    // before the completion of the first can run.
    panel.SetInfo({}, "A", "", "", kPictureA, 0);
    panel.SetInfo({}, "B", "", "", kPictureB, 0);
    // Both parts are needed: B is in place and A has arrived and been set aside. The loads may
    // finish in either order.
    ASSERT_TRUE(PumpUntil([&] { return panel.picture.physical != nullptr && panel.releaseList.size() == 1; }));
    EXPECT_EQ(std::string(panel.picture.name.c_str()), kPictureB);
    // The fade is still at its start because no Update has run since the picture arrived.
    EXPECT_EQ(panel.fadeTimer, 0.0f);
    EXPECT_EQ(std::string(panel.releaseList.front().name.c_str()), kPictureA);
    EXPECT_NE(Textures().FindTexture(kPictureA).physical, nullptr);
    // One frame does two things: it drops the released picture, after which the handler no longer
    // finds A, and it moves the fade on by one step.
    Step(panel);
    EXPECT_TRUE(panel.releaseList.empty());
    EXPECT_EQ(Textures().FindTexture(kPictureA).physical, nullptr);
    EXPECT_FLOAT_EQ(panel.fadeTimer, kStep);
    // The same picture again changes nothing: no reload, no restarted fade.
    panel.SetInfo({}, "B", "", "", kPictureB, 0);
    // Calls the completion by hand with the picture already shown. A restarted fade would put the
    // timer back to 0 instead of leaving it at one step.
    panel.OnImageLoaded(panel.picture);
    EXPECT_FLOAT_EQ(panel.fadeTimer, kStep);
}

TEST_F(InfoScreenTest, APictureArrivingAfterItsPanelIsGoneDoesNothing)
{
    // A weak pointer watches the panel without keeping it alive. Its expiry right after the block
    // proves that the load under way does not own the panel.
    std::weak_ptr<MenuItem> gone;
    {
        auto panel = std::make_shared<InfoPanelMisc>("info_misc", &content_.components);
        gone = panel;
        panel->SetInfo({}, "A", "", "", kPictureA, 0);
    }
    ASSERT_TRUE(gone.expired());
    // The load finishes and its completion runs with nobody to take the picture.
    ASSERT_TRUE(PumpUntil([&] { return Textures().FindTexture(kPictureA).physical != nullptr; }));
    // The texture can be found before the last reference of the load is gone, so the count is
    // polled until it settles at 2. A completion that went on holding the picture would keep it
    // higher and let the wait time out.
    ASSERT_TRUE(PumpUntil([&] { return Textures().FindTexture(kPictureA).physical.use_count() == 2; }));
}

// Text that fits one line goes to the single label and its panel; longer text hides both and uses
// the double pair.
TEST_F(InfoScreenTest, PropertiesMoveToTheDoubleLabelAndBreakAtTheLastFittingSeparator)
{
    // Ten glyphs of 8 pixels to a line of 80, lines of 20.
    const testing::TestFont font(20);
    InfoPanelWeapon& weapon = *screen_->weaponPanel;
    const InfoPropertyLabels& labels = weapon.properties;
    ASSERT_NE(labels.singleLabel, nullptr);
    ASSERT_NE(labels.doubleLabel, nullptr);
    // The fitting measures with the font of the label, so both labels get the test font before any
    // text is set. Otherwise the widths below would not hold.
    for (Label* label : {labels.singleLabel, labels.doubleLabel})
        label->font = font.font.get();

    // Five glyphs take 40 of the 80 pixels, so the single label is enough.
    weapon.SetProperties("a - b", " - ");
    EXPECT_FALSE(labels.singleLabel->hidden);
    EXPECT_FALSE(labels.singlePanel->hidden);
    EXPECT_TRUE(labels.doubleLabel->hidden);
    EXPECT_TRUE(labels.doublePanel->hidden);
    EXPECT_EQ(TextOf(labels.singleLabel), "a - b");

    // The 21 glyphs need 168 pixels. Only the first separator can end a line that fits, with 9
    // glyphs or 72 pixels before it. A line break takes its place, and the other 9 glyphs fill the
    // second line.
    weapon.SetProperties("aaaaaaaaa - bbbb - cc", " - ");
    EXPECT_TRUE(labels.singleLabel->hidden);
    EXPECT_TRUE(labels.singlePanel->hidden);
    EXPECT_FALSE(labels.doubleLabel->hidden);
    EXPECT_FALSE(labels.doublePanel->hidden);
    EXPECT_EQ(TextOf(labels.doubleLabel), "aaaaaaaaa\nbbbb - cc");

    InfoPanelUtility& utility = *screen_->utilityPanel;
    for (Label* label : {utility.properties.singleLabel, utility.properties.doubleLabel})
        label->font = font.font.get();
    // The utility panel takes no separator. It makes the same choice between the labels but passes
    // the text on unchanged, without a line break of its own.
    utility.SetProperties("aaaaaaaaa - bbbb - cc");
    EXPECT_TRUE(utility.properties.singleLabel->hidden);
    EXPECT_EQ(TextOf(utility.properties.doubleLabel), "aaaaaaaaa - bbbb - cc");
}

// The figures are given directly, so this tests the display alone and needs no campaign. A range
// is written as base and base plus extra: 3 with an extra of 2 becomes "3-5", while melee has no
// extra and stays "2".
TEST_F(InfoScreenTest, CrewStatsShowAttributesSideBySideAndClearAgain)
{
    InfoPanelCrew& crew = *screen_->crewPanel;
    CrewStats stats;
    stats.hitPoints = 12;
    stats.movement = 5;
    stats.rangedBase = 3;
    stats.rangedExtra = 2;
    stats.meleeBase = 2;
    stats.classKey = "crew_class";
    stats.level = 3;
    stats.points = 140;
    stats.nextThreshold = 200;
    crew.SetStats(stats);
    ASSERT_NE(crew.attributesPanel, nullptr);
    const std::vector<std::shared_ptr<MenuItem>>& items = crew.attributesPanel->children;
    ASSERT_EQ(items.size(), 4u);
    const char* texts[] = {"12", "5", "3-5", "2"};
    for (size_t i = 0; i < items.size(); ++i) {
        // The cast to a reference throws when a child is of another type, which fails the test at
        // once instead of reading a wrong object.
        const auto& attribute = dynamic_cast<const InfoPanelAttribute&>(*items[i]);
        EXPECT_EQ(TextOf(attribute.label), texts[i]);
        EXPECT_FLOAT_EQ(attribute.layoutRect.x, 60.0f * static_cast<float>(i));
    }
    EXPECT_EQ(crew.attributes[0].icon, "Icons/Attributes/hitpoints");
    EXPECT_EQ(crew.attributes[3].icon, "Icons/Attributes/melee");
    EXPECT_EQ(TextOf(crew.classLabel), "Gunner - Level 3");
    EXPECT_EQ(TextOf(crew.expLabel), "140");
    EXPECT_EQ(TextOf(crew.expNextLabel), "Next: 200");
    EXPECT_FALSE(crew.xpIcon->hidden);
    // The maximum wins over the threshold: 200 is still set in the stats, yet the line changes to
    // "Top level".
    stats.atMaximum = true;
    crew.SetStats(stats);
    EXPECT_EQ(TextOf(crew.expNextLabel), "Top level");
    // Filling the panel again replaces the attribute items. If it added to them there would be
    // eight.
    EXPECT_EQ(crew.attributesPanel->children.size(), 4u);

    // Clearing removes the attribute items altogether and hides the experience icons, where the
    // labels are only emptied.
    crew.ClearStats();
    EXPECT_TRUE(crew.attributesPanel->children.empty());
    EXPECT_EQ(TextOf(crew.classLabel), "");
    EXPECT_EQ(TextOf(crew.expLabel), "");
    EXPECT_TRUE(crew.xpIcon->hidden);
    EXPECT_TRUE(crew.xpIconSmall->hidden);
}

// Stands in for the ability menu: records the input it saw.
class RecordingMenu : public Menu
{
public:
    explicit RecordingMenu(MenuComponents* components) : Menu(components, 0) {}
    bool HandleInput(UserInput& input) override
    {
        // Notes the state without using up the press, and then reports the input as not handled.
        // So when the press is gone afterwards, the crew panel or the screen has taken it.
        sawAccept = input.IsPressed("menu_accept");
        return false;
    }
    bool sawAccept = false;
};

// While a sub menu is open, the screen passes input to it and reports that input as handled,
// whatever the menu answers. The menu is let go in an Update after it has closed.
TEST_F(InfoScreenTest, TheCrewSubMenuTakesAllInputUntilItCloses)
{
    InfoPanelCrew& crew = *screen_->crewPanel;
    std::shared_ptr<RecordingMenu> opened;
    std::string askedFor;
    // The factory keeps a second reference in opened, so the test can read what the menu saw and
    // close it from outside.
    crew.makeSubMenu = [&](const std::string& member) {
        askedFor = member;
        opened = std::make_shared<RecordingMenu>(&content_.components);
        return opened;
    };
    // With an empty member name the request is ignored and the factory is not called.
    crew.OpenSubMenu();
    EXPECT_FALSE(crew.HasSubMenu()) << "no member shown";

    // Set by hand, because screen_ has no campaign from which a crew member could be shown.
    crew.memberName = "piper";
    crew.OpenSubMenu();
    ASSERT_TRUE(crew.HasSubMenu());
    EXPECT_EQ(askedFor, "piper");
    // Input reaches the crew panel through the screen once that panel is the current one. The sub
    // menu already open stays open through this call.
    screen_->ShowPlaceholderCrew();
    UserInput input;
    input.GetAction("menu_accept").Press();
    EXPECT_TRUE(screen_->HandleInput(input));
    EXPECT_TRUE(opened->sawAccept);
    // The press was cleared although the menu returned false, so nothing behind it can react to
    // the same key.
    EXPECT_FALSE(input.IsPressed("menu_accept"));

    Step(*screen_);
    EXPECT_TRUE(crew.HasSubMenu());
    // Setting the flag does not remove the menu by itself; the crew panel drops it during the next
    // step. The step before shows that an open menu survives an update.
    opened->closed = true;
    Step(*screen_);
    EXPECT_FALSE(crew.HasSubMenu());
}

// The crew of a campaign at the difficulty "regular" (player health x 1.5): "piper" (8 hit points,
// walks 3.5, shoots 1 and strikes 2-3) carries the weapon "scatter" (2-3, critical +2) and the
// utility "kit" (shooting +1-2, critical +1; melee +2-5; walking +1) and has 120 upgrade points of
// the thresholds 0, 100, 250 and 450; "ruby" carries nothing and has 450 points; "ghost" has a
// persona but no actor. The campaign holds one quest.
class InfoScreenCrewTest : public InfoScreenTest
{
protected:
    // The base constructor has already run, so "pistol" and "bullet" exist and can be referred to
    // here.
    InfoScreenCrewTest()
    {
        ClearCrewTables();
        Define<DifficultyDefinition>("regular").PlayerHealthMultiplier = 1.5f;
        // The level is the highest threshold reached: 120 points lie between 100 and 250 and give
        // level 1, while 450 reaches the last one and gives level 3, the top.
        Define<ExperienceDefinition>("upgrades").Amounts = {0, 100, 250, 450};
        // A campaign record needs a quest to hold.
        Define<QuestDefinition>("quest");
        DefinePersona("piper", "piper_name", "piper_full");
        DefinePersona("ruby", "ruby_name", "");
        DefinePersona("ghost", "ghost_name", "");
        ActorDefinition& piper = Define<ActorDefinition>("piper");
        piper.HitPoints = 8;
        piper.WalkDistance = 3.5f;
        // The actor's own weapon is a fallback. Piper's loadout row names "scatter", so the
        // pistol's damage of 3 must not appear in the figures, while ruby's empty row makes it
        // count.
        piper.Weapon = mapped_const_string_ref::Intern("pistol");
        piper.Damage[DefaultDamageKey()].Amount = 1;
        piper.Damage[MeleeDamageKey()] = DamageWith(2, 1, 0);
        ActorDefinition& ruby = Define<ActorDefinition>("ruby");
        ruby.HitPoints = 4;
        ruby.WalkDistance = 2.4f;
        ruby.Weapon = mapped_const_string_ref::Intern("pistol");
        WeaponDefinition& scatter = DefineItem<WeaponDefinition>("scatter", "pistol_name");
        scatter.Projectile = mapped_const_string_ref::Intern("bullet");
        scatter.Damage = DamageWith(2, 1, 2);
        UtilityDefinition& kit = DefineItem<UtilityDefinition>("kit", "boots_name");
        kit.ActionChanges.Damage[DefaultDamageKey()] = DamageWith(1, 1, 1);
        // The critical of 7 is there to be ignored: if it were added, the upper melee figure would
        // be 15 instead of 8.
        kit.ActionChanges.Damage[MeleeDamageKey()] = DamageWith(2, 3, 7);
        kit.ActionChanges.Properties["WalkDistance"] = Variant(1);

        campaign_ = std::make_shared<Persistent>();
        campaign_->Summary.DifficultyName = "regular";
        CrewInventory& roster = campaign_->Inventory;
        // All three are entered in the roster, ghost included. That makes ghost count as crew, so
        // showing that name tries to compose a member and fails for want of an actor.
        for (const char* name : {"piper", "ruby", "ghost"}) {
            roster.CrewTable.Add(name);
            roster.Rows.FindOrAdd(name);
        }
        CrewLoadout& piperRow = *roster.Rows.Find("piper");
        // The row stores what the item table returns for the name, not the name itself, so an item
        // has to be added to that table before it can be carried.
        piperRow.Values[kLoadoutWeapon] = roster.ItemTable.Add("scatter");
        piperRow.Values[kLoadoutUtility2] = roster.ItemTable.Add("kit");
        // "upgrades" has to be the same here, in the experience definition and in the persona's
        // level category, as it ties the points to their thresholds.
        campaign_->Crew["piper"].Experience["upgrades"] = 120;
        campaign_->Crew["ruby"].Experience["upgrades"] = 450;
        session_ = std::make_unique<GameSession>(campaign_);
        crewScreen_ = std::make_shared<InfoScreen>(&content_.components, session_.get());
    }
    ~InfoScreenCrewTest() override
    {
        // The crew screen holds a plain pointer to the session, so it goes first. The base
        // destructor runs after this one and waits for picture loads that are still under way.
        crewScreen_.reset();
        ClearCrewTables();
    }

    static void ClearCrewTables()
    {
        TableOf<DifficultyDefinition>().Clear();
        TableOf<ExperienceDefinition>().Clear();
        TableOf<PersonaDefinition>().Clear();
        TableOf<ActorDefinition>().Clear();
        TableOf<QuestDefinition>().Clear();
    }
    static DamageInfo DamageWith(int32_t amount, int32_t extra, int32_t critical)
    {
        DamageInfo damage;
        damage.Amount = amount;
        damage.AmountExtra = extra;
        damage.CritAmount = critical;
        return damage;
    }
    // The personas differ in their names alone; class, description and portrait are shared. An
    // empty full name key makes the panel fall back on the short name, as with "Ruby".
    static void DefinePersona(const std::string& name, const char* nameKey, const char* fullNameKey)
    {
        PersonaDefinition& persona = Define<PersonaDefinition>(name);
        persona.LocalizedNameId = mapped_const_string_ref::Intern(nameKey);
        persona.LocalizedFullNameId = mapped_const_string_ref::Intern(fullNameKey);
        persona.LocalizedClassId = mapped_const_string_ref::Intern("crew_class");
        persona.LocalizedDescriptionId = mapped_const_string_ref::Intern("piper_desc");
        persona.InfoPortrait = mapped_const_string_ref::Intern(kPictureA);
        PersonaLevelCategory upgrades;
        upgrades.Type = mapped_const_string_ref::Intern("upgrades");
        // Three levels match the thresholds above zero: 100, 250 and 450.
        upgrades.Levels.resize(3);
        persona.LevelCategories.push_back(upgrades);
    }
    // Reads the entries kept by the panel and not the labels built from them; the labels are
    // covered by the test that sets the stats directly.
    std::vector<std::string> AttributeTexts() const
    {
        std::vector<std::string> texts;
        for (const InfoPanelAttributeEntry& entry : crewScreen_->crewPanel->attributes)
            texts.push_back(entry.text);
        return texts;
    }

    std::shared_ptr<Persistent> campaign_;
    std::unique_ptr<GameSession> session_;
    std::shared_ptr<InfoScreen> crewScreen_;
};

TEST_F(InfoScreenCrewTest, ACrewMemberShowsTheComposedFiguresWithWeaponAndUtilities)
{
    struct Case
    {
        const char* member;
        const char* shownName;
        std::vector<std::string> attributes; // hit points, movement, ranged, melee
        const char* classLine;
        const char* points;
        const char* next;
    } const cases[] = {
        // 8 x 1.5; 3.5 + 1 walked rounds to 5; shooting 1 + 2 + 1, extra 0 + (1 + 2) + (1 + 1); melee
        // 2 + 2, extra 1 + 3 (a utility's melee critical adds nothing).
        {"piper", "Piper Quill", {"12", "5", "4-9", "4-8"}, "Gunner - Level 1", "120", "Next: 250"},
        // No weapon in the row: the actor's own pistol (3). 2.4 rounds down; no full name.
        {"ruby", "Ruby", {"6", "2", "3", "0"}, "Gunner - Level 3", "450", "Top level"},
    };
    // Both members go through the same panel, so the second row also proves that nothing of piper
    // is left over. The next figure is the threshold itself, 250, and not the 130 points still
    // missing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        crewScreen_->Show(c.member);
        InfoPanelCrew& crew = *crewScreen_->crewPanel;
        ASSERT_EQ(crewScreen_->GetCurrentPanel(), &crew);
        EXPECT_EQ(crew.GetAnimationName(), "intro");
        EXPECT_EQ(crew.memberName, c.member);
        EXPECT_EQ(TextOf(crew.nameLabel), c.shownName);
        EXPECT_EQ(TextOf(crew.descriptionLabel), "A sharp shot");
        EXPECT_EQ(TextOf(crew.valueLabel), "");
        EXPECT_EQ(crew.wantedPicture, kPictureA);
        EXPECT_EQ(AttributeTexts(), c.attributes);
        EXPECT_EQ(TextOf(crew.classLabel), c.classLine);
        EXPECT_EQ(TextOf(crew.expLabel), c.points);
        EXPECT_EQ(TextOf(crew.expNextLabel), c.next);
        EXPECT_FALSE(crew.xpIcon->hidden);
    }
}

// Opening the sub menu depends on the member name, so a placeholder that kept the old one would
// open the menu of somebody no longer shown. The counter tells whether the factory was asked at
// all.
TEST_F(InfoScreenCrewTest, TheCrewPlaceholderForgetsTheMemberShownBefore)
{
    InfoPanelCrew& crew = *crewScreen_->crewPanel;
    int opened = 0;
    crew.makeSubMenu = [&](const std::string&) {
        ++opened;
        return std::make_shared<RecordingMenu>(&content_.components);
    };
    crewScreen_->Show("piper");
    crewScreen_->ShowPlaceholderCrew();
    ASSERT_EQ(crewScreen_->GetCurrentPanel(), &crew);
    EXPECT_EQ(crew.memberName, "");
    EXPECT_TRUE(crew.attributes.empty());
    crew.OpenSubMenu();
    EXPECT_EQ(opened, 0);
    // The placeholder replaced the shown name, so asking for piper again is a new request and
    // fills in the member once more.
    crewScreen_->Show("piper");
    crew.OpenSubMenu();
    EXPECT_EQ(opened, 1);
}

// When a roster member cannot be composed, the screen falls back on a cleared misc panel and
// forgets both names, so neither piper nor the comparison item stays recorded.
TEST_F(InfoScreenCrewTest, AFailedCompositionShowsTheEmptyMiscPanel)
{
    crewScreen_->Show("piper", "scatter");
    ASSERT_EQ(crewScreen_->GetCurrentPanel(), crewScreen_->crewPanel.get());
    crewScreen_->Show("ghost", "scatter");
    EXPECT_EQ(crewScreen_->GetCurrentPanel(), crewScreen_->miscPanel.get());
    EXPECT_EQ(TextOf(crewScreen_->miscPanel->nameLabel), "");
    EXPECT_EQ(TextOf(crewScreen_->miscPanel->descriptionLabel), "");
    EXPECT_EQ(crewScreen_->shownName, "");
    EXPECT_EQ(crewScreen_->comparisonName, "");
    // A name outside the crew is still looked up as an item; without a campaign nobody is crew.
    crewScreen_->Show("scatter");
    EXPECT_EQ(crewScreen_->GetCurrentPanel(), crewScreen_->weaponPanel.get());
    // The base fixture's screen has no session. Here "piper" is just an unknown item name and ends
    // on the misc panel.
    screen_->Show("piper");
    EXPECT_EQ(screen_->GetCurrentPanel(), screen_->miscPanel.get());
}

} // namespace
} // namespace qrn::test
