// The renderer's state over time: node and ship visuals, the marks of missions and gates, the
// direction lines and the letterbox. Drawing is in SpaceVisualizerDraw.cpp.
#include "Game/Space/SpaceVisualizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "Framework/Code/Common/Core/Bounds.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/RectOps.h"
#include "Framework/Code/Common/Effects/ParticleEffect.h"
#include "Framework/Code/Common/Effects/ParticleManager.h"
#include "Framework/Code/Common/Graphics/Font.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/ShaderEffects.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/SpaceActorDefinition.h"
#include "Game/Definitions/Mission/SpaceCharacterDefinition.h"
#include "Game/Definitions/Mission/SpaceLocationDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Persistence/SpaceMapState.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"
#include "Game/Presentation/Visualizer/Visualizer.h"
#include "Game/Space/SpaceWorld.h"

namespace qrn {

namespace {

// Lines of a node whose neighbour lies more to the side than up or down start this far out.
constexpr float kSideLineOffset = 30.0f;
// A node's culling bounds grow by kMarginShare of the larger of this and its character's depth.
constexpr float kMinMargin = 60.0f;
constexpr float kMarginShare = 0.65f;

// Null without assets, and also when the texture cache is not a TextureHandler; FindTexture then
// hands out empty textures.
TextureHandler* TexturesOf(AssetHandler* assets)
{
    return assets != nullptr ? dynamic_cast<TextureHandler*>(assets->GetTextureCache()) : nullptr;
}

Texture FindTexture(TextureHandler* textures, const char* name)
{
    return textures != nullptr ? textures->FindTexture(name) : Texture{};
}

// Leaves the value alone when there are no settings or the name is not among them, so the caller's
// default stands.
void ReadFloatSetting(const char* name, float& value)
{
    const SettingsHandler* settings = SettingsHandler::GetInstance();
    if (settings != nullptr && settings->HasSetting(name))
        value = settings->GetFloat(name);
}

bool HasPicture(const Texture& texture)
{
    return texture.physical != nullptr;
}

// Encounters the map no longer knows count as none, as the graph loader treats them.
const EncounterDefinition* NodeEncounter(const SpaceMapNode& node)
{
    return node.encounter.empty() ? nullptr : EncounterDefinition::Find(node.encounter);
}

const SpaceCharacterDefinition* FindLook(const std::string& name)
{
    return name.empty() ? nullptr : SpaceCharacterDefinition::Find(name);
}

// The record is looked up by the shared location name, so encounters that share a location also
// share their progress. Null only when there is no session or no persistent data.
EncounterProgress* LocationRecord(GameSession* session, const EncounterDefinition& encounter)
{
    if (session == nullptr || session->persistent == nullptr)
        return nullptr;
    return &session->persistent->Encounters[encounter.SharedLocationName.str()];
}

void Extend(fpBox& box, const fpRect& rect)
{
    ExtendBounds(box, {rect.x, rect.y});
    ExtendBounds(box, {rect.x + rect.width, rect.y + rect.height});
}

void ExtendCentred(fpBox& box, const fpVector2& centre, float width, float height)
{
    Extend(box, fpRect(centre.x - width * 0.5f, centre.y - height * 0.5f, width, height));
}

// Called with a negated position, this turns a rectangle in map coordinates into one relative to
// that position.
fpRect Translated(const fpRect& rect, const fpVector2& by)
{
    return {rect.x + by.x, rect.y + by.y, rect.width, rect.height};
}

} // namespace

// A vertical sine swing around zero, in double precision so that a long running time does not make
// it jerky. With Speed 2, Max 10 and phase 0, a time of 0.785 gives a sine of about 1 and so an
// offset of about 10.
fpVector2 SpaceHoverOffset(const SpaceCharacterDefinition* look, double time, float phase)
{
    if (look == nullptr)
        return {};
    const double wave = std::sin(time * static_cast<double>(look->Hover.Speed) + static_cast<double>(phase));
    return {0.0f, look->Hover.Max * static_cast<float>(wave)};
}

SpaceVisualizer::SpaceVisualizer(SpaceWorld* world_, const SpaceVisualizerServices& services_)
    : world(world_), services(services_)
{
    connections.push_back(world->actorSpawned.Connect(this, &SpaceVisualizer::OnActorSpawned));
    connections.push_back(world->actorDestroyed.Connect(this, &SpaceVisualizer::OnActorDestroyed));
    if (world->session != nullptr) {
        // Both events only raise the dirty flag. The rebuild waits for the next update, so several
        // events in one frame cost one rebuild.
        connections.push_back(world->session->mapOpened.Connect(this, &SpaceVisualizer::MarkDirty));
        connections.push_back(world->session->mapViewReset.Connect(this, &SpaceVisualizer::MarkDirty));
    }
    // Without assets both stay null, and the visuals are then built without characters and
    // particle effects.
    if (services.assets != nullptr) {
        effects = std::make_unique<IngameEffects>(*services.assets, services.particleQualityLevel);
        particles = std::make_unique<ParticleManager>(services.assets, IngameEffects::kParticleFile,
                                                      services.particleQualityLevel);
    }
    letterbox = std::make_unique<Letterbox>();
    ReadFloatSetting(kLetterBoxingAspectRatio, letterbox->ratio);
    ReadFloatSetting(kLetterBoxingAspectRatioThick, letterbox->thickRatio);
    ReadFloatSetting(kLetterBoxingEaseTime, letterbox->easeTime);
    TextureHandler* textures = TexturesOf(services.assets);
    nodeFriendly = FindTexture(textures, kNodeFriendlyTexture);
    nodeHostile = FindTexture(textures, kNodeHostileTexture);
    nodeChallenge = FindTexture(textures, kNodeChallengeTexture);
    gate = FindTexture(textures, kGateTexture);
    edgeStrip = FindTexture(textures, kEdgeStripTexture);
    lineOverlay = FindTexture(textures, kLineOverlayTexture);
    repActive = FindTexture(textures, kRepActiveTexture);
    repPassive = FindTexture(textures, kRepPassiveTexture);
    strip_.resize(2);
}

// Releases what was created before its creators: the draw items, lines and visuals go before the
// particle manager and the ingame effects. The event connections are dropped last.
SpaceVisualizer::~SpaceVisualizer()
{
    drawItems.clear();
    repPassive = repActive = lineOverlay = edgeStrip = gate = nodeChallenge = nodeHostile = nodeFriendly = Texture{};
    fadingLines.clear();
    currentLines.clear();
    overlay.reset();
    nodeVisuals.clear();
    actorVisuals.clear();
    letterbox.reset();
    particles.reset();
    effects.reset();
    connections.clear();
}

void SpaceVisualizer::SetOverlay(std::unique_ptr<ColorTextureOverlay> effect)
{
    overlay = std::move(effect);
}

VisualSpaceActor* SpaceVisualizer::FindActorVisual(std::uint32_t id) const
{
    const auto found = actorVisuals.find(id);
    return found != actorVisuals.end() ? found->second.get() : nullptr;
}

void SpaceVisualizer::MarkDirty()
{
    dirty = true;
}

// Sets the target to null when there are no ingame effects, so callers must test it before use.
void SpaceVisualizer::SpawnCharacter(std::shared_ptr<HandledRigidCharacter>& out, const std::string& rigidCharacter)
{
    out = effects != nullptr ? effects->Spawn(rigidCharacter) : nullptr;
}

// An attached effect later follows the look's offset as well as the node; the others stay on the
// node and share only its hover. A missing particle manager or an unknown name adds nothing.
void SpaceVisualizer::AddNodeEffect(VisualSpaceMapNode& visual, const std::string& name, bool attached, float rotation)
{
    if (particles == nullptr)
        return;
    std::shared_ptr<ParticleEffect> effect = particles->CreateEffect(name);
    if (effect == nullptr)
        return;
    effect->SetRotation(rotation);
    visual.effects.push_back({std::move(effect), attached});
}

// Each visual keeps raw pointers to its node record and that record's position, so all of them are
// thrown away before new ones are made. The address and count of the node array are remembered for
// GraphReplaced to compare. Without a session the map simply has no visuals.
void SpaceVisualizer::RebuildNodeVisuals()
{
    dirty = false;
    nodeVisuals.clear();
    builtNodes_ = nullptr;
    builtCount_ = 0;
    if (world->session == nullptr)
        return;
    std::vector<SpaceMapNode>& nodes = world->session->spaceMap.GetNodes();
    builtNodes_ = nodes.data();
    builtCount_ = nodes.size();
    for (SpaceMapNode& node : nodes) {
        auto visual = std::make_shared<VisualSpaceMapNode>();
        nodeVisuals[static_cast<std::uint32_t>(node.id)] = visual;
        visual->node = &node;
        Random* random = GetGlobalRandom();
        // Scales a 32-bit draw to a fraction from 0 to 1 and then to a phase between 0 and pi, so
        // that nodes do not hover in step. A draw of 2147483648 gives 0.5, a phase of about 1.571.
        const double draw = random != nullptr ? static_cast<double>(random->NextUInt()) * 0x1p-32 : 0.0;
        visual->phase = static_cast<float>(draw * std::numbers::pi);
        visual->sprite.anchor = &node.position;
        visual->sprite.depth = kNodeDepth;
        visual->sprite.texture = nodeFriendly;
        const char* glow = kNodeGlow;
        if (const EncounterDefinition* encounter = NodeEncounter(node)) {
            visual->characterName = encounter->SpaceCharacter.str();
            // The challenge test comes first, so a challenge keeps its own texture whatever its
            // mission type is. Challenge and Tolva nodes share the hostile glow.
            if (encounter->IsChallenge) {
                visual->sprite.texture = nodeChallenge;
                glow = kHostileNodeGlow;
            } else if (encounter->MissionType == MissionType::Tolva) {
                visual->sprite.texture = nodeHostile;
                glow = kHostileNodeGlow;
            } else if (encounter->MissionType == MissionType::Bar) {
                // The ping marks a bar whose shared location has not been started; having no
                // record at all counts as not started.
                const EncounterProgress* record = LocationRecord(world->session, *encounter);
                if (record == nullptr || !record->Started)
                    AddNodeEffect(*visual, kMapPing, false, 0.0f);
            }
        } else if (!node.name.empty()) {
            // Only a node without a known encounter takes its look from the location table, and
            // only under its own name.
            if (const SpaceLocationDefinition* location = TableOf<SpaceLocationDefinition>().Find(node.name))
                visual->characterName = location->SpaceCharacter.str();
        }
        AddNodeEffect(*visual, glow, false, 0.0f);
        const SpaceCharacterDefinition* look = FindLook(visual->characterName);
        // A node without a look still has its sprite and glow; only the look's effects and the
        // character are left out.
        if (look == nullptr)
            continue;
        for (const SpaceCharacterEffect& entry : look->Effects)
            AddNodeEffect(*visual, entry.Name.str(), true, entry.Rotation);
        if (look->RigidCharacter.empty())
            continue;
        SpawnCharacter(visual->character, look->RigidCharacter.str());
        if (visual->character != nullptr) {
            visual->character->scale = look->Scale;
            visual->character->depth = look->Depth;
            visual->character->position = node.position + look->Offset;
        }
    }
}

// The visual is stored under the actor's id and points at the actor itself, so OnActorDestroyed
// must remove it before the actor is gone.
void SpaceVisualizer::OnActorSpawned(SpaceActor& actor)
{
    auto visual = std::make_shared<VisualSpaceActor>();
    visual->actor = &actor;
    if (actor.definition != nullptr)
        visual->characterName = actor.definition->SpaceCharacter.str();
    const SpaceCharacterDefinition* look = FindLook(visual->characterName);
    if (look != nullptr && !look->RigidCharacter.empty())
        SpawnCharacter(visual->character, look->RigidCharacter.str());
    // A character exists only when a look was found, so the look needs no test of its own here.
    if (visual->character != nullptr) {
        RigidCharacter& character = *visual->character;
        character.scale = look->Scale;
        character.depth = look->Depth;
        // A step of zero brings the character up to date with its new scale before it is measured.
        // The bounds are stored relative to its position, the form InView expects.
        character.Update(0.0f);
        visual->bounds = Translated(character.GetBounds(RigidCharacter::kEverything), fpVector2() - character.position);
    }
    actorVisuals[actor.id] = std::move(visual);
}

void SpaceVisualizer::OnActorDestroyed(SpaceActor& actor)
{
    actorVisuals.erase(actor.id);
}

// Detects a replaced graph by a new array address or a different node count, either of which means
// the visuals' pointers may be stale. With no visuals there is nothing to go stale, so the first
// build depends on the dirty flag.
bool SpaceVisualizer::GraphReplaced() const
{
    if (nodeVisuals.empty() || world->session == nullptr)
        return false;
    const std::vector<SpaceMapNode>& nodes = world->session->spaceMap.GetNodes();
    return nodes.data() != builtNodes_ || nodes.size() != builtCount_;
}

// Bounds are relative and are moved to the position before the test. With culling off everything
// counts as in view.
bool SpaceVisualizer::InView(const fpVector2& position, const fpRect& bounds, const fpRect& view) const
{
    return !culling || RectsOverlap(Translated(bounds, position), view);
}

// The rebuild has to come first, because everything after it follows the visuals' pointers into
// the node array. The last node is stored at the very end, so the comparison further down is with
// the previous update.
void SpaceVisualizer::Update(const FrameTime& timing)
{
    // A graph loaded without the reset event must not leave the visuals on the old records.
    if (dirty || GraphReplaced())
        RebuildNodeVisuals();
    time += timing.dt;
    const fpRect& view = world->camera.visibleRect;
    const SpaceActor* ship = world->playerShip;
    // The ship's node is the start of its current leg; -1 stands for no ship or no such node.
    const std::int32_t current = ship != nullptr && ship->legStart != nullptr ? ship->legStart->id : -1;

    for (auto& [id, visual] : nodeVisuals) {
        SpaceMapNode& node = *visual->node;
        // A node that is neither reachable nor marked by a quest is skipped entirely, so its
        // character and effects stand still.
        if (!node.reachable && !node.questPointer)
            continue;
        // The ship's node has its marks rebuilt on every update, even out of view, so changes
        // there show at once. Others are rebuilt only when marked dirty and otherwise updated only
        // in view, judged by the bounds of their last update.
        if (node.id == current || visual->marksDirty)
            UpdateNodeVisual(timing, *visual, true);
        else if (InView(node.position, visual->bounds, view))
            UpdateNodeVisual(timing, *visual, false);
    }

    for (auto& [id, actor] : world->actors) {
        const auto found = actorVisuals.find(id);
        if (found == actorVisuals.end())
            continue;
        VisualSpaceActor& visual = *found->second;
        visual.visible = InView(actor->position, visual.bounds, view);
        if (visual.visible)
            UpdateActorVisual(timing, visual);
    }

    // Leaving the node or a busy world hands the direction lines over to fade out and restarts the
    // delay, so new lines appear only after a fresh wait.
    if (current != lastNode || world->IsBusy()) {
        fadingLines.insert(fadingLines.end(), currentLines.begin(), currentLines.end());
        currentLines.clear();
        nodeTime = 0.0f;
    } else if (const auto found = nodeVisuals.find(static_cast<std::uint32_t>(current)); found != nodeVisuals.end()) {
        UpdateNodeLines(*found->second->node, timing);
    }
    UpdateFadingLines(timing);

    letterbox->Advance(world->IsBusy() ? 1u : 0u, timing.dt);
    lastNode = current;
}

// The position is set before the character advances, so this step already uses the new place:
// anchor, the look's offset and the hover. Without a look the last two are zero.
void SpaceVisualizer::UpdateCharacter(const fpVector2& anchor, HandledRigidCharacter& character,
                                      const SpaceCharacterDefinition* look, float phase, const FrameTime& timing)
{
    const fpVector2 offset = look != nullptr ? look->Offset : fpVector2();
    character.position = anchor + offset + SpaceHoverOffset(look, timing.time, phase);
    character.Update(timing.dt);
    if (effects != nullptr)
        effects->Update(character, fpVector2(), timing.dt, false);
}

// Advances the node's character and effects and measures afresh how much room they take. The box
// is relative to the node and starts at its centre, so the centre is inside even when nothing else
// is drawn.
void SpaceVisualizer::UpdateNodeVisual(const FrameTime& timing, VisualSpaceMapNode& visual, bool rebuild)
{
    SpaceMapNode& node = *visual.node;
    const SpaceCharacterDefinition* look = FindLook(visual.characterName);
    fpBox box = fpBox::Empty();
    ExtendBounds(box, fpVector2());
    float margin = kMinMargin;
    if (visual.character != nullptr) {
        UpdateCharacter(node.position, *visual.character, look, visual.phase, timing);
        const fpRect absolute = visual.character->GetBounds(RigidCharacter::kEverything);
        Extend(box, Translated(absolute, fpVector2() - node.position));
        margin = std::max(kMinMargin, visual.character->depth);
        // The node itself gets the character's bounds in map coordinates, unlike the visual's
        // bounds, which are relative and include marks, effects and margin.
        node.visualBounds = absolute;
    }
    if (HasPicture(visual.sprite.texture))
        ExtendCentred(box, fpVector2(), visual.sprite.texture.rect.width * visual.sprite.scale,
                      visual.sprite.texture.rect.height * visual.sprite.scale);
    // Marks are rebuilt before they are measured, so the new ones already count in this update's
    // bounds.
    if (rebuild) {
        RebuildNodeMarks(visual);
        visual.marksDirty = false;
    }
    for (const VisualQuad& quad : visual.quads)
        ExtendCentred(box, quad.offset, quad.texture.rect.width, quad.texture.rect.height);
    const fpVector2 hover = SpaceHoverOffset(look, timing.time, visual.phase);
    const fpVector2 attachedOffset = look != nullptr ? look->Offset : fpVector2();
    for (const VisualNodeEffect& entry : visual.effects) {
        ParticleEffect& effect = *entry.effect;
        effect.SetPosition(node.position + hover + (entry.attached ? attachedOffset : fpVector2()));
        effect.Update(timing.dt);
        // Empty bounds are left out, since their corners would distort the box.
        if (!effect.bounds.IsEmpty()) {
            ExtendBounds(box, fpVector2(effect.bounds.minX, effect.bounds.minY) - node.position);
            ExtendBounds(box, fpVector2(effect.bounds.maxX, effect.bounds.maxY) - node.position);
        }
    }
    if (visual.label != nullptr)
        Extend(box, Translated(visual.label->bounds, fpVector2() - node.position));
    const fpRect& viewport = world->viewport;
    // The vertical margin is the horizontal one divided by the viewport's aspect. With a margin of
    // 60 on 1920 by 1080, mx is 39 and my about 21.9. A viewport without height counts as square,
    // and one without width uses mx for both, which avoids dividing by zero.
    const float aspect = viewport.height > 0.0f ? viewport.width / viewport.height : 1.0f;
    const float mx = kMarginShare * margin;
    const float my = aspect > 0.0f ? mx / aspect : mx;
    visual.bounds =
        fpRect(box.minX - mx, box.minY - my, box.maxX - box.minX + 2.0f * mx, box.maxY - box.minY + 2.0f * my);
}

// Starts from nothing each time, so it can be repeated without piling up marks. A node without a
// look gets none, because every mark is placed by the look's positions.
void SpaceVisualizer::RebuildNodeMarks(VisualSpaceMapNode& visual)
{
    visual.quads.clear();
    visual.label.reset();
    const SpaceCharacterDefinition* look = FindLook(visual.characterName);
    if (look == nullptr)
        return;
    SpaceMapNode& node = *visual.node;
    // Marks take the character's depth when there is one, otherwise that of the node's sprite.
    const float depth = visual.character != nullptr ? visual.character->depth : kNodeDepth;
    const auto addQuad = [&](const Texture& texture, const fpVector2& offset) {
        VisualQuad quad;
        quad.texture = texture;
        quad.offset = offset;
        quad.anchor = &node.position;
        quad.depth = depth;
        visual.quads.push_back(quad);
    };
    const EncounterDefinition* encounter = NodeEncounter(node);
    if (encounter != nullptr && node.tolvaMission) {
        if (const EncounterProgress* record = LocationRecord(world->session, *encounter)) {
            // One mark for each reputation point on offer, the earned ones first: with 3 available
            // and 1 earned, one active mark is followed by two passive ones. Each starts a texture
            // width plus the spacing after the one before.
            for (std::int32_t i = 0; i < record->ReputationAvailable; ++i) {
                const Texture& texture = i < record->ReputationEarned ? repActive : repPassive;
                addQuad(texture, look->MissionInfoPosition +
                                     fpVector2(static_cast<float>(i) * (texture.rect.width + kMarkSpacing), 0.0f));
            }
        }
    }
    if (!node.gate)
        return;
    addQuad(gate, look->ReputationGatePosition);
    addQuad(repActive, look->ReputationIconPosition);
    // Without fonts the gate keeps its two pictures and only the number is missing.
    const Font* font = services.fonts != nullptr ? &services.fonts->GetFont(kGateFont) : nullptr;
    if (font == nullptr)
        return;
    // Quads follow the node through their anchor, while the label is laid out at a fixed map
    // position and has to be rebuilt to move.
    const fpVector2 at = node.position + look->ReputationIconPosition;
    visual.label = TextLayout::Create(std::to_string(node.requiredReputation), TexturesOf(services.assets), font,
                                      fpRect(at.x + 35.0f, at.y - 27.0f, 200.0f, 100.0f), 8);
}

void SpaceVisualizer::UpdateActorVisual(const FrameTime& timing, VisualSpaceActor& visual)
{
    if (visual.character == nullptr)
        return;
    const SpaceCharacterDefinition* look = FindLook(visual.characterName);
    const SpaceActor& actor = *visual.actor;
    HandledRigidCharacter& character = *visual.character;
    character.angle = actor.rotation;
    const fpVector2 scale = look != nullptr ? look->Scale : fpVector2(1.0f, 1.0f);
    // A negative horizontal scale mirrors the character when it heads left: a scale of 0.5 becomes
    // -0.5. A heading of exactly zero is not mirrored.
    character.scale = fpVector2(actor.heading.x < 0.0f ? -scale.x : scale.x, scale.y);
    const char* wanted = actor.moving ? "Move" : "Idle";
    // Play is requested only when the animation changes; asking on every update would keep
    // starting the loop again.
    if (visual.currentAnimation != wanted) {
        AnimationPlayer::Request request;
        request.layer = 0;
        request.name = wanted;
        request.mode = PlayMode::Loop;
        request.easing = EasingType::SmoothStep;
        request.start = 0.0f;
        request.rate = 1.0f;
        request.weight = 1.0f;
        character.player.Play(request);
        visual.currentAnimation = wanted;
    }
    UpdateCharacter(actor.position + actor.visualOffset, character, look, visual.phase, timing);
    visual.bounds = Translated(character.GetBounds(RigidCharacter::kEverything), fpVector2() - character.position);
}

// Works in stages over many updates: first the delay runs down, then the lines are created once,
// and from then on they are only advanced. If no line could be made, the list stays empty and the
// edges are tried again on the next update.
void SpaceVisualizer::UpdateNodeLines(SpaceMapNode& node, const FrameTime& timing)
{
    if (!node.reachable)
        return;
    if (nodeTime < kLineDelay) {
        // The delay counts only while the ship is not moving; without a ship it runs on.
        if (world->playerShip == nullptr || !world->playerShip->moving)
            nodeTime += timing.dt;
        return;
    }
    if (!currentLines.empty()) {
        for (const std::shared_ptr<ParticleEffect>& line : currentLines)
            line->Update(timing.dt);
        return;
    }
    if (particles == nullptr)
        return;
    SpaceMapState& map = world->session->spaceMap;
    for (const SpaceMapEdge& edge : map.CollectEdges(node.id)) {
        // An edge may name this node at either end, so the neighbour is the other one: at node 4,
        // the edge between 7 and 4 leads to 7.
        const SpaceMapNode* other = map.FindNodeById(edge.first == node.id ? edge.second : edge.first);
        // No line is drawn between two blocking nodes or to an unreachable one; a single blocking
        // end does not stop it.
        if (other == nullptr || (node.blocking && other->blocking) || !other->reachable)
            continue;
        const fpVector2 direction = (other->position - node.position).Normalized();
        std::shared_ptr<ParticleEffect> line = particles->CreateEffect(kDirectionLine);
        if (line == nullptr)
            continue;
        line->SetRotation(std::atan2(direction.y, direction.x));
        // Only mostly sideways lines are pushed out. A direction of (0.8, 0.6) starts 24 across
        // and 18 down the axes from the node, while (0.6, 0.8) starts at the node itself.
        const bool sideways = std::fabs(direction.x) > std::fabs(direction.y);
        line->SetPosition(sideways ? node.position + direction * kSideLineOffset : node.position);
        currentLines.push_back(std::move(line));
    }
}

// Lines are told to stop on every update but still advanced, so their remaining particles can run
// out. The list is emptied only when all of them have finished, so one that ends early stays until
// the last is done.
void SpaceVisualizer::UpdateFadingLines(const FrameTime& timing)
{
    bool finished = true;
    for (const std::shared_ptr<ParticleEffect>& line : fadingLines) {
        line->Update(timing.dt);
        line->SetStopped(true);
        finished = finished && line->IsFinished();
    }
    if (finished)
        fadingLines.clear();
}

} // namespace qrn
