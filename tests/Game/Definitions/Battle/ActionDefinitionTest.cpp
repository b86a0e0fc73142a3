/*
 * Loads action definitions from XML and checks defaults, inheritance and the numeric values of the
 * state masks. Field cases pair an XML string with a check on the loaded result, while the mask
 * test sends the same words both straight to the parser and through a full load. The last test
 * works on the table directly, since it depends on the order in which elements are read. Localized
 * ids are the exception to inheritance: they follow the action's own name.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "Game/Definitions/Battle/ActionDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace action_definition_test {

using D = ActionDefinition;
using test::Element;
using test::FromTemplate;

// The name T matters here, because the default localized ids are built from it.
std::string Only(const std::string& body)
{
    return Element<D>("T", body);
}

TEST(ActionDefinition, FieldsLoadFromTheirElements)
{
    test::RunFieldCases<D>({
        {"only a name", Only(""),
         [](const D& d) {
             // Name and description ids derive from the element name, so T gives action_T and
             // action_T_desc; the verb id has no such part.
             EXPECT_STREQ(d.LocalizedNameId.c_str(), "action_T");
             EXPECT_STREQ(d.LocalizedDescId.c_str(), "action_T_desc");
             EXPECT_STREQ(d.LocalizedVerbId.c_str(), "action_verb_use");
             EXPECT_STREQ(d.SelectSound.c_str(), "action_select");
             EXPECT_TRUE(d.Blocking);
             EXPECT_TRUE(d.DisplayNameOnPerform);
             EXPECT_FALSE(d.Free);
             EXPECT_EQ(ToNumber(d.GameState), 1);
             EXPECT_FLOAT_EQ(d.HoldCamera, 0.5f);
             EXPECT_EQ(ToNumber(d.InputState), 1);
             EXPECT_TRUE(d.Properties.empty());
         }},
        {"texts, attributes and numbers",
         Only(
             "<Class>ShootAction</Class><Type>attack</Type><AnimationInput Select=\"aim\" Perform=\"fire\"/>"
             "<PerformEffect Name=\"flash\" Bone=\"Muzzle\"/><InputAction State=\"released\">fire</InputAction>"
             "<Cooldown>2</Cooldown><UsesPerMission>3</UsesPerMission><HoldCamera DelayGrayedOut=\"1\">1.5</HoldCamera>"
             "<Blocking>false</Blocking><UseCover>1</UseCover><LocalizedNameId>shoot_name</LocalizedNameId>"),
         [](const D& d) {
             EXPECT_STREQ(d.Class.c_str(), "ShootAction");
             EXPECT_STREQ(d.Type.c_str(), "attack");
             EXPECT_STREQ(d.AnimationSelect.c_str(), "aim");
             EXPECT_STREQ(d.AnimationPerform.c_str(), "fire");
             EXPECT_STREQ(d.PerformEffect.c_str(), "flash");
             EXPECT_STREQ(d.PerformEffectBone.c_str(), "Muzzle");
             EXPECT_STREQ(d.InputAction.c_str(), "fire");
             // The State word released maps to 4, replacing the default trigger value 1.
             EXPECT_EQ(ToNumber(d.InputState), 4);
             EXPECT_EQ(d.Cooldown, 2);
             EXPECT_EQ(d.UsesPerMission, 3);
             // One element feeds two fields: its text gives 1.5 and its attribute sets
             // DelayGrayedOut.
             EXPECT_FLOAT_EQ(d.HoldCamera, 1.5f);
             EXPECT_TRUE(d.DelayGrayedOut);
             EXPECT_FALSE(d.Blocking);
             EXPECT_TRUE(d.UseCover);
             EXPECT_STREQ(d.LocalizedNameId.c_str(), "shoot_name");
             // Setting the name id explicitly does not affect the description id, which is still
             // derived.
             EXPECT_STREQ(d.LocalizedDescId.c_str(), "action_T_desc");
         }},
        {"template gives all but the localized ids",
         FromTemplate<D>("<Class>MeleeAction</Class><PerformSound>swing</PerformSound><Free>1</Free>"
                         "<LocalizedNameId>base_name</LocalizedNameId><LocalizedDescId>base_desc</LocalizedDescId>",
                         ""),
         [](const D& d) {
             EXPECT_STREQ(d.Class.c_str(), "MeleeAction");
             EXPECT_STREQ(d.PerformSound.c_str(), "swing");
             EXPECT_TRUE(d.Free);
             // The template's base_name and base_desc are not passed on. If they were, actions
             // sharing a template would also share its texts.
             EXPECT_STREQ(d.LocalizedNameId.c_str(), "action_T");
             EXPECT_STREQ(d.LocalizedDescId.c_str(), "action_T_desc");
         }},
        {"input action without State keeps the trigger mask",
         FromTemplate<D>("<InputAction State=\"repeat\">a</InputAction>", "<InputAction>b</InputAction>"),
         [](const D& d) {
             // The value 8 comes from the template's repeat; the own element changes the input
             // name from a to b without resetting it.
             EXPECT_EQ(ToNumber(d.InputState), 8);
             EXPECT_STREQ(d.InputAction.c_str(), "b");
         }},
        {"unknown trigger word", Only("<InputAction State=\"hold\">a</InputAction>"),
         [](const D& d) { EXPECT_EQ(ToNumber(d.InputState), 1); }},
        {"damage and properties",
         FromTemplate<D>("<Damage><Amount>4</Amount></Damage><Property Range=\"3\"/>",
                         "<Damage><DamageRadius>2</DamageRadius></Damage><Property Push=\"1\" Range=\"5\"/>"),
         [](const D& d) {
             // Damage merges field by field: Amount 4 comes from the template and the radius 2
             // from the definition.
             EXPECT_EQ(d.Damage.Amount, 4);
             EXPECT_FLOAT_EQ(d.Damage.DamageRadius, 2.0f);
             // Properties merge by key, so the own Range 5 replaces 3 and Push is added.
             EXPECT_EQ(d.Properties.GetInt("Range", 0), 5);
             EXPECT_EQ(d.Properties.GetInt("Push", 0), 1);
         }},
    });
}

TEST(ActionDefinition, GameStateMaskWords)
{
    // Words are split at | or ; and their bits combined, so tactics (1) and roaming (2) give 3 in
    // either order. Unknown words add nothing and case matters, so Tactics gives 0. The word any
    // sets all bits (-1) only when it is the whole text; in a list it adds nothing, which leaves 1
    // for "any;tactics".
    const struct
    {
        const char* Text;
        int32_t Mask;
    } cases[] = {
        {"tactics", 1},
        {"roaming", 2},
        {"tactics|roaming", 3},
        {"roaming; tactics", 3},
        {" \t any \r\n", -1},
        {"none", 0},
        {"Tactics", 0},
        {"", 0},
        {"tactics | swimming", 1},
        {"any;tactics", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToNumber(ParseGameStateMask(c.Text)), c.Mask) << '"' << c.Text << '"';
        const D& loaded = test::LoadTarget<D>(Only(std::string("<GameState>") + c.Text + "</GameState>"));
        // A GameState element that yields 0 still overwrites the default 1, so an empty or unknown
        // text does not fall back to it.
        EXPECT_EQ(ToNumber(loaded.GameState), c.Mask) << '"' << c.Text << '"';
    }
}

TEST(ActionDefinition, EveryReadTakesTheNextIndex)
{
    // The counter is shared by all reads, so it must be reset for the absolute indexes below to
    // hold.
    ActionDefinition::ResetReadCounter();
    test::ClearTable<D>();
    test::LoadElements<D>(Element<D>("first", "") + Element<D>("second", ""));
    // This load adds to the table rather than replacing it. The override is the third read, so
    // first moves from index 0 to 2 while second keeps 1.
    test::LoadElements<D>(Element<D>("first", "<Cooldown>1</Cooldown>", " Override=\"1\""));
    const auto& table = TableOf<D>();
    EXPECT_EQ(table.Get("first").Index, 2);
    EXPECT_EQ(table.Get("second").Index, 1);
    EXPECT_EQ(table.Get("first").Cooldown, 1);
}

} // namespace action_definition_test
} // namespace qrn
