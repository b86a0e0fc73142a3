/*
 * Loads small XML definitions of a projectile through the element reader and checks the resulting
 * fields. A case's text is built as a single definition, a template with its child, or a base with
 * its override, and is read into the global projectile table, from which "T" is then fetched. That
 * table is cleared before each load, so a reference to a loaded projectile is only good until the
 * next one. Besides plain values, the cases cover how fields pass from template to child, the
 * speed clamp and the loads that have to fail.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Definitions/Battle/ProjectileDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace projectile_definition_test {

using P = ProjectileDefinition;
using test::Element;
using test::FromTemplate;

// The name has to be "T", because LoadTarget fetches the definition under that name.
std::string Only(const std::string& body)
{
    return Element<P>("T", body);
}

TEST(ProjectileDefinition, FieldsLoadFromTheirElements)
{
    test::RunFieldCases<P>({
        {"only a name", Only(""),
         [](const P& d) {
             EXPECT_FLOAT_EQ(d.MaxSpeed, 1000.0f);
             EXPECT_FLOAT_EQ(d.GravityFactor, 1.0f);
             EXPECT_FLOAT_EQ(d.Bounciness, 1.0f);
             EXPECT_FLOAT_EQ(d.CutOffSpeed, 1.0f);
             EXPECT_EQ(d.MaxBounces, 5);
             EXPECT_TRUE(d.BulletDamage);
             EXPECT_TRUE(d.CreatesRicochetEffect);
             // With only a name given, these are the defaults. The later mask cases have to move
             // away from them to prove that their elements were read.
             EXPECT_EQ(ToNumber(d.ObjectDamageMask), 6209);
             EXPECT_EQ(ToNumber(d.ObjectBounceMask), 196);
             EXPECT_EQ(ToNumber(d.ObjectStopMask), 1);
             EXPECT_EQ(ToNumber(d.CollideWithGrates), 0x2000000);
             // The extra parentheses keep the commas inside the braces from splitting the macro's
             // arguments.
             EXPECT_EQ(d.SightLineColor, (Color4{1.0f, 0.635f, 0.0f, 1.0f}));
         }},
        {"flight, hit force and end",
         Only("<MuzzleSpeed>800</MuzzleSpeed><RotationalVelocity ImpulseFactor=\"0.5\">3</RotationalVelocity>"
              "<HitForce Constant=\"1\" VelocityFactor=\"2\" DamageFactor=\"3\"/><ExplodeOnHit Effect=\"boom\" "
              "BulletDamage=\"0\"/>"
              "<CreateOnEnd Range=\"2\" Type=\"fire\"/><SightLine Length=\"400\" Color=\"0.1, 0.2, 0.3, 0.4\"/>"
              "<CameraShake Distance=\"5\" Time=\"0.5\"/><Trails><Trail>smoke</Trail></Trails>"
              "<Effects><Effect>sparks</Effect><Effect>glow</Effect></Effects><Damage><Amount>6</Amount></Damage>"),
         [](const P& d) {
             EXPECT_FLOAT_EQ(d.MuzzleSpeed, 800.0f);
             EXPECT_FLOAT_EQ(d.RotationalVelocity, 3.0f);
             EXPECT_FLOAT_EQ(d.ImpulseFactor, 0.5f);
             EXPECT_FLOAT_EQ(d.HitForceVelocityFactor, 2.0f);
             EXPECT_FLOAT_EQ(d.HitForceDamageFactor, 3.0f);
             EXPECT_STREQ(d.ExplodeOnHitEffect.c_str(), "boom");
             // The flag is an attribute of ExplodeOnHit and defaults to true, so only a reader
             // that takes the "0" gets false here.
             EXPECT_FALSE(d.BulletDamage);
             EXPECT_EQ(d.CreateOnEndRange, 2);
             EXPECT_STREQ(d.CreateOnEndType.c_str(), "fire");
             EXPECT_FLOAT_EQ(d.SightLineLength, 400.0f);
             EXPECT_EQ(d.SightLineColor, (Color4{0.1f, 0.2f, 0.3f, 0.4f}));
             EXPECT_FLOAT_EQ(d.CameraShake.Distance, 5.0f);
             // ASSERT guards the indexing below. It leaves just this lambda, so the remaining rows
             // still run.
             ASSERT_EQ(d.Trails.size(), 1u);
             EXPECT_STREQ(d.Trails[0].c_str(), "smoke");
             EXPECT_EQ(d.Effects.size(), 2u);
             EXPECT_EQ(d.Damage.Amount, 6);
         }},
        {"mask words",
         Only("<ObjectStopMask>actor | door</ObjectStopMask><ObjectBounceMask>cover</ObjectBounceMask>"
              "<ObjectDamageMask/>"),
         [](const P& d) {
             // The words are combined with OR and the blanks around the bar don't matter: 5 is 1 |
             // 4.
             EXPECT_EQ(ToNumber(d.ObjectStopMask), 5);
             EXPECT_EQ(ToNumber(d.ObjectBounceMask), 192);
             // An element that is present but empty clears the mask to 0; the default of 6209
             // stays only when the element is absent.
             EXPECT_EQ(ToNumber(d.ObjectDamageMask), 0);
         }},
        {"player damage override replaces the template's",
         FromTemplate<P>("<PlayerDamageOverride>9;9</PlayerDamageOverride>",
                         "<PlayerDamageOverride>2;4;6</PlayerDamageOverride>"),
         [](const P& d) {
             // The child's list takes the place of the template's. Appending would have given 9,
             // 9, 2, 4, 6.
             EXPECT_EQ(d.PlayerDamageOverride, (std::vector<int32_t>{2, 4, 6}));
         }},
        {"one player damage override", Only("<PlayerDamageOverride>3</PlayerDamageOverride>"),
         [](const P& d) { EXPECT_EQ(d.PlayerDamageOverride, (std::vector<int32_t>{3})); }},
        {"trails with Inherit false",
         FromTemplate<P>("<Trails><Trail>smoke</Trail></Trails>", "<Trails Inherit=\"0\"><Trail>fire</Trail></Trails>"),
         [](const P& d) {
             // One entry, not two: Inherit="0" drops the template's "smoke" before the child's own
             // trail is added.
             ASSERT_EQ(d.Trails.size(), 1u);
             EXPECT_STREQ(d.Trails[0].c_str(), "fire");
         }},
    });
}

TEST(ProjectileDefinition, GrateCollisionFromTheFirstCharacter)
{
    // Only the first character counts, in either case for the letter y. The text isn't trimmed, so
    // " yes" starts with a blank and ends up with the same value as "no" or an empty element.
    const struct
    {
        const char* Text;
        int32_t Value;
    } cases[] = {{"Yes", 0x1000000}, {"true", 0x1000000}, {"1", 0x1000000},   {"no", 0x2000000},
                 {"0", 0x2000000},   {"", 0x2000000},     {" yes", 0x2000000}};
    for (const auto& c : cases) {
        // The template sets the field to 1 first. A result of 0x2000000 therefore shows that the
        // child's element was read and replaced the inherited value, even when it was empty.
        const P& loaded =
            test::LoadTarget<P>(FromTemplate<P>("<CollideWithGrates>1</CollideWithGrates>",
                                                std::string("<CollideWithGrates>") + c.Text + "</CollideWithGrates>"));
        EXPECT_EQ(ToNumber(loaded.CollideWithGrates), c.Value) << '"' << c.Text << '"';
    }
}

// Concrete projectiles never leave the muzzle faster than their maximum speed.
TEST(ProjectileDefinition, MuzzleSpeedIsClampedToMaxSpeedOnConcreteDefinitions)
{
    // The limit is 1000 unless MaxSpeed is given. The clamp works on the finished definition: a
    // child raising the limit to 2000 gets the template's full 1500, which a clamp on the template
    // would have cut to 1000, and an override lowering it to 600 pulls an earlier 900 down.
    test::RunFieldCases<P>({
        {"concrete", Only("<MuzzleSpeed>1500</MuzzleSpeed>"),
         [](const P& d) { EXPECT_FLOAT_EQ(d.MuzzleSpeed, 1000.0f); }},
        {"below the maximum", Only("<MuzzleSpeed>700</MuzzleSpeed>"),
         [](const P& d) { EXPECT_FLOAT_EQ(d.MuzzleSpeed, 700.0f); }},
        {"made from an abstract one", FromTemplate<P>("<MuzzleSpeed>1500</MuzzleSpeed>", ""),
         [](const P& d) { EXPECT_FLOAT_EQ(d.MuzzleSpeed, 1000.0f); }},
        {"raising the maximum", FromTemplate<P>("<MuzzleSpeed>1500</MuzzleSpeed>", "<MaxSpeed>2000</MaxSpeed>"),
         [](const P& d) { EXPECT_FLOAT_EQ(d.MuzzleSpeed, 1500.0f); }},
        {"lowering the maximum in an override",
         test::WithOverride<P>("<MuzzleSpeed>900</MuzzleSpeed>", "<MaxSpeed>600</MaxSpeed>"),
         [](const P& d) { EXPECT_FLOAT_EQ(d.MuzzleSpeed, 600.0f); }},
    });

    // LoadTarget ends by fetching "T", so a bare concrete one is added although the check is on
    // "Base", which must keep its 1500 unclamped.
    test::LoadTarget<P>(Element<P>("Base", "<MuzzleSpeed>1500</MuzzleSpeed>", " Abstract=\"1\"") + Only(""));
    const auto& abstracts = TableOf<P>().AbstractDefinitions;
    ASSERT_EQ(abstracts.count("Base"), 1u);
    EXPECT_FLOAT_EQ(static_cast<const P&>(*abstracts.at("Base")).MuzzleSpeed, 1500.0f);
}

TEST(ProjectileDefinition, MalformedDamageOverrideFailsTheLoad)
{
    // The empty piece between the semicolons fails the whole load instead of being skipped to
    // leave 2 and 6. Only the end is compared, as the reader puts its own context in front.
    EXPECT_THAT(test::LoadError<P>(Only("<PlayerDamageOverride>2;;6</PlayerDamageOverride>")),
                ::testing::EndsWith("reason: bad cast"));
}

// A concrete shot that never moves needs a life span; an abstract template may leave it to its
// children.
TEST(ProjectileDefinition, StaticWithoutLifeIsRefused)
{
    struct Case
    {
        const char* name;
        std::string elements;
        bool refused;
    };
    // A life of 0 counts as none. In the last row the abstract base is static without a life and
    // still loads, because "T" brings 1.5 itself.
    const std::vector<Case> cases{
        {"static, no life", Only("<Static>1</Static>"), true},
        {"static, life 0", Only("<Static>1</Static><Life>0</Life>"), true},
        {"static with life", Only("<Static>1</Static><Life>2</Life>"), false},
        {"moving, no life", Only("<MuzzleSpeed>500</MuzzleSpeed>"), false},
        {"static template, child with life", FromTemplate<P>("<Static>1</Static>", "<Life>1.5</Life>"), false},
    };
    for (const Case& c : cases) {
        const std::string error = test::LoadError<P>(c.elements);
        // LoadError returns an empty string when nothing was thrown, so any text means the load
        // was refused.
        EXPECT_EQ(!error.empty(), c.refused) << c.name << ": " << error;
        // Checks the reason too, so a failure from some other cause can't pass for this refusal.
        if (c.refused)
            EXPECT_NE(error.find("Static without a Life"), std::string::npos) << error;
    }
}

} // namespace projectile_definition_test
} // namespace qrn
