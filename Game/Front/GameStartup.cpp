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
#include "Game/Front/FrontEndStandIn.h"
#include "Game/Front/GameRenderTargets.h"
#include "Game/Front/IngameState.h"
#include "Game/Front/PlaceholderState.h"
#include "Game/Hud/HudWidgetTypes.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/Leaderboards.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Rules/PerkFactory.h"
#include "Game/Script/GameScriptNodes.h"
#include "Game/World/FringeSet.h"

namespace qrn {

namespace {

constexpr float kDesignWidth = 1920.0f;
constexpr float kDesignHeight = 1080.0f;
constexpr float kSecondViewScaleFactor = 1.5f;
constexpr int32_t kGameMipmaps = 2; // blend between mip levels
constexpr float kGameLodBias = -0.5f;
constexpr float kGameMaxLod = 1.0f;

StateSwitchCallback g_stateSwitch;
SystemComponents* g_components = nullptr;
std::unique_ptr<DebugDraw> g_gameDebugDraw;
std::unique_ptr<DebugDraw> g_spaceMapDebugDraw;

void OnEngineStarted(const StateSwitchCallback& callback, SystemComponents* components)
{
    g_stateSwitch = callback;
    // The debug drawings need the asset handler and the debug font, which exist only now.
    g_gameDebugDraw = std::make_unique<DebugDraw>(components->assetHandler, components->debugFont);
    g_spaceMapDebugDraw = std::make_unique<DebugDraw>(components->assetHandler, components->debugFont);
    FollowParticleQualitySetting(*components);
}

void SetGameSystemComponents(SystemComponents* components)
{
    g_components = components;
}

} // namespace

void RegisterGameTypes(const std::shared_ptr<GameRenderTargets>& targets)
{
    // Definition groups 0 and 1 load during the System's start, right after this.
    BindPersistenceTables();
    RegisterDefinitionCatalogue();
    AssetHandler::RegisterAssetType<FringeSet>("FringeSet");
    // Before any level loads; the game's own node types register after the engine's.
    RegisterEngineScriptNodes();
    RegisterGameScriptNodes();
    RegisterSequenceTypes();
    ActionRegistry::RegisterAll();
    PerkFactory::RegisterAll();
    RegisterHudWidgetTypes();
    // Stands in for the logos, the first state, until the real states exist; a battle named on the
    // command line starts at once.
    static_assert(StateIdOf(GameStateId::Logos) == kFirstStateId);
    static_assert(StateIdOf(GameStateId::InGame) < kErrorStateId);
    System::RegisterStateFactory(StateIdOf(GameStateId::Logos),
                                 [targets](const StateSwitchCallback& callback, SystemComponents* components) {
                                     return CreateFirstState(callback, components, targets.get());
                                 });
    // The front end's place until it has menus: black, accept plays, cancel quits.
    System::RegisterStateFactory(StateIdOf(GameStateId::Menus), &FrontEndStandIn::Create);
    System::RegisterStateFactory(StateIdOf(GameStateId::InGame),
                                 [targets](const StateSwitchCallback& callback, SystemComponents* components) {
                                     return Ingame::Create(callback, components, targets.get());
                                 });
    SetGameScreenViews(GetScreenViews());
}

void SetGameTextureSampling(TextureSampling& sampling)
{
    // Blended mip levels, sharpened a little, never the finest level's neighbours blurred.
    sampling.mipmaps = kGameMipmaps;
    sampling.lodBias = kGameLodBias;
    sampling.maxLod = kGameMaxLod;
}

void SetGameScreenViews(std::vector<ScreenView>& views)
{
    // The design screen is 1920 by 1080; the first view fits its height, a second screen
    // shows it unscaled at one and a half times.
    for (size_t i = 0; i < views.size() && i < 2; ++i) {
        ScreenView& view = views[i];
        view.virtualWidth = kDesignWidth;
        view.virtualHeight = kDesignHeight;
        view.scaleMode = i == 0 ? static_cast<int32_t>(ScreenScaleMode::FitHeight) : 0;
        view.scaleFactor = i == 0 ? 1.0f : kSecondViewScaleFactor;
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

void ReleaseGameDebugDraws()
{
    g_gameDebugDraw.reset();
    g_spaceMapDebugDraw.reset();
}

DebugDraw* GetGameDebugDraw()
{
    return g_gameDebugDraw.get();
}

DebugDraw* GetSpaceMapDebugDraw()
{
    return g_spaceMapDebugDraw.get();
}

SystemHooks MakeGameHooks()
{
    SystemHooks hooks;
    auto targets = std::make_shared<GameRenderTargets>();
    // The state debug commands and the switch they send through live as long as the hooks.
    auto stateCommands = std::make_shared<StateCommands>();
    RegisterStateDebugCommands(stateCommands->keys);
    hooks.pollStateCommands = [stateCommands] { PollStateCommands(*stateCommands); };
    hooks.registerGameTypes = [targets] { RegisterGameTypes(targets); };
    hooks.onEngineStarted = [targets, stateCommands](const StateSwitchCallback& callback,
                                                     SystemComponents* components) {
        stateCommands->globalStateSwitch.Set(callback);
        OnEngineStarted(callback, components);
        // Last: the ramp reads the environment definitions, loaded by the engine's start.
        CreateGameRenderTargets(*targets);
    };
    hooks.setGameSystemComponents = &SetGameSystemComponents;
    hooks.declareGameSettings = &DeclareGameSettings;
    hooks.releaseGameRenderTargets = [targets] { ReleaseGameRenderTargets(*targets); };
    hooks.releaseGameDebugDraws = &ReleaseGameDebugDraws;
    hooks.createProfileSaves = [] { return std::make_shared<ProfileSaves>(); };
    hooks.initAchievements = &Achievements::Init;
    hooks.loadLeaderboardDefinitions = &LoadLeaderboardDefinitions;
    SetGameTextureSampling(hooks.textureSampling);
    return hooks;
}

} // namespace qrn
