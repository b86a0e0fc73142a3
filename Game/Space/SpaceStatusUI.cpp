/*
 * Keeps the status layer over the open map in step with the map's camera. Requests for pointers
 * and effects come in with map positions and are stored here; each update moves the effects
 * through the camera's view, removes the finished ones and drops pointers whose request flag is
 * down. Drawing goes from pointers and effects through the menu's own items to the title strip and
 * the briefing. The briefing's cancel and accept only forward to two callbacks, so closing and
 * interacting are decided elsewhere.
 */
#include "Game/Space/SpaceStatusUI.h"

#include <utility>

#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/QuadBatch.h"
#include "Framework/Code/Common/Graphics/RenderContext.h"
#include "Framework/Code/Common/Graphics/ViewProjection.h"
#include "Framework/Code/Common/Services/FrameParams.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/UI/MenuComponents.h"
#include "Framework/Code/Common/UI/UiDump.h"
#include "Game/Definitions/Mission/MenuDefinition.h"
#include "Game/Definitions/Mission/PointerDefinition.h"
#include "Game/Hud/HudMenuSettings.h"
#include "Game/Hud/Menus/EncounterDescriptionPanel.h"
#include "Game/Hud/Menus/MissionDescriptionScreen.h"
#include "Game/Hud/Menus/MissionHeader.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Space/SpaceWorld.h"
#include "Game/World/Pointer.h"

namespace qrn {
namespace {

// The blend of the effects drawn over the map, and the normal blend restored after them.
constexpr int32_t kEffectBlend = 6;
constexpr int32_t kNormalBlend = 1;

} // namespace

// The world must not be null, because the briefing map is built from a reference to it. Without
// components or their assets there is no particle manager, and SpawnEffect then adds nothing.
SpaceStatusUI::SpaceStatusUI(SpaceWorld* world_, MenuComponents* components_, TextureHandler* textures_,
                             const int32_t* particleQuality)
    : Menu(components_, kLayout, kRoot), world(world_), textures(textures_), briefingMap(*world_)
{
    briefing = std::make_shared<MissionDescriptionScreen>(world->session, components_,
                                                          MissionDescriptionScreen::kMapMode, &briefingMap);
    // Both lambdas test the request when the briefing calls them, not here, so the requests may be
    // filled after construction and an empty one does nothing.
    briefing->cancelCallback = [this] {
        if (closeRequested)
            closeRequested();
    };
    briefing->acceptCallback = [this] {
        if (interactRequested)
            interactRequested();
    };
    if (!HudMenuSettings().SpaceMapBriefingDynamic)
        header = std::make_shared<MissionHeader>(world->session, nullptr, components_);
    if (components_ != nullptr && components_->assets != nullptr)
        particles = std::make_unique<ParticleManager>(components_->assets, kEffects, particleQuality);
}

// Effects go before the particle manager that created them, and the briefing, whose lambdas
// capture this object, goes before the requests those lambdas read.
SpaceStatusUI::~SpaceStatusUI()
{
    screenEffects.clear();
    pointers.clear();
    particles.reset();
    header.reset();
    briefing.reset();
    closeRequested = nullptr;
    interactRequested = nullptr;
}

bool SpaceStatusUI::HandleInput(UserInput& input)
{
    // A closing menu swallows all input, so nothing reaches the briefing or the layers below.
    if (IsClosing())
        return true;
    if (briefing->HandleInput(input))
        return true;
    // The strip's answer is not used: the menu's own layout still gets the input afterwards.
    if (header)
        header->HandleInput(input);
    return Menu::HandleInput(input);
}

void SpaceStatusUI::Update(const FrameParams& params)
{
    LayoutToView();
    navigator->Update();
    MenuItem::Update(params);
    briefing->Update(params);
    if (header)
        header->Update(params);
    // The flag is read before the pointer's own update, and that earlier value decides whether it
    // stays. A pointer whose flag was already down still gets this last update before it is
    // erased.
    for (auto it = pointers.begin(); it != pointers.end();) {
        Pointer& pointer = *it->second;
        const bool requested = pointer.keepAlive;
        pointer.Update(params.step, params.runningTime);
        if (requested)
            ++it;
        else
            it = pointers.erase(it);
    }
    // The stored position is a map position, so it is transformed again on every update to keep
    // the effect pinned while the camera moves. After an erase the next entry slides into the same
    // index, which is why only the other branch advances.
    for (size_t i = 0; i < screenEffects.size();) {
        ParticleEffect& effect = *screenEffects[i].effect;
        effect.SetPosition(world->camera.view.TransformPoint(screenEffects[i].position));
        effect.Update(params.step);
        if (effect.IsFinished())
            screenEffects.erase(screenEffects.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void SpaceStatusUI::Draw(RenderContext& context)
{
    LayoutToView();
    // Pointers, effects and the menu's items belong to view 0 only; the title strip and the
    // briefing below are drawn for whichever view is passed in.
    if (context.viewIndex == 0) {
        if (textures != nullptr && context.quadBatch != nullptr)
            for (auto& [key, pointer] : pointers)
                pointer->Draw(*context.quadBatch, *textures);
        if (!screenEffects.empty() && context.quadBatch != nullptr) {
            QuadBatch& batch = *context.quadBatch;
            // Flushing before each change of blend sends the queued quads out under the blend they
            // were meant for. The identity matrix fits because the effects already sit at
            // transformed positions.
            batch.Flush();
            batch.Begin(Matrix4::Identity(), kEffectBlend);
            for (ScreenEffect& entry : screenEffects)
                entry.effect->Draw(batch, Matrix4::Identity());
            batch.Flush();
            batch.Begin(Matrix4::Identity(), kNormalBlend);
        }
        if (context.viewIndex == viewIndex) {
            LayoutToView();
            MenuItem::Draw(context);
        }
    }
    if (header)
        header->Draw(context);
    briefing->Draw(context);
}

std::vector<std::string> SpaceStatusUI::Dump() const
{
    std::vector<std::string> lines = briefing->Dump("briefing");
    if (header) {
        std::vector<std::string> strip = DumpUiTree(*header, "briefingheader");
        lines.insert(lines.end(), strip.begin(), strip.end());
    }
    return lines;
}

// Pointers are held by key, so a repeated request only refreshes the existing one and ignores a
// different pointer name. The sound is queued only on creation; after being dropped or cleared,
// the pointer plays it again.
void SpaceStatusUI::ShowPointer(const std::string& pointer, const std::string& key, const fpVector2& position)
{
    auto found = pointers.find(key);
    if (found == pointers.end()) {
        std::shared_ptr<const PointerDefinition> definition = PointerDefinition::GetShared(pointer);
        // The name comes from a quest's data and is asked for every frame: a misspelt one shows
        // nothing and is logged once, rather than ending the game.
        if (!definition) {
            // The set holds pointer names, not quest keys, so two quests with the same misspelt
            // name share one log line.
            if (unknownPointers.insert(pointer).second)
                LogLine(LogCategory::Definitions, LogHandler::LevelWarning,
                        "space map: quest '" + key + "' asks for pointer '" + pointer +
                            "', which is not a pointer of the definitions; it is not shown");
            return;
        }
        found = pointers.emplace(key, std::make_shared<Pointer>(std::move(definition))).first;
        const std::shared_ptr<Pointer>& held = found->second;
        GameSession* session = world->session;
        if (!held->definition->Sound.empty() && session != nullptr) {
            SoundRequest request;
            request.cue = held->definition->Sound;
            request.volume = 1.0f;
            request.pitch = 1.0f;
            request.nonPositional = true;
            session->soundRequests.push_back(request);
        }
    }
    const std::shared_ptr<Pointer>& held = found->second;
    // The pointer's area leaves out the title strip: a visible rectangle from y 0 with height 720
    // and a strip of 80 becomes y 80 with height 640.
    fpRect bounds = world->camera.visibleRect;
    if (header) {
        bounds.y += header->headerHeight;
        bounds.height -= header->headerHeight;
    }
    held->view = bounds;
    held->viewMatrix = world->camera.view;
    held->keepAlive = true;
    held->position = position;
}

void SpaceStatusUI::ClearPointers()
{
    pointers.clear();
}

void SpaceStatusUI::SpawnEffect(const std::string& effect, const fpVector2& position)
{
    std::shared_ptr<ParticleEffect> made = particles ? particles->CreateEffect(effect) : nullptr;
    if (!made)
        return;
    // Placed at once, so the effect is right even if it is drawn before the next update.
    made->SetPosition(world->camera.view.TransformPoint(position));
    screenEffects.push_back(ScreenEffect{std::move(made), position});
}

void SpaceStatusUI::RefreshBriefing()
{
    briefing->GetPanel().Rebuild(nullptr);
    if (header)
        header->GetPanel().Rebuild(nullptr);
}

} // namespace qrn
