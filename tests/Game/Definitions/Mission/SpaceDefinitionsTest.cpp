// Territories with their exits, the map's ships and their looks.
#include <gtest/gtest.h>

#include <numbers>
#include <string>
#include <vector>

#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Definitions/Mission/SpaceCharacterDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "tests/Game/Definitions/DefinitionXml.h"

namespace qrn {
namespace space_definitions_test {

using test::Element;
using test::FromTemplate;

std::string Exit(const std::string& from, const std::string& to, const std::string& territory,
                 const std::string& reset = "")
{
    return "<ExitDestination><FromNode>" + from + "</FromNode><ToNode>" + to + "</ToNode><ToTerritory>" + territory +
           "</ToTerritory>" + reset + "</ExitDestination>";
}

TEST(TerritoryDefinition, ReadsItsPresentationAndExits)
{
    using T = TerritoryDefinition;
    const std::string twoExits =
        "<ExitDestinations>" + Exit("a", "in", "north") + Exit("b", "in", "south") + "</ExitDestinations>";
    test::RunFieldCases<T>({
        {"every field",
         Element<T>("T", "<Map>m</Map><LocalizedNameId>n</LocalizedNameId><StartNode>s</StartNode>"
                         "<Backdrop>bd</Backdrop><Music>mu</Music><StartCutscene>cs</StartCutscene>"
                         "<ReputationAchievementCounter>rc</ReputationAchievementCounter>" +
                             twoExits),
         [](const T& d) {
             EXPECT_STREQ(d.Backdrop.c_str(), "bd");
             EXPECT_STREQ(d.StartCutscene.c_str(), "cs");
             EXPECT_STREQ(d.ReputationAchievementCounter.c_str(), "rc");
             ASSERT_EQ(d.ExitDestinations.size(), 2u);
             EXPECT_EQ(d.ExitDestinations[0].FromNode, "a");
             EXPECT_EQ(d.ExitDestinations[0].ToNode, "in");
             EXPECT_EQ(d.ExitDestinations[1].ToTerritory, "south");
             EXPECT_FALSE(d.ExitDestinations[1].ResetProgress);
         }},
        {"own exits replace the template's",
         FromTemplate<T>(twoExits, "<ExitDestinations>" + Exit("c", "", "") + "</ExitDestinations>"),
         [](const T& d) {
             ASSERT_EQ(d.ExitDestinations.size(), 1u);
             EXPECT_EQ(d.ExitDestinations[0].FromNode, "c");
             EXPECT_EQ(d.ExitDestinations[0].ToNode, "");
         }},
        {"without exits the template's stay", FromTemplate<T>(twoExits, "<Map>own</Map>"),
         [](const T& d) { EXPECT_EQ(d.ExitDestinations.size(), 2u); }},
        {"an empty list clears them", FromTemplate<T>(twoExits, "<ExitDestinations/>"),
         [](const T& d) { EXPECT_TRUE(d.ExitDestinations.empty()); }},
    });
}

TEST(TerritoryDefinition, ResetProgressReadsTheFirstCharacterAfterSpaces)
{
    struct ResetCase
    {
        const char* text;
        bool reset;
    };
    for (const ResetCase& c : std::vector<ResetCase>{
             {"1", true}, {"  true", true}, {"T", true}, {"yes", false}, {"0", false}, {"", false}}) {
        SCOPED_TRACE(c.text);
        const TerritoryDefinition& d = test::LoadTarget<TerritoryDefinition>(Element<TerritoryDefinition>(
            "T", "<ExitDestinations>" +
                     Exit("a", "b", "c", std::string("<ResetProgress>") + c.text + "</ResetProgress>") +
                     "</ExitDestinations>"));
        ASSERT_EQ(d.ExitDestinations.size(), 1u);
        EXPECT_EQ(d.ExitDestinations[0].ResetProgress, c.reset);
    }
}

TEST(SpaceActorDefinition, ReadsMovementAndRotationAttributes)
{
    using S = SpaceActorDefinition;
    test::RunFieldCases<S>({
        {"every field",
         Element<S>("T", "<SpaceCharacter>look</SpaceCharacter>"
                         "<Movement MaxSpeed=\"6\" Acceleration=\"2\" Deceleration=\"3\"/>"
                         "<Rotation Speed=\"4\" Max=\"25\"/>"),
         [](const S& d) {
             EXPECT_STREQ(d.SpaceCharacter.c_str(), "look");
             EXPECT_EQ(d.MaxSpeed, 6.0f);
             EXPECT_EQ(d.Acceleration, 2.0f);
             EXPECT_EQ(d.Deceleration, 3.0f);
             EXPECT_EQ(d.Rotation.Speed, 4.0f);
             EXPECT_EQ(d.Rotation.Max, 25.0f);
         }},
        {"absent numbers are 0", Element<S>("T", ""),
         [](const S& d) {
             EXPECT_EQ(d.MaxSpeed, 0.0f);
             EXPECT_EQ(d.Rotation.Max, 0.0f);
         }},
        {"a partial entry keeps the template's",
         FromTemplate<S>("<Rotation Speed=\"4\" Max=\"25\"/>", "<Rotation Max=\"9\"/>"),
         [](const S& d) {
             EXPECT_EQ(d.Rotation.Speed, 4.0f);
             EXPECT_EQ(d.Rotation.Max, 9.0f);
         }},
    });
}

TEST(SpaceCharacterDefinition, ReadsItsLookEffectsAndMarks)
{
    using S = SpaceCharacterDefinition;
    const std::string baseEffects = "<Effects><Effect>glow</Effect><Effect Rotation=\"180\">trail</Effect></Effects>";
    test::RunFieldCases<S>({
        {"every field",
         Element<S>("T",
                    "<RigidCharacter Offset=\"3 4\" Scale=\"2, 0.5\" Depth=\"7\">Characters/ship.irc</RigidCharacter>"
                    "<Sprite>icon</Sprite><Effects><Effect Rotation=\"90\">spark</Effect><Effect/></Effects>"
                    "<MissionInfoPosition>1 2</MissionInfoPosition><ReputationIconPosition>3 4</ReputationIconPosition>"
                    "<ReputationGatePosition>5 6</ReputationGatePosition><PointerOffset>7 8</PointerOffset>"
                    "<Hover Max=\"12\" Speed=\"0.5\"/>"),
         [](const S& d) {
             EXPECT_STREQ(d.RigidCharacter.c_str(), "Characters/ship.irc");
             EXPECT_EQ(d.Offset.x, 3.0f);
             EXPECT_EQ(d.Offset.y, 4.0f);
             EXPECT_EQ(d.Scale.x, 2.0f);
             EXPECT_EQ(d.Scale.y, 0.5f);
             EXPECT_EQ(d.Depth, 7.0f);
             EXPECT_STREQ(d.Sprite.c_str(), "icon");
             ASSERT_EQ(d.Effects.size(), 2u);
             EXPECT_STREQ(d.Effects[0].Name.c_str(), "spark");
             EXPECT_FLOAT_EQ(d.Effects[0].Rotation, std::numbers::pi_v<float> / 2.0f);
             EXPECT_TRUE(d.Effects[1].Name.empty());
             EXPECT_EQ(d.Effects[1].Rotation, 0.0f);
             EXPECT_EQ(d.MissionInfoPosition.y, 2.0f);
             EXPECT_EQ(d.ReputationIconPosition.x, 3.0f);
             EXPECT_EQ(d.ReputationGatePosition.y, 6.0f);
             EXPECT_EQ(d.PointerOffset.x, 7.0f);
             EXPECT_EQ(d.Hover.Max, 12.0f);
             EXPECT_EQ(d.Hover.Speed, 0.5f);
         }},
        {"defaults", Element<S>("T", ""),
         [](const S& d) {
             EXPECT_EQ(d.Scale.x, 1.0f);
             EXPECT_EQ(d.Scale.y, 1.0f);
             EXPECT_TRUE(d.Offset.IsZero());
             EXPECT_TRUE(d.Effects.empty());
         }},
        {"effects append to the template's", FromTemplate<S>(baseEffects, "<Effects><Effect>own</Effect></Effects>"),
         [](const S& d) {
             ASSERT_EQ(d.Effects.size(), 3u);
             EXPECT_STREQ(d.Effects[1].Name.c_str(), "trail");
             EXPECT_FLOAT_EQ(d.Effects[1].Rotation, std::numbers::pi_v<float>);
             EXPECT_STREQ(d.Effects[2].Name.c_str(), "own");
         }},
        {"Inherit false replaces them",
         FromTemplate<S>(baseEffects, "<Effects Inherit=\"false\"><Effect>own</Effect></Effects>"),
         [](const S& d) {
             ASSERT_EQ(d.Effects.size(), 1u);
             EXPECT_STREQ(d.Effects[0].Name.c_str(), "own");
         }},
    });
}

} // namespace space_definitions_test
} // namespace qrn
