#pragma once

// Module state of the System, shared by its source files only.

#include <memory>
#include <vector>

#include "Framework/Code/Common/Engine/System.h"

namespace qrn {

class FontSet;
class ISoundPlayer;
class MenuComponents;
class MusicPlayer;
class ProfileStore;
class SettingsHandler;
class LocalizationHandler;
class Random;
struct SystemHooks;

namespace detail {

struct SystemState
{
    double runningTime = 0.0;
    bool settingsDeclared = false;
    bool loading = false;

    std::unique_ptr<SettingsHandler> settings;
    std::shared_ptr<LocalizationHandler> localization; // shared: deleted where it was made
    std::shared_ptr<Random> random;
    std::unique_ptr<AssetHandler> assets;
    std::unique_ptr<QuadBatch> quadBatch;
    std::unique_ptr<PrimitiveBatch> primitiveBatch;
    std::unique_ptr<FontSet> fontSet;
    std::unique_ptr<MenuComponents> menuComponents;
    std::unique_ptr<SystemComponents> components;
    std::shared_ptr<ProfileStore> profileSaves;
    std::shared_ptr<ISoundPlayer> soundPlayer;
    std::shared_ptr<MusicPlayer> music1;
    std::shared_ptr<MusicPlayer> music2;
    std::shared_ptr<PlatformComponents> platform;

    std::vector<std::weak_ptr<Indicator>> indicators;
    System::IndicatorFactory indicatorFactory;
};

SystemState& State();
SystemHooks& Hooks();

} // namespace detail

} // namespace qrn
