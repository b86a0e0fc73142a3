/*
 * Runs the space map for the Game: one world object holds the player ship and camera, the
 * simulator changes them, the visualizer draws them, and an optional overlay adds the briefing and
 * quest pointers. Input is offered to the overlay before the simulator, and each update steps the
 * simulator before the renderer so that the picture follows the new state. Drawing goes in layers,
 * with the fade on top. The campaign position is read from the session's persistent data, and the
 * queries here give empty or false answers while there is none.
 */
#include "Game/Space/SpaceMapGame.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Framework/Code/Common/Engine/DebugKeyRegistry.h"
#include "Framework/Code/Common/Graphics/BlendMode.h"
#include "Framework/Code/Common/Graphics/PrimitiveBatch.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ScreenView.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Game/Battle/GameContext.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Definitions/Mission/TerritoryDefinition.h"
#include "Game/Hud/GameUIComponents.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Rules/QuestAvailability.h"
#include "Game/Space/SpaceMapController.h"
#include "Game/Space/SpaceMapSection.h"
#include "Game/Space/SpaceSimulator.h"
#include "Game/Space/SpaceStatusUI.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

const DebugCommandKey SpaceMapGame::kShowBoundsSwitch{DebugKeyKind::Switch, "space", "showBounds"};
const DebugCommandKey SpaceMapGame::kTerritoriesCommand{DebugKeyKind::Command, "game", "territories"};

SpaceMapGame::SpaceMapGame(GameContext& context, GameSession& session, const SpaceMapGameServices& services)
    : session_(&session), services_(services), world_(std::make_shared<SpaceWorld>(&session))
{
    // The renderer first: it follows the ships the controller spawns.
    visualizer_ = std::make_unique<SpaceVisualizer>(world_.get(), services_.visuals);
    // Both assets and fonts are needed. Otherwise menus_ and statusUI_ stay null, which is why the
    // later uses of the overlay test it first.
    if (services_.visuals.assets != nullptr && services_.visuals.fonts != nullptr) {
        menus_ = std::make_unique<MenuComponents>(services_.visuals.assets, services_.input, services_.sound,
                                                  services_.visuals.fonts, kGameAcceptSound, kGameCancelSound);
        statusUI_ = std::make_shared<SpaceStatusUI>(world_.get(), menus_.get(), services_.textures,
                                                    services_.visuals.particleQualityLevel);
        statusUI_->briefingMap.SetVisualizer(visualizer_.get());
    }
    // The simulator gets a status port in either case. silentStatus_ is a member declared before
    // simulator_, so its address stays valid for as long as the simulator lives.
    SpaceStatusPort* status = statusUI_ ? static_cast<SpaceStatusPort*>(statusUI_.get()) : &silentStatus_;
    simulator_ =
        std::make_unique<SpaceSimulator>(*world_, status, SpaceSimulatorServices{context.assets, services_.debugKeys});
}

SpaceMapGame::~SpaceMapGame()
{
    // Users go before what they were given: the simulator received the status port and the world,
    // the overlay's briefing map received the visualizer, and the visualizer received the world.
    // menus_ is left to member destruction, which comes after the overlay that was handed its raw
    // pointer. The world is shared and may outlive this object, so it is emptied explicitly.
    simulator_.reset();
    statusUI_.reset();
    visualizer_.reset();
    world_->Clear();
}

void SpaceMapGame::RegisterDebugCommands(DebugKeyRegistry& keys)
{
    SpaceSimulator::RegisterDebugCommands(keys);
    keys.Declare(kShowBoundsSwitch);
    keys.Declare(kTerritoriesCommand);
}

void SpaceMapGame::OnTerritoryChosen(const std::string& choice)
{
    // "North - 3" gives "North". Without the separator find returns npos, and substr then takes
    // the whole text.
    const std::string territory = choice.substr(0, choice.find(" - "));
    simulator_->SetTerritory(territory);
    // The territory is read back from the campaign instead of looked up by the typed name, because
    // an unknown name ends in a different territory than the one asked for.
    const TerritoryDefinition* definition =
        session_->persistent ? TerritoryDefinition::Find(session_->persistent->CurrentTerritory) : nullptr;
    const std::string start = definition != nullptr ? definition->StartNode.str() : std::string();
    // The start node serves as both the wanted name and the fallback, so an empty or unmatched
    // name leads to the graph's first node.
    simulator_->PlacePlayerShip(simulator_->GetController().FindArrivalNode(start, start));
    if (session_->mapOpen)
        simulator_->OnMapOpened();
}

void SpaceMapGame::UpdateTerritoryDebug()
{
    if (services_.debugKeys != nullptr && services_.debugKeys->TakeCommand(kTerritoriesCommand)) {
        const DefinitionTable<TerritoryDefinition>& table = TableOf<TerritoryDefinition>();
        for (std::size_t i = 0; i < table.size(); ++i)
            LogLine(LogCategory::General, LogHandler::LevelInfo,
                    "Territory " + std::to_string(i) + ": " + table.At(i).Name.str());
    }
    SettingsHandler* settings = SettingsHandler::GetInstance();
    if (!session_->mapOpen || settings == nullptr || !settings->HasSetting(kSetTerritorySetting))
        return;
    const std::string choice = settings->GetString(kSetTerritorySetting);
    if (choice.empty())
        return;
    // Emptied before the choice is acted on, so one choice is taken once. Left in place, it would
    // enter the territory again on each update while the map is open.
    settings->SetValue(kSetTerritorySetting, Variant(std::string()));
    OnTerritoryChosen(choice);
}

void SpaceMapGame::CreateRenderResources()
{
    visualizer_->SetOverlay(std::make_unique<ColorTextureOverlay>());
}

void SpaceMapGame::Save(OutputArchive& archive) const
{
    SpaceMapSection::Save(archive, *world_);
}

void SpaceMapGame::Load(InputArchive& archive)
{
    // The session block read just before holds the request of a save taken during a briefing;
    // clearing the map's world must not lose it.
    std::shared_ptr<EncounterRequest> pending = session_->pendingEncounter;
    SpaceMapSection::Load(archive, *world_);
    simulator_->ResetView();
    // Whatever was held before the load is put back, null included, so a request raised during the
    // load does not survive it.
    session_->pendingEncounter = std::move(pending);
}

void SpaceMapGame::EnterCurrentTerritory()
{
    if (!session_->persistent)
        return;
    // The Game enters the territory while it sets the campaign up, after the debug encounter
    // setting has become the pending request: that request stays.
    std::shared_ptr<EncounterRequest> pending = session_->pendingEncounter;
    simulator_->EnterTerritory(session_->persistent->CurrentTerritory, session_->persistent->CurrentNode);
    session_->pendingEncounter = std::move(pending);
}

fpVector2 SpaceMapGame::GetPlayerShipPosition() const
{
    return world_->playerShip != nullptr ? world_->playerShip->position : fpVector2();
}

fpRect SpaceMapGame::GetCameraVisibleRect() const
{
    return world_->camera.visibleRect;
}

// Compares the encounter the ship's node holds now with the encounter named by each available
// quest's definition. Quests that are null or have no definition are passed over.
bool SpaceMapGame::HasQuestGiverAtCurrentNode() const
{
    if (!session_->persistent)
        return false;
    const SpaceMapNode* node = session_->spaceMap.FindNodeById(session_->persistent->CurrentNode);
    // The empty test matters: a quest whose definition names no encounter would otherwise match a
    // node that holds none.
    if (node == nullptr || node->encounter.empty())
        return false;
    for (const QuestStatePtr& quest : GetAvailableQuests(session_->persistent->Quests)) {
        const QuestDefinition* definition = quest != nullptr ? QuestDefinition::Find(quest->Name.str()) : nullptr;
        if (definition != nullptr && definition->Encounter.str() == node->encounter)
            return true;
    }
    return false;
}

// An empty string covers three cases the caller cannot tell apart: no campaign, an unknown
// territory, or a territory without a start cutscene.
std::string SpaceMapGame::GetStartCutscene() const
{
    const TerritoryDefinition* territory =
        session_->persistent ? TerritoryDefinition::Find(session_->persistent->CurrentTerritory) : nullptr;
    return territory != nullptr ? territory->StartCutscene.str() : std::string();
}

bool SpaceMapGame::HandleInput(UserInput& input)
{
    if (!session_->mapOpen)
        return false;
    // The briefing and the overlay's layout first: what they take never moves the ship.
    if (statusUI_ == nullptr || !statusUI_->HandleInput(input))
        simulator_->HandleMapInput(input);
    return true;
}

void SpaceMapGame::Update(float dt)
{
    // Comes first so that a territory chosen by the debug setting is already in place when the
    // simulator steps in this same update.
    UpdateTerritoryDebug();
    simulator_->Update(dt);
    // Without a key registry showBounds is left alone, so a value set directly on the visualizer
    // holds.
    if (services_.debugKeys != nullptr)
        visualizer_->showBounds = services_.debugKeys->IsOn(kShowBoundsSwitch);
    // Renderer and overlay are given the same running time. It only adds up dt and is not set back
    // by a load or a change of territory.
    time_ += dt;
    visualizer_->Update(FrameTime{dt, time_, false});
    if (statusUI_)
        statusUI_->Update(FrameParams{dt, time_, false});
    if (services_.debugDraw != nullptr)
        services_.debugDraw->Update(dt);
}

void SpaceMapGame::Draw(RenderContext& context)
{
    // Sends out quads queued by earlier drawing before the map's renderer changes the batch's
    // states.
    if (context.quadBatch != nullptr)
        context.quadBatch->Flush();
    visualizer_->Draw(context);
    // Once a mission is asked for, the briefing and pointers give way to the boarding.
    if (statusUI_ && session_->pendingEncounter == nullptr) {
        // The renderer leaves its own states on the batch; the overlay is laid out in view units.
        if (context.quadBatch != nullptr) {
            context.quadBatch->Flush();
            context.quadBatch->Begin(Matrix4::Identity(), ToNumber(BlendMode::Alpha));
        }
        statusUI_->Draw(context);
        // The debug shapes next put the map's own projection on the batch: the overlay's quads go
        // out in view units before that.
        if (context.quadBatch != nullptr)
            context.quadBatch->Flush();
    }
    if (context.viewIndex == 0 && services_.debugDraw != nullptr) {
        // The shapes are in map units, so the view has to be the part of the map the camera shows
        // now, set anew on each draw.
        services_.debugDraw->SetView(world_->camera.visibleRect);
        services_.debugDraw->Render(context);
    }
    // Comes last so that the black also covers the overlay and the debug shapes. Unlike those
    // shapes it is drawn for every view.
    DrawFade(context);
}

void SpaceMapGame::DrawFade(RenderContext& context) const
{
    const float alpha = simulator_->GetFadeAlpha();
    const ScreenView* view = FindScreenView(context.viewIndex);
    if (alpha <= 0.0f || context.primitiveBatch == nullptr || view == nullptr)
        return;
    PrimitiveBatch& batch = *context.primitiveBatch;
    batch.Begin(ToNumber(BlendMode::Alpha), Matrix4::Identity());
    // Alpha is scaled to a byte with halves rounded away from zero: 0.5 gives 127.5 and so 128.
    // The cast expects an alpha of at most 1, which gives 255.
    batch.AddFilledRect(view->visibleArea,
                        PackedColor(0, 0, 0, static_cast<std::uint8_t>(std::lround(alpha * 255.0f))));
    batch.Flush();
}

// Builds one line of space-separated fields. A "-" takes the place of a missing territory or node,
// so the later fields keep their positions. Territory "A", an unnamed node 7 and a ship at (12.5,
// -3) give "map A 7 12.50 -3.00" and then the camera motion.
std::string SpaceMapGame::DumpLine() const
{
    const std::string territory = session_->persistent ? session_->persistent->CurrentTerritory : std::string();
    std::string node = "-";
    if (session_->persistent) {
        const SpaceMapNode* current = session_->spaceMap.FindNodeById(session_->persistent->CurrentNode);
        node = current != nullptr && !current->name.empty() ? current->name
                                                            : std::to_string(session_->persistent->CurrentNode);
    }
    const fpVector2 ship = GetPlayerShipPosition();
    char position[64];
    // snprintf stops at the buffer's 64 bytes, so extremely large coordinates are cut short
    // instead of written past the end.
    std::snprintf(position, sizeof position, "%.2f %.2f", ship.x, ship.y);
    return "map " + (territory.empty() ? std::string("-") : territory) + " " + node + " " + position + " " +
           std::to_string(world_->cameraMotion);
}

std::vector<std::string> SpaceMapGame::DumpViewLines() const
{
    std::vector<std::string> lines;
    const Camera2D& camera = world_->camera;
    const auto place = [](const fpVector2& at) {
        return std::to_string(std::lround(at.x)) + " " + std::to_string(std::lround(at.y));
    };
    if (const SpaceActor* ship = world_->playerShip) {
        const VisualSpaceActor* visual = visualizer_->FindActorVisual(ship->id);
        // The projection depends on depth, so the ship's own character supplies it. Zero is used
        // until the renderer has a visual with a character for this ship.
        const float depth = visual != nullptr && visual->character != nullptr ? visual->character->depth : 0.0f;
        lines.push_back("mapship " + place(visualizer_->ProjectToView(ship->position + ship->visualOffset, depth)));
    }
    // A camera tour holds the map's travel keys back until it ends.
    if (!world_->tourPoints.empty())
        lines.push_back("maptour " + std::to_string(world_->tourPoints.size()));
    for (const SpaceMapNode& node : session_->spaceMap.GetNodes()) {
        // Visuals are keyed by id, but ids need not be unique in the files. Comparing the node's
        // address gives the visual only to the node it was made for; another node with that id
        // counts as having none and is reported unlit.
        const auto found = visualizer_->nodeVisuals.find(static_cast<std::uint32_t>(node.id));
        const VisualSpaceMapNode* visual =
            found != visualizer_->nodeVisuals.end() && found->second->node == &node ? found->second.get() : nullptr;
        const fpVector2 at = visualizer_->NodeOnView(node);
        const fpRect& area = camera.viewport;
        // The left and top edges are inside, the right and bottom ones outside. The test uses
        // unrounded values: with a right edge at 1920, a node at 1919.6 is listed and printed as
        // 1920, while one at exactly 1920 is skipped.
        if (at.x < area.x || at.y < area.y || at.x >= area.Right() || at.y >= area.Bottom())
            continue;
        const bool lit = visual != nullptr && SpaceVisualizer::IsShown(*visual);
        // A lit, blocking node "Gate" at (400, 300) gives "mapnode Gate 400 300 1 blocking".
        lines.push_back("mapnode " + (node.name.empty() ? std::to_string(node.id) : node.name) + " " + place(at) +
                        (lit ? " 1" : " 0") + (node.blocking ? " blocking" : ""));
    }
    // The briefing, while it is drawn.
    if (statusUI_ && session_->pendingEncounter == nullptr) {
        // Uses the same condition as Draw, so the dump holds no briefing lines once an encounter
        // is pending.
        std::vector<std::string> briefing = statusUI_->Dump();
        lines.insert(lines.end(), briefing.begin(), briefing.end());
    }
    return lines;
}

} // namespace qrn
