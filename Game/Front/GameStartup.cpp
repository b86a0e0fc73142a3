#include "Game/Front/GameStartup.h"

#include <memory>

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/Script/EngineScriptNodes.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Engine/SystemHooks.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Battle/SequenceTypes.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Front/GameRenderTargets.h"
#include "Game/Front/GameServices.h"
#include "Game/Front/IngameState.h"
#include "Game/Front/Logos.h"
#include "Game/Front/Menus.h"
#include "Game/Front/StartupStates.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/Leaderboards.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Rules/PerkFactory.h"
#include "Game/Script/GameScriptNodes.h"
#include "Game/Space/SpaceMapAsset.h"
#include "Game/World/FringeSet.h"

namespace qrn {

namespace {

constexpr float kDesignWidth = 1920.0f;
constexpr float kDesignHeight = 1080.0f;
constexpr float kSecondViewScaleFactor = 1.5f;
constexpr int32_t kGameMipmaps = 2; // blend between mip levels
constexpr float kGameLodBias = -0.5f;
constexpr float kGameMaxLod = 1.0f;
constexpr const char* kSafeAreaSetting = "Screen.SafeAreaScale";

// The record of the factories' hooks while it lives.
GameServices* Live(const std::weak_ptr<GameServices>& record)
{
    // The engine destroys its states before the hooks drop the record, so the pointer outlives
    // every state made here.
    return record.lock().get();
}

void RegisterGameStateFactories(const std::weak_ptr<GameServices>& record)
{
    // The logos are the first state; a test harness may have put its own there already.
    static_assert(StateIdOf(GameStateId::Logos) == kFirstStateId);
    static_assert(StateIdOf(GameStateId::InGame) < kErrorStateId);
    RegisterStateFactoryIfFree(StateIdOf(GameStateId::Logos), &Logos::Create);
    RegisterStartupStateFactories();
    RegisterStateFactoryIfFree(StateIdOf(GameStateId::Menus),
                               [record](const StateSwitchCallback& callback, SystemComponents* components) {
                                   auto menus = std::make_unique<Menus>(callback, components);
                                   if (GameServices* services = Live(record))
                                       menus->languageSwitch = services->languageSwitch;
                                   return std::unique_ptr<StateSurface>(std::move(menus));
                               });
    RegisterStateFactoryIfFree(StateIdOf(GameStateId::InGame),
                               [record](const StateSwitchCallback& callback, SystemComponents* components) {
                                   return Ingame::Create(callback, components, Live(record));
                               });
}

} // namespace

GameServices& GameServicesHolder::Ensure()
{
    if (services == nullptr)
        services = std::make_shared<GameServices>();
    return *services;
}

bool RegisterStateFactoryIfFree(int32_t id, StateFactory factory)
{
    if (System::HasStateFactory(id))
        return false;
    System::RegisterStateFactory(id, std::move(factory));
    return true;
}

void RegisterGameTypes(const std::shared_ptr<GameServices>& record)
{
    GameServices& services = *record;
    // A state the program registered before the game's hook (a test harness's) is kept.
    RegisterGameStateFactories(record);
    // Definition groups 0 and 1 load during the System's start, right after this.
    BindPersistenceTables();
    RegisterDefinitionCatalogue();
    // Before any level loads; the game's own node types register after the engine's.
    RegisterEngineScriptNodes();
    RegisterGameScriptNodes();
    RegisterSequenceTypes();
    ActionRegistry::RegisterAll();
    PerkFactory::RegisterAll();
    RegisterHudWidgetTypes();
    AssetHandler::RegisterAssetType<FringeSet>("FringeSet");
    AssetHandler::RegisterAssetType<SpaceMapAsset>("SpaceMap");
    float safeAreaScale = 0.0f;
    if (SettingsHandler* settings = SettingsHandler::GetInstance()) {
        GameServices* record = &services;
        services.safeAreaConnection =
            settings->GetChangeEvent(kSafeAreaSetting).Connect([record](const Variant& value) {
                ApplySafeAreaScale(*record, value);
            });
        if (settings->HasSetting(kSafeAreaSetting))
            safeAreaScale = settings->GetFloat(kSafeAreaSetting);
    }
    ApplySafeAreaScale(services, safeAreaScale);
}

void ApplySafeAreaScale(GameServices& services, const Variant& value)
{
    ApplySafeAreaScale(services, value.ToFloat());
}

void ApplySafeAreaScale(GameServices& services, float safeAreaScale)
{
    services.safeAreaScale = safeAreaScale;
    SetGameScreenViews(GetScreenViews(), safeAreaScale);
}

void SetGameTextureSampling(TextureSampling& sampling)
{
    // Blended mip levels, sharpened a little, never the finest level's neighbours blurred.
    sampling.mipmaps = kGameMipmaps;
    sampling.lodBias = kGameLodBias;
    sampling.maxLod = kGameMaxLod;
}

void SetGameScreenViews(std::vector<ScreenView>& views, float safeAreaScale)
{
    // The design screen is 1920 by 1080; the first view fits its height inside the safe area, a
    // second screen shows it unscaled at one and a half times.
    for (size_t i = 0; i < views.size() && i < 2; ++i) {
        ScreenView& view = views[i];
        view.virtualWidth = kDesignWidth;
        view.virtualHeight = kDesignHeight;
        view.scaleMode = i == 0 ? static_cast<int32_t>(ScreenScaleMode::FitHeight) : 0;
        // In double: a share of 0 must give exactly 1.
        view.scaleFactor =
            i == 0 ? static_cast<float>(1.0 - static_cast<double>(safeAreaScale)) : kSecondViewScaleFactor;
        ScreenView::UpdateScale(view);
    }
}

void DeclareGameSettings()
{
    SettingsHandler& settings = *SettingsHandler::GetInstance();
    settings.LoadDeclarations("Definitions/settings.xml");
    settings.LoadDeclarations("Definitions/settings_game.xml");
}

void SyncParticleQualityLevel(std::int32_t& level, const std::string& name, const Variant&, const Variant& newValue)
{
    if (name == kParticleQualitySetting)
        level = newValue.ToInt();
}

void FollowParticleQualitySetting(SystemComponents& components)
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    if (settings == nullptr || components.particleQualityLevel == nullptr)
        return;
    std::int32_t* level = components.particleQualityLevel;
    components.gameConnections.push_back(settings->SettingChanged.Connect(
        [level](const std::string& name, const Variant& oldValue, const Variant& newValue) {
            SyncParticleQualityLevel(*level, name, oldValue, newValue);
        }));
    if (settings->HasSetting(kParticleQualitySetting))
        *level = settings->GetInt(kParticleQualitySetting);
}

void InitializeGame(GameServices& services, const StateSwitchCallback& callback, SystemComponents* components)
{
    services.stateCommands.globalStateSwitch.Set(callback);
    services.components = components;
    if (components != nullptr) {
        FollowParticleQualitySetting(*components);
        CreateGameDebugDraws(services);
    }
    // Last: the ramp reads the environment definitions, loaded by the engine's start.
    CreateGameRenderTargets(services.renderTargets);
}

void CreateGameDebugDraws(GameServices& services)
{
    // The debug drawings need the asset handler and the debug font, which exist only now.
    SystemComponents& components = *services.components;
    services.gameDebugDraw = std::make_unique<DebugDraw>(components.assetHandler, components.debugFont);
    services.spaceDebugDraw = std::make_unique<DebugDraw>(components.assetHandler, components.debugFont);
}

void DestroyGameDebugDraws(GameServices& services)
{
    services.gameDebugDraw.reset();
    services.spaceDebugDraw.reset();
}

DebugDraw* GetGameDebugDraw(const GameServices* services)
{
    return services != nullptr ? services->gameDebugDraw.get() : nullptr;
}

DebugDraw* GetSpaceMapDebugDraw(const GameServices* services)
{
    return services != nullptr ? services->spaceDebugDraw.get() : nullptr;
}

SystemHooks MakeGameHooks()
{
    return MakeGameHooks(std::make_shared<GameServicesHolder>());
}

SystemHooks MakeGameHooks(const std::shared_ptr<GameServicesHolder>& holder)
{
    SystemHooks hooks;
    hooks.registerGameTypes = [holder] {
        holder->Ensure();
        RegisterGameTypes(holder->services);
    };
    hooks.onEngineStarted = [holder](const StateSwitchCallback& callback, SystemComponents* components) {
        InitializeGame(holder->Ensure(), callback, components);
    };
    // The state debug commands run once per step, before the state machine advances.
    hooks.pollStateCommands = [holder] {
        if (holder->services != nullptr)
            PollStateCommands(holder->services->stateCommands);
    };
    hooks.setGameSystemComponents = [holder](SystemComponents* components) {
        holder->Ensure().components = components;
    };
    hooks.declareGameSettings = &DeclareGameSettings;
    hooks.releaseGameRenderTargets = [holder] {
        if (holder->services != nullptr)
            ReleaseGameRenderTargets(holder->services->renderTargets);
    };
    // The engine's last teardown hook: the record goes with it.
    hooks.releaseGameDebugDraws = [holder] {
        if (holder->services != nullptr)
            DestroyGameDebugDraws(*holder->services);
        holder->services.reset();
    };
    hooks.createProfileSaves = [] { return std::make_shared<ProfileSaves>(); };
    hooks.initAchievements = &Achievements::Init;
    hooks.loadLeaderboardDefinitions = &LoadLeaderboardDefinitions;
    SetGameTextureSampling(hooks.textureSampling);
    return hooks;
}

} // namespace qrn
