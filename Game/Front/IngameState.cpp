#include "Game/Front/IngameState.h"

#include <GL/glew.h>

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/ObjectPool.h"
#include "Framework/Code/Common/Engine/SystemComponents.h"
#include "Framework/Code/Common/Graphics/AssetSet.h"
#include "Framework/Code/Common/Graphics/GLEntryPoints.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GameContext.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/NullPresentation.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/WorldAudio.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Battle/GameObjectDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Front/GameDefinitionsLoad.h"
#include "Game/Front/GameRenderTargets.h"
#include "Game/Front/GameServices.h"
#include "Game/Front/GameStartup.h"
#include "Game/Front/GameStates.h"
#include "Game/Front/LoadingFlag.h"
#include "Game/Front/LoadingMenu.h"
#include "Game/Front/SpaceGameFactory.h"
#include "Game/Front/SpriteCutscenePlayer.h"
#include "Game/Front/UserInterfaceFactory.h"
#include "Game/Front/VisualizerFactory.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/ProfileSaves.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Space/SpaceMapGraph.h"
#include "Game/World/Actor.h"
#include "Game/World/Projectile.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"

namespace qrn {

// What a Game is built with and talks through. A build in flight holds its own reference, so
// a state destroyed meanwhile leaves it intact.
struct IngameServices
{
    GameEvents events;
    GameContext context;
};

namespace {

// The screen fade: opaque black over every view.
constexpr Color3 kFadeColour{0.0f, 0.0f, 0.0f};
constexpr int32_t kAllViews = -1;
// Drops every cached asset that only the cache holds.
constexpr int kFlushEverything = 0;

// A Game on its way from the worker to the main thread. The main thread takes both members out;
// the one that drops the last reference is then left with an empty shell, so neither the Game nor
// its services end on the worker.
struct IngameBuild
{
    std::shared_ptr<IngameServices> services;
    std::shared_ptr<Persistent> progress;
    // The renderer's asset set, loaded on the worker ahead of the Game that looks into it.
    std::shared_ptr<AssetSet> assets;
    std::unique_ptr<Game> game;
};

// Main thread: the Game goes to the state while it lives; otherwise it is deleted here, before the
// services it was built with.
void DeliverBuild(const std::shared_ptr<IngameBuild>& build, const std::weak_ptr<Ingame*>& token)
{
    std::unique_ptr<Game> game = std::move(build->game);
    std::shared_ptr<AssetSet> assets = std::move(build->assets);
    const std::shared_ptr<IngameServices> services = std::move(build->services);
    if (const std::shared_ptr<Ingame*> state = token.lock())
        (*state)->OnGameBuilt(std::move(game), std::move(assets));
}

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

Ingame::Ingame(StateSwitchCallback callback, SystemComponents* components, GameServices* record)
    : components_(components), record_(record), callback_(std::move(callback)),
      services_(std::make_shared<IngameServices>()), token_(std::make_shared<Ingame*>(this))
{
    fade_.color = kFadeColour;
    fade_.duration = IngameLoadingPhases::kFadeSeconds;
    fade_.viewIndex = kAllViews;
    ProfileSaves* profiles = components != nullptr ? dynamic_cast<ProfileSaves*>(components->profileSaves) : nullptr;
    if (profiles == nullptr)
        throw AssertReleaseError("The in-game state needs the profile slots");
    if (record == nullptr)
        throw AssertReleaseError("The in-game state needs the game's services record");
    GameEvents& events = services_->events;
    connections_.push_back(events.corruptSave.Connect([this] { PostToState(&Ingame::OnCorruptSave); }));
    connections_.push_back(events.restartGame.Connect([this] { PostToState(&Ingame::OnRestartGame); }));
    connections_.push_back(events.leaveToFrontEnd.Connect([this] { PostToState(&Ingame::OnQuitToMenu); }));
    connections_.push_back(events.endOfGame.Connect([this] { PostToState(&Ingame::OnEndGame); }));
    loadingMenu_ = CreateLoadingMenu(*components);
    loadingMenu_->Initialize();

    // What the front end changed is written before the game starts. Here rather than on the worker:
    // the settings have no lock, and the main thread writes them meanwhile.
    if (SettingsHandler* settings = SettingsHandler::GetInstance())
        settings->SaveIfDirty();
    // Ahead of the build in the worker's one queue, so the Game sees both groups complete; a later
    // in-game state posts them again and the record's flags make that load nothing.
    PostToWorker([record] {
        LoadMenuDefinitions(*record);
        LoadGameDefinitions(*record);
    });
    // A campaign counts afresh; only the global counters carry over, and the build restores the
    // profile's own from its save.
    Achievements::ResetCounters(CounterTrackSpan::Profile);

    GameContext& context = services_->context;
    context.profiles = profiles;
    context.assets = components->assetHandler;
    context.particleQualityLevel = components->particleQualityLevel;
    context.sounds = components->soundPlayer;
    context.events = &events;
    context.debugDraw = GetGameDebugDraw(record);
    context.musicPlayer0 = components->musicPlayer0;
    context.musicPlayer1 = components->musicPlayer1;
    context.musicSelection = components->musicSelection;
    context.debugKeys = &record->stateCommands.keys;
    context.demo = record->stateCommands.keys.IsOn(kGameDemoSwitch);
    context.presentation = MakeNullPresentation();
    context.presentation.createWorldAudio = CreateWorldAudio;
    context.presentation.createSpaceGame = MakeSpaceGameFactory(components, record);
    // A loaded save names its territory; the map's section is read over that territory's graph.
    context.presentation.loadTerritoryMap = SpaceMapGraph::LoadTerritoryByName;
    const GameRenderTargets* targets = &record->renderTargets;
    if (VisualizerFactory visualizer = MakeVisualizerFactory(components, targets)) {
        context.textures = &GetTextureHandler(*components->assetHandler);
        context.presentation.createVisualizer = std::move(visualizer);
        if (UserInterfaceFactory userInterface = MakeUserInterfaceFactory(components, targets, record->languageSwitch))
            context.presentation.createUserInterface = std::move(userInterface);
        // Cutscenes of a campaign play through the front end's player when the program draws.
        context.presentation.createCutscenePlayer = MakeCutscenePlayerFactory(components);
        // The renderer looks its textures and sprites up by name: the build loads them first.
        loadsIngameAssets_ = true;
    }
    StartLoading();
}

Ingame::~Ingame()
{
    // Whatever the worker still builds comes back to no state and is deleted on the main thread.
    token_.reset();
    if (game_ != nullptr && game_->IsEncounterBusy()) {
        // The encounter's job on the worker still uses the Game: it goes once that job is done.
        auto build = std::make_shared<IngameBuild>();
        build->services = services_;
        build->game = std::move(game_);
        const std::weak_ptr<Ingame*> none;
        PostToWorker([build, none] { PostToMainThread([build, none] { DeliverBuild(build, none); }); });
    }
    game_.reset();
    // Behind any build still running, so the pools it allocates from are not pulled from under it.
    PostToWorker([] { PooledObjectThreadSafe::ReleaseUnusedMemory(); });
    SetLoadingInProgress(false);
    callback_ = nullptr;
    keptProgress_.reset();
    loadingMenu_.reset();
    connections_.clear();
    ingameAssets_.reset();
}

std::unique_ptr<StateSurface> Ingame::Create(const StateSwitchCallback& callback, SystemComponents* components,
                                             GameServices* record)
{
    return std::make_unique<Ingame>(callback, components, record);
}

void Ingame::StartLoading()
{
    gameReady_ = 0;
    game_.reset();
    if (components_->assetHandler != nullptr)
        components_->assetHandler->FlushUnused(kFlushEverything);
    auto build = std::make_shared<IngameBuild>();
    build->services = services_;
    build->progress = std::move(keptProgress_);
    std::weak_ptr<Ingame*> token = token_;
    AssetHandler* assets = loadsIngameAssets_ ? components_->assetHandler : nullptr;
    PostToWorker([build, token, assets] {
        // Off the main thread, so the indicator keeps turning while the set loads.
        if (assets != nullptr)
            build->assets = assets->Get<AssetSet>(mapped_const_string_ref::InternString(kIngameAssetSet));
        if (build->progress == nullptr) {
            // The difficulty menu is the front end's; a battle started from the command line takes
            // the default, which is read here, behind the definitions' load.
            build->progress = std::make_shared<Persistent>();
            build->progress->Summary.DifficultyName = Constants::GetDefault().DefaultDifficulty.c_str();
        }
        build->game = std::make_unique<Game>(std::move(build->progress), build->services->context);
        PostToMainThread([build, token] { DeliverBuild(build, token); });
    });
    SetLoadingInProgress(true);
}

void Ingame::OnGameBuilt(std::unique_ptr<Game> game, std::shared_ptr<AssetSet> assets)
{
    if (assets != nullptr)
        ingameAssets_ = std::move(assets);
    // The menu definitions were loaded before the build: the engine's widgets follow them from here on.
    if (components_->menuComponents != nullptr)
        components_->menuComponents->options = MenuDefinition::GetDefault().ToUiOptions();
    game_ = std::move(game);
    SetLoadingInProgress(false);
    gameReady_ = 1;
    game_->CreateRenderResources();
    fade_.toColor = 0;
    fade_.elapsed = 0.0f;
}

void Ingame::PostToState(void (Ingame::*handler)())
{
    std::weak_ptr<Ingame*> token = token_;
    PostToMainThread([token, handler] {
        if (const std::shared_ptr<Ingame*> state = token.lock())
            ((*state)->*handler)();
    });
}

void Ingame::ForgetEncounterSetting()
{
    // A battle named on the command line is played once.
    if (SettingsHandler* settings = SettingsHandler::GetInstance())
        settings->SetValue(Game::kSetEncounterSetting, Variant(std::string()));
}

void Ingame::OnCorruptSave()
{
    // A save that opened but failed to load is read again from its whole backup, as a save that
    // does not open is: the game is built anew from it.
    ProfileSaves* profiles = services_->context.profiles;
    if (profiles != nullptr && FallBackToProfileBackup(*profiles)) {
        const ProfileSaveSlot& slot = profiles->Slots[static_cast<std::size_t>(profiles->CurrentSlot)];
        LogLine(LogCategory::Saves, LogHandler::LevelWarning,
                "The save in slot " + std::to_string(profiles->CurrentSlot + 1) + " could not be loaded; its backup " +
                    slot.FileName + " is loaded instead");
        if (SettingsHandler* settings = SettingsHandler::GetInstance()) {
            settings->SetValue(Game::kLoadSaveGameSetting, Variant(1));
            if (SettingsHandler::Setting* trigger = settings->FindSetting(kTriggerMenuSetting))
                settings->SetValue(kTriggerMenuSetting, Variant(trigger->defaultValue));
        }
        reloadFromBackup_ = true;
        return;
    }
    leaving_ = true;
    RequestFrontEnd(callback_);
}

void Ingame::OnRestartGame()
{
    restart_ = true;
}

void Ingame::OnQuitToMenu()
{
    ended_ = true;
    ForgetEncounterSetting();
    RequestFrontEnd(callback_);
}

void Ingame::OnEndGame()
{
    ended_ = true;
    ForgetEncounterSetting();
    RequestFinale(callback_);
}

bool Ingame::IsBusy() const
{
    return gameReady_ != 1 || (game_ != nullptr && game_->IsEncounterBusy());
}

bool Ingame::HandleInput(UserInput& input)
{
    if (game_ == nullptr || leaving_ || ended_ || gameReady_ != 1 || game_->IsEncounterBusy())
        return false;
    return game_->HandleInput(input);
}

void Ingame::Update(const FrameParams& params)
{
    if (leaving_)
        return;
    IngameLoadingPhases::Busy busy;
    busy.busy = IsBusy();
    busy.atOnce = game_ == nullptr || game_->IsStaticEncounterBusy();
    busy.loadingText = [this] { return game_ != nullptr ? game_->GetLoadingText() : std::string(); };
    if (!phases_.Step(params.step, busy, *loadingMenu_, fade_))
        return;
    if (reloadFromBackup_) {
        // The campaign is read afresh from the backup, not over what the failed load left.
        reloadFromBackup_ = false;
        restart_ = false;
        keptProgress_.reset();
        StartLoading();
        return;
    }
    if (restart_) {
        restart_ = false;
        keptProgress_ = game_->GetSession().persistent;
        StartLoading();
        return;
    }
    game_->Update(FrameTime{params.step, params.runningTime, false});
    ReportProgress();
    if (TakeUiDumpRequest())
        PrintUiDump(DumpUi());
}

std::vector<std::string> Ingame::DumpUi() const
{
    if (game_ == nullptr)
        return {};
    std::vector<std::string> lines = game_->GetUserInterface().Dump();
    const World& world = game_->GetWorld();
    // The camera's centre unrounded: tests that steer it compare to within a unit.
    lines.insert(lines.begin(),
                 (boost::format("camera %.2f %.2f") % world.camera.position.x % world.camera.position.y).str());
    lines.insert(lines.begin(), DescribeWorld(world));
    std::vector<std::string> units = DescribeUnits(world);
    const std::vector<std::string> usables = DescribeUsables(world);
    units.insert(units.end(), usables.begin(), usables.end());
    const std::vector<std::string> mission = DescribeMission(world);
    units.insert(units.end(), mission.begin(), mission.end());
    lines.insert(lines.begin() + 2, units.begin(), units.end());
    if (const std::optional<std::string> aim = DescribeAim(world))
        lines.insert(lines.begin() + 2, *aim);
    if (const std::shared_ptr<Persistent>& campaign = game_->GetSession().persistent; campaign != nullptr)
        lines.insert(lines.begin() + 2, DescribeCampaign(*campaign));
    return lines;
}

std::string Ingame::DescribeCampaign(const Persistent& campaign)
{
    const auto joined = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : ",") + name;
        return text.empty() ? std::string("-") : text;
    };
    std::int64_t experience = 0;
    for (const auto& [member, record] : campaign.Crew)
        for (const auto& [category, points] : record.Experience)
            experience += points;
    std::vector<std::string> items;
    for (const NameIdTable::Entry& item : campaign.Inventory.ItemTable.Entries)
        items.push_back(item.Name);
    std::vector<std::string> completed;
    for (const auto& [location, progress] : campaign.Encounters)
        if (progress.Completed)
            completed.push_back(location);
    return (boost::format("campaign money=%1% experience=%2% items=%3% completed=%4%") % campaign.Stash.Money %
            experience % joined(items) % joined(completed))
        .str();
}

std::vector<std::string> Ingame::DescribeUnits(const World& world)
{
    std::vector<std::string> lines;
    for (const auto& [id, entity] : world.registry.View(EntityType::GameObject)) {
        if (entity == nullptr || !entity->IsActor() || entity->destroyState != 0)
            continue;
        const auto& unit = static_cast<const Actor&>(*entity);
        if (unit.hitPoints <= 0)
            continue;
        // Where the unit's middle shows in view units: tests aim and click there.
        const fpVector2 shown = world.camera.view.TransformPoint(unit.GetCenter());
        const iVector2 tile = unit.GetTilePosition();
        lines.push_back((boost::format("unit %1% %2% %3%,%4% %5% at=%6%,%7%") % unit.id.value %
                         (unit.faction.empty() ? "-" : unit.faction.str()) % tile.x % tile.y % unit.hitPoints %
                         std::lround(shown.x) % std::lround(shown.y))
                            .str());
    }
    return lines;
}

std::vector<std::string> Ingame::DescribeUsables(const World& world)
{
    std::vector<std::string> lines;
    for (const auto& [id, entity] : world.registry.View(EntityType::GameObject)) {
        if (entity == nullptr || entity->IsActor() || entity->destroyState != 0)
            continue;
        const auto& object = static_cast<const GameObject&>(*entity);
        const GameObjectDefinition& definition = object.GetDefinition();
        if (!HasAny(definition.InteractionType, InteractionTriggers::Use))
            continue;
        const fpVector2 shown = world.camera.view.TransformPoint(object.GetCenter());
        const iVector2 tile = object.GetTilePosition();
        lines.push_back((boost::format("usable %1% %2% %3%,%4% at=%5%,%6%") % object.id.value % definition.Name %
                         tile.x % tile.y % std::lround(shown.x) % std::lround(shown.y))
                            .str());
    }
    return lines;
}

std::optional<std::string> Ingame::DescribeAim(const World& world)
{
    const Actor* active = world.GetActiveActor();
    if (active == nullptr || !active->aimFlag)
        return std::nullopt;
    // The aim marker where it shows in view units: a click there fires.
    const fpVector2 shown = world.camera.view.TransformPoint(active->aimPoint);
    const std::string pose =
        world.rigidCharacters != nullptr ? world.rigidCharacters->GetCurrentAnimation(*active) : std::string();
    // What the sight line's forecast flight strikes first, as the player sees it end there.
    std::string hits = "-";
    if (const Entity* found = world.registry.Find(active->aimPreviewId);
        found != nullptr && found->type == EntityType::Projectile) {
        for (const ProjectileHitEvent& event : static_cast<const Projectile*>(found)->events) {
            if ((event.kind == ProjectileEventKind::Hit || event.kind == ProjectileEventKind::Stop) &&
                event.entity.IsValid()) {
                hits = std::to_string(event.entity.value);
                break;
            }
        }
    }
    return (boost::format("aim at=%1%,%2% placed=%3% dragging=%4% posewait=%5% clear=%6% pose=%7% hits=%8%") %
            std::lround(shown.x) % std::lround(shown.y) % (active->aimPointPlaced ? 1 : 0) %
            (active->aimDragging ? 1 : 0) % (active->poseWait ? 1 : 0) % (active->muzzleClear ? 1 : 0) %
            (pose.empty() ? "-" : pose) % hits)
        .str();
}

std::vector<std::string> Ingame::DescribeMission(const World& world)
{
    std::vector<std::string> lines;
    for (const ObjectiveState& record : world.objectives)
        lines.push_back((boost::format("objective %1% %2% %3%/%4%") % record.Name.str() % ToNumber(record.State) %
                         record.Progress % record.Count)
                            .str());
    for (const auto& [id, entity] : world.registry.View(EntityType::TileMap)) {
        for (const TileMapZone& zone : static_cast<const TileMap&>(*entity).Zones) {
            if (!zone.Active)
                continue;
            std::string line = "zone " + std::to_string(zone.EntityId) + " " + std::to_string(ToNumber(zone.Type));
            for (const iVector2& tile : zone.Route)
                line += " " + std::to_string(tile.x) + "," + std::to_string(tile.y);
            lines.push_back(std::move(line));
        }
    }
    return lines;
}

std::string Ingame::DescribeWorld(const World& world)
{
    const Actor* active = world.GetActiveActor();
    const std::string action = active != nullptr ? active->GetCurrentActionName().str() : std::string();
    const GameState state = world.gameSession != nullptr ? world.gameSession->GetGameState() : GameState::None;
    const iVector2 unitTile = active != nullptr ? active->GetTilePosition() : iVector2{-1, -1};
    const iVector2& cursor = world.tacticsCursor.tile;
    const bool held = CrewOrdersHeld(world);
    return (boost::format("world steps=%1% state=%2% active=%3% action=%4% phase=%5% acted=%6% faction=%7% "
                          "unit=%8%,%9% cursor=%10%,%11% view=%12%,%13% input=%14%") %
            world.stepCount % WordOf(state) % (active != nullptr ? active->id.value : 0u) %
            (action.empty() ? "-" : action) % (active != nullptr ? active->actionPhase : 0) %
            (active != nullptr && active->hasPerformedAnyAction ? 1 : 0) % world.GetActiveFactionName() % unitTile.x %
            unitTile.y % cursor.x % cursor.y % std::lround(world.camera.position.x) %
            std::lround(world.camera.position.y) % (held ? "held" : "free"))
        .str();
}

void Ingame::ReportProgress()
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

void Ingame::PreRender(RenderContext& context)
{
    if (leaving_ || gameReady_ != 1 || game_ == nullptr || game_->IsEncounterBusy())
        return;
    game_->GetVisualizer().RenderOffscreen(context);
}

void Ingame::Draw(RenderContext& context)
{
    if (leaving_)
        return;
    if (gameReady_ == 1 && game_ != nullptr && !game_->IsEncounterBusy() &&
        phases_.GetPhase() != IngameLoadingPhases::Phase::Indicator) {
        if (GLEntryPointsLoaded() && context.viewIndex == 0) {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        game_->Draw(context);
        ScreenFade::Draw(fade_, context);
        return;
    }
    loadingMenu_->Draw(context);
}

} // namespace qrn
