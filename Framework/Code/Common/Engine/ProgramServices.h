#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Framework/Code/Common/Audio/MusicSelection.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Effects/ParticleQuality.h"
#include "Framework/Code/Common/Engine/System.h"
#include "Framework/Code/Common/UI/GlyphSets.h"

namespace qrn {

struct AudioSystem;
class BlurScreen;
class FontSet;
class InputDevices;
class InputHandler;
class ISoundPlayer;
class LocalizationHandler;
class LogHandler;
class MenuComponents;
class MusicPlayer;
class NotificationList;
class PopupQueue;
class ProfileStore;
class Random;
class SettingsHandler;
class SystemEvents;

// The services the program starts, owned in one place. RunProgram makes the owner before
// the platform starts and destroys it after the shutdown; tests that start the System make
// their own. The start steps fill it in the order of the members below (the log and the
// events, then System::DeclareSystemSettings and System::Initialize), System::Shutdown
// empties the System's part, and the destructor stops whatever is still running, in reverse
// order: the System, the work queues, the events, the object pools and the log, the file
// layer, and last the run's registrations (state factories, asset kinds, command-line
// options, definition tables, the fatal-error flag), so a next run starts clean.
//
// Code reaches the services through their accessors (LogHandler::GetInstance,
// SettingsHandler::GetInstance, System::GetAssetHandler, ...), which are valid while the
// owner holds them. The work queues and the file layer keep their state in their own
// modules, reached through free functions; the owner only ends them. One owner at a time.
class ProgramServices
{
public:
    ProgramServices();
    ~ProgramServices();
    ProgramServices(const ProgramServices&) = delete;
    ProgramServices& operator=(const ProgramServices&) = delete;

    // The owner alive now, or null.
    static ProgramServices* GetCurrent();

    // The platform's: made first, destroyed last.
    std::unique_ptr<LogHandler> log;
    // The program's popup queue and notifications (PopupQueue::GetGlobal,
    // NotificationList::GetGlobal): made with the owner, freed with it.
    std::unique_ptr<PopupQueue> popups;
    std::unique_ptr<NotificationList> notifications;
    // Made by the engine start, deleted by System::Shutdown (BlurScreen::GetInstance).
    std::unique_ptr<BlurScreen> blurScreen;
    std::unique_ptr<SystemEvents> events;
    // The window's input objects (CreatePlatformObjects); the System gets `platformComponents`
    // as its `platform`. Released before SDL shuts down.
    std::shared_ptr<InputHandler> inputHandler;
    std::shared_ptr<PlatformComponents> platformComponents;
    std::shared_ptr<InputDevices> inputDevices;

    // The System's, in the order it makes them.
    std::unique_ptr<SettingsHandler> settings;
    std::shared_ptr<ProfileStore> profileSaves;
    std::unique_ptr<AssetHandler> assets;
    // The audio module's state (banks, players, OpenAL device); released after the players below.
    std::unique_ptr<AudioSystem> audio;
    std::shared_ptr<ISoundPlayer> soundPlayer;
    std::shared_ptr<MusicPlayer> music0;
    std::shared_ptr<MusicPlayer> music1;
    std::unique_ptr<QuadBatch> quadBatch;
    std::unique_ptr<PrimitiveBatch> primitiveBatch;
    std::shared_ptr<LocalizationHandler> localization; // shared: deleted where it was made
    std::unique_ptr<FontSet> fontSet;
    std::unique_ptr<MenuComponents> menuComponents;
    std::unique_ptr<SystemComponents> components;
    std::shared_ptr<Random> random;
    std::shared_ptr<PlatformComponents> platform;

    // The running System's values.
    double runningTime = 0.0;
    // The pause menu's "menu_demo_help" switch: the game's prompt strip is hidden while set.
    bool demoHelpHidden = false;
    // Mirrors "Game.ParticleEffectQualityLevel" once the game's start hook has read it.
    std::int32_t particleQualityLevel = kDefaultParticleQualityLevel;
    // Which music player the battle's crossfades treat as current; kept from game to game.
    MusicSelection musicSelection;
    bool settingsDeclared = false;
    bool loading = false;
    std::vector<std::weak_ptr<Indicator>> indicators;
    System::IndicatorFactory indicatorFactory;
    // Which button glyph sets the content ships, asked once per name.
    GlyphSetCache glyphSets;

    // The platform start's listeners: screen settings and the input handler's input.
    EventConnection screenSettingsConnection;
    EventConnection inputConnection;
};

} // namespace qrn
