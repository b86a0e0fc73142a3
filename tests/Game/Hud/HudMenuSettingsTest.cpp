/*
 * Drives one lookup object through a fixed series of changes to the shared MenuDefinition table
 * and checks its answer after each one. The steps build on each other: neither the table nor the
 * lookup is reset between them, so their order matters. The fixture empties the table before and
 * after the test, because the table outlives a single test.
 */
#include "Game/Hud/HudMenuSettings.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Game/Definitions/Mission/MenuDefinition.h"

#include "tests/Game/DefineSupport.h"

namespace qrn {
namespace {

class HudMenuSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { TableOf<MenuDefinition>().Clear(); }
    void TearDown() override { TableOf<MenuDefinition>().Clear(); }
};

// The remembered place is only a first guess: whatever happens to the table, the lookup answers
// what a fresh search would.
TEST_F(HudMenuSettingsTest, TheRememberedLookupAlwaysAnswersWhatAFreshSearchFinds)
{
    HudMenuSettingsLookup lookup;
    struct Step
    {
        const char* what;
        std::function<void()> change;
        float scaleMin; // the "default" definition's, or the defaults' when none
    };
    const float defaults = MenuDefinition().TacticsScaleMin;
    const std::vector<Step> steps = {
        {"no table yet gives the defaults", [] {}, defaults},
        {"a loaded definition is found", [] { test::Define<MenuDefinition>("default").TacticsScaleMin = 0.25f; },
         0.25f},
        {"asked again", [] {}, 0.25f},
        {"reloaded with another name where it was found",
         [] {
             // Defining "other" first leaves a different name where "default" was found before. A
             // lookup that trusted the old place without checking the name would answer 0.5
             // instead of 0.75.
             TableOf<MenuDefinition>().Clear();
             test::Define<MenuDefinition>("other").TacticsScaleMin = 0.5f;
             test::Define<MenuDefinition>("default").TacticsScaleMin = 0.75f;
         },
         0.75f},
        {"reloaded shorter than the place it was found at",
         [] {
             TableOf<MenuDefinition>().Clear();
             test::Define<MenuDefinition>("default").TacticsScaleMin = 1.5f;
         },
         1.5f},
        {"the table is emptied", [] { TableOf<MenuDefinition>().Clear(); }, defaults},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_FLOAT_EQ(lookup.Get().TacticsScaleMin, step.scaleMin);
        // Compares addresses, not values, so both calls must return the very same object, also in
        // the steps where no definition exists.
        EXPECT_EQ(&lookup.Get(), &HudMenuSettings());
    }
}

} // namespace
} // namespace qrn
