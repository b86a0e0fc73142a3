/*
 * Checks the hooks the game hands to the engine: what registerGameTypes registers, what the start
 * hook puts into the game's services record and what the release hooks take away. Tests call the
 * hooks by hand, and pass in a GameServicesHolder when they need to see the record, which is empty
 * until a hook fills it and gone after releaseGameDebugDraws. Factories, asset types and screen
 * views are shared by the whole process, so fixtures and tests clear those that would disturb a
 * result. Other tests cover the screen scaling, the particle quality level and the game's setting
 * declarations directly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Effects/ParticleQuality.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Input/UserInput.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/MenuItem.h"
#include "Framework/Code/Common/UI/MenuItemRegistry.h"
#include "Framework/Code/Common/UI/StateSurface.h"
#include "Game/Battle/Sequence.h"
#include "Game/Front/GameServices.h"
#include "Game/Front/GameStartup.h"
#include "Game/Front/Logos.h"
#include "Game/Front/Menus.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Rules/PerkData.h"
#include "Game/Rules/PerkFactory.h"
#include "Game/Rules/PerkKinds.h"
#include "Game/Space/SpaceMapAsset.h"
#include "Game/World/FringeSet.h"
#include "tests/Support/FontContent.h"

namespace qrn {
namespace {

// The game's hook leaves an id alone that already has a factory, so one left over from another
// test would keep the game's own state out. Clearing on both sides keeps the tests independent of
// their order.
class GameStartupTest : public ::testing::Test
{
protected:
    void SetUp() override { System::ClearStateFactories(); }
    void TearDown() override { System::ClearStateFactories(); }
};

TEST_F(GameStartupTest, RegistersEveryGameStateWithTheLogosFirst)
{
    const SystemHooks hooks = MakeGameHooks();
    ASSERT_TRUE(hooks.registerGameTypes);
    // Asserted above because calling an empty function object would throw.
    hooks.registerGameTypes();
    ASSERT_TRUE(System::HasStateFactory(0));
    auto state = System::CreateState(0, System::MakeStateSwitchCallback(), nullptr);
    EXPECT_NE(dynamic_cast<Logos*>(state.get()), nullptr);
    // Here it is enough that a factory exists. An in-game state cannot be made with null
    // components like the other two; the last test of this file shows what it needs.
    for (const GameStateId id :
         {GameStateId::GamepadInfo, GameStateId::SaveInfo, GameStateId::Intro, GameStateId::Menus, GameStateId::InGame})
        EXPECT_TRUE(System::HasStateFactory(StateIdOf(id))) << StateIdOf(id);
    auto frontEnd = System::CreateState(StateIdOf(GameStateId::Menus), System::MakeStateSwitchCallback(), nullptr);
    EXPECT_NE(dynamic_cast<Menus*>(frontEnd.get()), nullptr);
}

TEST_F(GameStartupTest, RegistersTheFringeSetAssetType)
{
    // Asset types outlive a test, so without this an entry from an earlier hook call could satisfy
    // the checks below.
    AssetHandler::ClearAssetTypes();
    ASSERT_EQ(AssetHandler::FindAssetType("FringeSet"), nullptr);
    MakeGameHooks().registerGameTypes();
    const AssetTypeRecord* record = AssetHandler::FindAssetType("FringeSet");
    ASSERT_NE(record, nullptr);
    // The record keeps the type and the factory apart, so both are checked: the factory must
    // really produce the type it is listed under.
    EXPECT_EQ(*record->type, typeid(FringeSet));
    EXPECT_NE(std::dynamic_pointer_cast<FringeSet>(record->factory()), nullptr);
    AssetHandler::ClearAssetTypes();
}

TEST_F(GameStartupTest, RegistersTheSpaceMapAssetType)
{
    AssetHandler::ClearAssetTypes();
    MakeGameHooks().registerGameTypes();
    const AssetTypeRecord* record = AssetHandler::FindAssetType("SpaceMap");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(*record->type, typeid(SpaceMapAsset));
    EXPECT_NE(std::dynamic_pointer_cast<SpaceMapAsset>(record->factory()), nullptr);
    AssetHandler::ClearAssetTypes();
}

TEST_F(GameStartupTest, RegistersTheSequenceStepKinds)
{
    MakeGameHooks().registerGameTypes();
    // The exact count notices a kind that is added or lost; the four keys below are samples, made
    // to see that a step carries the key it was asked for by.
    EXPECT_EQ(SequenceFactory::Keys().size(), 22u);
    for (const char* key : {"wait", "camera", "event", "selfDestruct"}) {
        const std::unique_ptr<Sequence> step = Sequence::Create(key);
        ASSERT_NE(step, nullptr) << key;
        EXPECT_EQ(step->key, key);
    }
}

// Nothing else in this program registers the perk kinds: a unit's perks are made by class only
// once the hook has run.
TEST_F(GameStartupTest, RegistersThePerkKinds)
{
    MakeGameHooks().registerGameTypes();
    // Create returns a raw pointer that the caller owns, hence the wrapping.
    const std::unique_ptr<PerkData> leader(PerkFactory::Create("leader"));
    EXPECT_NE(dynamic_cast<PerkDataLeader*>(leader.get()), nullptr);
    const std::unique_ptr<PerkData> plain(PerkFactory::Create(""));
    EXPECT_NE(plain, nullptr);
    // An unknown kind gives null, so callers have to check the result.
    EXPECT_EQ(PerkFactory::Create("no_such_kind"), nullptr);
}

TEST_F(GameStartupTest, ScreenViewsShowTheDesignScreen)
{
    // One view more than the function sets up, to show where it stops.
    std::vector<ScreenView> views(3);
    for (ScreenView& view : views) {
        view.windowWidth = 1280;
        view.windowHeight = 720;
        view.width = 1280;
        view.height = 720;
    }
    SetGameScreenViews(views, 0.0f);
    EXPECT_EQ(views[0].virtualWidth, 1920.0f);
    EXPECT_EQ(views[0].virtualHeight, 1080.0f);
    EXPECT_EQ(views[0].scaleMode, 1);
    EXPECT_EQ(views[0].scaleFactor, 1.0f);
    // 720 / 1080 is 2/3, times a factor of 1.
    EXPECT_NEAR(views[0].scale, 2.0f / 3.0f, 1e-5f);
    EXPECT_EQ(views[0].visibleArea, fpRect(0, 0, 1920, 1080));
    EXPECT_EQ(views[1].scaleMode, 0);
    EXPECT_EQ(views[1].scaleFactor, 1.5f);
    // The second view has the same 2/3 but a factor of 1.5, which makes 1.
    EXPECT_NEAR(views[1].scale, 1.0f, 1e-5f);
    EXPECT_EQ(views[2].virtualWidth, 0.0f); // a third screen is left alone
}

TEST_F(GameStartupTest, StartUpSetsTheDefaultTextureSampling)
{
    // The sampling is a plain value in the hooks, so it can be read without running any of them.
    const TextureSampling set = MakeGameHooks().textureSampling;
    EXPECT_EQ(set.mipmaps, 2);
    EXPECT_EQ(set.lodBias, -0.5f);
    EXPECT_EQ(set.maxLod, 1.0f);
    // What the game does not choose keeps the engine's default.
    EXPECT_EQ(set.filter, 1);
    EXPECT_EQ(set.wrapU, 0);
    EXPECT_EQ(set.wrapV, 0);
}

// The engine registers its item types, then the game's hook adds its own on top.
TEST_F(GameStartupTest, TheGameHookAddsItsWidgetTypesToTheBuiltinOnes)
{
    MenuItem::RegisterBuiltinTypes();
    const SystemHooks hooks = MakeGameHooks();
    ASSERT_TRUE(hooks.registerGameTypes);
    hooks.registerGameTypes();
    for (const char* name : {"label_title", "button_a", "compoundbutton_ok"})
        EXPECT_NE(MenuItemRegistry::Find(name), nullptr) << name;
    // The start of a widget's name picks its type, but the word must match whole: compoundbuttons
    // begins with compoundbutton and is still not that type.
    EXPECT_EQ(MenuItemRegistry::Find("compoundbuttons_ok"), nullptr);
}

TEST_F(GameStartupTest, DebugDrawsLiveFromEngineStartToTheirTeardownHook)
{
    // The holder is shared with the hooks, which lets the test watch the record appear and
    // disappear.
    const auto holder = std::make_shared<GameServicesHolder>();
    const SystemHooks hooks = MakeGameHooks(holder);
    EXPECT_EQ(holder->services, nullptr);
    // The getters accept a null record and answer null, so callers need no check of their own
    // before the engine has started.
    EXPECT_EQ(GetGameDebugDraw(holder->services.get()), nullptr);
    test::MemoryFont debugFont;
    SystemComponents components;
    components.debugFont = &debugFont.font;
    ASSERT_TRUE(hooks.onEngineStarted);
    hooks.onEngineStarted(System::MakeStateSwitchCallback(), &components);
    // Valid until releaseGameDebugDraws frees the record, which is why the checks at the end ask
    // the holder again instead of using this pointer.
    const GameServices* record = holder->services.get();
    ASSERT_NE(GetGameDebugDraw(record), nullptr);
    ASSERT_NE(GetSpaceMapDebugDraw(record), nullptr);
    EXPECT_NE(GetGameDebugDraw(record), GetSpaceMapDebugDraw(record));
    GetGameDebugDraw(record)->AddText(fpRect(0, 0, 10, 10), "x", 0, 1.0f, PackedColor::White());
    EXPECT_EQ(GetGameDebugDraw(record)->GetTextCount(), 1u);
    ASSERT_TRUE(hooks.releaseGameDebugDraws);
    hooks.releaseGameDebugDraws();
    EXPECT_EQ(holder->services, nullptr);
    EXPECT_EQ(GetGameDebugDraw(holder->services.get()), nullptr);
    EXPECT_EQ(GetSpaceMapDebugDraw(holder->services.get()), nullptr);
}

TEST_F(GameStartupTest, TheParticleQualityFollowsItsSetting)
{
    std::int32_t level = kDefaultParticleQualityLevel;
    // The last argument is the value taken over: the level becomes 0, not 2.
    SyncParticleQualityLevel(level, "Game.ParticleEffectQualityLevel", Variant(2), Variant(0));
    EXPECT_EQ(level, 0);
    // The key must match in full. A longer key that begins the same and an unrelated one both
    // leave the level at 0, where a match would have made it 3.
    SyncParticleQualityLevel(level, "Game.ParticleEffectQualityLevelX", Variant(0), Variant(3));
    SyncParticleQualityLevel(level, "Game.Other", Variant(0), Variant(3));
    EXPECT_EQ(level, 0);

    SettingsHandler settings;
    settings.Declare(kParticleQualitySetting, "", Variant(1), SettingPersistence::Persistent,
                     SettingVisibility::Public);
    settings.Declare("Game.Other", "", Variant(7), SettingPersistence::Persistent, SettingVisibility::Public);
    SystemComponents components;
    std::int32_t owned = kDefaultParticleQualityLevel;
    // The components hold a pointer to the level, so this variable has to live as long as the
    // connection made below.
    components.particleQualityLevel = &owned;
    // Takes over the current value at once, here 1, and follows later changes. The settings
    // handler is not passed in, so the one above must already exist with the setting declared.
    FollowParticleQualitySetting(components);
    EXPECT_EQ(owned, 1);
    settings.SetValue(kParticleQualitySetting, Variant(3));
    EXPECT_EQ(owned, 3);
    settings.SetValue("Game.Other", Variant(0));
    EXPECT_EQ(owned, 3);
    // Without the hook's connection the level stays where it is.
    components.gameConnections.clear();
    // The level stands at 3 by now, so a connection still alive would show as a change to 0.
    settings.SetValue(kParticleQualitySetting, Variant(0));
    EXPECT_EQ(owned, 3);
}

// A state a harness registers before the game's hook.
class GameStartupMarkerState : public StateSurface
{};

TEST_F(GameStartupTest, AStateRegisteredBeforeTheHookIsKept)
{
    // Tries the rule on two ids in turn, so that each is once the one kept and once the one left
    // to the game.
    for (const int32_t kept : {StateIdOf(GameStateId::Logos), StateIdOf(GameStateId::InGame)}) {
        SCOPED_TRACE(kept);
        // Removes the marker and the game's factories of the previous round, which would otherwise
        // hold both ids.
        System::ClearStateFactories();
        System::RegisterStateFactory(kept, [](const StateSwitchCallback&, SystemComponents*) {
            return std::make_unique<GameStartupMarkerState>();
        });
        MakeGameHooks().registerGameTypes();
        auto state = System::CreateState(kept, System::MakeStateSwitchCallback(), nullptr);
        EXPECT_NE(dynamic_cast<GameStartupMarkerState*>(state.get()), nullptr);
        // The other game id still gets the game's own factory.
        const int32_t other = kept == 0 ? StateIdOf(GameStateId::InGame) : StateIdOf(GameStateId::Logos);
        EXPECT_TRUE(System::HasStateFactory(other));
        // The in-game state is not created here, since it would need components and a services
        // record; for it the registered factory is proof enough.
        if (other == StateIdOf(GameStateId::Logos)) {
            auto first = System::CreateState(other, System::MakeStateSwitchCallback(), nullptr);
            EXPECT_NE(dynamic_cast<Logos*>(first.get()), nullptr);
        }
    }
    // After the last round the hook has filled these ids, so both calls are refused and the
    // existing factories stay.
    EXPECT_FALSE(RegisterStateFactoryIfFree(StateIdOf(GameStateId::Logos), nullptr));
    EXPECT_FALSE(RegisterStateFactoryIfFree(StateIdOf(GameStateId::Intro), nullptr));
    System::ClearStateFactories();
    // With the table empty the same call succeeds. An id counts as taken even when its factory is
    // null, so this one must not be used to create a state.
    EXPECT_TRUE(RegisterStateFactoryIfFree(StateIdOf(GameStateId::Intro), nullptr));
    EXPECT_TRUE(System::HasStateFactory(StateIdOf(GameStateId::Intro)));
}

// Adds a settings handler with the safe area declared, which has to be there before
// registerGameTypes reads it.
class GameStartupSafeAreaTest : public GameStartupTest
{
protected:
    void SetUp() override
    {
        GameStartupTest::SetUp();
        settings_.Declare("Screen.SafeAreaScale", "", Variant(0.0f), SettingPersistence::Persistent,
                          SettingVisibility::Public);
    }
    void TearDown() override
    {
        // The list of views belongs to the process, so views made here would be seen by later
        // tests.
        GetScreenViews().clear();
        GameStartupTest::TearDown();
    }
    // Views of a 1280 by 720 window.
    static void MakeViews(std::size_t count)
    {
        std::vector<ScreenView>& views = GetScreenViews();
        views.assign(count, ScreenView{});
        for (ScreenView& view : views) {
            view.windowWidth = view.width = 1280;
            view.windowHeight = view.height = 720;
        }
    }

    SettingsHandler settings_;
};

TEST_F(GameStartupSafeAreaTest, TheFirstViewKeepsTheSafeAreaFree)
{
    // The factor is 1 minus the share: 0.1 gives 0.9 and 0.25 gives 0.75. The view counts run from
    // one to three, so a missing second view and a surplus third are both covered.
    const struct
    {
        float share;
        std::size_t views;
        float factor;
    } cases[] = {{0.0f, 1, 1.0f}, {0.1f, 1, 0.9f}, {0.1f, 2, 0.9f}, {0.25f, 3, 0.75f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        // Set before the hooks exist, so the factor must come from reading the setting at
        // registration and not from a change notice.
        settings_.SetValue("Screen.SafeAreaScale", Variant(c.share));
        MakeViews(c.views);
        const auto holder = std::make_shared<GameServicesHolder>();
        const SystemHooks hooks = MakeGameHooks(holder);
        hooks.registerGameTypes();
        const std::vector<ScreenView>& views = GetScreenViews();
        ASSERT_EQ(views.size(), c.views);
        ASSERT_NE(holder->services, nullptr);
        EXPECT_EQ(holder->services->safeAreaScale, c.share);
        EXPECT_EQ(views[0].scaleFactor, c.factor);
        EXPECT_EQ(views[0].scaleMode, 1);
        EXPECT_EQ(views[0].virtualWidth, 1920.0f);
        // For a share of 0.1 this is 2/3 * 0.9 = 0.6.
        EXPECT_NEAR(views[0].scale, 720.0f / 1080.0f * c.factor, 1e-6f);
        if (c.views >= 2) {
            EXPECT_EQ(views[1].scaleMode, 0);
            // The second view keeps its factor whatever the share is.
            EXPECT_EQ(views[1].scaleFactor, 1.5f);
            EXPECT_EQ(views[1].virtualHeight, 1080.0f);
        }
        if (c.views >= 3) {
            EXPECT_EQ(views[2].virtualWidth, 0.0f);
        }
    }
}

TEST_F(GameStartupSafeAreaTest, AChangeRescalesBothViewsAtOnceWhileTheHooksLive)
{
    MakeViews(2);
    {
        const auto holder = std::make_shared<GameServicesHolder>();
        const SystemHooks hooks = MakeGameHooks(holder);
        hooks.registerGameTypes();
        EXPECT_EQ(GetScreenViews()[0].scaleFactor, 1.0f);
        // A second view a window change moved is put back too.
        GetScreenViews()[1].scaleFactor = 3.0f;
        // A share of 0.2 gives the first view 0.8. The second, moved to 3 by hand above, returns
        // to 1.5, so a change sets both views and not just the one it affects.
        settings_.SetValue("Screen.SafeAreaScale", Variant(0.2f));
        EXPECT_EQ(GetScreenViews()[0].scaleFactor, 0.8f);
        EXPECT_NEAR(GetScreenViews()[0].scale, 720.0f / 1080.0f * 0.8f, 1e-6f);
        EXPECT_EQ(GetScreenViews()[1].scaleFactor, 1.5f);
        EXPECT_EQ(holder->services->safeAreaScale, 0.2f);
        // The engine's shutdown ends the record and its connection with it.
        hooks.releaseGameRenderTargets();
        // This call drops the record, and the connection to the setting ends with it. The share of
        // 0.5 set next would otherwise turn the factor from 0.8 into 0.5.
        hooks.releaseGameDebugDraws();
        EXPECT_EQ(holder->services, nullptr);
        settings_.SetValue("Screen.SafeAreaScale", Variant(0.5f));
        EXPECT_EQ(GetScreenViews()[0].scaleFactor, 0.8f);
    }
    // Hooks dropped without a shutdown take their record along as well.
    {
        // Without a holder passed in, nothing but the hooks keeps the record alive, so it ends
        // with this block. Registration picks up the current share of 0.5.
        const SystemHooks hooks = MakeGameHooks();
        hooks.registerGameTypes();
        EXPECT_EQ(GetScreenViews()[0].scaleFactor, 0.5f);
    }
    // A live connection would bring the factor back to 1; it stays at 0.5 because the hooks are
    // gone.
    settings_.SetValue("Screen.SafeAreaScale", Variant(0.0f));
    EXPECT_EQ(GetScreenViews()[0].scaleFactor, 0.5f);
}

TEST_F(GameStartupTest, EveryGameWidgetTypeHasACreator)
{
    MakeGameHooks().registerGameTypes();
    // Each type is looked up under a made-up widget name, type plus _x, as the registry is asked
    // by widget name and not by bare type.
    for (const char* type :
         {"statusbar", "indicatorbar", "actionsui", "crewui", "bracketindicator", "mapui", "indicator", "complexlabel",
          "compoundbutton", "lootscrollarea", "inventoryscrollarea", "profilescrollarea", "abilitymenuscrollarea",
          "pageindicators", "objectives", "loadoutbutton", "difficultybar", "socialmediabar"})
        EXPECT_NE(MenuItemRegistry::Find(std::string(type) + "_x"), nullptr) << type;
}

TEST_F(GameStartupTest, TheStartHookKeepsTheSwitchCallbackAndTheComponents)
{
    const auto holder = std::make_shared<GameServicesHolder>();
    const SystemHooks hooks = MakeGameHooks(holder);
    // Collects the state ids asked for, in order, so that both a missing and a repeated request
    // show up.
    std::vector<int32_t> asked;
    const StateSwitchCallback callback = [&asked](const StateRequest& request) {
        asked.push_back(request.stateId);
        return 0;
    };
    test::MemoryFont debugFont;
    SystemComponents components;
    components.debugFont = &debugFont.font;
    hooks.onEngineStarted(callback, &components);
    GameServices* services = holder->services.get();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(services->components, &components);
    ASSERT_TRUE(services->stateCommands.globalStateSwitch.IsSet());
    // Goes straight through the kept callback, without a poll.
    services->stateCommands.globalStateSwitch.Request(StateRequest{StateRequestSwitch, 3});
    EXPECT_EQ(asked, std::vector<int32_t>{3});
    // The hooks' poll asks through the kept callback once a state command is triggered.
    ASSERT_TRUE(services->stateCommands.keys.Trigger("state/game"));
    // Polled twice on purpose: the first poll uses up the trigger, so the second must not ask
    // again and the list gains a single entry.
    hooks.pollStateCommands();
    hooks.pollStateCommands();
    EXPECT_EQ(asked, (std::vector<int32_t>{3, StateIdOf(GameStateId::InGame)}));
    // The start hook made the render targets of the record the states draw with.
    EXPECT_NE(services->renderTargets.visualizerTarget, nullptr);
    EXPECT_NE(services->renderTargets.environmentRamp.physical, nullptr);
    // Releases the targets but leaves the record in place, so the services pointer may still be
    // read below. The record ends with releaseGameDebugDraws.
    hooks.releaseGameRenderTargets();
    EXPECT_EQ(services->renderTargets.visualizerTarget, nullptr);
    EXPECT_EQ(services->renderTargets.environmentRamp.physical, nullptr);
}

// The declarations the game's files make: the safe area starts with nothing kept free, and the
// story cutscenes seen are counted as a number.
TEST(GameSettingsTest, TheDeclarationsGiveTheSafeAreaAndTheCutsceneCountTheirTypesAndDefaults)
{
    // The declarations are read from the content files, so the file handler must be open before
    // DeclareGameSettings. The inner block ends the settings handler before the files are closed.
    FileHandler::Initialize((std::filesystem::path(QRN_SOURCE_DIR) / "Content").string());
    {
        SettingsHandler settings;
        DeclareGameSettings();
        const struct
        {
            const char* key;
            Variant value;
        } cases[] = {
            {"Screen.SafeAreaScale", Variant(0.0f)},
            {"Game.CutscenesPlayed", Variant(0)},
        };
        for (const auto& c : cases) {
            const SettingsHandler::Setting* setting = settings.FindSetting(c.key);
            ASSERT_NE(setting, nullptr) << c.key;
            // The index tells which type the value holds. It is compared apart from the text, so
            // that a float and an integer zero are not taken for each other.
            EXPECT_EQ(setting->defaultValue.GetIndex(), c.value.GetIndex()) << c.key;
            EXPECT_EQ(setting->defaultValue.ToString(), c.value.ToString()) << c.key;
        }
        EXPECT_EQ(settings.GetFloat("Screen.SafeAreaScale"), 0.0f);
        settings.SetValue("Game.CutscenesPlayed", Variant(2));
        EXPECT_EQ(settings.GetInt("Game.CutscenesPlayed"), 2);
    }
    FileHandler::Shutdown();
}

// Each set of hooks keeps a record of its own. The factories hold it weakly: an in-game state asked
// for after the hooks dropped their record is refused with a clear error, never built on a freed one.
TEST_F(GameStartupTest, EachSetOfHooksHasItsOwnRecordAndItsFactoriesDoNotOutliveIt)
{
    const auto first = std::make_shared<GameServicesHolder>();
    const auto second = std::make_shared<GameServicesHolder>();
    const SystemHooks firstHooks = MakeGameHooks(first);
    const SystemHooks secondHooks = MakeGameHooks(second);
    firstHooks.registerGameTypes();
    // The ids are already held by the first hooks' factories, so this call adds a second record
    // but leaves those factories in place.
    secondHooks.registerGameTypes();
    ASSERT_NE(first->services, nullptr);
    ASSERT_NE(second->services, nullptr);
    EXPECT_NE(first->services, second->services);
    // The first hooks' factories hold the ids; their record goes with their teardown alone.
    firstHooks.releaseGameDebugDraws();
    EXPECT_EQ(first->services, nullptr);
    EXPECT_NE(second->services, nullptr);

    // The components carry profile saves, so that the missing record is what the creation fails
    // on.
    ProfileSaves profiles;
    SystemComponents components;
    components.profileSaves = &profiles;
    try {
        // Must throw; reaching the next line is the failure.
        System::CreateState(StateIdOf(GameStateId::InGame), System::MakeStateSwitchCallback(), &components);
        ADD_FAILURE() << "an in-game state without its record";
    } catch (const AssertReleaseError& error) {
        // The text is checked as well, because a release assertion about something else would
        // throw the same type.
        EXPECT_NE(std::string(error.what()).find("services record"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace qrn
