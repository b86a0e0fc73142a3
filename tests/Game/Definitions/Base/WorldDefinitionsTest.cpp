// Constants, effects, environments and cutscenes: "XML element -> fields".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Base/EnvironmentDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace world_definitions_test {

using test::Load;

// Builds an expected value of the same interned type as the fields under test. Name("") stands for
// a field that is set to empty or was not given.
mapped_const_string_ref Name(const char* text)
{
    return mapped_const_string_ref::Intern(text);
}

// The entry has nothing but its name, so each value checked here is a default of the class.
// Changing a default means changing this test, and also the cases below that check values which
// stay untouched.
TEST(Constants, DefaultsSurviveAnEmptyEntry)
{
    const auto table = Load<Constants>("Constants", "<Settings><Name>default</Name></Settings>");
    const Constants& c = table->Get("default");
    EXPECT_EQ(c.PlayerFaction, Name("cowbots"));
    EXPECT_EQ(c.OutsetStart, Name("start"));
    EXPECT_EQ(c.OutsetSkipTutorial, Name("skip_tutorial"));
    EXPECT_EQ(c.Captain, Name("piper"));
    EXPECT_EQ(c.SpaceShip, Name("player_ship"));
    EXPECT_EQ(c.DefaultDifficulty, Name("Regular"));
    EXPECT_FLOAT_EQ(c.ItemSellValue, 0.5f);
    EXPECT_FLOAT_EQ(c.RareItemSellValue, 0.125f);
    EXPECT_FLOAT_EQ(c.SpaceCameraMinZoom, 0.8f);
    EXPECT_FLOAT_EQ(c.SpaceCameraMaxZoom, 3.0f);
    EXPECT_FLOAT_EQ(c.CameraDamping, 0.001f);
    EXPECT_FLOAT_EQ(c.BulletTimeGlobalCooldown, 60.0f);
    EXPECT_FLOAT_EQ(c.GrayedOutFadeSpeed, 3.2f);
    // The default fog colour is opaque: alpha 1 with red 0, not a colour with all four parts at
    // zero.
    EXPECT_FLOAT_EQ(c.MinimapFowColor.a, 1.0f);
    EXPECT_FLOAT_EQ(c.MinimapFowColor.r, 0.0f);
    EXPECT_EQ(c.InventoryStartSize, 0);
    EXPECT_FALSE(c.ShowMeleeMarkerOnRunDistance);
}

TEST(Constants, ReadsChildrenAndAttributes)
{
    // One row per XML fragment, with a check of its own, as the rows look at different fields.
    struct Case
    {
        const char* label;
        const char* children;
        // A plain function pointer is enough because the lambdas capture nothing; a capturing
        // lambda would not convert to it.
        void (*check)(const Constants&);
    };
    // Many rows also check a neighbouring field that the XML leaves out, to show that reading one
    // attribute does not reset the others.
    const std::vector<Case> cases = {
        {"an empty Start attribute empties the outset", "<Outset Start=''/>",
         [](const Constants& c) {
             // An attribute that is present but empty replaces the default "start", while the
             // absent SkipTutorial keeps its default.
             EXPECT_EQ(c.OutsetStart, Name(""));
             EXPECT_EQ(c.OutsetSkipTutorial, Name("skip_tutorial"));
         }},
        {"zoom split by a space", "<SpaceCameraMinMaxZoom>0.5 4</SpaceCameraMinMaxZoom>",
         [](const Constants& c) {
             EXPECT_FLOAT_EQ(c.SpaceCameraMinZoom, 0.5f);
             EXPECT_FLOAT_EQ(c.SpaceCameraMaxZoom, 4.0f);
         }},
        {"zoom split by a comma", "<SpaceCameraMinMaxZoom> 0.5 , 4</SpaceCameraMinMaxZoom>",
         [](const Constants& c) {
             // Spaces around the comma and before the first number must not matter; the result
             // equals that of the row split by a space.
             EXPECT_FLOAT_EQ(c.SpaceCameraMinZoom, 0.5f);
             EXPECT_FLOAT_EQ(c.SpaceCameraMaxZoom, 4.0f);
         }},
        {"Minimap without FowColor keeps opaque black", "<Minimap/>",
         [](const Constants& c) { EXPECT_FLOAT_EQ(c.MinimapFowColor.a, 1.0f); }},
        {"fog colour", "<Minimap FowColor='0.1, 0.2, 0.3, 0.4'/>",
         [](const Constants& c) {
             EXPECT_FLOAT_EQ(c.MinimapFowColor.r, 0.1f);
             EXPECT_FLOAT_EQ(c.MinimapFowColor.b, 0.3f);
             EXPECT_FLOAT_EQ(c.MinimapFowColor.a, 0.4f);
         }},
        {"music attributes", "<Music MainMenu='m' Credits='c' ConversationFactor='0.5' OverrideFadeOut='2'/>",
         [](const Constants& c) {
             EXPECT_EQ(c.MusicMainMenu, Name("m"));
             EXPECT_EQ(c.MusicCredits, Name("c"));
             // Loadout is not in the XML, so it stays empty, and OverrideConversationFactor
             // likewise stays at 1.
             EXPECT_EQ(c.MusicLoadout, Name(""));
             EXPECT_FLOAT_EQ(c.ConversationFactor, 0.5f);
             EXPECT_FLOAT_EQ(c.OverrideFadeOut, 2.0f);
             EXPECT_FLOAT_EQ(c.OverrideConversationFactor, 1.0f);
         }},
        {"ships, camera, greying and difficulty",
         "<PlayerShip Patchset='ps' Patch='p' Hull='h'/><EvacShip Hull='eh'/>"
         "<Camera Damping='0.5' HeightOffsetRoaming='7'/><GrayedOut AmountIgnored='0.25'/>"
         "<Difficulty DefaultVal='Hard'/><InventoryStartSize>12</InventoryStartSize>"
         "<ShowMeleeMarkerOnRunDistance>True</ShowMeleeMarkerOnRunDistance><WaitBetweenRounds>1.5</WaitBetweenRounds>",
         [](const Constants& c) {
             EXPECT_EQ(c.PlayerShipPatchset, Name("ps"));
             EXPECT_EQ(c.PlayerShipPatch, Name("p"));
             EXPECT_EQ(c.PlayerShipHull, Name("h"));
             EXPECT_EQ(c.EvacShipHull, Name("eh"));
             // EvacShip gives only a Hull. Its Patch stays empty and does not fall back to the "p"
             // of PlayerShip.
             EXPECT_EQ(c.EvacShipPatch, Name(""));
             EXPECT_FLOAT_EQ(c.CameraDamping, 0.5f);
             // Damping='0.5' changes only the normal value; the roaming value does not follow it
             // and keeps 0.001.
             EXPECT_FLOAT_EQ(c.CameraDampingRoaming, 0.001f);
             EXPECT_FLOAT_EQ(c.CameraHeightOffsetRoaming, 7.0f);
             EXPECT_FLOAT_EQ(c.GrayedOutAmountIgnored, 0.25f);
             EXPECT_FLOAT_EQ(c.GrayedOutAmountNoActions, 0.4f);
             EXPECT_EQ(c.DefaultDifficulty, Name("Hard"));
             EXPECT_EQ(c.InventoryStartSize, 12);
             // The XML says "True" with a capital letter, which has to be read as true.
             EXPECT_TRUE(c.ShowMeleeMarkerOnRunDistance);
             EXPECT_FLOAT_EQ(c.WaitBetweenRounds, 1.5f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case loads a table of its own, so no value carries over from the row before. The
        // std::string at the front makes the + signs join text instead of adding pointers.
        const auto table =
            Load<Constants>("Constants", std::string("<Settings><Name>default</Name>") + c.children + "</Settings>");
        c.check(table->Get("default"));
    }
}

TEST(EffectDefinition, ReadsSoundsAndParticles)
{
    {
        // The inner block checks the defaults of a bare entry and lets the names "table" and "e"
        // be used again below.
        const auto table = Load<EffectDefinition>("EffectDefinition", "<Effect><Name>x</Name></Effect>");
        const EffectDefinition& e = table->Get("x");
        EXPECT_TRUE(e.ParticleEffects.empty());
        EXPECT_EQ(e.ConstantSound, Name(""));
        EXPECT_FLOAT_EQ(e.ConstantSoundVolume, 1.0f);
        EXPECT_FLOAT_EQ(e.ConstantSoundRange, 1500.0f);
    }
    // "x" inherits two particle effects and adds three. The fragment also mixes the spellings of
    // booleans: 'true', '1', 't' and '0'.
    const auto table = Load<EffectDefinition>(
        "EffectDefinition",
        "<Effect><Name>base</Name><ParticleEffect>a</ParticleEffect><ParticleEffect>b</ParticleEffect></Effect>"
        "<Effect><Name>x</Name><Template>base</Template><SpawnSound>s</SpawnSound><FilterGroup>f</FilterGroup>"
        "<ConstantSound Volume='0.5'>hum</ConstantSound><IgnoreRotation>1</IgnoreRotation><Center>t</Center>"
        "<RequireBone>0</RequireBone>"
        "<ParticleEffect Ordering='front' IsLight='true'>c</ParticleEffect>"
        "<ParticleEffect Ordering='behind_tiles' IsLit='1' UseSmokeOverlay='1' DontMirror='0'>d</ParticleEffect>"
        "<ParticleEffect Ordering='behind' HideOnDisable='1' ForceRestart='1' IgnoreRotation='1' "
        "ScaleToParent='1'>e</ParticleEffect></Effect>");
    const EffectDefinition& e = table->Get("x");
    EXPECT_EQ(e.SpawnSound, Name("s"));
    EXPECT_EQ(e.FilterGroup, Name("f"));
    EXPECT_EQ(e.ConstantSound, Name("hum"));
    EXPECT_FLOAT_EQ(e.ConstantSoundVolume, 0.5f);
    // ConstantSound has a Volume but no Range, so the range keeps the 1500 checked above.
    EXPECT_FLOAT_EQ(e.ConstantSoundRange, 1500.0f);
    EXPECT_TRUE(e.IgnoreRotation);
    EXPECT_TRUE(e.Center);
    EXPECT_FALSE(e.RequireBone);
    // Lists from a template are extended, not replaced: "a" and "b" come first, then "c", "d" and
    // "e" at indices 2 to 4.
    ASSERT_EQ(e.ParticleEffects.size(), 5u);
    EXPECT_EQ(e.ParticleEffects[0].Name, Name("a"));
    EXPECT_EQ(e.ParticleEffects[2].Name, Name("c"));
    EXPECT_EQ(e.ParticleEffects[2].Ordering, ParticleOrdering::InFront);
    // Flags are compared as a whole, so this also fails when a flag that the XML did not ask for
    // is set.
    EXPECT_EQ(e.ParticleEffects[2].Flags, EffectParticleFlags::IsLight);
    EXPECT_EQ(e.ParticleEffects[3].Ordering, ParticleOrdering::BehindTiles);
    // DontMirror='0' is present in the XML but must add no flag; only the two attributes set to 1
    // count.
    EXPECT_EQ(e.ParticleEffects[3].Flags, EffectParticleFlags::IsLit | EffectParticleFlags::UseSmokeOverlay);
    EXPECT_EQ(e.ParticleEffects[4].Ordering, ParticleOrdering::Behind);
    EXPECT_EQ(e.ParticleEffects[4].Flags, EffectParticleFlags::HideOnDisable | EffectParticleFlags::ForceRestart |
                                              EffectParticleFlags::IgnoreRotation | EffectParticleFlags::ScaleToParent);
}

// Compares a whole light in one call; r, g and b are the parts of Ambient. EXPECT_FLOAT_EQ allows
// for small rounding differences, which the interpolated values need.
void ExpectLight(const EnvironmentLight& light, float depth, float r, float g, float b, float factor)
{
    EXPECT_FLOAT_EQ(light.Depth, depth);
    EXPECT_FLOAT_EQ(light.Ambient.r, r);
    EXPECT_FLOAT_EQ(light.Ambient.g, g);
    EXPECT_FLOAT_EQ(light.Ambient.b, b);
    EXPECT_FLOAT_EQ(light.LightMapFactor, factor);
}

// The stops are given with the shallower one first, yet must be stored from deepest to shallowest.
// GetLightAtDepth is then checked between stops, on a stop and beyond both ends.
TEST(EnvironmentDefinition, KeepsStopsSortedAndInterpolates)
{
    const auto table = Load<EnvironmentDefinition>(
        "EnvironmentDefinition",
        "<Environment><Name>x</Name><Light Depth='100' Ambient='0.5, 0.5, 0.5' LightMapFactor='1'/>"
        "<Light Depth='200' Ambient='0.1 0.2 0.3' LightMapFactor='3'/></Environment>");
    const EnvironmentDefinition& e = table->Get("x");
    // Two stops come from the XML. The third, at depth 0 with white ambient and factor 0, is there
    // without being listed.
    ASSERT_EQ(e.Lights.size(), 3u);
    ExpectLight(e.Lights[0], 200, 0.1f, 0.2f, 0.3f, 3);
    ExpectLight(e.Lights[1], 100, 0.5f, 0.5f, 0.5f, 1);
    ExpectLight(e.Lights[2], 0, 1, 1, 1, 0);
    // Halfway between the stops at 100 and 200: red is (0.5 + 0.1) / 2 = 0.3, green 0.35, blue
    // 0.4, and the factor (1 + 3) / 2 = 2.
    ExpectLight(e.GetLightAtDepth(150), 150, 0.3f, 0.35f, 0.4f, 2);
    // Below the deepest stop the colour and factor stay those of depth 200, but the returned Depth
    // is the 250 that was asked for.
    ExpectLight(e.GetLightAtDepth(250), 250, 0.1f, 0.2f, 0.3f, 3);
    ExpectLight(e.GetLightAtDepth(100), 100, 0.5f, 0.5f, 0.5f, 1);
    // Halfway between the stop at 0 and the one at 100: (1 + 0.5) / 2 = 0.75 for each colour part,
    // and a factor of 0.5.
    ExpectLight(e.GetLightAtDepth(50), 50, 0.75f, 0.75f, 0.75f, 0.5f);
    // A negative depth gives the stop at 0 itself, so Depth comes back as 0 and not as -5, unlike
    // the lookup at 250.
    ExpectLight(e.GetLightAtDepth(-5), 0, 1, 1, 1, 0);
}

TEST(EnvironmentDefinition, UpdatesAStopOfTheSameDepthAndParsesAmbientStrictly)
{
    struct Case
    {
        const char* lights;
        // Counts the stop at depth 0 as well, so one depth in the XML gives 2.
        size_t stops;
        float r, g, b, factor; // of the stop at depth 100
    };
    // A missing Ambient leaves white, but one with two or four parts gives black, so the two
    // situations can be told apart. In the second row both elements have depth 100: the later one
    // updates the factor to 2 and keeps the ambient of 0.5 from the first.
    const std::vector<Case> cases = {
        {"<Light Depth='100'/>", 2, 1, 1, 1, 0},
        {"<Light Depth='100' Ambient='0.5 0.5 0.5'/><Light Depth='100' LightMapFactor='2'/>", 2, 0.5f, 0.5f, 0.5f, 2},
        {"<Light Depth='100' Ambient='1, 0.5, 0.25'/>", 2, 1, 0.5f, 0.25f, 0},
        {"<Light Depth='100' Ambient='1 0.5 0.25'/>", 2, 1, 0.5f, 0.25f, 0},
        {"<Light Depth='100' Ambient='1, 0.5'/>", 2, 0, 0, 0, 0},
        {"<Light Depth='100' Ambient='1 0.5 0.25 x'/>", 2, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lights);
        const auto table = Load<EnvironmentDefinition>(
            "EnvironmentDefinition", std::string("<Environment><Name>x</Name>") + c.lights + "</Environment>");
        const EnvironmentDefinition& e = table->Get("x");
        ASSERT_EQ(e.Lights.size(), c.stops);
        // The deepest stop comes first, so index 0 is the one at depth 100 and index 1 the one at
        // depth 0.
        ExpectLight(e.Lights[0], 100, c.r, c.g, c.b, c.factor);
    }
}

TEST(CutsceneDefinition, ReadsEntriesAndFindsThem)
{
    // "x" takes one entry from its template and adds two that share the name "second", which sets
    // up the check on FindEntry.
    const auto table = Load<CutsceneDefinition>(
        "CutsceneDefinition",
        "<CutsceneDefinition><Name>base</Name><Entries><Entry Name='first' Audio='a0'/></Entries></CutsceneDefinition>"
        "<CutsceneDefinition><Name>x</Name><Template>base</Template><LocalizedNameId>l</LocalizedNameId>"
        "<SpriteSet>set</SpriteSet><Sprite>spr</Sprite><Music>mus</Music><Entries>"
        "<Entry Name='second' Audio='a1'><Texts StartOffset='0.5'><Text Name='t1' Duration=' 2.5'/><Text Name='t2'/>"
        "</Texts></Entry><Entry Name='second'/></Entries></CutsceneDefinition>");
    const CutsceneDefinition& c = table->Get("x");
    EXPECT_EQ(c.LocalizedNameId, Name("l"));
    EXPECT_EQ(c.SpriteSet, "set");
    EXPECT_EQ(c.Sprite, "spr");
    EXPECT_EQ(c.Music, "mus");
    // The inherited entry "first" comes before the two of "x" itself, just as the particle effects
    // of a template do.
    ASSERT_EQ(c.Entries.size(), 3u);
    EXPECT_EQ(c.Entries[0].Name, "first");
    // StartOffset is read from the Texts element, which this entry does not have, so it stays 0.
    EXPECT_EQ(c.Entries[0].StartOffset, 0.0f);
    EXPECT_TRUE(c.Entries[0].Texts.empty());
    const CutsceneEntry* second = c.FindEntry("second");
    // Of the two entries named "second" the earlier must be returned, and as a pointer into
    // Entries, not to a copy. The later one at index 2 has neither audio nor texts.
    ASSERT_EQ(second, &c.Entries[1]);
    EXPECT_EQ(second->Audio, "a1");
    EXPECT_FLOAT_EQ(second->StartOffset, 0.5f);
    ASSERT_EQ(second->Texts.size(), 2u);
    EXPECT_EQ(second->Texts[0].Name, "t1");
    // The attribute is ' 2.5' with a leading space, which the number parser has to skip.
    EXPECT_FLOAT_EQ(second->Texts[0].Duration, 2.5f);
    // "t2" has no Duration and gets 0; it does not take over the 2.5 of the text before it.
    EXPECT_FLOAT_EQ(second->Texts[1].Duration, 0.0f);
    // An unknown name gives null instead of an error, so callers have to check the result.
    EXPECT_EQ(c.FindEntry("none"), nullptr);
}

} // namespace world_definitions_test
} // namespace qrn
