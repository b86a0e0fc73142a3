/*
 * Loads actor definitions from XML and checks the fields, the inherited lists, the hat naming and
 * the handling of damaged entries. Simple cases pair an XML string with a check on the loaded
 * actor; strings are built alone, on a template or as an override. Damaged entries go through two
 * stages: loading may log a warning, and a separate Resolve call afterwards looks up weapons and
 * may throw. The definition table is shared between tests, so the tests that work on it directly
 * clear it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "tests/Framework/Engine/LogCapture.h"
#include "tests/Game/Definitions/DefinitionXml.h"
#include "tests/Support/XmlText.h"

namespace qrn {
namespace actor_definition_test {

using A = ActorDefinition;
using test::Element;
using test::FromTemplate;
using test::WithOverride;

std::string Only(const std::string& body)
{
    return Element<A>("T", body);
}

// Turns the names into plain strings so that lists compare by text and print readably on failure.
// Order, duplicates and empty names are kept, since the cases below check all three.
std::vector<std::string> Texts(const std::vector<mapped_const_string_ref>& names)
{
    std::vector<std::string> texts;
    for (const mapped_const_string_ref& name : names)
        texts.emplace_back(name.c_str());
    return texts;
}

TEST(ActorDefinition, FieldsLoadFromTheirElements)
{
    test::RunFieldCases<A>({
        {"only a name", Only(""),
         [](const A& d) {
             // Both damage entries exist even when the XML has no damage element, so the two
             // accessors have something to return for a bare actor.
             ASSERT_EQ(d.Damage.size(), 2u);
             EXPECT_STREQ(d.DefaultDamage().DamageType.c_str(), "");
             EXPECT_STREQ(d.MeleeDamage().DamageType.c_str(), "Melee");
             EXPECT_STREQ(d.MeleeDamage().DamageMaterialType.c_str(), "melee");
             EXPECT_EQ(d.CollisionType, CollisionType::Actor);
             EXPECT_EQ(d.ActionsPerTurn, 1);
             EXPECT_EQ(d.JumpHeight, 2);
             EXPECT_FLOAT_EQ(d.WalkSpeed, 5.0f);
             EXPECT_FLOAT_EQ(d.ClimbSpeed, 5.0f);
             EXPECT_FLOAT_EQ(d.AimHoldDelay, 0.8f);
             EXPECT_EQ(d.MeleeForce, (fpVector2{1000.0f, -200.0f}));
             EXPECT_FLOAT_EQ(d.MeleeDelay, 0.5f);
             EXPECT_EQ(d.RenderPriorityWhenCurrent, 1030);
             EXPECT_EQ(d.MaxSpawnCountTotal, 9);
             EXPECT_EQ(d.MaxSpawnCountPerParent, 3);
             // Joins five flags that default to true; a failure here does not tell which of them
             // is off.
             EXPECT_TRUE(d.CanApplyModifiers && d.GuardCrouch && d.CanTakeCover && d.CanSprint &&
                         d.CanIgnoreNearbyCover);
             EXPECT_TRUE(std::isinf(d.AngleBarrier));
             EXPECT_STREQ(d.HatDrawBehindPart.c_str(), "UpperArm.R");
             EXPECT_STREQ(d.MeleeBone.c_str(), "Hand.R");
             EXPECT_STREQ(d.ShieldModifier.c_str(), "shielded");
             EXPECT_EQ(d.HitPoints, 1); // the game-object part is read too
         }},
        {"game-object part first", Only("<HitPoints>12</HitPoints><CollisionType>actor|hat</CollisionType>"),
         [](const A& d) {
             EXPECT_EQ(d.HitPoints, 12);
             // Words joined by | combine their bits, so the result holds Hat as well as the
             // default Actor.
             EXPECT_EQ(d.CollisionType, CollisionType::Actor | CollisionType::Hat);
         }},
        {"damage children fill the map entries",
         Only("<ShootDamage><Amount>7</Amount></ShootDamage><MeleeDamage><Amount>3</Amount></MeleeDamage>"),
         [](const A& d) {
             EXPECT_EQ(d.DefaultDamage().Amount, 7);
             EXPECT_EQ(d.MeleeDamage().Amount, 3);
             // MeleeDamage fills the entry that is already there, so the type Melee survives
             // although the XML sets just Amount.
             EXPECT_STREQ(d.MeleeDamage().DamageType.c_str(), "Melee");
         }},
        {"one override value", Only("<WeaponDamageOverride>7</WeaponDamageOverride>"),
         [](const A& d) { EXPECT_EQ(d.WeaponDamageOverride, (std::vector<int32_t>{7})); }},
        {"override values per difficulty replace the template's",
         FromTemplate<A>("<MeleeDamageOverride>1;2</MeleeDamageOverride>",
                         "<MeleeDamageOverride>4;6;8</MeleeDamageOverride>"),
         [](const A& d) {
             // The own list replaces the template's whole list: 1;2 leaves no trace in 4, 6, 8.
             // Barks and actions behave differently and append.
             EXPECT_EQ(d.MeleeDamageOverride, (std::vector<int32_t>{4, 6, 8}));
         }},
        {"attributes and movement",
         Only("<Weapon DrawBehindPart=\"Torso\">pistol</Weapon><SimpleAim RotateBone=\"Neck\" AngleBarrier=\"1.5\"/>"
              "<MeleeAttack Bone=\"Foot\" Force=\"10, 20\" Delay=\"0.1\"/><MaxSpawnCount Total=\"4\" PerParent=\"1\"/>"
              "<Shield RangeMultiplier=\"2\" Modifier=\"bubble\"/><VisualFakeHitPoints "
              "Value=\"40\">1</VisualFakeHitPoints>"
              "<PathBlock>enemy | ladder_step</PathBlock><AI>sniper</AI><EffectScale>2 3</EffectScale>"),
         [](const A& d) {
             // The element text names the weapon, while the attribute of the same element goes to
             // a separate field.
             EXPECT_STREQ(d.Weapon.c_str(), "pistol");
             EXPECT_STREQ(d.WeaponDrawBehindPart.c_str(), "Torso");
             EXPECT_STREQ(d.RotateBone.c_str(), "Neck");
             EXPECT_FLOAT_EQ(d.AngleBarrier, 1.5f);
             EXPECT_STREQ(d.MeleeBone.c_str(), "Foot");
             // Vectors accept a comma with a blank, as here, or just a blank, as in the
             // EffectScale text "2 3".
             EXPECT_EQ(d.MeleeForce, (fpVector2{10.0f, 20.0f}));
             EXPECT_EQ(d.MaxSpawnCountTotal, 4);
             EXPECT_EQ(d.MaxSpawnCountPerParent, 1);
             EXPECT_FLOAT_EQ(d.ShieldRangeMultiplier, 2.0f);
             EXPECT_STREQ(d.ShieldModifier.c_str(), "bubble");
             // The text 1 switches the flag on and the Value attribute carries the number, so both
             // fields come from one element.
             EXPECT_TRUE(d.VisualFakeHitPoints);
             EXPECT_EQ(d.VisualFakeHitPointsValue, 40);
             // The two words combine to 16 | 32 = 48, and blanks around the bar are ignored.
             EXPECT_EQ(ToNumber(d.PathBlock), 16 | 32);
             EXPECT_STREQ(d.AI.c_str(), "sniper");
             EXPECT_EQ(d.EffectScale, (fpVector2{2.0f, 3.0f}));
         }},
        {"barks by type, untyped ones skipped",
         Only("<Barks><Bark Type=\"hurt\">ouch</Bark><Bark Type=\"\">lost</Bark><Bark>lost</Bark>"
              "<Bark Type=\"hurt\">argh</Bark></Barks>"),
         [](const A& d) {
             // A bark with an empty or absent Type has no key to be stored under and is dropped.
             // The two hurt barks share one key and keep their document order.
             ASSERT_EQ(d.Barks.size(), 1u);
             EXPECT_EQ(Texts(d.Barks.at(mapped_const_string_ref::Intern("hurt"))),
                       (std::vector<std::string>{"ouch", "argh"}));
         }},
        {"barks add to the template's",
         FromTemplate<A>("<Barks><Bark Type=\"hurt\">ouch</Bark></Barks>",
                         "<Barks><Bark Type=\"hurt\">argh</Bark></Barks>"),
         [](const A& d) {
             // Merging works within a key: the template's line comes first and the own line is
             // appended to the same list.
             EXPECT_EQ(Texts(d.Barks.at(mapped_const_string_ref::Intern("hurt"))),
                       (std::vector<std::string>{"ouch", "argh"}));
         }},
        {"barks with Inherit false",
         FromTemplate<A>("<Barks><Bark Type=\"hurt\">ouch</Bark></Barks>",
                         "<Barks Inherit=\"false\"><Bark Type=\"win\">yay</Bark></Barks>"),
         [](const A& d) {
             // With Inherit="false" the template's keys go too, not just the lines under keys that
             // the definition names itself.
             EXPECT_EQ(d.Barks.count(mapped_const_string_ref::Intern("hurt")), 0u);
             EXPECT_EQ(d.Barks.size(), 1u);
         }},
        {"actions add to the template's",
         FromTemplate<A>("<Actions><Action>walk</Action><Action>shoot</Action><Action>melee</Action></Actions>",
                         "<Actions><Action>heal</Action><Action>walk</Action></Actions>"),
         [](const A& d) {
             // Own actions follow the template's, and nothing removes duplicates, so walk appears
             // at both ends.
             EXPECT_EQ(Texts(d.Actions), (std::vector<std::string>{"walk", "shoot", "melee", "heal", "walk"}));
         }},
        {"actions with Inherit false",
         FromTemplate<A>("<Actions><Action>walk</Action><Action>shoot</Action><Action>melee</Action></Actions>",
                         "<Actions Inherit=\"false\"><Action>heal</Action><Action/></Actions>"),
         [](const A& d) {
             // An empty Action element is kept as an empty name, unlike an untyped bark, which is
             // skipped.
             EXPECT_EQ(Texts(d.Actions), (std::vector<std::string>{"heal", ""}));
         }},
        {"weapon classes name list", Only("<WeaponClasses><WeaponClass>rifle</WeaponClass></WeaponClasses>"),
         [](const A& d) { EXPECT_EQ(Texts(d.WeaponClasses), (std::vector<std::string>{"rifle"})); }},
        {"override keeps the rest",
         WithOverride<A>("<WalkSpeed>7</WalkSpeed><AI>brute</AI>", "<WalkSpeed>3</WalkSpeed>"),
         [](const A& d) {
             // The override replaces the speed 7 with 3 and leaves the AI name as first loaded.
             EXPECT_FLOAT_EQ(d.WalkSpeed, 3.0f);
             EXPECT_STREQ(d.AI.c_str(), "brute");
         }},
    });
}

std::string Rigid(const std::string& path)
{
    // The hat prefix is taken from this path, so the hat cases vary it to pick the folder.
    return "<Visuals><RigidCharacter>" + path + "</RigidCharacter></Visuals>";
}

TEST(ActorDefinition, HatTakesTheCharacterFolderAsPrefix)
{
    // The prefix is the path segment after Characters/, joined with an underscore:
    // Characters/Pirates/Body and bandana give Pirates_bandana. The Common folder, a path outside
    // Characters and IgnoreTerritory each leave the name bare, and an empty hat stays empty. A
    // name that already has the prefix is left alone; otherwise an override, which starts from the
    // finished name, would produce Pirates_Pirates_bandana.
    test::RunFieldCases<A>({
        {"folder from the rigid character", Only(Rigid("Characters/Pirates/Body") + "<Hat>bandana</Hat>"),
         [](const A& d) { EXPECT_STREQ(d.Hat.c_str(), "Pirates_bandana"); }},
        {"folder running to the end of the path", Only(Rigid("Characters/Pirates") + "<Hat>bandana</Hat>"),
         [](const A& d) { EXPECT_STREQ(d.Hat.c_str(), "Pirates_bandana"); }},
        {"the Common folder", Only(Rigid("Characters/Common/Body") + "<Hat>bandana</Hat>"),
         [](const A& d) { EXPECT_STREQ(d.Hat.c_str(), "bandana"); }},
        {"outside the characters folder", Only(Rigid("Props/Pirates/Body") + "<Hat>bandana</Hat>"),
         [](const A& d) { EXPECT_STREQ(d.Hat.c_str(), "bandana"); }},
        {"territory ignored", Only(Rigid("Characters/Pirates/Body") + "<Hat IgnoreTerritory=\"1\">bandana</Hat>"),
         [](const A& d) { EXPECT_STREQ(d.Hat.c_str(), "bandana"); }},
        {"already prefixed", Only(Rigid("Characters/Pirates/Body") + "<Hat>Pirates_bandana</Hat>"),
         [](const A& d) { EXPECT_STREQ(d.Hat.c_str(), "Pirates_bandana"); }},
        {"no hat", Only(Rigid("Characters/Pirates/Body")), [](const A& d) { EXPECT_STREQ(d.Hat.c_str(), ""); }},
        {"an override does not prefix twice",
         WithOverride<A>(Rigid("Characters/Pirates/Body") + "<Hat>bandana</Hat>", "<ExpMultiplier>2</ExpMultiplier>"),
         [](const A& d) { EXPECT_STREQ(d.Hat.c_str(), "Pirates_bandana"); }},
        {"a concrete unit made from an abstract one",
         FromTemplate<A>(Rigid("Characters/Pirates/Body") + "<Hat>bandana</Hat>", ""),
         [](const A& d) { EXPECT_STREQ(d.Hat.c_str(), "Pirates_bandana"); }},
    });

    // An abstract definition keeps the hat as written; the prefix is added when a concrete unit is
    // made from it. T is loaded along with Base because LoadTarget needs a concrete result.
    test::LoadTarget<A>(Element<A>("Base", Rigid("Characters/Pirates/Body") + "<Hat>bandana</Hat>", " Abstract=\"1\"") +
                        Element<A>("T", ""));
    const auto& abstracts = TableOf<A>().AbstractDefinitions;
    ASSERT_EQ(abstracts.count("Base"), 1u);
    // The map holds its entries by a more general type, so the cast is needed to reach Hat.
    EXPECT_STREQ(static_cast<const A&>(*abstracts.at("Base")).Hat.c_str(), "bandana");
}

TEST(ActorDefinition, MalformedOverrideListsFailTheLoad)
{
    // The texts cover an empty part in the middle, an empty part after a trailing separator, a
    // non-number and no text at all. Each one fails the whole load rather than dropping the bad
    // part, so a list cannot silently become shorter.
    for (const char* text : {"4;;8", "4;6;", "x", ""}) {
        EXPECT_THAT(test::LoadError<A>(Only(std::string("<WeaponDamageOverride>") + text + "</WeaponDamageOverride>")),
                    ::testing::EndsWith("reason: bad cast"))
            << text;
    }
}

// Damaged actors.xml entries: a word the vocabulary does not hold, a template that names nothing and a
// cycle of templates read on with one warning naming the file and the actor (for a cycle, every actor
// in it); a weapon no table holds stops the load once the group is read, naming the field and the
// weapon (the loader adds the file and the actor).
TEST(ActorDefinition, DamagedEntriesWarnOrFailNamingTheActor)
{
    // A row expects either a warning at load time or an error from Resolve, and an empty string
    // means that none is expected. Templates can be named by a child element or by an attribute,
    // and the cycle case uses both. A template that comes later in the input counts as missing
    // unless it leads back to the actor, in which case the warning spells out the cycle, as in T
    // -> U -> T.
    const struct
    {
        const char* what;
        std::string elements;
        std::string warning; // empty: none
        std::string resolveError;
    } cases[] = {
        {"an unknown direction mode", test::Element<A>("T", "<DirectionMode>sideways_wobble</DirectionMode>"),
         "test.xml: Actor 'T': DirectionMode 'sideways_wobble' is no known word, read as 'rotate'", ""},
        {"a template naming nothing", test::Element<A>("T", "<Template>nobody</Template>"),
         "test.xml: Actor 'T': Template 'nobody' names no Actor definition read before this one; read without a "
         "template",
         ""},
        {"a template naming the actor itself", test::Element<A>("T", "<Template>T</Template>"),
         "test.xml: Actor 'T': Templates form a cycle, T -> T; read without a template", ""},
        {"templates naming each other round a cycle",
         test::Element<A>("T", "<Template>U</Template>") + test::Element<A>("U", "", " Template=\"T\""),
         "test.xml: Actor 'T': Templates form a cycle, T -> U -> T; read without a template", ""},
        {"a template read after the actor that names it",
         test::Element<A>("T", "<Template>U</Template>") + test::Element<A>("U", ""),
         "test.xml: Actor 'T': Template 'U' names no Actor definition read before this one; read without a template",
         ""},
        {"a weapon no table holds", test::Element<A>("T", "<Weapon>no_such_weapon</Weapon>"), "",
         "Weapon 'no_such_weapon' names no Weapon definition"},
        {"a secondary weapon no table holds", test::Element<A>("T", "<WeaponSecondary>no_such_gun</WeaponSecondary>"),
         "", "WeaponSecondary 'no_such_gun' names no Weapon definition"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what earlier cases left behind, so that the warnings expected below do not depend
        // on the order of the cases.
        ForgetContentWarnings();
        // Must exist before the elements are loaded, because the warnings are logged during that
        // step. Each pass creates its own capture and so sees just its own lines.
        testing::LogCapture log;
        test::ClearTable<A>();
        test::LoadElements<A>(c.elements);
        const std::vector<std::string> expected =
            c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{"Definitions: " + c.warning};
        // Compares the complete log, so a second warning or an unexpected one fails the case as
        // well.
        EXPECT_EQ(log.Lines(), expected);
        // Get hands out a const reference, and the cast allows Resolve to be called on the actor
        // held in the table.
        A& actor = const_cast<A&>(TableOf<A>().Get("T"));
        // Weapon names are looked up here and not while loading, which is why those rows expect an
        // empty log. Actors that merely caused a warning must still resolve, shown by the text
        // "(no error)".
        EXPECT_EQ(test::ErrorOf([&] { actor.Resolve(); }), c.resolveError.empty() ? "(no error)" : c.resolveError);
    }
    // Removes the last damaged actor so that it does not stay in the shared table for later tests.
    test::ClearTable<A>();
}

TEST(ActorDefinition, CopiesAreIndependent)
{
    const A& loaded = test::LoadTarget<A>(
        Only("<ShootDamage><Amount>7</Amount></ShootDamage><Actions><Action>walk</Action></Actions>"));
    A copy = loaded;
    // DefaultDamageKey selects the entry that DefaultDamage reads, so a shared map would turn the
    // loaded 7 into 1. Clearing the actions tests the list in the same way.
    copy.Damage[DefaultDamageKey()].Amount = 1;
    copy.Actions.clear();
    EXPECT_EQ(loaded.DefaultDamage().Amount, 7);
    EXPECT_EQ(loaded.Actions.size(), 1u);
    EXPECT_STREQ(copy.Name.c_str(), "T");
}

} // namespace actor_definition_test
} // namespace qrn
