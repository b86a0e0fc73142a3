/*
 * Owns the parts of a running game and drives them: session, World, simulator, space map, user
 * interface, visualizer and audio. The constructor builds them in dependency order, connects the
 * signals and then loads or starts a campaign. After that, Update steps the battle, its
 * presentation, the anchor, the interface and saving, in that order. While a cutscene player
 * exists, it takes over updating, input and drawing altogether. The end of the game and the new
 * game plus transition live as steps in the World's sequence queue, which Update advances and Draw
 * reads for its fades.
 */
#include "Game/Battle/Game.h"

#include <algorithm>
#include <utility>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/DebugKeyRegistry.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/CombatSimulator.h"
#include "Game/Battle/EncounterSimulator.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/SequenceCameraSteps.h"
#include "Game/Battle/SequenceQueue.h"
#include "Game/Battle/SequenceSceneSteps.h"
#include "Game/Battle/SequenceSimulator.h"
#include "Game/Battle/Simulator.h"
#include "Game/Definitions/Base/CutsceneDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Generation/PatchsetCache.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/Script/ScriptSimulator.h"
#include "Game/World/Actor.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/Tileset.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// The asset level that a flush drops: everything not held.
constexpr int kFlushLevel = 0;

SettingsHandler& Settings()
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    if (settings == nullptr)
        throw AssertReleaseError("The game needs the settings");
    return *settings;
}

// Turns a missing part into an error that names it, so the getters below can return references. A
// part exists only from its line in the constructor until its reset in the destructor.
template <class Part>
Part& Require(const std::unique_ptr<Part>& part, const char* name)
{
    if (!part)
        throw AssertReleaseError(std::string("The game has no ") + name);
    return *part;
}

} // namespace

const DebugCommandKey Game::kOpenMapCommand{DebugKeyKind::Command, "space", "openMap"};

void Game::RegisterDebugCommands(DebugKeyRegistry& keys)
{
    keys.Declare(kOpenMapCommand);
    keys.Declare(CombatSimulator::kKillAllCommand);
    keys.Declare(CombatSimulator::kTakeAllCommand);
    keys.Declare(ScriptSimulator::kDebugSwitch);
}

Game::Game(std::shared_ptr<Persistent> persistent, GameContext& context) : context_(&context)
{
    // Checked before anything is built, so an unset factory fails here and not later, for instance
    // when the first cutscene is wanted.
    const GamePresentationFactories& make = context.presentation;
    if (!make.createSpaceGame || !make.createVisualizer || !make.createWorldAudio || !make.createUserInterface ||
        !make.createCutscenePlayer)
        throw AssertReleaseError("The game's presentation factories are not all set");
    if (context.profiles == nullptr || context.events == nullptr)
        throw AssertReleaseError("The game needs the profile slots and the game events");

    session_ = std::make_unique<GameSession>(std::move(persistent));
    session_->demo = context.demo;
    session_->territoryMapLoader = make.loadTerritoryMap;
    world_ = std::make_unique<World>(session_.get());
    spaceGame_ = make.createSpaceGame(context, *session_);
    world_->tilesets = LoadTilesets();

    const std::string encounter = Settings().GetString(kSetEncounterSetting);
    if (!encounter.empty()) {
        auto request = std::make_shared<EncounterRequest>();
        request->EncounterName = encounter;
        session_->pendingEncounter = std::move(request);
    }

    visualizer_ = make.createVisualizer(context, *world_);
    worldAudio_ = make.createWorldAudio(context, *world_);
    userInterface_ = make.createUserInterface(*world_, context);
    session_->popups = &userInterface_->GetPopups();
    // The interface and the simulator need each other: the simulator takes the interface when it
    // is built, and the interface then gets the simulator through Init, before the simulator's own
    // Init runs.
    simulator_ = std::make_unique<Simulator>(*world_, userInterface_.get());
    simulator_->SetDebugDraw(context.debugDraw);
    userInterface_->Init(*spaceGame_, *simulator_);
    simulator_->Init();
    RigidCharacterHooks characterHooks;
    characterHooks.physics = &simulator_->GetPhysicsSimulator();
    characterHooks.particleQualityLevel = context.particleQualityLevel;
    // This hook is held by the World's character simulator, and the destructor drops the user
    // interface before the World, hence the null check.
    characterHooks.isDialogueOpen = [this] {
        ITalkUI* talk = userInterface_ != nullptr ? userInterface_->GetTalkUI() : nullptr;
        return talk != nullptr && talk->IsOpen();
    };
    // A speaker of 0 stands for no active conversation.
    characterHooks.activeConversationSpeaker = [this] {
        const SequenceConversation* conversation = FindActiveConversation(world_->sequenceQueue);
        return conversation != nullptr ? conversation->speaker.value : 0u;
    };
    characterHooks.fetchTexture = [textures = context.textures](const std::string& path) {
        return textures != nullptr ? textures->GetTexture(path) : Texture{};
    };
    // Debris and knocked-off hats join the battle through the queue, so their bodies are made
    // after the spawner has given them their outline.
    // The pieces start at rest (the spawner passes no velocity); their kick is a queued force.
    characterHooks.spawnPhysicalObject = [this](const std::string& name, const fpVector2& position,
                                                const fpVector2&) -> PhysicalObject* {
        return simulator_->GetEntitySimulator().SpawnPhysicalObject(SourceKey{}, position, name);
    };
    world_->rigidCharacters = std::make_shared<RigidCharacterSimulator>(context.assets, *world_, characterHooks);

    // Connected before the load or set-up below, so signals raised during either already reach
    // these handlers.
    connections_.push_back(context.events->saveRequested.Connect(this, &Game::OnSaveRequested));
    connections_.push_back(context.events->assetFlushRequested.Connect(this, &Game::FlushAssets));
    connections_.push_back(session_->territoryEntered.Connect(this, &Game::OnTerritoryEntered));
    connections_.push_back(session_->newGamePlusAccepted.Connect(this, &Game::OnNewGamePlusAccepted));
    // Travel and territory changes live only in memory until something saves: the player closing
    // the map keeps them. A map closed for an encounter is saved by the encounter's own start.
    connections_.push_back(session_->mapClosed.Connect([this] {
        if (session_->pendingEncounter == nullptr)
            RaisePendingSave(SaveGameFrequency::AtOnce);
    }));

    if (Settings().GetBoolNotify(kLoadSaveGameSetting)) {
        LoadGame();
    } else {
        // A new campaign is saved at once, so its start is on file before the player has done
        // anything.
        SetUpCampaign();
        SaveWorldState();
        WriteSaveFile();
    }
    GrantGifts();
}

// The simulator goes first because it was built on the World and the user interface, and the World
// goes before the session it was given. A new part has to be placed in this order by what it
// points to.
Game::~Game()
{
    simulator_.reset();
    worldAudio_.reset();
    visualizer_.reset();
    userInterface_.reset();
    world_.reset();
    spaceGame_.reset();
    session_.reset();
    pendingArchive_.reset();
    cutscenePlayer_.reset();
    cutsceneFinished_.reset();
    connections_.clear();
}

GameSession& Game::GetSession() const
{
    return Require(session_, "session");
}

World& Game::GetWorld() const
{
    return Require(world_, "World");
}

SpaceGame& Game::GetSpaceGame() const
{
    return Require(spaceGame_, "space game");
}

Simulator& Game::GetSimulator() const
{
    return Require(simulator_, "Simulator");
}

IVisualizer& Game::GetVisualizer() const
{
    return Require(visualizer_, "visualizer");
}

IWorldAudio& Game::GetWorldAudio() const
{
    return Require(worldAudio_, "world audio");
}

IUserInterface& Game::GetUserInterface() const
{
    return Require(userInterface_, "user interface");
}

void Game::Update(const FrameTime& timing)
{
    // A finished cutscene only sets a flag, because its signal comes from the player itself and
    // destroying the player there would pull it away under its own call. It is dropped here, on
    // the next update.
    if (removeCutscenePlayer_ && cutscenePlayer_) {
        cutscenePlayer_.reset();
        cutsceneFinished_.reset();
    }
    if (cutscenePlayer_) {
        cutscenePlayer_->Update(timing);
        return;
    }
    PollDebugCommands();
    UpdateEndOfGame(timing);
    UpdateNewGamePlusTransition(timing);

    GameSession& session = GetSession();
    // The battle, the session clock and the play time use scaled time, while the interface and the
    // ending steps use real time: with a time scale of 0.5, a frame of 0.02 seconds gives the
    // battle 0.01.
    FrameTime scaled = timing;
    scaled.dt = timing.dt * session.timeScale;
    session.sessionClock += scaled.dt;
    UpdateCameraView();

    // With a modal open the simulator is not updated and a reset request waits until the modal has
    // closed. The interface below still updates.
    if (GetUserInterface().IsModalOpen()) {
        GetSimulator().GetPhysicsSimulator().UpdateActiveEntities();
        GetVisualizer().Update(FrameTime{});
    } else {
        if (session.resetRequest)
            ResetSession();
        GetSimulator().Update(scaled);
        // The simulator may have become busy with an encounter in this very update, and then the
        // rest of the frame, saving included, is skipped. The check is repeated after the
        // interface, whose update can have the same result.
        if (IsEncounterBusy())
            return;
        GetVisualizer().Update(scaled);
        GetWorldAudio().Update(scaled);
        if (session.persistent) {
            session.persistent->Summary.PlayTime += scaled.dt;
            session.persistent->Summary.SaveClock += scaled.dt;
        }
    }
    UpdateAnchor();
    GetUserInterface().Update(timing);
    if (IsEncounterBusy())
        return;
    if (DebugDraw* debug = context_->debugDraw)
        debug->Update(scaled.dt);
    if (session.flushAssets) {
        session.flushAssets = false;
        FlushAssets();
    }
    UpdateSaveScheduling(timing);
}

void Game::UpdateCameraView()
{
    // A view without a size (no window yet) leaves the camera as it was.
    const std::vector<ScreenView>& views = GetScreenViews();
    if (views.empty() || views[0].visibleArea.width <= 0.0f || views[0].visibleArea.height <= 0.0f)
        return;
    Camera2D& camera = GetWorld().camera;
    camera.viewport = views[0].visibleArea;
    camera.UpdateTransform();
}

void Game::PollDebugCommands()
{
    if (context_->debugKeys == nullptr)
        return;
    DebugKeyRegistry& keys = *context_->debugKeys;
    if (keys.TakeCommand(kOpenMapCommand))
        GetSession().OpenMap();
    // The battle's own commands, done at its next update.
    CombatDebugSwitches& combat = simulator_->GetCombatSimulator().debug;
    if (keys.TakeCommand(CombatSimulator::kKillAllCommand))
        combat.killAll = true;
    if (keys.TakeCommand(CombatSimulator::kTakeAllCommand))
        combat.takeAll = true;
    simulator_->GetScriptSimulator().debugView = keys.IsOn(ScriptSimulator::kDebugSwitch);
}

// Without an open map or an active actor of the player's faction, the flag is cleared but the last
// point and rectangle stay. In battle the point lies at the middle of the actor's width: bounds
// with x 100 and width 40 give 120.
void Game::UpdateAnchor()
{
    GameSession& session = GetSession();
    session.anchorFlag = false;
    auto setRectangle = [&session](const fpRect& rect) {
        session.anchorRectangle[0] = rect.x;
        session.anchorRectangle[1] = rect.y;
        session.anchorRectangle[2] = rect.width;
        session.anchorRectangle[3] = rect.height;
    };
    if (session.mapOpen) {
        const fpVector2 ship = GetSpaceGame().GetPlayerShipPosition();
        session.anchorPoint = fpVector2(ship.x, ship.y - kSpaceMapAnchorRaise);
        setRectangle(GetSpaceGame().GetCameraVisibleRect());
        session.anchorFlag = GetSpaceGame().HasQuestGiverAtCurrentNode();
        return;
    }
    const World& world = GetWorld();
    const Actor* actor = world.GetActiveActor();
    if (actor == nullptr || actor->faction.str() != world.playerFactionName)
        return;
    const fpRect bounds = actor->GetBounds();
    session.anchorPoint = fpVector2(bounds.x + bounds.width / 2.0f, bounds.y - kBattleAnchorRaise);
    setRectangle(world.camera.visibleRect);
}

template <class Step>
Step* Game::FindFrontStep(const char* key) const
{
    // Null when the queue function finds nothing, and also when the step it finds is of another
    // type. The qrn:: prefix is needed because this member hides the free function of the same
    // name.
    return dynamic_cast<Step*>(qrn::FindFrontStep(GetWorld().sequenceQueue, key));
}

// The pending frequency only goes up here, so a less urgent request cannot weaken one already
// waiting. This relies on the enum's numbers growing with urgency.
void Game::RaisePendingSave(SaveGameFrequency atLeast)
{
    if (ToNumber(pendingSaveFrequency_) < ToNumber(atLeast))
        pendingSaveFrequency_ = atLeast;
}

void Game::UpdateEndOfGame(const FrameTime& timing)
{
    SequenceEndGame* step = FindFrontStep<SequenceEndGame>(kEndGameStep);
    if (step == nullptr || step->fired)
        return;
    step->elapsed += timing.dt;
    if (step->elapsed < step->duration)
        return;
    // Marks the ending as done, so it happens once however long the step stays at the front of the
    // queue.
    step->fired = true;
    GetSession().musicOverride.clear();
    RaisePendingSave(SaveGameFrequency::AtOnce);
    SettingsHandler& settings = Settings();
    // Written before endOfGame is raised, so its handlers already find the finale's cutscene in
    // the settings.
    settings.SetValue(kCutsceneNameSetting, Variant(std::string(kFinaleCutscene)));
    settings.SetValue(kCutsceneSystemStateSetting, Variant(kFinaleSystemState));
    settings.SetValue(kEndGameSetting, Variant(1));
    context_->events->endOfGame.Raise();
}

void Game::UpdateNewGamePlusTransition(const FrameTime& timing)
{
    SequenceNewGamePlus* step = FindFrontStep<SequenceNewGamePlus>(kNewGamePlusStep);
    if (step == nullptr)
        return;
    // Phase 0 shows the message, 1 waits until the popups are gone and opens the difficulty menu,
    // 3 runs the fade and a hold on black, and 4 marks the campaign and asks for the restart.
    // Phase 2 has no case: the step waits there until OnDifficultyChosen sets 3.
    switch (step->phase) {
    case 0:
        GetUserInterface().GetPopups().ShowPopupMessage(Localize(kNewGamePlusPopupText),
                                                        Localize(kNewGamePlusPopupTitle), 0.0f);
        step->phase = 1;
        break;
    case 1:
        if (GetUserInterface().GetPopups().IsEmpty()) {
            step->phase = 2;
            GetUserInterface().OpenDifficultyMenu([this] { OnDifficultyChosen(); });
        }
        break;
    case 3:
        step->elapsed += timing.dt;
        if (step->elapsed >= step->duration + kNewGamePlusHoldSeconds)
            step->phase = 4;
        break;
    case 4:
        if (Persistent* campaign = GetSession().persistent.get()) {
            campaign->TutorialsOff = true;
            campaign->Summary.NewCampaign = true;
            campaign->Summary.NewGamePlus = true;
        }
        context_->events->restartGame.Raise();
        break;
    default:
        break;
    }
}

void Game::OnDifficultyChosen()
{
    // Looked up again rather than kept from the time the menu opened, since the step may no longer
    // be at the front.
    if (SequenceNewGamePlus* step = FindFrontStep<SequenceNewGamePlus>(kNewGamePlusStep))
        step->phase = 3;
}

void Game::OnNewGamePlusAccepted()
{
    GetSimulator().GetSequenceSimulator().PostNewGamePlus();
    GetWorld().newGamePlus = true;
}

void Game::OnTerritoryEntered()
{
    // The caches are emptied before the flush, because the flush drops only what nothing holds any
    // more.
    PatchsetCache& patches = GetSimulator().GetPatchsetCache();
    patches.ClearNameCache();
    patches.ClearCache();
    FlushAssets();
    if (cutscenePlayer_)
        return;
    const std::string cutscene = GetSpaceGame().GetStartCutscene();
    if (cutscene.empty())
        return;
    // A cutscene counts as played only once OnCutsceneFinished has recorded it, so one that never
    // finished can start again on a later entry.
    const Persistent* campaign = GetSession().persistent.get();
    if (campaign != nullptr && campaign->PlayedCutscenes.count(mapped_const_string_ref::Intern(cutscene.c_str())) != 0)
        return;
    PlayCutscene(cutscene);
}

void Game::PlayCutscene(const std::string& name)
{
    if (cutscenePlayer_)
        return;
    const CutsceneDefinition* definition = TableOf<CutsceneDefinition>().Find(name);
    if (definition == nullptr)
        throw AssertReleaseError("Unknown cutscene " + name);
    cutscenePlayer_ = context_->presentation.createCutscenePlayer(*context_, *definition);
    cutsceneFinished_ = cutscenePlayer_->finished.Connect(this, &Game::OnCutsceneFinished);
    // Update leaves this flag set after dropping a finished player, so without the reset the new
    // player would be destroyed on the next update.
    removeCutscenePlayer_ = false;
}

void Game::OnCutsceneFinished()
{
    if (cutscenePlayer_) {
        if (Persistent* campaign = GetSession().persistent.get())
            campaign->PlayedCutscenes.insert(mapped_const_string_ref::Intern(cutscenePlayer_->GetName().c_str()));
    }
    // The player still exists until the next Update removes it, so PlayCutscene does nothing
    // before then.
    removeCutscenePlayer_ = true;
    GetSession().cutsceneFinished.Raise();
    RaisePendingSave(SaveGameFrequency::AtOnce);
}

void Game::FlushAssets()
{
    if (context_->assets != nullptr)
        context_->assets->FlushUnused(kFlushLevel);
}

bool Game::HandleInput(UserInput& input)
{
    if (cutscenePlayer_)
        return cutscenePlayer_->HandleInput(input);
    IUserInterface& ui = GetUserInterface();
    bool used = ui.HandleInput(input);
    // Input used by the interface is kept from the battle: the flags mark the pointer as taken,
    // which also stops mouse aiming, and the input is consumed before the simulator gets it.
    if (used) {
        GetWorld().interfaceTookInput = true;
        GetWorld().tacticsCursor.mouseBlocked = true;
        input.ConsumeAll();
    }
    // The simulator stands on the left of the || so that it is called even when the interface has
    // already used the input.
    if (!GetSession().mapOpen)
        used = GetSimulator().HandleInput(input) || used;
    if (input.ConsumePressed(kPauseAction)) {
        if (ui.CanOpenPauseMenu())
            ui.TogglePauseMenu();
        used = true;
    }
    return used;
}

void Game::CreateRenderResources()
{
    GetVisualizer().CreateRenderResources();
    GetSpaceGame().CreateRenderResources();
}

bool Game::IsEncounterBusy() const
{
    return GetSimulator().GetEncounterSimulator().IsBusy();
}

bool Game::IsEncounterLoading() const
{
    return IsEncounterBusy() && GetSimulator().GetEncounterSimulator().IsShowingLoadingScreen();
}

bool Game::IsStaticEncounterBusy() const
{
    const EncounterDefinition* encounter = GetWorld().encounter.get();
    return IsEncounterBusy() && encounter != nullptr && !encounter->GeneratorDefinition.SpecificPatchset.empty();
}

std::string Game::GetLoadingText() const
{
    const char* key = LoadingTextKey(IsEncounterBusy(), GetWorld().encounter.get());
    return *key != '\0' ? Localize(key) : std::string();
}

// Gives an empty string and not null when there is nothing to say, so GetLoadingText can look at
// the first character.
const char* Game::LoadingTextKey(bool busy, const EncounterDefinition* encounter)
{
    if (!busy || encounter == nullptr)
        return "";
    return encounter->GeneratorDefinition.SpecificPatchset.empty() ? kLoadingGenerationText : kLoadingStaticText;
}

void Game::Draw(RenderContext& context)
{
    if (cutscenePlayer_) {
        cutscenePlayer_->Draw(context);
        return;
    }
    const bool firstView = context.viewIndex == 0;
    IUserInterface& ui = GetUserInterface();
    GameSession& session = GetSession();
    World& world = GetWorld();
    ui.PrepareBackdrop(context);
    // The battle is left undrawn only when the battle menu is open and defined as opaque, since it
    // would be covered anyway.
    if (!ui.IsBattleMenuOpen() || !MenuDefinition::GetDefault().LoadoutInventoryOpaque) {
        GetVisualizer().behindMenu = ui.GetBackdrop();
        if (firstView)
            GetVisualizer().Draw(context);
    }
    // The fills are layered by their order: the defeat tint lies under the interface, while the
    // ending fades, the flash and the leaving fade cover it, with the last one on top.
    if (session.defeatState != 0 && (firstView || !context_->firstViewOnlyOverlay))
        FillView(context, DefeatTintColor(session.defeatTimer, session.defeatDuration));
    ui.Draw(context);
    if (const SequenceEndGame* step = FindFrontStep<SequenceEndGame>(kEndGameStep))
        FillView(context, EndGameFadeColor(step->elapsed, step->duration));
    if (const SequenceNewGamePlus* step = FindFrontStep<SequenceNewGamePlus>(kNewGamePlusStep))
        FillView(context, NewGamePlusFadeColor(step->elapsed, step->duration));
    if (firstView && context_->debugDraw != nullptr)
        context_->debugDraw->Render(context);
    if (world.screenFlash > 0.0f)
        FillView(context, world.screenFlashColor.ToPremultipliedRGBA8());
    if (session.leaveDuration > 0.0f)
        FillView(context, DefeatFadeOutColor(session.leaveTimer, session.leaveDuration));
}

void Game::FillView(RenderContext& context, PackedColor color)
{
    PrimitiveBatch* batch = context.primitiveBatch;
    const std::vector<ScreenView>& views = GetScreenViews();
    if (batch == nullptr || context.viewIndex < 0 || static_cast<std::size_t>(context.viewIndex) >= views.size())
        return;
    // Quads still waiting in the batch belong under the fill, so they are drawn first. The batch
    // is then begun again with its own blend mode, so the caller can go on using it.
    if (context.quadBatch != nullptr)
        context.quadBatch->Flush();
    batch->Begin(ToNumber(BlendMode::Premultiplied), Matrix4::Identity());
    batch->AddFilledRect(views[static_cast<std::size_t>(context.viewIndex)].visibleArea, color);
    batch->Flush();
    if (context.quadBatch != nullptr)
        context.quadBatch->Begin(Matrix4::Identity(), context.quadBatch->blendMode);
}

// The remaining time counts down, so f runs from 0 to 1, and it is also the alpha throughout. Up
// to half way the reddish tint only thickens; after that it darkens to black. With a duration of
// 2, a remaining 0.5 gives f 0.75 and c and d 0.5, so the colour is 0.45, 0.25, 0.25 with alpha
// 0.75.
PackedColor Game::DefeatTintColor(float remaining, float duration)
{
    const float f = duration > 0.0f ? 1.0f - remaining / duration : 1.0f;
    if (f < 0.5f)
        return Color4(0.9f, 0.5f, 0.5f, f).ToPremultipliedRGBA8();
    const float c = (f - 0.5f) * 2.0f;
    const float d = 1.0f - c;
    return Color4(0.9f * d, 0.5f * d, 0.5f * d, c + 0.5f * d).ToPremultipliedRGBA8();
}

// Black stays black when multiplied by its alpha, so the plain conversion suits the premultiplied
// blending in FillView. A duration of 0 gives full black at once.
PackedColor Game::EndGameFadeColor(float elapsed, float duration)
{
    const float g = duration > 0.0f ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    return Color4(0.0f, 0.0f, 0.0f, g).ToRGBA8();
}

// Fades to white over the first 60 percent, holds it until 80 percent, then goes to black. With a
// duration of 5, an elapsed 1.5 gives f 0.3 and half-covering white, and 4.5 gives f 0.9 and a mid
// grey. The white's components equal its alpha, so the colour is already premultiplied.
PackedColor Game::NewGamePlusFadeColor(float elapsed, float duration)
{
    const float f = duration > 0.0f ? elapsed / duration : 1.0f;
    if (f < 0.8f) {
        const float h = std::clamp(f / 0.6f, 0.0f, 1.0f);
        return Color4(h, h, h, h).ToRGBA8();
    }
    const float m = std::clamp((f - 0.8f) / 0.2f, 0.0f, 1.0f);
    const float white = 1.0f - m;
    return Color4(white, white, white, 1.0f).ToRGBA8();
}

// Works from a time that counts down, where EndGameFadeColor takes one that counts up: with 0.5 of
// 2 seconds remaining, the black has an alpha of 0.75.
PackedColor Game::DefeatFadeOutColor(float remaining, float duration)
{
    const float g = duration > 0.0f ? std::clamp(1.0f - remaining / duration, 0.0f, 1.0f) : 1.0f;
    return Color4(0.0f, 0.0f, 0.0f, g).ToRGBA8();
}

} // namespace qrn
