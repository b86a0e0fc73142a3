// Each table reads its element: cases of "XML element -> fields".
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Definitions/Base/BannerDefinition.h"
#include "Game/Definitions/Base/BarkDefinition.h"
#include "Game/Definitions/Base/BodyPartDefinition.h"
#include "Game/Definitions/Base/BundleDefinition.h"
#include "Game/Definitions/Base/DamageTypeDefinition.h"
#include "Game/Definitions/Base/DifficultyDefinition.h"
#include "Game/Definitions/Base/ExperienceDefinition.h"
#include "Game/Definitions/Base/FactionDefinition.h"
#include "Game/Definitions/Base/TipDefinition.h"
#include "Game/Definitions/Base/TrailDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace small_definitions_test {

using test::Load;
using test::LoadError;

// One load and its checks, generic over the definition class so that the check receives the
// concrete type and can read its fields directly.
template <class T>
struct Case
{
    // Shown in the trace when a check of this case fails.
    const char* label;
    std::string elements; // defines "x", the definition checked
    std::function<void(const T&)> check;
};

// Loads each case into a table of its own, so definitions of one case cannot serve as templates or
// duplicates for the next. A load error is not caught and ends the test.
template <class T>
void RunCases(const char* className, const std::vector<Case<T>>& cases)
{
    for (const Case<T>& c : cases) {
        SCOPED_TRACE(c.label);
        const auto table = Load<T>(className, c.elements);
        // The pointer refers to an object inside the table, so it is used only while the table of
        // this iteration lives.
        const T* definition = table->Find("x");
        // A failed assertion returns from this function only: the remaining cases are skipped, but
        // the calling test goes on.
        ASSERT_NE(definition, nullptr);
        c.check(*definition);
    }
}

// Lets expected texts be compared with the interned fields. Fields that are plain strings are
// compared with literals instead.
mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// Compares the four channels one by one, so a failure tells which one differs. The trace set in
// RunCases then shows the case it belongs to.
void ExpectColor(const Color4& color, float r, float g, float b, float a)
{
    EXPECT_FLOAT_EQ(color.r, r);
    EXPECT_FLOAT_EQ(color.g, g);
    EXPECT_FLOAT_EQ(color.b, b);
    EXPECT_FLOAT_EQ(color.a, a);
}

TEST(DifficultyDefinition, ReadsItsChildren)
{
    // The three cases cover defaults, a full element and inheritance from a template.
    RunCases<DifficultyDefinition>(
        "DifficultyDefinition",
        {
            {"only one multiplier keeps the other defaults",
             "<Difficulty><Name>x</Name><EnemyDamageMultiplier>1.5</EnemyDamageMultiplier></Difficulty>",
             [](const DifficultyDefinition& d) {
                 EXPECT_FLOAT_EQ(d.EnemyDamageMultiplier, 1.5f);
                 // Multipliers that the element does not mention stay at 1, so they leave their
                 // amount unchanged.
                 EXPECT_FLOAT_EQ(d.PlayerDamageMultiplier, 1.0f);
                 EXPECT_FLOAT_EQ(d.EnemyReinforcementMultiplier, 1.0f);
                 EXPECT_FLOAT_EQ(d.MissionFailMoneyFactor, 1.0f);
                 // The randomness defaults to 0, not to 1 like the multipliers.
                 EXPECT_FLOAT_EQ(d.EnemyAimRandomness, 0.0f);
                 EXPECT_FALSE(d.Hidden);
                 EXPECT_TRUE(d.LocalizedNameId.empty());
             }},
            {"every field",
             "<Difficulty><Name>x</Name><LocalizedNameId>n</LocalizedNameId><LocalizedDescId>d</LocalizedDescId>"
             "<Icon>i</Icon><Hidden>true</Hidden><PlayerDamageMultiplier>2</PlayerDamageMultiplier>"
             "<EnemyHealthMultiplier>3</EnemyHealthMultiplier><PlayerHealthMultiplier>4</PlayerHealthMultiplier>"
             "<AlarmTimeMultiplier>5</AlarmTimeMultiplier><EnemySpawnMultiplier>6</EnemySpawnMultiplier>"
             "<EnemyReinforcementMultiplier>7</EnemyReinforcementMultiplier>"
             "<EnemyAimRandomness> 0.25</EnemyAimRandomness><ExperienceMultiplier>8</ExperienceMultiplier>"
             "<MoneyMultiplier>9</MoneyMultiplier><MissionFailMoneyFactor>0.5</MissionFailMoneyFactor>"
             "<AchievementUnlocks><AchievementUnlock>a</AchievementUnlock><AchievementUnlock>b</AchievementUnlock>"
             "</AchievementUnlocks></Difficulty>",
             [](const DifficultyDefinition& d) {
                 // The fields get different values, so two children read into each other's field
                 // would be noticed.
                 EXPECT_EQ(d.LocalizedNameId, "n");
                 EXPECT_EQ(d.LocalizedDescId, Name("d"));
                 EXPECT_EQ(d.Icon, Name("i"));
                 EXPECT_TRUE(d.Hidden);
                 EXPECT_FLOAT_EQ(d.PlayerDamageMultiplier, 2.0f);
                 EXPECT_FLOAT_EQ(d.EnemyHealthMultiplier, 3.0f);
                 EXPECT_FLOAT_EQ(d.PlayerHealthMultiplier, 4.0f);
                 EXPECT_FLOAT_EQ(d.AlarmTimeMultiplier, 5.0f);
                 EXPECT_FLOAT_EQ(d.EnemySpawnMultiplier, 6.0f);
                 EXPECT_FLOAT_EQ(d.EnemyReinforcementMultiplier, 7.0f);
                 // The text has a leading space, which the number reading must skip.
                 EXPECT_FLOAT_EQ(d.EnemyAimRandomness, 0.25f);
                 EXPECT_FLOAT_EQ(d.ExperienceMultiplier, 8.0f);
                 EXPECT_FLOAT_EQ(d.MoneyMultiplier, 9.0f);
                 EXPECT_FLOAT_EQ(d.MissionFailMoneyFactor, 0.5f);
                 // The unlocks keep the order of the document.
                 EXPECT_EQ(d.AchievementUnlocks, (std::vector<mapped_const_string_ref>{Name("a"), Name("b")}));
             }},
            {"achievement unlocks append to the template's",
             "<Difficulty Abstract='1'><Name>base</Name><AchievementUnlocks><AchievementUnlock>a</AchievementUnlock>"
             "<AchievementUnlock>b</AchievementUnlock></AchievementUnlocks></Difficulty>"
             "<Difficulty><Name>x</Name><Template>base</Template><AchievementUnlocks>"
             "<AchievementUnlock>c</AchievementUnlock></AchievementUnlocks></Difficulty>",
             [](const DifficultyDefinition& d) {
                 // The definition starts from the template's list a, b and adds its own c behind
                 // it. An element therefore cannot shorten or replace an inherited list just by
                 // giving a new one.
                 EXPECT_EQ(d.AchievementUnlocks,
                           (std::vector<mapped_const_string_ref>{Name("a"), Name("b"), Name("c")}));
             }},
        });
}

TEST(BannerBarkBundleTip, ReadTheirChildren)
{
    RunCases<BannerDefinition>("BannerDefinition",
                               {{"all fields",
                                 "<Banner><Name>x</Name><Sprite>s</Sprite><Channel>c</Channel><Sound>snd</Sound>"
                                 "<ParticleEffect>p</ParticleEffect><Life>2.5</Life></Banner>",
                                 [](const BannerDefinition& d) {
                                     EXPECT_EQ(d.Sprite, "s");
                                     EXPECT_EQ(d.Channel, "c");
                                     EXPECT_EQ(d.Sound, "snd");
                                     EXPECT_EQ(d.ParticleEffect, "p");
                                     EXPECT_FLOAT_EQ(d.Life, 2.5f);
                                 }},
                                {"a child without text keeps the template's text",
                                 "<Banner><Name>base</Name><Sprite>s</Sprite><Life>1</Life></Banner>"
                                 "<Banner><Name>x</Name><Template>base</Template><Sprite/></Banner>",
                                 [](const BannerDefinition& d) {
                                     // An empty Sprite is treated like a missing one, so a
                                     // template's text cannot be cleared this way.
                                     EXPECT_EQ(d.Sprite, "s");
                                     // Life does not appear in the second element, so the value 1
                                     // can only come from the template.
                                     EXPECT_FLOAT_EQ(d.Life, 1.0f);
                                 }}});
    RunCases<BarkDefinition>(
        "BarkDefinition",
        {{"no children: the defaults", "<Bark><Name>x</Name></Bark>",
          [](const BarkDefinition& d) {
              // The defaults are not zero: a bark without children still has a probability and a
              // short delay.
              EXPECT_FLOAT_EQ(d.Probability, 0.5f);
              EXPECT_FLOAT_EQ(d.Delay, 0.2f);
              EXPECT_EQ(d.Priority, 0);
          }},
         {"all fields",
          "<Bark><Name>x</Name><Probability>0.1</Probability><Delay>3</Delay><Priority>-2</Priority></Bark>",
          [](const BarkDefinition& d) {
              EXPECT_FLOAT_EQ(d.Probability, 0.1f);
              EXPECT_FLOAT_EQ(d.Delay, 3.0f);
              // Priorities may be negative, so the field has to stay signed.
              EXPECT_EQ(d.Priority, -2);
          }}});
    // Default gives the same probability as an empty element, without a table or a load.
    EXPECT_FLOAT_EQ(BarkDefinition::Default().Probability, 0.5f);
    RunCases<BundleDefinition>(
        "BundleDefinition",
        {{"icon and popup",
          "<BundleDefinition><Name>x</Name><Icon>i</Icon><IntroPopup Title='t' Text='b'/></BundleDefinition>",
          [](const BundleDefinition& d) {
              EXPECT_EQ(d.Icon, Name("i"));
              // Both popup fields come from attributes of one IntroPopup element, while the icon
              // is the text of a child.
              EXPECT_EQ(d.IntroPopupTitle, Name("t"));
              EXPECT_EQ(d.IntroPopupText, Name("b"));
          }}});
    RunCases<TipDefinition>("TipDefinition",
                            {{"all fields; TipName is the Name text",
                              "<Tip><Name>x</Name><Priority>4</Priority><Available StartEncounter='e1'/>"
                              "<RequiresCharacter Name='piper' MinLevel='3'/><Disabled>1</Disabled></Tip>",
                              [](const TipDefinition& d) {
                                  // The name is kept in the definition as well as being the key it
                                  // is found by.
                                  EXPECT_EQ(d.TipName, "x");
                                  EXPECT_EQ(d.Priority, 4);
                                  EXPECT_EQ(d.StartEncounter, "e1");
                                  // The required character and level are attributes of the same
                                  // element, RequiresCharacter, and MinLevel becomes
                                  // RequiredLevel.
                                  EXPECT_EQ(d.RequiredCharacter, "piper");
                                  EXPECT_EQ(d.RequiredLevel, 3);
                                  EXPECT_TRUE(d.Disabled);
                              }},
                             {"defaults", "<Tip><Name>x</Name></Tip>", [](const TipDefinition& d) {
                                  EXPECT_EQ(d.Priority, 0);
                                  // Without Available and RequiresCharacter the texts are empty
                                  // and the level is 0, so a tip that states no condition can be
                                  // told by these values.
                                  EXPECT_EQ(d.StartEncounter, "");
                                  EXPECT_EQ(d.RequiredLevel, 0);
                                  EXPECT_FALSE(d.Disabled);
                              }}});
}

TEST(BodyPartDefinition, ReadsOnHitAndCrits)
{
    RunCases<BodyPartDefinition>(
        "BodyPartDefinition",
        {{"OnHit with only DamageModifier keeps the other defaults",
          "<BodyPart><Name>x</Name><OnHit DamageModifier='2'/></BodyPart>",
          [](const BodyPartDefinition& d) {
              EXPECT_FLOAT_EQ(d.DamageModifier, 2.0f);
              // The element gives no WorldTextDefinition, so this name comes from the definition's
              // default.
              EXPECT_EQ(d.WorldTextDefinition, Name("damage_actor"));
              EXPECT_TRUE(d.CanCrit);
              EXPECT_FLOAT_EQ(d.CritFactor, 1.0f);
              // The chance defaults to 0 here, whereas an OnHit entry of DamageInfo defaults to 1.
              // The two readers cannot simply be swapped.
              EXPECT_FLOAT_EQ(d.ApplyModifierChance, 0.0f);
          }},
         {"all fields",
          "<BodyPart><Name>x</Name><OnHit DamageModifier='0.5' WorldTextDefinition='w' ApplyModifier='stun' "
          "ApplyModifierChance='0.3'/><CritFactor>0.2</CritFactor><CanCrit>false</CanCrit></BodyPart>",
          [](const BodyPartDefinition& d) {
              EXPECT_EQ(d.WorldTextDefinition, Name("w"));
              EXPECT_EQ(d.ApplyModifier, Name("stun"));
              EXPECT_FLOAT_EQ(d.ApplyModifierChance, 0.3f);
              // The factor is stored as written: 0.2 stays 0.2. DamageInfo reads a child of the
              // same name but stores 1 minus it.
              EXPECT_FLOAT_EQ(d.CritFactor, 0.2f);
              EXPECT_FALSE(d.CanCrit);
          }}});
}

TEST(TrailDefinition, ReadsItsLook)
{
    RunCases<TrailDefinition>(
        "TrailDefinition",
        {{"no children: the defaults", "<Trail><Name>x</Name></Trail>",
          [](const TrailDefinition& d) {
              // Trails that leave out a child depend on these values, so a changed default alters
              // their look.
              EXPECT_FLOAT_EQ(d.Width, 15.0f);
              EXPECT_FLOAT_EQ(d.SegmentSpacing, 10.0f);
              EXPECT_FLOAT_EQ(d.LifeTime, 3.0f);
              // The default colour is 1 in all four channels, alpha included.
              ExpectColor(d.Color, 1, 1, 1, 1);
              EXPECT_FLOAT_EQ(d.FadeInTime, 1.0f);
              EXPECT_FLOAT_EQ(d.FadeOutTime, 1.0f);
              EXPECT_FLOAT_EQ(d.UScale, 1.0f);
              EXPECT_TRUE(d.UFromDistance);
              EXPECT_EQ(d.RenderPriority, 100000);
              // The number 1 is the code of alpha, as the table of blend mode names below shows.
              EXPECT_EQ(ToNumber(d.BlendMode), 1);
          }},
         {"every field",
          "<Trail><Name>x</Name><Texture>t</Texture><Environment>e</Environment><SegmentSpacing>4</SegmentSpacing>"
          "<LifeTime>2</LifeTime><Color>0.5 0.25 1 0.75</Color><FadeIn Time='0.1'/><FadeOut Time='0.2'/>"
          "<Width DeltaMin='-1' DeltaMax='2'>7</Width><Velocity Min='3,4' Max='5 6'/>"
          "<U Min='0.1' Max='0.9' Scale='2' Delta='0.5' FromDistance='0' DeltaFromSpeed='1' Clamp='t'/>"
          "<IsLight>1</IsLight><RenderPriority>5</RenderPriority><BlendMode>additive</BlendMode></Trail>",
          [](const TrailDefinition& d) {
              EXPECT_EQ(d.Texture, Name("t"));
              EXPECT_EQ(d.Environment, Name("e"));
              EXPECT_FLOAT_EQ(d.SegmentSpacing, 4.0f);
              EXPECT_FLOAT_EQ(d.LifeTime, 2.0f);
              // The four numbers are red, green, blue and alpha in that order.
              ExpectColor(d.Color, 0.5f, 0.25f, 1.0f, 0.75f);
              EXPECT_FLOAT_EQ(d.FadeInTime, 0.1f);
              EXPECT_FLOAT_EQ(d.FadeOutTime, 0.2f);
              // The width itself is the text of the element, and its two deltas are attributes
              // beside it.
              EXPECT_FLOAT_EQ(d.Width, 7.0f);
              EXPECT_FLOAT_EQ(d.WidthDeltaMin, -1.0f);
              EXPECT_FLOAT_EQ(d.WidthDeltaMax, 2.0f);
              // Min is written with a comma and Max with a space, and both must split into x and
              // y.
              EXPECT_FLOAT_EQ(d.VelocityMin.x, 3.0f);
              EXPECT_FLOAT_EQ(d.VelocityMin.y, 4.0f);
              EXPECT_FLOAT_EQ(d.VelocityMax.x, 5.0f);
              EXPECT_FLOAT_EQ(d.VelocityMax.y, 6.0f);
              EXPECT_FLOAT_EQ(d.UMin, 0.1f);
              EXPECT_FLOAT_EQ(d.UMax, 0.9f);
              EXPECT_FLOAT_EQ(d.UScale, 2.0f);
              EXPECT_FLOAT_EQ(d.UDelta, 0.5f);
              // FromDistance defaults to true, so the 0 in the element has to be read as an
              // explicit false.
              EXPECT_FALSE(d.UFromDistance);
              EXPECT_TRUE(d.UDeltaFromSpeed);
              EXPECT_TRUE(d.UClamp);
              EXPECT_TRUE(d.IsLight);
              EXPECT_EQ(d.RenderPriority, 5);
              // The number 2 stands for additive.
              EXPECT_EQ(ToNumber(d.BlendMode), 2);
          }}});
}

TEST(TrailDefinition, BlendModeNames)
{
    // Names must match in full and in case. Additive with a capital and the empty text both give
    // 1, the same code as alpha, so a misspelled mode loads without an error.
    const std::vector<std::pair<const char*, int>> cases = {{"opaque", 0},
                                                            {"alpha", 1},
                                                            {"additive", 2},
                                                            {"additive_premultiplied", 3},
                                                            {"subtractive", 4},
                                                            {"non_premultiplied", 5},
                                                            {"premultiplied", 6},
                                                            {"multiplicative", 7},
                                                            {"multiplicativex2", 8},
                                                            {"max", 9},
                                                            {"max_alpha", 10},
                                                            {"Additive", 1},
                                                            {"", 1}};
    for (const auto& [name, code] : cases) {
        // Each name gets its own table, so a value from the previous round cannot remain.
        const auto table = Load<TrailDefinition>("TrailDefinition", std::string("<Trail><Name>x</Name><BlendMode>") +
                                                                        name + "</BlendMode></Trail>");
        EXPECT_EQ(ToNumber(table->Get("x").BlendMode), code) << name;
    }
}

// The second argument of GetLevel is 4 in these checks, the same as the number of thresholds.
TEST(ExperienceDefinition, ReadsAmountsAndFindsLevels)
{
    RunCases<ExperienceDefinition>(
        "ExperienceDefinition",
        {{"four thresholds", "<Experience><Name>x</Name><Amounts>0;100;250;500</Amounts></Experience>",
          [](const ExperienceDefinition& d) {
              EXPECT_EQ(d.Amounts, (std::vector<int32_t>{0, 100, 250, 500}));
              // 120 lies between 100 at index 1 and 250 at index 2, so the level is the index of
              // the last threshold reached, 1.
              EXPECT_EQ(d.GetLevel(120, 4), 1);
              EXPECT_EQ(d.GetLevel(0, 4), 0);
              // One below the last threshold still counts as the level before it.
              EXPECT_EQ(d.GetLevel(499, 4), 2);
              // Reaching the last threshold gives 4, although its index is 3. The result can thus
              // lie one past the end of Amounts and must not be used as an index unchecked.
              EXPECT_EQ(d.GetLevel(500, 4), 4);
          }},
         {"every separator", "<Experience><Name>x</Name><Amounts>5:6,7 -8;+9</Amounts></Experience>",
          [](const ExperienceDefinition& d) {
              // Colon, comma, space and semicolon each separate two amounts, while a sign belongs
              // to the number after it: -8 stays negative and +9 reads as 9.
              EXPECT_EQ(d.Amounts, (std::vector<int32_t>{5, 6, 7, -8, 9}));
          }},
         {"amounts append to the template's",
          "<Experience><Name>base</Name><Amounts>0;10</Amounts></Experience>"
          "<Experience><Name>x</Name><Template>base</Template><Amounts>20</Amounts></Experience>",
          [](const ExperienceDefinition& d) {
              // The new amount goes behind the inherited 0 and 10. Since levels follow the order
              // of the list, a template and its user must continue upwards together.
              EXPECT_EQ(d.Amounts, (std::vector<int32_t>{0, 10, 20}));
          }}});
}

TEST(ExperienceDefinition, APieceThatIsNoIntegerFailsTheLoad)
{
    // Each separator ends a piece, so a comma followed by a space leaves an empty piece between
    // them, as do two semicolons or one at the end. An empty piece, a lone sign or a trailing
    // letter is no integer, and one such piece rejects the entire definition.
    for (const char* amounts : {"0, 100", "0;;100", "10x", "-", "0;"}) {
        const std::string error =
            LoadError<ExperienceDefinition>("ExperienceDefinition", std::string("<Experience><Name>x</Name><Amounts>") +
                                                                        amounts + "</Amounts></Experience>");
        // Only the cause is searched for, so the file and definition named around it may change
        // wording without failing this test. When nothing is thrown the error is empty and the
        // search fails.
        EXPECT_NE(error.find("reason: bad cast"), std::string::npos) << amounts << ": " << error;
    }
}

TEST(FactionDefinition, ReadsItsLook)
{
    RunCases<FactionDefinition>(
        "FactionDefinition",
        {{"only a name: everything empty", "<Faction><Name>x</Name></Faction>",
          [](const FactionDefinition& d) {
              EXPECT_EQ(d.LocalizedNameId, Name(""));
              EXPECT_EQ(d.Icon, Name(""));
              EXPECT_FALSE(d.IconFade);
              EXPECT_EQ(d.EvacHull, Name(""));
              // Colours that are not given are 0 in all channels, alpha included, unlike the trail
              // colour, which starts at 1.
              ExpectColor(d.HealthTextColor, 0, 0, 0, 0);
              ExpectColor(d.ConversationReadMoreColor, 0, 0, 0, 0);
          }},
         {"every field",
          "<Faction><Name>x</Name><LocalizedNameId>l</LocalizedNameId><Icon Fade='true'>i</Icon>"
          "<HealthTexture Empty='e' Filled='f'/><HealthTextColor>1,0.5,0.25,1</HealthTextColor>"
          "<Evac Patchset='ps' Patch='p' Hull='h'/><Conversation Background='b' Pointer='pt' "
          "TextColor='1 1 1 1' NameColor='0.5;0.5;0.5;1' ReadMoreColor='0 1 0 1'/></Faction>",
          [](const FactionDefinition& d) {
              EXPECT_EQ(d.LocalizedNameId, Name("l"));
              EXPECT_EQ(d.Icon, Name("i"));
              // Fade is an attribute of Icon, and the icon's name is its text.
              EXPECT_TRUE(d.IconFade);
              EXPECT_EQ(d.HealthTextureEmpty, Name("e"));
              EXPECT_EQ(d.HealthTextureFilled, Name("f"));
              // The colours in this element are separated by commas, spaces or semicolons, and all
              // three notations must give four channels.
              ExpectColor(d.HealthTextColor, 1, 0.5f, 0.25f, 1);
              EXPECT_EQ(d.EvacPatchset, Name("ps"));
              EXPECT_EQ(d.EvacPatch, Name("p"));
              EXPECT_EQ(d.EvacHull, Name("h"));
              EXPECT_EQ(d.ConversationBackground, Name("b"));
              EXPECT_EQ(d.ConversationPointer, Name("pt"));
              ExpectColor(d.ConversationTextColor, 1, 1, 1, 1);
              ExpectColor(d.ConversationNameColor, 0.5f, 0.5f, 0.5f, 1);
              ExpectColor(d.ConversationReadMoreColor, 0, 1, 0, 1);
          }},
         {"a Conversation with only TextColor changes that colour alone",
          "<Faction><Name>base</Name><Conversation Background='b' NameColor='1 1 1 1'/></Faction>"
          "<Faction><Name>x</Name><Template>base</Template><Conversation TextColor='0 0 1 1'/></Faction>",
          [](const FactionDefinition& d) {
              // The second Conversation does not mention the background, so the template's value
              // has to stay. The element is merged attribute by attribute and does not replace the
              // whole group.
              EXPECT_EQ(d.ConversationBackground, Name("b"));
              ExpectColor(d.ConversationNameColor, 1, 1, 1, 1);
              ExpectColor(d.ConversationTextColor, 0, 0, 1, 1);
          }}});
}

TEST(DamageTypeDefinition, ReadsMultipliers)
{
    RunCases<DamageTypeDefinition>(
        "DamageTypeDefinition",
        {{"no children", "<DamageType><Name>x</Name></DamageType>",
          [](const DamageTypeDefinition& d) {
              EXPECT_TRUE(d.Multipliers.empty());
              EXPECT_FLOAT_EQ(d.FriendlyFireMultiplier, 1.0f);
              // An armor type without an entry gives 1, so a damage type lists only the armor it
              // treats differently.
              EXPECT_FLOAT_EQ(d.GetMultiplier(Name("Armored")), 1.0f);
          }},
         {"the second multiplier of an armor type wins",
          "<DamageType><Name>x</Name><Multiplier AgainstArmorType='A' Value='2'/>"
          "<Multiplier AgainstArmorType='A' "
          "Value='3'/><FriendlyFireMultiplier>0.5</FriendlyFireMultiplier></DamageType>",
          [](const DamageTypeDefinition& d) {
              // Multipliers are kept by armor type, so the second A overwrites the first: one
              // entry is left, with the value 3.
              EXPECT_EQ(d.Multipliers.size(), 1u);
              EXPECT_FLOAT_EQ(d.GetMultiplier(Name("A")), 3.0f);
              EXPECT_FLOAT_EQ(d.FriendlyFireMultiplier, 0.5f);
          }},
         {"a template's multipliers stay",
          "<DamageType><Name>base</Name><Multiplier AgainstArmorType='A' Value='2'/></DamageType>"
          "<DamageType><Name>x</Name><Template>base</Template><Multiplier AgainstArmorType='B' "
          "Value='0.5'/></DamageType>",
          [](const DamageTypeDefinition& d) {
              // A comes from the template and B from the definition itself. Adding a multiplier
              // for a new armor type leaves the inherited ones in place.
              EXPECT_FLOAT_EQ(d.GetMultiplier(Name("A")), 2.0f);
              EXPECT_FLOAT_EQ(d.GetMultiplier(Name("B")), 0.5f);
          }}});
}

TEST(DamageTypeDefinition, AMultiplierNeedsBothAttributes)
{
    // An incomplete Multiplier and the path of the attribute it lacks.
    struct ErrorCase
    {
        const char* multiplier;
        const char* missing;
    };
    for (const ErrorCase& c :
         {ErrorCase{"<Multiplier Value='2'/>", "/DamageTypes/DamageType/Multiplier/@AgainstArmorType"},
          ErrorCase{"<Multiplier AgainstArmorType='A'/>", "/DamageTypes/DamageType/Multiplier/@Value"}}) {
        // A load that succeeds returns an empty text, which then fails the comparison below.
        const std::string error = LoadError<DamageTypeDefinition>(
            "DamageTypeDefinition", std::string("<DamageType><Name>x</Name>") + c.multiplier + "</DamageType>");
        // The path begins with the table's root element, DamageTypes, because the loader reads a
        // whole document here and not a single element.
        EXPECT_EQ(error,
                  std::string("Could not load DamageTypes from file 'Definitions/test.xml', reason: Could not read "
                              "DamageType definition 'x' in file 'Definitions/test.xml', reason: Missing attribute: ") +
                      c.missing);
    }
}

} // namespace small_definitions_test
} // namespace qrn
