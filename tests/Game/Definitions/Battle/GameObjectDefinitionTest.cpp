/*
 * Loads game objects from small XML snippets and checks the resulting members: defaults,
 * conversions, and how an element combines with its template or with a later override. Most rows
 * pair a snippet with a lambda that inspects the loaded object. The merge rule differs by member:
 * single values are replaced when named, several collections grow unless Inherit is false, and the
 * alert list is replaced as a whole. The remaining tests cover the warning for an unknown loot
 * name and the texts that make a load fail. Definition tables are shared between tests, so the
 * loot test clears them before and after use.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Items/LootDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Support/ContentWarnings.h"

namespace qrn {
namespace game_object_definition_test {

using G = GameObjectDefinition;
using test::Element;
using test::FieldCase;
using test::FromTemplate;
using test::WithOverride;

// Wraps the body in one object element named T, with neither template nor override, so whatever a
// check sees comes from the body or from the defaults.
std::string Only(const std::string& body)
{
    return Element<G>("T", body);
}

// Flattens the map to "key=value" texts and sorts them, so that a comparison does not depend on
// the order in which the map yields its entries. An expected list must therefore be written in
// sorted order, as in "Arm=a", "Head=h", "Leg=l".
std::vector<std::string> Names(const InternedNameMap& map)
{
    std::vector<std::string> names;
    for (const auto& [key, value] : map)
        names.push_back(std::string(key.c_str()) + "=" + value.c_str());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(GameObjectDefinition, FieldsLoadFromTheirElements)
{
    // Each row holds a label, the XML to load and a check on the loaded object. A new member is
    // best covered twice: its default in the first row, and its conversion in a row that names it.
    test::RunFieldCases<G>({
        {"only a name", Only(""),
         [](const G& d) {
             // With an empty body these are the values an object has when its XML is silent.
             // Changing a default changes each object that relies on it, so a failure here
             // concerns more than this test.
             EXPECT_EQ(ToNumber(d.SpecialType), 0);
             EXPECT_TRUE(d.CanBeObjectiveTarget);
             EXPECT_TRUE(d.ShowDamageOnHit);
             // The default of 32 applies only when the element is absent. An empty CollisionType
             // element is converted like any other text and gives 0, as a later row shows.
             EXPECT_EQ(ToNumber(d.CollisionType), 32);
             EXPECT_EQ(d.TileAnchor, (fpVector2{0.5f, 1.0f}));
             EXPECT_EQ(d.MinFlyHeight, 4);
             EXPECT_EQ(d.TurnsAlive, -1);
             EXPECT_EQ(d.HitPoints, 1);
             EXPECT_STREQ(d.GlowEffect.c_str(), "upgrade_glow");
             EXPECT_FLOAT_EQ(d.ConstantSoundVolume, 1.0f);
             EXPECT_FLOAT_EQ(d.ConstantSoundRange, 1500.0f);
             EXPECT_FLOAT_EQ(d.FadeoutTime, 1.0f);
             EXPECT_FLOAT_EQ(d.SpawnPointHoldTimePost, 2.0f);
             EXPECT_TRUE(d.HitPointsList.empty());
             EXPECT_TRUE(d.Attachments.empty());
         }},
        {"special type keyword", Only("<SpecialType>Door</SpecialType>"),
         [](const G& d) { EXPECT_EQ(d.SpecialType, SmartObjectType::Door); }},
        {"special type is case-sensitive", Only("<SpecialType>door</SpecialType>"),
         [](const G& d) { EXPECT_EQ(ToNumber(d.SpecialType), 0); }},
        {"collision flags with spaces around the bar", Only("<CollisionType>cover | interior</CollisionType>"),
         [](const G& d) { EXPECT_EQ(ToNumber(d.CollisionType), 1216); }},
        {"empty collision type", Only("<CollisionType/>"), [](const G& d) { EXPECT_EQ(ToNumber(d.CollisionType), 0); }},
        {"interaction attributes",
         Only("<Interactable Area=\"1, 2, 30, 40\" Type=\"use|damage\" Function=\"loot_hat\" Priority=\"3\" "
              "OneShot=\"true\" GlowOffset=\"4 5\" GlowEffect=\"glow_b\"/>"),
         [](const G& d) {
             // The four numbers may be separated by a comma and a space, and GlowOffset below
             // takes a space alone.
             EXPECT_EQ(d.Area, (std::array<int32_t, 4>{1, 2, 30, 40}));
             // The bar joins trigger words into a bit set, so both bits must be present and no
             // others.
             EXPECT_EQ(d.InteractionType, InteractionTriggers::Use | InteractionTriggers::Damage);
             EXPECT_EQ(d.InteractionFunction, InteractionFunction::LootHat);
             EXPECT_EQ(d.Priority, 3);
             EXPECT_TRUE(d.OneShot);
             EXPECT_EQ(d.GlowOffset, (fpVector2{4.0f, 5.0f}));
             // The attribute replaces the default "upgrade_glow".
             EXPECT_STREQ(d.GlowEffect.c_str(), "glow_b");
         }},
        {"other keyword vocabularies",
         Only("<DeathBulletTime>prefer</DeathBulletTime><DirectionMode>flip_x</DirectionMode>"
              "<DirectTowardEntrance>back_facing</DirectTowardEntrance>"),
         [](const G& d) {
             EXPECT_EQ(d.DeathBulletTime, BulletTimeMode::Prefer);
             EXPECT_EQ(d.DirectionMode, DirectionMode::FlipX);
             EXPECT_EQ(d.DirectTowardEntrance, EntranceFacing::BackFacing);
         }},
        {"single hit points", Only("<HitPoints>5</HitPoints>"),
         [](const G& d) {
             // A lone number goes to HitPoints and leaves the list empty, so an empty list marks
             // an object without values per difficulty.
             EXPECT_EQ(d.HitPoints, 5);
             EXPECT_TRUE(d.HitPointsList.empty());
         }},
        {"hit points per difficulty keep the single value",
         FromTemplate<G>("<HitPoints>9</HitPoints>", "<HitPoints>3;4;5</HitPoints>"),
         [](const G& d) {
             // A text with semicolons fills only the list. The 9 comes from the template and
             // survives, so code reading HitPoints must not expect it to match an entry of the
             // list.
             EXPECT_EQ(d.HitPoints, 9);
             EXPECT_EQ(d.HitPointsList, (std::vector<int32_t>{3, 4, 5}));
         }},
        {"attributes of children and their texts",
         Only("<ArmorType ChangeOnActivate=\"open\">heavy</ArmorType><KillSequence Music=\"m\" Banner=\"b\"/>"
              "<ConstantSound Volume=\"0.25\" Range=\"300\">hum</ConstantSound><Trap Projectile=\"dart\" "
              "UpdateRoundStart=\"2, 4\" FocusRange=\"1.5\"/><Fade Time=\"2\" Delay=\"0.5\"/>"
              "<CollisionBox>1 2 3 4</CollisionBox><SplatTileOffset>-1,2</SplatTileOffset>"),
         [](const G& d) {
             // An element's own text and its attributes land in separate members: "heavy" is the
             // text of ArmorType, "open" its ChangeOnActivate attribute. ConstantSound below is
             // split the same way, into a name, a volume and a range.
             EXPECT_STREQ(d.ArmorType.c_str(), "heavy");
             EXPECT_STREQ(d.ArmorChangeOnActivate.c_str(), "open");
             EXPECT_STREQ(d.KillMusic.c_str(), "m");
             EXPECT_STREQ(d.KillBanner.c_str(), "b");
             EXPECT_STREQ(d.ConstantSound.c_str(), "hum");
             EXPECT_FLOAT_EQ(d.ConstantSoundVolume, 0.25f);
             EXPECT_FLOAT_EQ(d.ConstantSoundRange, 300.0f);
             EXPECT_STREQ(d.TrapProjectile.c_str(), "dart");
             EXPECT_EQ(d.TrapUpdateRoundStart, (iVector2{2, 4}));
             EXPECT_FLOAT_EQ(d.TrapFocusRange, 1.5f);
             EXPECT_FLOAT_EQ(d.FadeTime, 2.0f);
             EXPECT_FLOAT_EQ(d.FadeDelay, 0.5f);
             EXPECT_EQ(d.CollisionBox, (fpRect{1.0f, 2.0f, 3.0f, 4.0f}));
             EXPECT_EQ(d.SplatTileOffset, (iVector2{-1, 2}));
         }},
        {"visual record",
         Only("<Visuals><RigidCharacter Scale=\"2\">Props/Door</RigidCharacter>"
              "<Animation>door</Animation></Visuals>"),
         [](const G& d) {
             EXPECT_STREQ(d.Visuals.RigidCharacter.c_str(), "Props/Door");
             EXPECT_STREQ(d.Visuals.Animation.c_str(), "door");
             // A single Scale number fills both axes, so "2" becomes 2 by 2.
             EXPECT_EQ(d.Visuals.Scale, (fpVector2{2.0f, 2.0f}));
         }},
        {"template values stay where the element is silent",
         FromTemplate<G>(
             "<Faction>pirates</Faction><TurnsAlive>3</TurnsAlive><CanBeObjectiveTarget>0</CanBeObjectiveTarget>",
             "<TurnsAlive>5</TurnsAlive>"),
         [](const G& d) {
             // Faction comes from the template because the element does not mention it, while
             // TurnsAlive goes from 3 to 5.
             EXPECT_STREQ(d.Faction.c_str(), "pirates");
             EXPECT_EQ(d.TurnsAlive, 5);
             // The template's 0 must win over the built-in default of true, which shows that
             // inheritance copies the loaded value and does not fall back to the default.
             EXPECT_FALSE(d.CanBeObjectiveTarget);
         }},
        {"override changes only what it names",
         WithOverride<G>("<ExpReward>10</ExpReward><Range>2</Range>", "<Range>8</Range>"),
         [](const G& d) {
             // The override loads on top of the existing object, so ExpReward stays at 10 while
             // Range moves from 2 to 8.
             EXPECT_EQ(d.ExpReward, 10);
             EXPECT_FLOAT_EQ(d.Range, 8.0f);
         }},
        {"debris replacements add to the template's",
         FromTemplate<G>("<DebrisReplacements><DebrisReplacement BodyPart=\"Head\">h</DebrisReplacement>"
                         "<DebrisReplacement BodyPart=\"Arm\">a</DebrisReplacement></DebrisReplacements>",
                         "<DebrisReplacements><DebrisReplacement BodyPart=\"Leg\">l</DebrisReplacement>"
                         "<DebrisReplacement>skipped</DebrisReplacement></DebrisReplacements>"),
         [](const G& d) {
             // Two entries come from the template and one from the element. The replacement
             // without a BodyPart has no key to be stored under and is left out. In the row after
             // this one a repeated BodyPart keeps the later text, so Leg ends as "l2".
             EXPECT_EQ(Names(d.DebrisReplacements), (std::vector<std::string>{"Arm=a", "Head=h", "Leg=l"}));
         }},
        {"debris replacements with Inherit false",
         FromTemplate<G>(
             "<DebrisReplacements><DebrisReplacement BodyPart=\"Head\">h</DebrisReplacement></DebrisReplacements>",
             "<DebrisReplacements Inherit=\"false\"><DebrisReplacement BodyPart=\"Leg\">l</DebrisReplacement>"
             "<DebrisReplacement BodyPart=\"Leg\">l2</DebrisReplacement></DebrisReplacements>"),
         [](const G& d) { EXPECT_EQ(Names(d.DebrisReplacements), (std::vector<std::string>{"Leg=l2"})); }},
        {"override adds immunities",
         WithOverride<G>("<Modifier><ImmuneTo>burning</ImmuneTo></Modifier>",
                         "<Modifier><ImmuneTo>stun</ImmuneTo><ImmuneTo>burning</ImmuneTo></Modifier>"),
         [](const G& d) {
             // The immunities form a set, so naming "burning" again in the override does no harm.
             // Here the Inherit switch sits on the Modifier element that encloses the entries, and
             // "0" counts as false.
             EXPECT_EQ(d.ImmuneTo, (std::unordered_set<std::string>{"burning", "stun"}));
         }},
        {"immunities with Inherit false",
         WithOverride<G>("<Modifier><ImmuneTo>burning</ImmuneTo></Modifier>",
                         "<Modifier Inherit=\"0\"><ImmuneTo>stun</ImmuneTo></Modifier>"),
         [](const G& d) { EXPECT_EQ(d.ImmuneTo, (std::unordered_set<std::string>{"stun"})); }},
        {"attachments and child objects append to the template's",
         FromTemplate<G>("<Attachment Name=\"lamp\" Bone=\"Top\" Depth=\"0.5\">glow</Attachment>"
                         "<ChildObject Definition=\"turret\" Bone=\"Mount\" SpawnAtStart=\"0\"/>",
                         "<Attachment/><ChildObject Definition=\"barrel\"/>"),
         [](const G& d) {
             // The size is asserted before indexing, since a short vector would make the reads
             // below invalid.
             ASSERT_EQ(d.Attachments.size(), 2u);
             EXPECT_STREQ(d.Attachments[0].Name.c_str(), "lamp");
             EXPECT_STREQ(d.Attachments[0].Content.c_str(), "glow");
             EXPECT_FLOAT_EQ(d.Attachments[0].Depth, 0.5f);
             // An Attachment element without attributes or text still adds an entry. Its members
             // take their own defaults and nothing from the template's entry before it: the depth
             // is 0, not 0.5.
             EXPECT_STREQ(d.Attachments[1].Name.c_str(), "");
             EXPECT_STREQ(d.Attachments[1].Bone.c_str(), "");
             EXPECT_STREQ(d.Attachments[1].Content.c_str(), "");
             EXPECT_EQ(ToNumber(d.Attachments[1].Kind), 2);
             EXPECT_FLOAT_EQ(d.Attachments[1].Depth, 0.0f);
             ASSERT_EQ(d.ChildObjects.size(), 2u);
             // SpawnAtStart defaults to true and is held per entry, so the 0 on the turret does
             // not carry over to the barrel.
             EXPECT_FALSE(d.ChildObjects[0].SpawnAtStart);
             EXPECT_STREQ(d.ChildObjects[1].Definition.c_str(), "barrel");
             EXPECT_TRUE(d.ChildObjects[1].SpawnAtStart);
         }},
        {"hit-point triggers sorted highest health first",
         Only("<HitpointTriggers><Trigger Health=\"0.25\"><TriggerAlarm/></Trigger>"
              "<Trigger Health=\"0.75\"><PlaySound Name=\"crack\"/><KillAll/></Trigger>"
              "<Trigger Health=\"0.5\"/></HitpointTriggers>"),
         [](const G& d) {
             // The snippet lists the triggers as 0.25, 0.75, 0.5, so neither file order nor its
             // reverse would pass. Sorting applies to the triggers only; the events inside each
             // keep the order in which they were written.
             ASSERT_EQ(d.HitpointTriggers.size(), 3u);
             EXPECT_FLOAT_EQ(d.HitpointTriggers[0].Health, 0.75f);
             EXPECT_FLOAT_EQ(d.HitpointTriggers[1].Health, 0.5f);
             EXPECT_FLOAT_EQ(d.HitpointTriggers[2].Health, 0.25f);
             // PlaySound stands before KillAll in the snippet and must stay first.
             ASSERT_EQ(d.HitpointTriggers[0].Events.size(), 2u);
             EXPECT_EQ(d.HitpointTriggers[0].Events[0].type, EventType::PlaySound);
             EXPECT_STREQ(d.HitpointTriggers[0].Events[0].text1.c_str(), "crack");
             EXPECT_EQ(d.HitpointTriggers[0].Events[1].type, EventType::KillAll);
             // The events move together with their trigger: the alarm belongs to the trigger at
             // 0.25, written first and sorted last.
             EXPECT_EQ(d.HitpointTriggers[2].Events[0].type, EventType::TriggerAlarm);
         }},
        {"hit-point triggers add to the template's unless Inherit is false",
         FromTemplate<G>("<HitpointTriggers><Trigger Health=\"0.5\"/></HitpointTriggers>",
                         "<HitpointTriggers><Trigger Health=\"0.9\"/></HitpointTriggers>"),
         [](const G& d) { EXPECT_EQ(d.HitpointTriggers.size(), 2u); }},
        {"hit-point triggers with Inherit false",
         FromTemplate<G>("<HitpointTriggers><Trigger Health=\"0.5\"/></HitpointTriggers>",
                         "<HitpointTriggers Inherit=\"false\"><Trigger Health=\"0.9\"/></HitpointTriggers>"),
         [](const G& d) {
             // Only the element's own trigger remains. Without the switch the same pair of
             // snippets gives two triggers, as the row above shows.
             ASSERT_EQ(d.HitpointTriggers.size(), 1u);
             EXPECT_FLOAT_EQ(d.HitpointTriggers[0].Health, 0.9f);
         }},
        {"alert and death lists replace the template's",
         FromTemplate<G>("<OnAlertTriggers><TriggerAlarm/><KillAll/></OnAlertTriggers><OnDeathTriggers><KillAll/></"
                         "OnDeathTriggers>",
                         "<OnAlertTriggers><StopAlarm/></OnAlertTriggers>"),
         [](const G& d) {
             // A list that is present replaces the inherited one completely, so the template's two
             // events give way to the single StopAlarm. There is no merging and no Inherit switch
             // in play here.
             ASSERT_EQ(d.OnAlertTriggers.size(), 1u);
             EXPECT_EQ(d.OnAlertTriggers[0].type, EventType::StopAlarm);
             // The element does not mention OnDeathTriggers, so the template's list is kept.
             ASSERT_EQ(d.OnDeathTriggers.size(), 1u);
         }},
    });
}

// An object naming a loot definition no table holds is said once, once the group is read, in the
// scope the loader opens for the object (its file and its name).
TEST(GameObjectDefinition, ALootDefinitionNamingNothingIsWarnedOnce)
{
    // Emptying the table first leaves crate_loot as the only known name, whatever earlier tests
    // loaded.
    test::ClearTable<LootDefinition>();
    test::LoadElements<LootDefinition>(test::Element<LootDefinition>("crate_loot", ""));
    // An empty name means that the object has no loot definition, so it gives no warning. Only a
    // name that is given but not found does.
    const struct
    {
        const char* loot;
        std::vector<std::string> warnings;
    } cases[] = {
        {"crate_loot", {}},
        {"", {}},
        {"no_such_loot",
         {"Definitions/gameobjects.xml: GameObject 'T': LootDefinition 'no_such_loot' names no Loot definition"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loot);
        // The capture is opened before the object loads, so a warning given during the load would
        // count as well and a duplicate could not slip past the comparison.
        test::WarningCapture warnings;
        G& object =
            const_cast<G&>(test::LoadTarget<G>(Only(std::string("<LootDefinition>") + c.loot + "</LootDefinition>")));
        // The second round repeats the lookup on the same object and must add nothing to the
        // captured warnings.
        for (int round = 0; round < 2; ++round) {
            // The scope supplies the file and object at the front of the warning text. It has to
            // be alive while Resolve runs, so it is declared before the call and opened again in
            // each round.
            const ContentScope scope("Definitions/gameobjects.xml", TableOf<G>().WarningElement("T"));
            object.Resolve();
        }
        EXPECT_EQ(warnings.Said(), c.warnings);
    }
    // The tables outlive the test, so both are emptied to keep T and crate_loot from being found
    // by later tests.
    test::ClearTable<G>();
    test::ClearTable<LootDefinition>();
}

TEST(GameObjectDefinition, MalformedHitPointListsFailTheLoad)
{
    // Each text contains a semicolon and is therefore read as a list, where one bad piece fails
    // the load. For "3;x;5" the valid 3 and 5 are not kept.
    for (const char* text : {"3;;5", "3;4;", "3;x;5", ";"}) {
        const std::string error = test::LoadError<G>(Only(std::string("<HitPoints>") + text + "</HitPoints>"));
        EXPECT_THAT(error, ::testing::EndsWith("reason: bad cast")) << text;
    }
    // An unknown event name also stops the load, and the message repeats the name so that the
    // content can be corrected.
    EXPECT_THAT(test::LoadError<G>(Only("<OnDeathTriggers><Explode/></OnDeathTriggers>")),
                ::testing::HasSubstr("Unknown event type: Explode"));
}

} // namespace game_object_definition_test
} // namespace qrn
