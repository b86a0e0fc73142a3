// The version texts the menus show, the packed version saves store, and the play time text.
#include "Game/Front/VersionText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Framework/Code/Common/Engine/System.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/SaveSummary.h"

namespace qrn {
namespace {

TEST(VersionTextTest, TheDisplayTextNamesTheReleaseAndTheBuild)
{
    EXPECT_EQ(GetVersionDisplayText(), "Release 5 (v2.1)\nBuild 2.5.2.1");
    // Made once, the same every time.
    EXPECT_EQ(GetVersionDisplayText(), GetVersionDisplayText());
    // The settings' "Version" text and the game's formatting agree.
    EXPECT_EQ(FormatBuildVersion(GetBuildVersion()), System::GetBuildVersionText());

    const struct
    {
        const char* formatted;
        const char* text;
    } cases[] = {
        {"3.12.0.7", "Release 12 (v0.7)\nBuild 3.12.0.7"},
        {"1.2.3", ""},
        {"1.2.3.4.5", ""},
        {"", ""},
        // Parts are taken as text, empty ones too.
        {"1..3.4", "Release  (v3.4)\nBuild 1..3.4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatVersionDisplayText(c.formatted), c.text) << c.formatted;
}

TEST(VersionTextTest, PackedVersionsUnpackIntoTheirFourParts)
{
    EXPECT_EQ(PackVersionNumber(GetBuildVersion()), CampaignRules::kProgramVersionCode);
    const struct
    {
        std::int32_t packed;
        BuildVersion parts;
    } cases[] = {
        {20050201, {2, 5, 2, 1}}, {0, {0, 0, 0, 0}},         {199999999, {19, 999, 99, 99}},
        {10000000, {1, 0, 0, 0}}, {30120007, {3, 12, 0, 7}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnpackVersionNumber(c.packed), c.parts) << c.packed;
        EXPECT_EQ(PackVersionNumber(c.parts), c.packed) << c.packed;
    }
}

TEST(VersionTextTest, PlayTimeShowsWholeHoursMinutesAndSeconds)
{
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {{3725.0, "01:02:05"}, {59.9, "00:00:59"}, {360000.0, "100:00:00"}, {36000.0 - 0.5, "09:59:59"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatPlayTime(c.seconds), c.text) << c.seconds;
}

} // namespace
} // namespace qrn
