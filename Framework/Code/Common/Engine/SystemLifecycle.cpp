/*
 * Brings the engine's services up and takes them down again around the one shared state that
 * State() returns. Start-up loads the settings before it builds assets, audio, fonts and menus,
 * then gathers plain pointers to them in a SystemComponents that the game receives through a hook.
 * The game's other hooks run at fixed points between these steps, and an empty function is
 * skipped. Shutdown ends the work queues and the current state before it releases the services
 * those may still be using.
 */
#include "Framework/Code/Common/Engine/System.h"

#include <boost/format.hpp>

#include "Framework/Code/Common/Audio/Audio.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/StateSwitch.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Engine/SystemState.h"
#include "Framework/Code/Common/Engine/Window/PlatformComponents.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/BlurScreen.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/Notifications.h"

namespace qrn {

using detail::Hooks;
using detail::State;

namespace {

constexpr uint32_t kQuadCapacity = 2047u;
// The state a cutscene switches to when it ends: the game's menus.
constexpr int32_t kCutsceneNextStateId = 4;
// The System's two log listeners, by tag: warnings and worse, fatal only.
constexpr int32_t kWarningListenerTag = 24;
constexpr int32_t kFatalListenerTag = 0;

// The System's listeners take lines and keep none: there is nowhere to show them yet.
void OnLogMessage(const std::string&, LogHandler::LevelType) {}

// Second half of Shutdown. The game's two release hooks run first, while assets, fonts and menus
// still exist; s.components has already been reset, so a hook must not go through the
// SystemComponents it was given at start-up.
void ReleaseServices()
{
    ProgramServices& s = State();
    if (Hooks().releaseGameRenderTargets)
        Hooks().releaseGameRenderTargets();
    if (Hooks().releaseGameDebugDraws)
        Hooks().releaseGameDebugDraws();
    s.soundPlayer.reset();
    s.music0.reset();
    s.music1.reset();
    // The worker is joined by now: it may have been decoding samples.
    if (s.audio)
        ShutdownAudio(*s.audio);
    s.audio.reset();
    // The settings go before the menus, fonts and assets do, so the rest of the teardown cannot
    // read a value from them.
    s.settings.reset();
    s.localization.reset();
    // The global pointer is cleared before its owner lets go, so it does not point at a destroyed
    // generator in between.
    SetGlobalRandom(nullptr);
    s.random.reset();
    GetScreenViews().clear();
    DebugDraw::ReleaseAll();
    s.indicatorFactory = nullptr;
    s.indicators.clear();
}

} // namespace

// Replaces the whole set: a hook left empty in the new struct is empty afterwards, whatever was
// there before. Initialize reads the hooks as it runs, so they have to be set ahead of it.
void SetSystemHooks(SystemHooks hooks)
{
    Hooks() = std::move(hooks);
}

const SystemHooks& GetSystemHooks()
{
    return Hooks();
}

// Declares the engine's settings, lets the game add its own, then loads the stored values over the
// defaults. May run ahead of Initialize, whose own call then returns at the flag.
void System::DeclareSystemSettings()
{
    ProgramServices& s = State();
    if (s.settingsDeclared)
        return;
    s.settings = std::make_unique<SettingsHandler>();
    SettingsHandler& settings = *s.settings;
    settings.Declare("Version", "The version number of this build.", Variant(GetBuildVersionText()),
                     SettingPersistence::Permanent, SettingVisibility::Internal);
    settings.Declare("MusicVolume", "Normalized music volume. Range[0,1]. Example: \"0.6\".", Variant(0.64f),
                     SettingPersistence::Persistent, SettingVisibility::Public);
    settings.Declare("SoundVolume", "Normalized sound volume. Range[0,1]. Example: \"0.8\".", Variant(1.0f),
                     SettingPersistence::Persistent, SettingVisibility::Public);
    settings.Declare("Cutscene.Name", "", Variant(std::string("Intro")), SettingPersistence::Temporary,
                     SettingVisibility::Internal);
    settings.Declare("Cutscene.SystemState", "", Variant(kCutsceneNextStateId), SettingPersistence::Temporary,
                     SettingVisibility::Internal);
    settings.Declare(kLogLevelSetting,
                     "Lowest level standard error shows: trace, debug, info, notice, warning, error or fatal.",
                     Variant(std::string("debug")), SettingPersistence::Temporary, SettingVisibility::Internal);
    settings.Declare("Menus.EndGame", "", Variant(0), SettingPersistence::Temporary, SettingVisibility::Internal);
    settings.Declare("Menus.TriggerMenu", "", Variant(std::string()), SettingPersistence::Temporary,
                     SettingVisibility::Internal);
    // The flag is still false here, so this hook must not call DeclareSystemSettings again: that
    // would replace the handler the reference above points to.
    if (Hooks().declareGameSettings)
        Hooks().declareGameSettings();
    // Loading comes after both groups of declarations, so the game's settings take part in it too.
    settings.LoadValues();
    settings.ClearDirty();
    // The load may have brought in the version of another build, so the running build's text is
    // put back. This follows ClearDirty, which therefore cannot wipe a mark left by this change.
    if (!settings.ValueEquals("Version", GetBuildVersionText()))
        settings.SetValue("Version", Variant(GetBuildVersionText()));
    // Set last: if a step above throws, the next call starts over with a fresh handler.
    s.settingsDeclared = true;
}

// The order matters because later objects take plain pointers to earlier ones: the font set needs
// the assets, the menus need assets, sound player and fonts, and SystemComponents needs them all.
void System::Initialize()
{
    ProgramServices& s = State();
    CreateWorkQueues();
    if (LogHandler* log = LogHandler::GetInstance()) {
        log->AddListener(boost::format("%1%"), &OnLogMessage, kWarningListenerTag, LogHandler::LevelWarning);
        log->AddListener(boost::format("%1%"), &OnLogMessage, kFatalListenerTag, LogHandler::LevelFatal);
    }
    DeclareSystemSettings();
    if (Hooks().createProfileSaves)
        s.profileSaves = Hooks().createProfileSaves();
    s.assets = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>(Hooks().textureSampling));
    s.audio = std::make_unique<AudioSystem>();
    // InitAudio is handed the three player slots, so it has to run before the menus and
    // SystemComponents copy their pointers.
    InitAudio(*s.audio, s.soundPlayer, s.music0, s.music1);
    s.quadBatch = std::make_unique<QuadBatch>(kQuadCapacity);
    s.primitiveBatch = std::make_unique<PrimitiveBatch>();
    DefinitionLoader::LoadRegistered(0);
    s.localization = std::make_shared<LocalizationHandler>();
    s.localization->SelectLanguage("Language");
    s.fontSet = std::make_unique<FontSet>(s.assets.get());
    // The first set loads here, on the main thread, before anything draws text.
    s.fontSet->Load(false, {});
    // Without platform objects the input pointer is null, and both the menus and SystemComponents
    // are given that null.
    InputHandler* input = s.platform != nullptr ? s.platform->inputHandler : nullptr;
    s.menuComponents =
        std::make_unique<MenuComponents>(s.assets.get(), input, s.soundPlayer.get(), s.fontSet.get(), "", "");

    s.components = std::make_unique<SystemComponents>();
    SystemComponents& c = *s.components;
    c.fontSet = s.fontSet.get();
    c.profileSaves = s.profileSaves.get();
    c.inputHandler = input;
    c.soundPlayer = s.soundPlayer.get();
    c.musicPlayer0 = s.music0.get();
    c.musicPlayer1 = s.music1.get();
    c.assetHandler = s.assets.get();
    c.menuComponents = s.menuComponents.get();
    // Points to a font inside the font set, so the set must be loaded by now and must outlive this
    // pointer.
    c.debugFont = &s.fontSet->GetFont("debug_small");
    c.particleQualityLevel = &s.particleQualityLevel;
    c.musicSelection = &s.musicSelection;

    InitNotifications(*s.menuComponents);
    DebugDraw::Initialize(s.assets.get(), c.debugFont);
    s.random = std::make_shared<Random>(Random::FromClock());
    SetGlobalRandom(s.random.get());
    DefinitionLoader::LoadRegistered(1);
    if (Hooks().initAchievements)
        Hooks().initAchievements();
    if (Hooks().loadLeaderboardDefinitions)
        Hooks().loadLeaderboardDefinitions();
    // Called once every field above is filled, so the game gets a complete SystemComponents.
    if (Hooks().setGameSystemComponents)
        Hooks().setGameSystemComponents(s.components.get());
    SetIndicatorFactory(&CreateIndicator);
}

void System::Shutdown()
{
    ProgramServices& s = State();
    DestroyWorkQueues();
    DestroyCurrentState();
    s.components.reset();
    s.quadBatch.reset();
    s.primitiveBatch.reset();
    s.profileSaves.reset();
    ReleaseServices();
    // The notifications were set up with the menu components, so they are shut down before those
    // are destroyed.
    s.notifications->Shutdown();
    s.menuComponents.reset();
    s.fontSet.reset();
    s.assets.reset();
    s.platform.reset();
    s.blurScreen.reset();
    // Lets a later start declare and load the settings again, since the handler itself is gone.
    s.settingsDeclared = false;
}

} // namespace qrn
