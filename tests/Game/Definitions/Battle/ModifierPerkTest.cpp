/*
 * Checks how modifiers and perks load from XML, including the block of action changes that both
 * carry: damage, granted actions, weapon classes and changes to single actions. Rows pair a
 * snippet with a lambda that inspects the result. The merge rules are the main point: effects and
 * granted actions are appended, event properties are merged with the later value winning, and
 * changes to an action are merged with the first one winning. A perk also derives its text ids
 * from its name, and those are not inherited.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Definitions/Battle/ModifierDefinition.h"
#include "Game/Definitions/Battle/PerkDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace modifier_perk_test {

using M = ModifierDefinition;
using P = PerkDefinition;
using test::Element;
using test::FromTemplate;

// Copies the interned names into plain strings, in the same order, so that whole lists can be
// compared with literals and a failure prints readable text.
std::vector<std::string> Texts(const std::vector<mapped_const_string_ref>& names)
{
    std::vector<std::string> texts;
    for (const mapped_const_string_ref& name : names)
        texts.emplace_back(name.c_str());
    return texts;
}

// RemoveTime shows the difference between empty and absent: an empty element overrides the
// template's turn_end with 0, while leaving the element out keeps turn_end.
TEST(ModifierDefinition, FieldsLoadFromTheirElements)
{
    test::RunFieldCases<M>({
        {"only a name", Element<M>("T", ""),
         [](const M& d) {
             // Zero is also what an unknown or empty keyword gives, so an unrecognised RemoveTime
             // looks the same as none at all.
             EXPECT_EQ(ToNumber(d.RemoveTime), 0);
             EXPECT_EQ(d.RoundsActive, 0);
             EXPECT_EQ(d.MaxStack, 0);
             // This flag is on by default, unlike the group checked next, so content has to switch
             // it off explicitly.
             EXPECT_TRUE(d.WorldTextOnAdded);
             // The flags are joined with "or", so the check fails as soon as any one of them
             // starts out true, though it does not tell which.
             EXPECT_FALSE(d.WorldTextOnAttack || d.DisableMove || d.DisableAction || d.DisableCover ||
                          d.ActivateTutorialInstantly);
             EXPECT_TRUE(d.EventProperties.empty());
         }},
        {"texts and numbers",
         Element<M>("T", "<Icon>stun_icon</Icon><RoundsActive>2</RoundsActive><MaxStack>3</MaxStack>"
                         "<RemoveOnActionDone>any</RemoveOnActionDone><DisableMove>1</DisableMove>"
                         "<ShootDamage><Amount>-1</Amount></ShootDamage>"),
         [](const M& d) {
             EXPECT_STREQ(d.Icon.c_str(), "stun_icon");
             EXPECT_EQ(d.RoundsActive, 2);
             EXPECT_EQ(d.MaxStack, 3);
             EXPECT_STREQ(d.RemoveOnActionDone.c_str(), "any");
             EXPECT_TRUE(d.DisableMove);
             // ShootDamage is stored in the damage map under the default key, and the negative
             // amount is kept as written. A missing key would make the lookup throw and fail the
             // row.
             EXPECT_EQ(d.ActionChanges.Damage.at(DefaultDamageKey()).Amount, -1);
         }},
        {"empty remove time overrides the template's",
         FromTemplate<M>("<RemoveTime>turn_end</RemoveTime>", "<RemoveTime/>"),
         [](const M& d) { EXPECT_EQ(ToNumber(d.RemoveTime), 0); }},
        {"absent remove time keeps the template's", FromTemplate<M>("<RemoveTime>turn_end</RemoveTime>", ""),
         [](const M& d) { EXPECT_EQ(d.RemoveTime, ModifierRemoveTime::TurnEnd); }},
        {"ongoing effects append to the template's",
         FromTemplate<M>("<Effects><OngoingEffect Bone=\"Head\">stars</OngoingEffect></Effects>",
                         "<Effects><OngoingEffect>smoke</OngoingEffect><OngoingEffect "
                         "Bone=\"Hand.R\">fire</OngoingEffect></Effects>"),
         [](const M& d) {
             // The template's effect comes first, followed by the element's two in the order
             // written.
             ASSERT_EQ(d.OngoingEffects.size(), 3u);
             EXPECT_STREQ(d.OngoingEffects[0].Effect.c_str(), "stars");
             EXPECT_STREQ(d.OngoingEffects[0].Bone.c_str(), "Head");
             // The second effect names no bone and gets an empty one; it does not pick up "Head"
             // from the entry before it.
             EXPECT_STREQ(d.OngoingEffects[1].Bone.c_str(), "");
             EXPECT_STREQ(d.OngoingEffects[2].Effect.c_str(), "fire");
         }},
        {"tutorial shown at once with an empty name",
         FromTemplate<M>("<ActivateTutorial>old</ActivateTutorial>", "<ActivateTutorial Instantly=\"true\"/>"),
         [](const M& d) {
             // The element is present, so its empty text replaces "old". The Instantly attribute
             // is read regardless of whether there is a name.
             EXPECT_STREQ(d.ActivateTutorial.c_str(), "");
             EXPECT_TRUE(d.ActivateTutorialInstantly);
         }},
        {"event properties merge by name",
         FromTemplate<M>(
             "<OnActorDoneProperties><Property HitPoints=\"-2\" AddRemainingActions=\"1\"/></OnActorDoneProperties>",
             "<OnActorDoneProperties><Property HitPoints=\"-5\"/></OnActorDoneProperties>"
             "<OnMoveDoneProperties><Property RestoreMovement=\"1\"/></OnMoveDoneProperties>"),
         [](const M& d) {
             // Each event has its own property map. For ActorDone the element's HitPoints of -5
             // replaces the template's -2, while AddRemainingActions, which it does not name,
             // stays at 1.
             const PropertyMap& done = d.EventProperties.at(ModifierEvent::ActorDone);
             EXPECT_EQ(done.GetInt("HitPoints", 0), -5);
             EXPECT_EQ(done.GetInt("AddRemainingActions", 0), 1);
             // The template has no properties for this event, so the map comes from the element
             // alone.
             EXPECT_EQ(d.EventProperties.at(ModifierEvent::MoveDone).GetInt("RestoreMovement", 0), 1);
         }},
        {"an override adds effects and granted actions",
         test::WithOverride<M>(
             "<Effects><OngoingEffect>stars</OngoingEffect></Effects><Actions><Action>dash</Action></Actions>"
             "<MaxStack>2</MaxStack>",
             "<Effects><OngoingEffect>smoke</OngoingEffect></Effects><Actions><Action>leap</Action></Actions>"),
         [](const M& d) {
             // An override appends to both lists and does not replace them, so loading the same
             // override twice would be expected to show in these counts. MaxStack is not named and
             // stays at 2.
             EXPECT_EQ(d.OngoingEffects.size(), 2u);
             EXPECT_EQ(Texts(d.ActionChanges.Actions), (std::vector<std::string>{"dash", "leap"}));
             EXPECT_EQ(d.MaxStack, 2);
         }},
        {"granted actions with Inherit false",
         FromTemplate<M>("<Actions><Action>dash</Action></Actions>",
                         "<Actions Inherit=\"0\"><Action>leap</Action></Actions>"),
         [](const M& d) { EXPECT_EQ(Texts(d.ActionChanges.Actions), (std::vector<std::string>{"leap"})); }},
    });
}

TEST(ModifierDefinition, RemoveTimeKeywords)
{
    // Keywords must match exactly, including case: "Turn_Start" gives 0 like any other unknown
    // word, and no error is raised.
    const struct
    {
        const char* Text;
        int32_t Value;
    } cases[] = {{"turn_start", 1}, {"actor_done", 2}, {"turn_end", 3}, {"Turn_Start", 0}, {"", 0}, {"never", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ToNumber(ParseModifierTrigger(c.Text)), c.Value) << c.Text;
}

TEST(PerkDefinition, FieldsLoadFromTheirElements)
{
    // The checks on ActionChanges here cover the same block that modifiers use, so a change to its
    // reading has to satisfy both tests.
    test::RunFieldCases<P>({
        {"localized ids from the name", Element<P>("T", ""),
         [](const P& d) {
             // The name id is "perk_" followed by the perk's name, and the description id is the
             // name id followed by "_desc".
             EXPECT_STREQ(d.LocalizedNameId.c_str(), "perk_T");
             EXPECT_STREQ(d.LocalizedDescId.c_str(), "perk_T_desc");
             EXPECT_TRUE(d.ActionChanges.Damage.empty());
             EXPECT_TRUE(d.ActionChanges.ActionChanges.empty());
         }},
        {"description id follows a given name id", Element<P>("T", "<LocalizedNameId>perk_marksman</LocalizedNameId>"),
         [](const P& d) {
             // The description id is built from the final name id, so the given name id has to be
             // read before the description id is derived.
             EXPECT_STREQ(d.LocalizedNameId.c_str(), "perk_marksman");
             EXPECT_STREQ(d.LocalizedDescId.c_str(), "perk_marksman_desc");
         }},
        {"template ids are not inherited",
         FromTemplate<P>("<LocalizedNameId>a</LocalizedNameId><LocalizedDescId>b</LocalizedDescId><Icon>i</Icon>", ""),
         [](const P& d) {
             // The template's "a" and "b" are dropped and both ids are derived again from the name
             // T. Otherwise each perk built on a template would show the template's texts. The
             // icon is inherited as usual.
             EXPECT_STREQ(d.LocalizedNameId.c_str(), "perk_T");
             EXPECT_STREQ(d.LocalizedDescId.c_str(), "perk_T_desc");
             EXPECT_STREQ(d.Icon.c_str(), "i");
         }},
        {"presentation fields",
         Element<P>("T",
                    "<ApplyEffect Bone=\"Chest\">aura</ApplyEffect><Manual>1</Manual><UseModifier>rage</UseModifier>"
                    "<Property Crit=\"0.5\"/>"),
         [](const P& d) {
             EXPECT_STREQ(d.ApplyEffect.c_str(), "aura");
             EXPECT_STREQ(d.ApplyEffectBone.c_str(), "Chest");
             EXPECT_TRUE(d.Manual);
             EXPECT_STREQ(d.UseModifier.c_str(), "rage");
             // A single Property element feeds two maps, the perk's own and the one in its action
             // changes, so both must be checked when this reading is altered.
             EXPECT_NE(d.Properties.Find("Crit"), nullptr);
             EXPECT_NE(d.ActionChanges.Properties.Find("Crit"), nullptr);
         }},
        {"shoot damage with only an amount", Element<P>("T", "<ShootDamage><Amount>2</Amount></ShootDamage>"),
         [](const P& d) {
             // The count is asserted first because the lookup below throws when the key is absent.
             ASSERT_EQ(d.ActionChanges.Damage.count(DefaultDamageKey()), 1u);
             const DamageInfo& damage = d.ActionChanges.Damage.at(DefaultDamageKey());
             EXPECT_EQ(damage.Amount, 2);
             // Members the snippet does not name keep their defaults, so an amount on its own
             // still gives damage that can be critical, with a factor of 1.
             EXPECT_TRUE(damage.CanCrit);
             EXPECT_FLOAT_EQ(damage.CritFactor, 1.0f);
             // ShootDamage fills only the default key; no melee entry is created alongside it.
             EXPECT_EQ(d.ActionChanges.Damage.count(MeleeDamageKey()), 0u);
         }},
        {"first change of an action wins; nameless ones are skipped",
         Element<P>("T", "<ActionChanges><ActionChange><Action>shoot</Action><Cooldown>-1</Cooldown>"
                         "<Damage><Amount>1</Amount></Damage><LocalizedDescId>d1</LocalizedDescId></ActionChange>"
                         "<ActionChange><Action>shoot</Action><Cooldown>5</Cooldown></ActionChange>"
                         "<ActionChange><Cooldown>7</Cooldown></ActionChange>"
                         "<ActionChange><Action/><Cooldown>8</Cooldown></ActionChange></ActionChanges>"),
         [](const P& d) {
             // Four entries shrink to one. The second repeats "shoot" and is ignored, the third
             // has no Action element and the fourth has an empty one, so neither has a key.
             ASSERT_EQ(d.ActionChanges.ActionChanges.size(), 1u);
             const ActionChange& change = d.ActionChanges.ActionChanges.at(mapped_const_string_ref::Intern("shoot"));
             // The cooldown is -1 from the first entry, not 5 from the second.
             EXPECT_EQ(change.Cooldown, -1);
             EXPECT_EQ(change.UsesPerMission, 0);
             EXPECT_EQ(change.Damage.Amount, 1);
             EXPECT_STREQ(change.LocalizedDescId.c_str(), "d1");
         }},
        {"an override does not replace a change",
         test::WithOverride<P>(
             "<ActionChanges><ActionChange><Action>shoot</Action><Cooldown>-1</Cooldown></ActionChange></"
             "ActionChanges>",
             "<ActionChanges><ActionChange><Action>shoot</Action><Cooldown>3</Cooldown></ActionChange>"
             "<ActionChange><Action>melee</Action><UsesPerMission>1</UsesPerMission></ActionChange></ActionChanges>"),
         [](const P& d) {
             // The first entry also wins across loads: the override's 3 is ignored and -1 stays.
             // Only an action that has no change yet, here "melee", can be added this way. Event
             // properties follow the opposite rule, where the later value wins.
             EXPECT_EQ(d.ActionChanges.ActionChanges.at(mapped_const_string_ref::Intern("shoot")).Cooldown, -1);
             EXPECT_EQ(d.ActionChanges.ActionChanges.at(mapped_const_string_ref::Intern("melee")).UsesPerMission, 1);
         }},
        {"granted actions with Inherit false",
         FromTemplate<P>(
             "<Actions><Action>dash</Action></Actions><WeaponClasses><WeaponClass>rifle</WeaponClass></WeaponClasses>",
             "<Actions "
             "Inherit=\"false\"><Action>leap</Action></Actions><WeaponClasses><WeaponClass>bow</WeaponClass></"
             "WeaponClasses>"),
         [](const P& d) {
             // Inherit applies only to the list it is written on. Actions drops the template's
             // "dash", while WeaponClasses, without the attribute, still appends "bow" after
             // "rifle".
             EXPECT_EQ(Texts(d.ActionChanges.Actions), (std::vector<std::string>{"leap"}));
             EXPECT_EQ(Texts(d.ActionChanges.WeaponClasses), (std::vector<std::string>{"rifle", "bow"}));
         }},
    });
}

} // namespace modifier_perk_test
} // namespace qrn
