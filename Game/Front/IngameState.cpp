#include "Game/Front/IngameState.h"

#include <GL/glew.h>

#include <boost/format.hpp>

#include <cmath>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/WorldAudio.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Front/GameStartup.h"
#include "Game/Front/PlaceholderState.h"
#include "Game/Front/SpriteCutscenePlayer.h"
#include "Game/Front/UserInterfaceFactory.h"
#include "Game/Front/VisualizerFactory.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/World/Actor.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The definition groups the battle needs beyond the two of the program's start.
constexpr int kFirstBattleGroup = 2;
constexpr int kLastBattleGroup = 3;

void Report(const char* text)
{
    LogLine(LogCategory::General, LogHandler::LevelNotice, text);
}

bool IsDocked(const World& world, Entity::ID ship)
{
    const Entity* entity = world.registry.Find(ship);
    return entity != nullptr && static_cast<const TileMap*>(entity)->Docking == DockingState::Docked;
}

} // namespace

IngameState::IngameState(StateSwitchCallback callback, SystemComponents* components, const GameRenderTargets* targets)
    : callback_(std::move(callback))
{
    ProfileSaves* profiles = components != nullptr ? dynamic_cast<ProfileSaves*>(components->profileSaves) : nullptr;
    if (profiles == nullptr)
        throw AssertReleaseError("The in-game state needs the profile slots");
    // A later in-game state finds the groups loaded by the first one.
    for (int group = kFirstBattleGroup; group <= kLastBattleGroup; ++group)
        DefinitionLoader::LoadRegisteredOnce(group);
    // The menu definitions are loaded now: the engine's widgets follow them from here on.
    if (components->menuComponents != nullptr)
        components->menuComponents->options = MenuDefinition::GetDefault().ToUiOptions();
    BuildAnimationMachines();
    BuildItemRegistry();

    context_.profiles = profiles;
    context_.assets = components->assetHandler;
    context_.particleQualityLevel = components->particleQualityLevel;
    context_.sounds = components->soundPlayer;
    context_.events = &events_;
    context_.debugDraw = GetGameDebugDraw();
    context_.musicPlayer0 = components->musicPlayer0;
    context_.musicPlayer1 = components->musicPlayer1;
    context_.musicSelection = components->musicSelection;
    context_.presentation = MakeNullPresentation();
    context_.presentation.createWorldAudio = CreateWorldAudio;
    if (VisualizerFactory visualizer = MakeVisualizerFactory(components, targets)) {
        context_.textures = &GetTextureHandler(*components->assetHandler);
        context_.presentation.createVisualizer = std::move(visualizer);
        if (UserInterfaceFactory userInterface = MakeUserInterfaceFactory(components))
            context_.presentation.createUserInterface = std::move(userInterface);
        // Cutscenes of a campaign play through the front end's player when the program draws.
        context_.presentation.createCutscenePlayer = MakeCutscenePlayerFactory(components);
        // The renderer looks its textures and sprites up by name: they must be loaded first.
        ingameAssets_ = components->assetHandler->Get<AssetSet>(mapped_const_string_ref::InternString(kIngameAssetSet));
    }
    connections_.push_back(events_.restartGame.Connect([this] { restartPending_ = true; }));
    connections_.push_back(events_.leaveToFrontEnd.Connect([this] { Leave(); }));
    connections_.push_back(events_.endOfGame.Connect([this] { Leave(); }));
    // The difficulty menu is the front end's; a battle started from the command line takes the default.
    auto campaign = std::make_shared<Persistent>();
    campaign->Summary.DifficultyName = Constants::GetDefault().DefaultDifficulty.c_str();
    BuildGame(std::move(campaign));
}

IngameState::~IngameState()
{
    game_.reset();
    connections_.clear();
    ingameAssets_.reset();
}

void IngameState::BuildGame(std::shared_ptr<Persistent> persistent)
{
    game_.reset();
    game_ = std::make_unique<Game>(std::move(persistent), context_);
    game_->CreateRenderResources();
}

void IngameState::Leave()
{
    if (leaving_)
        return;
    leaving_ = true;
    if (SettingsHandler* settings = SettingsHandler::GetInstance())
        settings->SetValue(Game::kSetEncounterSetting, Variant(std::string()));
    callback_(StateRequest{StateRequestSwitch, StateIdOf(GameStateId::Logos)});
}

bool IngameState::HandleInput(UserInput& input)
{
    return game_ != nullptr && !leaving_ && game_->HandleInput(input);
}

void IngameState::Update(const FrameParams& params)
{
    if (restartPending_) {
        restartPending_ = false;
        BuildGame(game_->GetSession().persistent);
    }
    // Nothing of the game may run while an encounter's level is built on the worker.
    if (game_ == nullptr || leaving_ || game_->IsEncounterBusy())
        return;
    game_->Update(FrameTime{params.step, params.runningTime, false});
    ReportProgress();
    if (TakeUiDumpRequest())
        PrintUiDump(DumpUi());
}

std::vector<std::string> IngameState::DumpUi() const
{
    if (game_ == nullptr)
        return {};
    std::vector<std::string> lines = game_->GetUserInterface().Dump();
    lines.insert(lines.begin(), DescribeWorld(game_->GetWorld()));
    return lines;
}

std::string IngameState::DescribeWorld(const World& world)
{
    const Actor* active = world.GetActiveActor();
    const std::string action = active != nullptr ? active->GetCurrentActionName().str() : std::string();
    const GameState state = world.gameSession != nullptr ? world.gameSession->GetGameState() : GameState::None;
    const iVector2 unitTile = active != nullptr ? active->GetTilePosition() : iVector2{-1, -1};
    const iVector2& cursor = world.tacticsCursor.tile;
    return (boost::format("world steps=%1% state=%2% active=%3% action=%4% phase=%5% acted=%6% faction=%7% "
                          "unit=%8%,%9% cursor=%10%,%11% view=%12%,%13%") %
            world.stepCount % WordOf(state) % (active != nullptr ? active->id.value : 0u) %
            (action.empty() ? "-" : action) % (active != nullptr ? active->actionPhase : 0) %
            (active != nullptr && active->hasPerformedAnyAction ? 1 : 0) % world.GetActiveFactionName() % unitTile.x %
            unitTile.y % cursor.x % cursor.y % std::lround(world.camera.position.x) %
            std::lround(world.camera.position.y))
        .str();
}

void IngameState::ReportProgress()
{
    const World& world = game_->GetWorld();
    if (!playerShipReported_ && world.registry.Find(world.playerShipId) != nullptr) {
        playerShipReported_ = true;
        Report(kPlayerShipBuilt);
    }
    if (!enemyShipReported_ && world.registry.Find(world.enemyShipId) != nullptr) {
        enemyShipReported_ = true;
        Report(kEnemyShipBuilt);
    }
    if (enemyShipReported_ && !dockingReported_ && IsDocked(world, world.enemyShipId)) {
        dockingReported_ = true;
        Report(kEnemyShipDocked);
    }
}

void IngameState::PreRender(RenderContext& context)
{
    if (game_ == nullptr || leaving_ || game_->IsEncounterBusy())
        return;
    game_->GetVisualizer().RenderOffscreen(context);
}

void IngameState::Draw(RenderContext& context)
{
    if (GLEntryPointsLoaded() && context.viewIndex == 0) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (game_ != nullptr)
        game_->Draw(context);
}

std::unique_ptr<StateSurface> CreateIngameState(const StateSwitchCallback& callback, SystemComponents* components,
                                                const GameRenderTargets* targets)
{
    return std::make_unique<IngameState>(callback, components, targets);
}

std::unique_ptr<StateSurface> CreateFirstState(const StateSwitchCallback& callback, SystemComponents* components,
                                               const GameRenderTargets* targets)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    if (settings != nullptr && !settings->GetString(Game::kSetEncounterSetting).empty())
        return CreateIngameState(callback, components, targets);
    return CreatePlaceholderState(callback, components);
}

} // namespace qrn
