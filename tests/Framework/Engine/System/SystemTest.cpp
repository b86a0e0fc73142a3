/*
 * Runs the whole System on a small content folder and checks the start, frames, state switches,
 * fatal errors, overlays and shutdown. SetUp creates the owner, hooks, log, events, files, views,
 * platform objects and definition tables, and calls InitializeEngine last, since the start uses
 * them. The hooks and RecordingState append to g_events, so comparing that list proves an order of
 * calls. Frame does one update and one render into a recording batch whose flushes show what was
 * drawn. ShutdownLikeMain ends a run, and the shutDown flag tells TearDown whether that has
 * happened.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Audio/Audio.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/ProgramMain.h"
#include "Framework/Code/Common/Engine/ProgramServices.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextLayout.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/Asset.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/MainError.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/SystemEvents.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/BlurScreen.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Notification.h"
#include "Framework/Code/Common/UI/Notifications.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "tests/Framework/Engine/RecordingBatches.h"
#include "tests/Support/FontContent.h"

namespace qrn {
namespace {

namespace fs = std::filesystem;

constexpr float kStep = 1.0f / 60.0f;

// Shared record of what the states and hooks saw, in order.
std::vector<std::string> g_events;
// The start hands this callback to the game hook, and tests use it to request states the way a
// game would.
StateSwitchCallback g_switch;
// Makes RecordingState::Update throw. SetUp turns it off because a test that fails early may leave
// it on.
bool g_throwInUpdate = false;

// The audio module's state lives while the services hold it.
bool IsAudioInitialized()
{
    // After a shutdown the owner can be there without its audio, and after the owner's end there
    // is none at all, so the links are tested from the outside in.
    const ProgramServices* services = ProgramServices::GetCurrent();
    return services != nullptr && services->audio != nullptr && services->audio->soundPlayer != nullptr;
}

// Needs no file, so tests can ask for whatever asset name they like.
class TestAsset : public Asset
{
public:
    void Load(const std::string&, AssetHandler&) override { SetState(AssetLoaded); }
};

// Notes when its file is read, which places the definition groups among the start steps.
struct GroupDefinition : DefinitionBase_AutoDecl<GroupDefinition>
{
    void Read(pugi::xml_node element) override
    {
        g_events.push_back(std::string("read ") + element.child_value("Name"));
    }
};
using GroupTable = DefinitionTable<GroupDefinition>;
// The last argument, 0 or 1, is the group. The tables are static and outlive a run, so they are
// registered again for each test and emptied between starts.
GroupTable g_group0("Groups", "Group", "Name", "Definitions/group0.xml", 0);
GroupTable g_group1("Groups", "Group", "Name", "Definitions/group1.xml", 1);

// Interning makes equal texts give equal keys, so a test can look up an asset that a state asked
// for under the same name.
AssetKey KeyOf(const char* name)
{
    return AssetKey(typeid(TestAsset), mapped_const_string_ref::Intern(name));
}

// A game state that holds one asset, as real states hold theirs.
// A corner notification that keeps where it was drawn.
class NotificationProbe : public Notification
{
public:
    // The vector is held by reference and must outlive the notification. Start runs in the
    // constructor, so the probe is ready to be added as it is.
    explicit NotificationProbe(std::vector<fpVector2>& drawn) : drawn_(drawn) { Start(kShownSeconds); }
    fpVector2 GetSize() const override { return fpVector2(50.0f, 10.0f); }
    void Draw(const fpVector2& position, RenderContext&) override { drawn_.push_back(position); }

private:
    std::vector<fpVector2>& drawn_;
};

// Counts its updates and draws and keeps the last frame's parameters. It holds one asset named
// after its id, such as state_asset_4, which tests use to see when assets are flushed.
class RecordingState : public StateSurface
{
public:
    RecordingState(int32_t id, SystemComponents* components) : id_(id)
    {
        g_events.push_back("make " + std::to_string(id_));
        // A state made without components or without an asset handler simply holds no asset.
        if (components != nullptr && components->assetHandler != nullptr)
            asset_ = components->assetHandler->GetAsset(KeyOf(("state_asset_" + std::to_string(id_)).c_str()));
    }
    // The body runs before asset_ is released, so the asset is still held when the event is
    // written and becomes free to flush afterwards.
    ~RecordingState() override
    {
        // Services are still there while the state goes.
        g_events.push_back(std::string("delete ") + std::to_string(id_) +
                           (System::GetAssetHandler() != nullptr ? " with assets" : " without assets"));
    }
    void Update(const FrameParams& params) override
    {
        // Counted before the throw, so a failing update is included in the number.
        ++updates;
        lastParams = params;
        if (g_throwInUpdate)
            ThrowAssertReleaseError("Broken definition in state " + std::to_string(id_));
    }
    void Draw(RenderContext& context) override
    {
        ++draws;
        // A failed ASSERT returns from Draw, not from the test that rendered the frame.
        ASSERT_NE(context.primitiveBatch, nullptr);
        ASSERT_NE(context.quadBatch, nullptr);
    }

    int updates = 0;
    int draws = 0;
    FrameParams lastParams;

private:
    int32_t id_;
    std::shared_ptr<Asset> asset_;
};

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream replaces an existing file and closes at the end of the statement, so
    // the text is written out before the engine reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// Builds one declaration line. Nothing is escaped, so the arguments must not contain quotes or
// markup characters.
std::string SettingLine(const char* key, const char* type, const char* persistence, const char* value)
{
    return std::string("<Setting Key=\"") + key + "\" Description=\"\" Type=\"" + type + "\" Persistence=\"" +
           persistence + "\" Visibility=\"internal\" DefaultValue=\"" + value + "\"/>\n";
}

class SystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() / ("qrn_system_test_" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(root);
        const fs::path bundle = root / "Bundle";
        WriteFile(bundle / "Definitions/settings.xml",
                  "<Settings>\n" + SettingLine("Language.Custom", "string", "persistent", "") +
                      SettingLine("Language.Fallback", "string", "temporary", "en") +
                      SettingLine("Screen.Fullscreen", "bool", "persistent", "0") + "</Settings>\n");
        WriteFile(bundle / "Definitions/settings_game.xml",
                  "<Settings>\n" + SettingLine("World.DisableSaves", "bool", "temporary", "0") + "</Settings>\n");
        WriteFile(bundle / "Definitions/languages.xml",
                  "<LanguageDefinitions><Language><File>en</File></Language></LanguageDefinitions>\n");
        WriteFile(bundle / "Language/en.csv", "greeting\tHello\n");
        WriteFile(bundle / "Definitions/assetsets.xml", "<AssetSets></AssetSets>\n");
        test::WriteTextureContent(bundle.string());
        test::WriteFontContent(bundle.string());
        // These names come back as the events "read group 0" and "read group 1".
        WriteFile(bundle / "Definitions/group0.xml", "<Groups><Group><Name>group 0</Name></Group></Groups>\n");
        WriteFile(bundle / "Definitions/group1.xml", "<Groups><Group><Name>group 1</Name></Group></Groups>\n");
        // Set before FileHandler::Initialize, so that saved settings land under root and are
        // removed with it.
        setenv("XDG_DATA_HOME", (root / "save").c_str(), 1);

        g_events.clear();
        g_throwInUpdate = false;
        // The owner comes before the calls to the System: in debug builds the System stops when it
        // runs without one.
        services = std::make_unique<ProgramServices>();
        System::ClearStateFactories();
        System::ClearErrorFlag();
        AssetHandler::ClearAssetTypes();
        AssetHandler::RegisterAssetType<TestAsset>("TestAsset");

        SystemHooks hooks;
        hooks.registerGameTypes = [] {
            // Ids 0 to 5 belong to the game here. The error state's factory has to come from the
            // engine.
            for (int32_t id = 0; id <= 5; ++id)
                System::RegisterStateFactory(id, [id](const StateSwitchCallback&, SystemComponents* components) {
                    return std::make_unique<RecordingState>(id, components);
                });
        };
        hooks.declareGameSettings = [] {
            SettingsHandler::GetInstance()->LoadDeclarations("Definitions/settings.xml");
            SettingsHandler::GetInstance()->LoadDeclarations("Definitions/settings_game.xml");
        };
        hooks.onEngineStarted = [](const StateSwitchCallback& callback, SystemComponents* components) {
            g_switch = callback;
            g_events.push_back(components != nullptr ? "started" : "started without components");
        };
        hooks.setGameSystemComponents = [](SystemComponents*) { g_events.push_back("components"); };
        hooks.createProfileSaves = [] {
            g_events.push_back("profile saves");
            // The store is null, so the start also has to cope with a game that has no profile
            // saves.
            return std::shared_ptr<ProfileStore>();
        };
        hooks.initAchievements = [] { g_events.push_back("achievements"); };
        hooks.loadLeaderboardDefinitions = [] { g_events.push_back("leaderboards"); };
        hooks.releaseGameRenderTargets = [] { g_events.push_back("release render targets"); };
        hooks.releaseGameDebugDraws = [] {
            // The text records what is still alive at the moment of the call. A normal shutdown
            // gives components gone, but settings and audio alive.
            g_events.push_back(std::string("release debug draws") +
                               (System::GetSystemComponents() == nullptr ? ", components gone" : "") +
                               (SettingsHandler::GetInstance() != nullptr ? ", settings alive" : "") +
                               (IsAudioInitialized() ? ", audio alive" : ""));
        };
        // InitializeBuildsTheServicesAndCallsTheGameLast reads these two values back from the
        // texture rule "any".
        hooks.textureSampling.mipmaps = 2;
        hooks.textureSampling.lodBias = -0.25f;
        SetSystemHooks(hooks);
        // Turns a fatal load error into a MainError that a test can catch.
        SetLoadErrorHook(&ThrowLoadError);

        // The fixture holds the log itself instead of giving it to the owner, so it stays alive
        // until after services is reset in TearDown.
        log = std::make_unique<LogHandler>();
        services->events = std::make_unique<SystemEvents>();
        FileHandler::Initialize(bundle.string());
        // The views must exist before the start, which makes one DebugDraw instance for each of
        // them.
        InitScreenViews();
        CreatePlatformObjects();
        DefinitionTableBase::Register(&g_group0);
        DefinitionTableBase::Register(&g_group1);
        DefinitionTableBase::Register(&FontSetDefinition::Table());
        InitializeEngine();
    }

    void TearDown() override
    {
        // Tests that end the run themselves set shutDown. A second pass would dereference
        // SystemEvents after its owner has gone.
        if (!shutDown)
            ShutdownLikeMain();
        System::ClearStateFactories();
        System::ClearErrorFlag();
        // The registry was given pointers to static tables, and the next SetUp registers them
        // afresh.
        DefinitionTableBase::ResetRegistry();
        SetLoadErrorHook(nullptr);
        SetSystemHooks(SystemHooks{});
        ReleasePlatformObjects();
        services.reset();
        log.reset();
        g_switch = nullptr;
        fs::remove_all(root);
    }

    void ShutdownLikeMain()
    {
        // The worker stops first, so none of its items runs while services are taken down.
        // Shutdown listeners are told next, while the System is still whole.
        DestroyWorkQueues();
        SystemEvents::GetInstance()->Shutdown.Raise();
        System::Shutdown();
        // A fresh start reads its definitions into empty tables, as a new process would.
        g_group0.Clear();
        g_group1.Clear();
        FontSetDefinition::Table().Clear();
        shutDown = true;
    }

    // One frame: a step, then one render of view 0; returns the fade rectangle's alpha
    // (-1 when none was drawn).
    int Frame(float step = kStep)
    {
        System::Update(step);
        testing::RecordingPrimitiveBatch* batch = Recorder();
        // Flushes from earlier frames are dropped, so the search below sees this render alone.
        batch->flushes.clear();
        RenderContext context;
        context.viewIndex = 0;
        System::Render(context);
        int alpha = -1;
        // The fade rectangle is known by its triangles with red 0 and alpha above 0 in a flush
        // with blend 5. If several match, the last one counts. A level of 1 gives 255.
        for (const auto& flush : batch->flushes)
            for (const auto& command : flush.commands)
                if (command.kind == PrimitiveKind::Triangles && !command.vertices.empty() &&
                    command.vertices[0].color.r() == 0 && command.vertices[0].color.a() > 0 && flush.blend == 5)
                    alpha = command.vertices[0].color.a();
        return alpha;
    }

    // The System's shared primitive batch, swapped once for one that keeps its flushes.
    testing::RecordingPrimitiveBatch* Recorder()
    {
        // The cast fails on the first call and the batch is swapped; later calls find the recorder
        // already in place. The owner keeps it, so the returned pointer must not be used after the
        // owner ends.
        auto* recorder = dynamic_cast<testing::RecordingPrimitiveBatch*>(services->primitiveBatch.get());
        if (recorder == nullptr) {
            auto made = std::make_unique<testing::RecordingPrimitiveBatch>();
            recorder = made.get();
            services->primitiveBatch = std::move(made);
        }
        return recorder;
    }

    // The cast holds because the factories registered in SetUp make RecordingState objects. It
    // would be wrong while the error state is current, and it gives null when there is no state.
    RecordingState* Current() { return static_cast<RecordingState*>(System::GetCurrentState()); }

    fs::path root;
    std::unique_ptr<ProgramServices> services;
    std::unique_ptr<LogHandler> log;
    // True once the run has been ended. A test that starts the engine again must set it back to
    // false.
    bool shutDown = false;
};

TEST_F(SystemTest, InitializeBuildsTheServicesAndCallsTheGameLast)
{
    SystemComponents* c = System::GetSystemComponents();
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->fontSet, nullptr);
    ASSERT_NE(c->assetHandler, nullptr);
    // The texture rules start from the game's sampling.
    const TextureRule* rule = FindTextureRule(GetTextureHandler(*c->assetHandler).GetRules(), "any");
    ASSERT_NE(rule, nullptr);
    EXPECT_EQ(rule->sampling.mipmaps, 2);
    EXPECT_EQ(rule->sampling.lodBias, -0.25f);
    ASSERT_NE(c->soundPlayer, nullptr);
    // Without a sound output every cue starts nothing and no handle plays.
    EXPECT_EQ(c->soundPlayer->Play("menu_ok", 1, fpVector3{1.0f, 2.0f, 3.0f}, 1.0f, 1.0f), 0u);
    EXPECT_FALSE(c->soundPlayer->IsPlaying(0));
    EXPECT_FALSE(c->soundPlayer->IsPlaying(0x00010001u));
    ASSERT_NE(c->musicPlayer0, nullptr);
    ASSERT_NE(c->musicPlayer1, nullptr);
    // Two separate players, not one object behind both pointers.
    EXPECT_NE(c->musicPlayer0, c->musicPlayer1);
    EXPECT_FALSE(c->musicPlayer0->IsPlaying());
    ASSERT_NE(c->menuComponents, nullptr);
    // The system-wide bundle: the same services, and no sound names of its own.
    EXPECT_EQ(c->menuComponents->assets, c->assetHandler);
    EXPECT_EQ(c->menuComponents->input, c->inputHandler);
    EXPECT_EQ(c->menuComponents->sound, c->soundPlayer);
    EXPECT_EQ(c->menuComponents->fonts, c->fontSet);
    EXPECT_EQ(c->menuComponents->acceptSoundName, "");
    EXPECT_EQ(c->menuComponents->cancelSoundName, "");
    // The handler comes from the platform objects that SetUp created before the start.
    EXPECT_EQ(c->inputHandler, GetPlatformComponentsShared()->inputHandler);
    ASSERT_NE(c->debugFont, nullptr);
    EXPECT_EQ(c->debugFont, c->fontSet->FindFont("debug_small"));
    EXPECT_EQ(DebugDraw::GetViewInstanceCount(), GetScreenViews().size());
    EXPECT_NE(BlurScreen::GetInstance(), nullptr);
    EXPECT_NE(GetWorkerQueue(), nullptr);
    // Definitions are read in group order before achievements and leaderboards, and the game's
    // start hook comes last, once the components have been handed over.
    EXPECT_EQ(g_events, (std::vector<std::string>{"profile saves", "read group 0", "read group 1", "achievements",
                                                  "leaderboards", "components", "started"}));
    // The game hook registers ids 0 to 5, so this factory was added by the engine.
    EXPECT_TRUE(System::HasStateFactory(kErrorStateId));
    EXPECT_EQ(SettingsHandler::GetInstance()->GetString("Version"), "2.5.2.1");
    EXPECT_TRUE(SettingsHandler::GetInstance()->HasSetting("World.DisableSaves"));
    // After the handler's own listener, the System's two: tag 24 from level 3, tag 0 from level 5.
    const struct
    {
        int32_t tag;
        LogHandler::LevelType level;
    } listeners[] = {{24, LogHandler::LevelWarning}, {0, LogHandler::LevelFatal}};
    ASSERT_EQ(log->GetListenerCount(), 3u);
    for (int32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const LogHandler::Listener* listener = log->FindListener(2 + i);
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(listener->tag, listeners[i].tag);
        EXPECT_TRUE(listener->callback);
        // One threshold applies to all categories of a listener.
        for (int32_t category = 0; category < LogHandler::kCategoryCount; ++category)
            EXPECT_EQ(listener->thresholds[category], listeners[i].level) << category;
    }
    // The start makes no state. The screen stays fully dark until the first updates create state
    // 0.
    EXPECT_EQ(System::GetCurrentStateId(), kNoStateId);
    EXPECT_EQ(System::GetFadeLevel(), 1.0f);
}

TEST_F(SystemTest, StoredVersionIsReplacedByTheBuildVersionOnlyWhenItDiffers)
{
    const struct
    {
        const char* stored;
        bool dirty;
    } cases[] = {{"1.0.0.0", true}, {"2.5.2.1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        ShutdownLikeMain();
        // Written after the shutdown, so nothing the old run saves can replace it, and before the
        // start that reads it.
        WriteFile(root / "save" / "Brevantine Tolva" / "settings.xml",
                  std::string("<Settings><Setting Key=\"Version\" Value=\"") + c.stored + "\"/></Settings>");
        // The shutdown emptied the views, and the start needs them again.
        InitScreenViews();
        InitializeEngine();
        shutDown = false;
        SettingsHandler* settings = SettingsHandler::GetInstance();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->GetString("Version"), "2.5.2.1");
        EXPECT_EQ(settings->IsDirty(), c.dirty);
    }
}

TEST_F(SystemTest, BrokenDefinitionDuringStartEndsThroughTheLoadErrorHook)
{
    ShutdownLikeMain();
    // The closing tag of Groups is missing, so the file cannot be parsed, while group 0 before it
    // is still good.
    WriteFile(root / "Bundle/Definitions/group1.xml", "<Groups><Group><Name>group 1</Name>");
    g_events.clear();
    InitScreenViews();
    // Reset before the start, because the start throws halfway and TearDown must still shut down
    // the part that came up.
    shutDown = false;
    try {
        InitializeEngine();
        FAIL() << "a broken definition file must end the start";
    } catch (const MainError& error) {
        const std::string text = error.what();
        EXPECT_EQ(text.rfind("Error while loading: ", 0), 0u) << text;
        EXPECT_NE(text.find("Definitions/group1.xml"), std::string::npos) << text;
        const std::string tail = "\n\nPlease verify game cache integrity.";
        // The min keeps the subtraction from wrapping below zero when the text is shorter than the
        // tail; substr would then throw instead of the check failing.
        EXPECT_EQ(text.substr(text.size() - std::min(text.size(), tail.size())), tail) << text;
    }
    EXPECT_TRUE(System::HasErrorFlag());
    // Nothing after group 1 ran: no achievements, no game start.
    EXPECT_EQ(g_events, (std::vector<std::string>{"profile saves", "read group 0"}));
}

TEST_F(SystemTest, FirstStateIsZeroAndFadesInOverAQuarterSecond)
{
    g_events.clear();
    EXPECT_EQ(Frame(), 255); // fully dark, no state yet
    EXPECT_EQ(System::GetCurrentState(), nullptr);
    EXPECT_EQ(Frame(), 255);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(System::GetCurrentStateId(), 0);
    EXPECT_EQ(g_events, std::vector<std::string>{"make 0"});

    // 256 is above the highest alpha, so the first comparison passes. The -1 of a frame without a
    // rectangle is below the rest, so the clear end still counts as falling.
    int frames = 0;
    int lastAlpha = 256;
    bool monotonic = true;
    while (System::GetSwitchPhase() != System::SwitchIdle && frames < 100) {
        const int alpha = Frame();
        monotonic = monotonic && alpha <= lastAlpha;
        lastAlpha = alpha;
        ++frames;
    }
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(lastAlpha, -1); // clear: no fade rectangle at the end
    // 0.25 s at 60 steps per second: the fade-in ends on the 15th or 16th step.
    EXPECT_GE(frames * kStep, 0.25f - 2 * kStep);
    EXPECT_LE(frames * kStep, 0.25f + 2 * kStep);
    EXPECT_GT(Current()->updates, 0);
    EXPECT_GT(Current()->draws, 0);
    EXPECT_FALSE(Current()->lastParams.switching);
    EXPECT_TRUE(System::GetFadeLevel() == 0.0f);
}

TEST_F(SystemTest, RequestStateSwitchFadesOutFlushesAssetsAndFadesIn)
{
    // Thirty frames are 0.5 s, enough to make state 0 and finish its 0.25 s fade-in.
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_EQ(System::GetCurrentStateId(), 0);
    AssetHandler* assets = System::GetAssetHandler();
    ASSERT_TRUE(assets->IsCached(KeyOf("state_asset_0")));
    // An asset nobody holds survives while no switch happens.
    assets->GetAsset(KeyOf("loose_asset"));
    Frame();
    EXPECT_TRUE(assets->IsCached(KeyOf("loose_asset")));

    g_events.clear();
    // Calling an empty std::function would throw, so the callback is checked first.
    ASSERT_TRUE(g_switch);
    EXPECT_EQ(g_switch(StateRequest{StateRequestSwitch, 4}), 0);
    const double start = System::GetRunningTime();
    bool sawSwitchingFlag = false;
    int frames = 0;
    while (System::GetCurrentStateId() != 4 && frames < 100) {
        Frame();
        // Between the delete and the make there is a frame without a state.
        if (Current() != nullptr)
            sawSwitchingFlag = sawSwitchingFlag || Current()->lastParams.switching;
        ++frames;
    }
    const double fadeOut = System::GetRunningTime() - start;
    EXPECT_TRUE(sawSwitchingFlag);
    EXPECT_GE(fadeOut, 0.25);
    // Three steps of slack, 0.05 s, cover the phase running past 0.25 s and the separate updates
    // that delete and make.
    EXPECT_LE(fadeOut, 0.25 + 3 * kStep);
    ASSERT_EQ(g_events.size(), 2u);
    EXPECT_EQ(g_events[0], "delete 0 with assets");
    EXPECT_EQ(g_events[1], "make 4");
    // Flushed between the two states: the old state's asset once it was let go.
    EXPECT_FALSE(assets->IsCached(KeyOf("state_asset_0")));
    // No state held this one. The flush removes it because nobody holds it, whichever state was
    // current when it was requested.
    EXPECT_FALSE(assets->IsCached(KeyOf("loose_asset")));
    EXPECT_TRUE(assets->IsCached(KeyOf("state_asset_4")));

    while (System::GetSwitchPhase() != System::SwitchIdle && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(Frame(), -1);
    EXPECT_EQ(System::GetCurrentStateId(), 4);
}

TEST_F(SystemTest, StepsAreClampedToATenthOfASecond)
{
    const double before = System::GetRunningTime();
    // A step of 0.5 s advances the clock by 0.1 s.
    System::Update(0.5f);
    EXPECT_NEAR(System::GetRunningTime() - before, 0.1, 1e-6);
    // Ten clamped steps make a full second, so state 0 exists by then and has received the clamped
    // value as its step.
    for (int i = 0; i < 10; ++i)
        Frame(0.5f);
    ASSERT_NE(Current(), nullptr);
    EXPECT_FLOAT_EQ(Current()->lastParams.step, 0.1f);
}

TEST_F(SystemTest, AssertReleaseErrorInAStateReachesTheFatalPath)
{
    for (int i = 0; i < 30; ++i)
        Frame();
    ASSERT_NE(Current(), nullptr);
    g_throwInUpdate = true;
    // The System catches the state's error and reports it as a fatal load error, and the hook then
    // throws the MainError caught here.
    try {
        System::Update(kStep);
        FAIL() << "the load-error hook must throw";
    } catch (const MainError& error) {
        EXPECT_STREQ(error.what(),
                     "Error while loading: Broken definition in state 0\n\nPlease verify game cache integrity.");
    }
    EXPECT_TRUE(System::HasErrorFlag());
    // From now on the state is neither updated nor drawn, but the frame still runs.
    const int updates = Current()->updates;
    const int draws = Current()->draws;
    // With the throw turned off, the error flag is the one thing left that can keep the state from
    // being updated.
    g_throwInUpdate = false;
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(Current()->updates, updates);
    EXPECT_EQ(Current()->draws, draws);
}

TEST_F(SystemTest, AssertReleaseErrorInAMainThreadJobReachesTheFatalPath)
{
    for (int i = 0; i < 30; ++i)
        Frame();
    // Taken before the failing update. Equality at the end shows that the job ran ahead of the
    // state's update and that the state was then skipped.
    const int updates = Current()->updates;
    PostToMainThread([] { ThrowAssertReleaseError("crate objective must specify a target."); });
    try {
        System::Update(kStep);
        FAIL() << "the load-error hook must throw";
    } catch (const MainError& error) {
        EXPECT_STREQ(
            error.what(),
            "Error while loading: crate objective must specify a target.\n\nPlease verify game cache integrity.");
    }
    EXPECT_TRUE(System::HasErrorFlag());
    Frame();
    EXPECT_EQ(Current()->updates, updates) << "the state is not updated after the error";
}

TEST_F(SystemTest, WorkerErrorEndsTheProgramOnTheNextUpdate)
{
    PostToWorker([] { throw std::runtime_error("disk on fire"); });
    bool thrown = false;
    // The worker reports in its own time, so frames are run until the error appears. The limit of
    // 500 with 2 ms pauses allows at least a second.
    for (int i = 0; i < 500 && !thrown; ++i) {
        try {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        } catch (const MainError& error) {
            thrown = true;
            EXPECT_STREQ(error.what(),
                         "Error while loading: Worker thread: disk on fire\n\nPlease verify game cache integrity.");
        }
    }
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(System::HasErrorFlag());
}

TEST_F(SystemTest, DebugDrawIsAgedByUpdateAndDrawnLastByRender)
{
    for (int i = 0; i < 30; ++i)
        Frame();
    DebugDraw* draw = DebugDraw::GetViewInstance(0);
    ASSERT_NE(draw, nullptr);
    // The line should last one frame. The rectangle's 0.05 s equal three steps, so it is still
    // there on the second frame and gone after the fifth.
    draw->AddLine({10, 20}, {30, 40}, 0.0f, PackedColor::Red());
    draw->AddFilledRect(fpRect(1, 2, 3, 4), 0.05f, PackedColor::Green());

    // Render flushes the debug draw last, and it does so even with nothing to draw, which shows as
    // a flush without commands.
    auto lastFlush = [this] { return Recorder()->flushes.back(); };
    Frame(); // the update comes first: the line (lifetime 0) survives its first step
    auto flush = lastFlush();
    EXPECT_EQ(flush.blend, 6);
    ASSERT_EQ(flush.commands.size(), 2u);
    EXPECT_EQ(flush.commands[0].kind, PrimitiveKind::Lines);
    EXPECT_EQ(flush.commands[0].vertices[0].position, fpVector3(10, 20, 0));
    EXPECT_EQ(flush.commands[0].vertices[1].position, fpVector3(30, 40, 0));
    EXPECT_EQ(flush.commands[1].kind, PrimitiveKind::Triangles);

    Frame();
    flush = lastFlush();
    ASSERT_EQ(flush.commands.size(), 1u);
    EXPECT_EQ(flush.commands[0].kind, PrimitiveKind::Triangles);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(lastFlush().commands.empty());
    EXPECT_EQ(draw->GetFillCount(), 0u);
}

TEST_F(SystemTest, TheProgramsNotificationsAreAddedFromAnyThreadAgedByUpdateAndDrawnByRender)
{
    NotificationList* list = NotificationList::GetGlobal();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetFont(), nullptr);
    EXPECT_EQ(list->GetFont(), System::GetSystemComponents()->fontSet->FindFont("ingame_small"));
    std::vector<fpVector2> drawn;
    // The join finishes the add before the next line, so an empty vector there shows that adding
    // does not draw.
    std::thread([&drawn] { AddNotification(std::make_shared<NotificationProbe>(drawn)); }).join();
    EXPECT_TRUE(drawn.empty());
    Frame();
    // No safe-area setting here: nine units in from the visible area's corner.
    const fpRect& visible = GetScreenViews()[0].visibleArea;
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], fpVector2(visible.x + 9.0f, visible.y + 9.0f));

    Notification::ShowText("Hello", 0);
    Frame();
    ASSERT_EQ(list->GetShown().size(), 2u);
    // The text was added second, so it stands at index 1 behind the probe.
    auto* text = dynamic_cast<FontLayoutNotification*>(list->GetShown()[1].get());
    ASSERT_NE(text, nullptr);
    ASSERT_NE(text->layout, nullptr);
    EXPECT_EQ(text->layout->font, list->GetFont());
    EXPECT_GT(text->GetSize().x, 0.0f);
    ASSERT_EQ(drawn.size(), 2u);

    // 2.5 s of life at 60 steps a second.
    for (int i = 0; i < 160; ++i)
        Frame();
    // 160 frames are about 2.67 s, past the 2.5 s that both notifications last.
    EXPECT_TRUE(list->GetShown().empty());
    // A fresh notification gives the shutdown something to drop. The list itself stays valid,
    // because the owner outlives ShutdownLikeMain.
    Notification::ShowText("Hello", 0);
    Frame();
    ShutdownLikeMain();
    EXPECT_TRUE(list->GetShown().empty()) << "the shutdown drops what is still shown";
    EXPECT_EQ(list->GetFont(), nullptr);
}

TEST_F(SystemTest, IndicatorsAreUpdatedWhileHeldAndForgottenWhenAllAreGone)
{
    // The second argument limits the height: 8 shrinks the indicator to fit, while 0 leaves it at
    // scale 1.
    auto kept = std::static_pointer_cast<Indicator>(System::GetIndicatorFactory()("accept", 0));
    auto small = std::static_pointer_cast<Indicator>(System::GetIndicatorFactory()("cancel", 8));
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(small, nullptr);
    EXPECT_LE(small->GetBounds().height, 8.0f);
    EXPECT_EQ(kept->GetScale(), 1.0f);
    // An update hands the indicator's alpha and position to its glyphs (an unbound action has the
    // "unassigned" key).
    ASSERT_FALSE(kept->glyphs.empty());
    kept->color.a = 0.5f;
    kept->position = fpVector2(40.0f, 30.0f);
    Frame();
    EXPECT_FLOAT_EQ(kept->glyphs[0].alpha, 0.5f);
    EXPECT_FLOAT_EQ(kept->glyphs[0].position.x, 40.0f);
    small.reset();
    kept->color.a = 0.25f;
    Frame();
    EXPECT_FLOAT_EQ(kept->glyphs[0].alpha, 0.25f);
    // The released indicator is still counted. Entries are not dropped one by one but together, on
    // the first update that finds none of them held.
    EXPECT_EQ(System::GetIndicatorReferenceCount(), 2u);
    kept.reset();
    Frame();
    EXPECT_EQ(System::GetIndicatorReferenceCount(), 0u);
}

TEST_F(SystemTest, TextMarkupMakesPromptsThroughTheInstalledFactory)
{
    const Font& font = *System::GetSystemComponents()->debugFont;
    const boost::intrusive_ptr<TextLayout> layout(
        TextLayout::Create("{indicator accept}", nullptr, &font, fpRect(0, 0, 500, 100), 8));
    ASSERT_EQ(layout->elements.size(), 1u);
    const auto* prompt = dynamic_cast<const Indicator*>(layout->elements[0].indicator.get());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->GetAction(), "accept");
    // Asked for 1.2 line heights.
    EXPECT_LE(prompt->GetBounds().height, static_cast<float>(font.GetLineHeight()) * 1.2f);
    // The count shows that the mark-up went through the System's factory, so prompts in text are
    // updated like the others.
    EXPECT_EQ(System::GetIndicatorReferenceCount(), 1u);
    // The shutdown empties the factory the mark-up sees, so tags add nothing.
    ShutdownLikeMain();
    // The pointer stays valid after the shutdown, but the function it points to is empty, so
    // callers have to test both.
    const IndicatorFactory* factory = GetTextIndicatorFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_FALSE(*factory);
}

TEST_F(SystemTest, EndOfTheServicesOwnerShutsDownARunningSystemInOrder)
{
    for (int i = 0; i < 30; ++i)
        Frame();
    // The program-wide popup queue and notification list are the owner's.
    EXPECT_EQ(PopupQueue::GetGlobal(), services->popups.get());
    EXPECT_EQ(NotificationList::GetGlobal(), services->notifications.get());
    // Leaves a popup waiting, so the owner ends with a queue that is not empty.
    ShowPopupMessage("text", "title", -1.0f);
    EXPECT_FALSE(PopupQueue::GetGlobal()->IsEmpty());
    g_events.clear();
    // Set before the reset, because TearDown must not call ShutdownLikeMain once the owner and its
    // events are gone.
    shutDown = true;
    services.reset();
    EXPECT_EQ(PopupQueue::GetGlobal(), nullptr);
    EXPECT_EQ(NotificationList::GetGlobal(), nullptr);
    EXPECT_EQ(BlurScreen::GetInstance(), nullptr);
    // The same list as after an explicit shutdown: ending the owner alone runs the steps in the
    // same order.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"delete 0 with assets", "release render targets",
                                        "release debug draws, components gone, settings alive, audio alive"}));
    EXPECT_EQ(SettingsHandler::GetInstance(), nullptr);
    EXPECT_EQ(SystemEvents::GetInstance(), nullptr);
    EXPECT_EQ(GetWorkerQueue(), nullptr);
    EXPECT_EQ(DebugDraw::GetViewInstanceCount(), 0u);
    EXPECT_FALSE(IsAudioInitialized());
}

TEST_F(SystemTest, ShutdownRunsInOrderAndLeavesQueuesSafeToPostTo)
{
    for (int i = 0; i < 30; ++i)
        Frame();
    g_events.clear();
    ShutdownLikeMain();
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"delete 0 with assets", "release render targets",
                                        "release debug draws, components gone, settings alive, audio alive"}));
    EXPECT_EQ(System::GetCurrentState(), nullptr);
    EXPECT_EQ(System::GetSystemComponents(), nullptr);
    EXPECT_EQ(System::GetAssetHandler(), nullptr);
    EXPECT_EQ(System::GetQuadBatch(), nullptr);
    EXPECT_EQ(SettingsHandler::GetInstance(), nullptr);
    EXPECT_EQ(DebugDraw::GetViewInstanceCount(), 0u);
    // Since the views are emptied here, a new start must call InitScreenViews first.
    EXPECT_TRUE(GetScreenViews().empty());
    EXPECT_EQ(BlurScreen::GetInstance(), nullptr);
    EXPECT_EQ(System::GetPlatformComponents(), nullptr);
    EXPECT_FALSE(IsAudioInitialized());
    EXPECT_FALSE(System::GetIndicatorFactory());
    // Work posted after the queues are gone is dropped, never run and never a crash.
    bool ran = false;
    PostToMainThread([&] { ran = true; });
    PostToWorker([&] { ran = true; });
    // Pump is called with no queue left. A job that had been kept somewhere would run here and set
    // the flag.
    MainThreadQueue::Pump();
    EXPECT_FALSE(ran);
}

} // namespace
} // namespace qrn
