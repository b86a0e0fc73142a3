// The cutscene state: it plays the cutscene "Cutscene.Name" names and then asks for the state
// "Cutscene.SystemState" names; both settings are read once and go back to "Intro" and the front end.
#include "Game/Front/Intro.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Game/Front/SpriteCutscenePlayer.h"
#include "Game/Front/StartupStates.h"

#include "tests/Game/Front/FrontStateContent.h"

namespace qrn {
namespace intro_test {

// Sets the bundle lacks: every player finishes as soon as its load is in.
constexpr const char* kCutscenes = R"(<CutsceneDefinitions>
  <CutsceneDefinition><Name>Intro</Name><SpriteSet>Cutscenes/none</SpriteSet><Sprite>panels</Sprite></CutsceneDefinition>
  <CutsceneDefinition><Name>Scrapper</Name><SpriteSet>Cutscenes/none</SpriteSet><Sprite>panels</Sprite></CutsceneDefinition>
</CutsceneDefinitions>)";

// The fixture stands in for the program around the state: states built through Enter report to
// requests_ instead of switching anything, and PlayOut does by hand what a finished load would.
// The callback captures the fixture, so an Intro must not outlive it; the tests hold theirs in
// locals.
class IntroTest : public ::testing::Test
{
protected:
    IntroTest()
    {
        content_.AddCutscenes(kCutscenes);
        content_.Start();
    }
    // Set the settings and clear requests_ before calling this. The constructor reads the settings
    // and, when it finds no cutscene, already runs the callback before it returns.
    std::unique_ptr<Intro> Enter()
    {
        return std::make_unique<Intro>(
            [this](const StateRequest& request) {
                requests_.push_back({request.mode, request.stateId});
                return 0;
            },
            &content_.components);
    }
    // Runs the player's load (no worker here) and the update that ends it.
    static void PlayOut(Intro& intro)
    {
        // The state exposes only the player's general interface, while Start belongs to the sprite
        // player. A failed ASSERT leaves this helper alone, so the calling test goes on to its own
        // checks.
        auto* player = dynamic_cast<SpriteCutscenePlayer*>(intro.GetPlayer());
        ASSERT_NE(player, nullptr);
        const CutsceneDefinition& definition = TableOf<CutsceneDefinition>().Get(player->GetName());
        // Load runs right here on the test's thread. With no sprite set behind the definition
        // there is nothing to play, so the single update below is enough to finish and send the
        // request.
        player->Start(std::move(*SpriteCutscenePlayer::Load(nullptr, nullptr, definition)));
        intro.Update(FrameParams{1.0f / 60.0f, 0.0, false});
    }

    test::FrontStateContent content_;
    std::vector<std::pair<int32_t, int32_t>> requests_;
};

TEST_F(IntroTest, TheSettingsAreReadOnceSoTheNextEntryPlaysIntroAndOpensTheFrontEnd)
{
    content_.settings.SetValue(Intro::kNameSetting, Variant(std::string("Scrapper")));
    content_.settings.SetValue(Intro::kNextStateSetting, Variant(5));
    std::unique_ptr<Intro> first = Enter();
    ASSERT_NE(first->GetPlayer(), nullptr);
    EXPECT_EQ(first->GetPlayer()->GetName(), "Scrapper");
    EXPECT_TRUE(requests_.empty()) << "nothing until the cutscene has played";
    PlayOut(*first);
    EXPECT_EQ(requests_, (std::vector<std::pair<int32_t, int32_t>>{{StateRequestSwitch, 5}}));
    first->Update(FrameParams{1.0f / 60.0f, 0.0, false});
    EXPECT_EQ(requests_.size(), 1u) << "the player finishes once";

    // Emptied so that the comparison below sees the second state's request alone. The settings are
    // deliberately not written again: the first state was sent to 5, so a 4 at the end proves that
    // its entry put the default back.
    requests_.clear();
    first.reset();
    std::unique_ptr<Intro> second = Enter();
    ASSERT_NE(second->GetPlayer(), nullptr);
    EXPECT_EQ(second->GetPlayer()->GetName(), "Intro");
    PlayOut(*second);
    EXPECT_EQ(requests_, (std::vector<std::pair<int32_t, int32_t>>{{StateRequestSwitch, 4}}));
}

TEST_F(IntroTest, ANameWithoutACutsceneAsksForTheSuccessorWhileBeingBuilt)
{
    struct Case
    {
        const char* name;
        int32_t next;
    };
    // The order matters. The first case sets the successor to 5 and the second leaves that setting
    // alone, so it gets its 4 only if the first entry has restored the default.
    for (const Case& c : {Case{"NoSuchCutscene", 5}, Case{"", 4}}) {
        SCOPED_TRACE(c.name);
        requests_.clear();
        content_.settings.SetValue(Intro::kNameSetting, Variant(std::string(c.name)));
        if (c.next != 4)
            content_.settings.SetValue(Intro::kNextStateSetting, Variant(c.next));
        std::unique_ptr<Intro> intro = Enter();
        EXPECT_EQ(intro->GetPlayer(), nullptr);
        EXPECT_EQ(requests_, (std::vector<std::pair<int32_t, int32_t>>{{StateRequestSwitch, c.next}}));
        // Checked while the state is still alive, which ties the restoring to the construction and
        // not to the destruction.
        EXPECT_EQ(content_.settings.GetString(Intro::kNameSetting), "Intro") << "back at its default";
        EXPECT_EQ(content_.settings.GetInt(Intro::kNextStateSetting), 4) << "back at its default";
    }
}

TEST_F(IntroTest, TheStartupFactoriesTakeOnlyFreeIds)
{
    // The factories are static and outlive a test, so they are cleared before and after. The last
    // clear also drops the lambda that refers to the local keptCalls.
    System::ClearStateFactories();
    int keptCalls = 0;
    // Returns null on purpose: had the registration below replaced this factory, the call count
    // would stay at 0.
    System::RegisterStateFactory(2, [&keptCalls](const StateSwitchCallback&, SystemComponents*) {
        ++keptCalls;
        return std::unique_ptr<StateSurface>();
    });
    RegisterStartupStateFactories();
    EXPECT_FALSE(System::HasStateFactory(0)) << "the first state is not theirs";
    EXPECT_TRUE(System::HasStateFactory(1));
    EXPECT_EQ(System::CreateState(2, {}, &content_.components), nullptr);
    EXPECT_EQ(keptCalls, 1) << "a factory registered before is kept";
    // With a name that has no cutscene the Intro asks for its successor while it is built, so one
    // request shows that the factory passed the callback on, without playing anything.
    content_.settings.SetValue(Intro::kNameSetting, Variant(std::string("NoSuchCutscene")));
    const auto made = System::CreateState(
        3,
        [this](const StateRequest& request) {
            requests_.push_back({request.mode, request.stateId});
            return 0;
        },
        &content_.components);
    EXPECT_NE(dynamic_cast<Intro*>(made.get()), nullptr);
    EXPECT_EQ(requests_.size(), 1u);
    System::ClearStateFactories();
}

} // namespace intro_test
} // namespace qrn
