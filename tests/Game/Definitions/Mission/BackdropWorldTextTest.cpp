// Backdrop bodies, backdrops and world texts.
#include <gtest/gtest.h>

#include <string>

#include "Game/Definitions/Mission/BackdropDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace backdrop_world_text_test {

using test::Element;
using test::FromTemplate;

// Each case is a label, the XML to load and a check run on the loaded definition. FromTemplate
// takes the template's content first and the inheriting definition's second, so those cases show
// what is kept and what is replaced.
TEST(BackdropBodyDefinition, FieldsLoadFromTheirElements)
{
    using B = BackdropBodyDefinition;
    test::RunFieldCases<B>({
        {"only a name", Element<B>("T", ""),
         [](const B& d) {
             // With no child elements the neutral values apply: time runs at 1 and scale is 1
             // rather than 0, while depth is 0.
             EXPECT_FLOAT_EQ(d.TimeScale, 1.0f);
             EXPECT_FALSE(d.Depthless);
             EXPECT_FLOAT_EQ(d.OutTransform.Scale.x, 1.0f);
             EXPECT_FLOAT_EQ(d.OutTransform.Depth, 0.0f);
         }},
        {"every field",
         Element<B>("T", "<RigidCharacter AssetName=\"Backdrop/planet\" TimeScale=\"0.25\"/><Depthless>1</Depthless>"
                         "<OutTransform Pos=\"-400 200\" Scale=\"2 3\" Rot=\"180\" Depth=\"900\"/>"),
         [](const B& d) {
             EXPECT_EQ(d.AssetName, "Backdrop/planet");
             EXPECT_FLOAT_EQ(d.TimeScale, 0.25f);
             EXPECT_TRUE(d.Depthless);
             EXPECT_FLOAT_EQ(d.OutTransform.Pos.x, -400.0f);
             EXPECT_FLOAT_EQ(d.OutTransform.Scale.y, 3.0f);
             // Rot is written in degrees and stored in radians, so 180 becomes pi. The tolerance
             // allows for rounding in the conversion.
             EXPECT_NEAR(d.OutTransform.Rotation, 3.14159265f, 1e-5f);
             EXPECT_FLOAT_EQ(d.OutTransform.Depth, 900.0f);
         }},
        {"a rigid character without attributes keeps the template's",
         FromTemplate<B>("<RigidCharacter AssetName=\"a\" TimeScale=\"2\"/><OutTransform Depth=\"5\"/>",
                         "<RigidCharacter/><OutTransform Pos=\"1 1\"/>"),
         [](const B& d) {
             // An attribute that is absent leaves the value alone, so an empty RigidCharacter
             // element does not reset the name or the time scale.
             EXPECT_EQ(d.AssetName, "a");
             EXPECT_FLOAT_EQ(d.TimeScale, 2.0f);
             // The transform is merged attribute by attribute: the child gives only Pos, so Depth
             // 5 survives from the template next to the new position.
             EXPECT_FLOAT_EQ(d.OutTransform.Depth, 5.0f);
             EXPECT_FLOAT_EQ(d.OutTransform.Pos.y, 1.0f);
         }},
    });
}

TEST(BackdropDefinition, FieldsLoadFromTheirElements)
{
    using B = BackdropDefinition;
    test::RunFieldCases<B>({
        {"layers, placements and effects",
         Element<B>("T", "<Backgrounds><Layer AssetName=\"stars\" ScaleMode=\"tile\" BlendMode=\"opaque\"/>"
                         "<Picture AssetName=\"nebula\" ScaleMode=\"Tile\" BlendMode=\"additive\"/>"
                         "<Layer AssetName=\"dust\" BlendMode=\"Opaque\"/><Layer ScaleMode=\"tile\"/><Layer "
                         "AssetName=\"\"/></Backgrounds>"
                         "<StaticBackground AssetName=\"still\" ScaleMode=\"tile\"/>"
                         "<BodyTransforms><Body Name=\"planet\" Pos=\"1 2\" Depth=\"3\"/><Body Pos=\"9 9\"/>"
                         "<Body Name=\"planet\" Depth=\"4\"/></BodyTransforms>"
                         "<Effects><Effect Offset=\"0 -200\">hum</Effect><Effect>glow</Effect></Effects>"),
         [](const B& d) {
             // Five children are written and three remain: the one without AssetName and the one
             // with an empty AssetName are dropped. The element's own name does not matter, as
             // Picture is taken just like Layer.
             ASSERT_EQ(d.Backgrounds.size(), 3u);
             EXPECT_EQ(d.Backgrounds[0].AssetName, "stars");
             EXPECT_TRUE(d.Backgrounds[0].Tile);
             EXPECT_EQ(d.Backgrounds[0].BlendMode, BackdropBlendMode::Opaque);
             // Written as "Tile" with a capital. The scale word is compared with case, so this
             // layer is not tiled.
             EXPECT_FALSE(d.Backgrounds[1].Tile);
             EXPECT_EQ(d.Backgrounds[1].BlendMode, BackdropBlendMode::Additive);
             // The blend word is compared with case as well: "Opaque" is not recognised and the
             // layer gets Alpha, the same value a layer without the attribute has.
             EXPECT_EQ(d.Backgrounds[2].BlendMode, BackdropBlendMode::Alpha);
             EXPECT_EQ(d.StaticBackground.AssetName, "still");
             EXPECT_TRUE(d.StaticBackground.Tile);
             EXPECT_EQ(d.StaticBackground.BlendMode, BackdropBlendMode::Alpha);
             // Three Body children give one entry, since the one without a Name is skipped and the
             // two for planet share a key.
             ASSERT_EQ(d.BodyTransforms.size(), 1u);
             // The second child of the same body reads over the first.
             const TransformInfo& planet = d.BodyTransforms.at("planet");
             // Pos stays from the first planet child because the second gives only Depth, which
             // goes from 3 to 4. Neither gives Scale, so it has its default of 1.
             EXPECT_FLOAT_EQ(planet.Pos.y, 2.0f);
             EXPECT_FLOAT_EQ(planet.Depth, 4.0f);
             EXPECT_FLOAT_EQ(planet.Scale.x, 1.0f);
             ASSERT_EQ(d.Effects.size(), 2u);
             EXPECT_STREQ(d.Effects[0].Name.c_str(), "hum");
             EXPECT_FLOAT_EQ(d.Effects[0].Offset.y, -200.0f);
             // An effect without an Offset attribute sits at zero; it does not take over the
             // offset of the effect before it.
             EXPECT_FLOAT_EQ(d.Effects[1].Offset.y, 0.0f);
         }},
        {"a static background without a name leaves the template's",
         FromTemplate<B>(
             "<StaticBackground AssetName=\"still\" BlendMode=\"opaque\"/><Backgrounds><L "
             "AssetName=\"a\"/></Backgrounds>"
             "<Effects><Effect>hum</Effect></Effects>",
             "<StaticBackground AssetName=\"\" BlendMode=\"additive\"/><Backgrounds><L AssetName=\"b\"/></Backgrounds>"
             "<Effects><Effect>glow</Effect></Effects>"),
         [](const B& d) {
             // An empty AssetName makes the whole element ignored, so its additive blend mode is
             // not applied to the template's background either.
             EXPECT_EQ(d.StaticBackground.AssetName, "still");
             EXPECT_EQ(d.StaticBackground.BlendMode, BackdropBlendMode::Opaque);
             // Layers are added after the template's, which puts a at index 0 and b at index 1.
             // Effects are appended in the same way, giving hum and glow.
             ASSERT_EQ(d.Backgrounds.size(), 2u);
             EXPECT_EQ(d.Backgrounds[1].AssetName, "b");
             ASSERT_EQ(d.Effects.size(), 2u);
         }},
        {"a named static background starts from the defaults; Inherit false clears effects",
         FromTemplate<B>(
             "<StaticBackground AssetName=\"still\" ScaleMode=\"tile\" BlendMode=\"opaque\"/>"
             "<Effects><Effect>hum</Effect></Effects>",
             "<StaticBackground AssetName=\"other\"/><Effects Inherit=\"false\"><Effect>glow</Effect></Effects>"),
         [](const B& d) {
             EXPECT_EQ(d.StaticBackground.AssetName, "other");
             // Unlike the transform of a body, a named static background is not merged. The
             // template's tile and opaque are lost because the new element does not repeat them.
             EXPECT_FALSE(d.StaticBackground.Tile);
             EXPECT_EQ(d.StaticBackground.BlendMode, BackdropBlendMode::Alpha);
             // Inherit false drops the template's hum before the element's own children are read,
             // so only glow is left.
             ASSERT_EQ(d.Effects.size(), 1u);
             EXPECT_STREQ(d.Effects[0].Name.c_str(), "glow");
         }},
    });
}

TEST(WorldTextDefinition, FieldsLoadFromTheirElements)
{
    using W = WorldTextDefinition;
    test::RunFieldCases<W>({
        {"only a name", Element<W>("T", ""),
         [](const W& d) {
             // These defaults are what content relies on when it leaves an element out, so
             // changing one alters every text that does not set it.
             EXPECT_STREQ(d.Font.c_str(), "ingame_small");
             EXPECT_FLOAT_EQ(d.Velocity.x, 0.0f);
             // The default velocity is not zero: a text with no Velocity element moves at -60
             // along y.
             EXPECT_FLOAT_EQ(d.Velocity.y, -60.0f);
             EXPECT_FLOAT_EQ(d.Color.r, 1.0f);
             EXPECT_FLOAT_EQ(d.Color.a, 1.0f);
             EXPECT_FLOAT_EQ(d.Scale, 1.0f);
             EXPECT_FLOAT_EQ(d.ScaleStart, 1.0f);
             EXPECT_FLOAT_EQ(d.Fade, 0.8f);
             EXPECT_FLOAT_EQ(d.FadeDelay, 1.0f);
             EXPECT_FLOAT_EQ(d.SpawnDelay, 0.5f);
             EXPECT_FLOAT_EQ(d.IgnoreWhenOver, 0.5f);
             EXPECT_FALSE(d.AttachToEntity);
         }},
        {"every field",
         Element<W>("T", "<Font>big</Font><TextStringId>txt_hit</TextStringId><Icon Center=\"1\">skull</Icon>"
                         "<AttachToEntity>1</AttachToEntity><Velocity>5 -10</Velocity><Color>1 0.5 0.25 0.75</Color>"
                         "<Scale Start=\"3\" Time=\"0.2\">2</Scale><Fade Delay=\"0.1\">0.3</Fade><PopTime>0.4</PopTime>"
                         "<SpawnDelay IgnoreWhenOver=\"2\">0.25</SpawnDelay><Offset>7 8</Offset>"
                         "<PushApartDistance>12</PushApartDistance>"),
         [](const W& d) {
             EXPECT_STREQ(d.Font.c_str(), "big");
             EXPECT_STREQ(d.TextStringId.c_str(), "txt_hit");
             EXPECT_STREQ(d.Icon.c_str(), "skull");
             // Comes from the Center attribute of the Icon element, while the element's text is
             // the icon name.
             EXPECT_TRUE(d.IconCenter);
             EXPECT_TRUE(d.AttachToEntity);
             EXPECT_FLOAT_EQ(d.Velocity.x, 5.0f);
             EXPECT_FLOAT_EQ(d.Color.g, 0.5f);
             EXPECT_FLOAT_EQ(d.Color.a, 0.75f);
             // One Scale element fills three fields: its text 2 is the scale, Start gives 3 and
             // Time gives 0.2. Fade and SpawnDelay likewise pair their text with an attribute.
             EXPECT_FLOAT_EQ(d.Scale, 2.0f);
             EXPECT_FLOAT_EQ(d.ScaleStart, 3.0f);
             EXPECT_FLOAT_EQ(d.ScaleTime, 0.2f);
             EXPECT_FLOAT_EQ(d.Fade, 0.3f);
             EXPECT_FLOAT_EQ(d.FadeDelay, 0.1f);
             EXPECT_FLOAT_EQ(d.PopTime, 0.4f);
             EXPECT_FLOAT_EQ(d.SpawnDelay, 0.25f);
             EXPECT_FLOAT_EQ(d.IgnoreWhenOver, 2.0f);
             EXPECT_FLOAT_EQ(d.Offset.y, 8.0f);
             EXPECT_FLOAT_EQ(d.PushApartDistance, 12.0f);
         }},
        {"a template's font stays", FromTemplate<W>("<Font>big</Font><Fade>0.1</Fade>", "<Fade Delay=\"2\"/>"),
         [](const W& d) {
             // The default font applies only when no Font is given anywhere in the chain; loading
             // the child must not put ingame_small back over the template's big.
             EXPECT_STREQ(d.Font.c_str(), "big");
             // The child's Fade element has an attribute but no text, and the attribute is still
             // read.
             EXPECT_FLOAT_EQ(d.FadeDelay, 2.0f);
         }},
    });
}

} // namespace backdrop_world_text_test
} // namespace qrn
