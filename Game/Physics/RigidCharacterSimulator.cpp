/*
 * Keeps an animated character for game and physical objects and poses it as time passes.
 * AddCharacter creates the entry, applies textures and attachments and starts the animation.
 * Update moves the shared clock on and updates the entries that are not children; UpdateChildren
 * handles bound entities and relies on that clock and on the parents' tints being set. Both go
 * through UpdateEntry, which skips what is out of view and hands the time missed to
 * UpdateCharacter, where placement, tint, pose and bounds are worked out.
 */
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Presentation/IngameEffects/HandledRigidCharacter.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/Items/PhysicalObjectDefinition.h"
#include "Game/World/Actor.h"
#include "Game/World/PhysicalObject.h"
#include "Game/World/Projectile.h"
#include "Game/World/World.h"

namespace qrn {

namespace {

// Hovering objects bob by this many world units per unit of the wave.
constexpr float kHoverAmplitude = 60.0f;

// Strict overlap: touching edges do not count.
bool Overlaps(const fpRect& a, const fpRect& b)
{
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The body's angle when a body drives the entity, else the stored one.
float EntityAngle(const Entity& entity)
{
    return entity.body != nullptr && !entity.keepOwnPosition ? entity.body->GetAngle() : entity.angle;
}

// 1 at the end of a fade: the time left over the duration, eased by the timer's kind.
float FadeValue(const FadeTimer& fade)
{
    // No duration means no fade is set, which leaves the alpha as it is. Otherwise 1.5 of 2
    // seconds left give t = 0.75, and a kind past the known easings gives 0, fully transparent.
    if (fade.duration <= 0.0f)
        return 1.0f;
    const float t = std::clamp(fade.timeLeft / fade.duration, 0.0f, 1.0f);
    const auto kind = static_cast<std::int32_t>(fade.kind);
    return kind >= static_cast<std::int32_t>(kEasingTypeWords.size())
               ? 0.0f
               : EvaluateEasing(static_cast<EasingType>(kind), t);
}

Color4 Blend(const Color4& from, const Color4& to, float f)
{
    return {from.r + (to.r - from.r) * f, from.g + (to.g - from.g) * f, from.b + (to.b - from.b) * f,
            from.a + (to.a - from.a) * f};
}

// The texture path beside the character's file.
std::string BesideFile(const std::string& file, const std::string& name)
{
    const std::size_t slash = file.find_last_of("/\\");
    return slash == std::string::npos ? name : file.substr(0, slash + 1) + name;
}

// The next value of the private generator of texture decks.
std::uint32_t NextDeckValue(std::uint32_t& s, std::uint32_t& t)
{
    // Two multiply-with-carry steps, each keeping its carry in the upper 16 bits. Both states
    // change in place, so a deck's value depends on how many were drawn before it.
    s = 36969u * (s & 0xffffu) + (s >> 16);
    t = 18000u * (t & 0xffffu) + (t >> 16);
    return (s << 16) + t;
}

} // namespace

// Without assets effects_ stays null and CreateEntry makes no entry, which is what lets
// UpdateCharacter use effects_ unchecked.
RigidCharacterSimulator::RigidCharacterSimulator(AssetHandler* assets, World& world, RigidCharacterHooks hooks)
    : assets_(assets),
      effects_(assets != nullptr ? std::make_unique<IngameEffects>(*assets, hooks.particleQualityLevel) : nullptr),
      world_(&world), hooks_(std::move(hooks))
{}

RigidCharacterSimulator::~RigidCharacterSimulator()
{
    ignoredKind_.clear();
    ignored_.clear();
    entries_.clear();
    effects_.reset();
}

// Returns 0 for other entity types or when no character could be made. Attachment requests are set
// before RebuildAttachments runs, and textures and the start animation are in place before the
// first pose.
int RigidCharacterSimulator::AddCharacter(Entity& entity)
{
    CharacterEntry* entry = nullptr;
    if (entity.type == EntityType::GameObject) {
        auto& object = static_cast<GameObject&>(entity);
        const GameObjectDefinition& definition = object.GetDefinition();
        for (const AttachmentInfo& info : definition.Attachments) {
            VisualAttachment request;
            request.name = info.Name;
            request.bone = info.Bone;
            request.kind = info.Kind;
            request.drawBehindPart = info.DrawBehindPart;
            request.visual.RigidCharacter = info.Content;
            request.visual.Depth = info.Depth;
            object.SetAttachment(request);
        }
        const VisualInfo& visual = object.GetVisual();
        entry = CreateEntry(entity.id, visual.RigidCharacter.c_str());
        if (entry == nullptr)
            return 0;
        ApplyTextureDeck(entity, *entry, visual);
        Actor* unit = object.IsActor() ? static_cast<Actor*>(&object) : nullptr;
        if (unit != nullptr) {
            entry->unit = UnitCharacterState{};
            if (unit->GetActorDefinition().RotateBone.empty())
                entry->character->player.AddNestedPlayers();
        }
        RebuildAttachments(object, *entry);
        entry->character->depth = definition.Visuals.Depth;
        if (object.animationMachine != nullptr) {
            object.animationMachine->SetCondition("start");
            ApplyAnimationState(*entry, object);
        } else if (!definition.Visuals.SimpleAnimation.empty()) {
            PlayStartAnimation(*entry, definition.Visuals.SimpleAnimation.c_str(), definition.Visuals.PlayOnce);
        }
        // An actor ends here with UpdateAim's result and does not reach the UpdateCharacter call
        // below.
        if (unit != nullptr) {
            InitBlink(*entry);
            InitFootPlanting(*entry);
            return UpdateAim(*unit) ? 1 : 0;
        }
    } else if (entity.type == EntityType::PhysicalObject) {
        entry = CreatePhysicalObjectEntry(static_cast<PhysicalObject&>(entity));
        if (entry == nullptr)
            return 0;
    } else {
        return 0;
    }
    // Posed once before it is first drawn.
    UpdateCharacter(FrameTime{}, 0.0f, entity, *entry, Entity::ID());
    return 1;
}

void RigidCharacterSimulator::RemoveCharacter(Entity::ID id)
{
    entries_.erase(id.value);
}

RigidCharacter* RigidCharacterSimulator::FindCharacter(Entity::ID id) const
{
    const CharacterEntry* entry = entries_.find_value(id.value);
    return entry != nullptr ? entry->character.get() : nullptr;
}

// For brief use: adding or removing entries may invalidate the pointer, so fetch it again after a
// spawn.
CharacterEntry* RigidCharacterSimulator::FindEntry(Entity::ID id)
{
    return entries_.find_value(id.value);
}

std::string RigidCharacterSimulator::CharacterFileName(const std::string& name)
{
    return IngameEffects::CharacterFileName(name);
}

// Gives null for an empty name, missing effects_ or a failed spawn, and leaves entries_ as it was
// in those cases.
CharacterEntry* RigidCharacterSimulator::CreateEntry(Entity::ID id, const std::string& name)
{
    if (name.empty() || effects_ == nullptr)
        return nullptr;
    std::shared_ptr<RigidCharacter> character = effects_->Spawn(CharacterFileName(name));
    if (character == nullptr)
        return nullptr;
    CharacterEntry& entry = entries_[id.value];
    entry.character = std::move(character);
    // Starts at the current time; otherwise the first catchUp could span the whole clock.
    entry.lastUpdateTime = clock_;
    // Update passes over entries marked here and leaves them to UpdateChildren.
    entry.isChild = world_->entityBindings.find(static_cast<std::int32_t>(id.value)) != world_->entityBindings.end();
    // Captures the id instead of the entry, whose address may change as entries are added. The
    // simulator must outlive the callback.
    entry.character->player.markerCallback = [this, id](mapped_const_string_ref marker) {
        OnAnimationMarker(marker, id);
    };
    return &entry;
}

CharacterEntry* RigidCharacterSimulator::CreatePhysicalObjectEntry(PhysicalObject& object)
{
    const VisualInfo& visual = object.GetDefinition().Visuals;
    // The object's own name beats the definition's. DetachAttachment sets it only after the spawn
    // hook returns, so an entry made within that hook would use the definition's character.
    const char* name = !object.rigidCharacter.empty() ? object.rigidCharacter.c_str() : visual.RigidCharacter.c_str();
    CharacterEntry* entry = CreateEntry(object.id, name);
    if (entry == nullptr)
        return nullptr;
    entry->character->scale = visual.Scale;
    entry->character->depth = visual.Depth;
    if (!visual.SimpleAnimation.empty())
        PlayStartAnimation(*entry, visual.SimpleAnimation.c_str(), visual.PlayOnce);
    ApplyTextureDeck(object, *entry, visual);
    return entry;
}

// Picks one replacement set per deck. The draws depend on the entity's id and seed alone, so the
// same entity with the same decks gets the same choice each time. Empty decks draw no value.
void RigidCharacterSimulator::ApplyTextureDeck(const Entity& entity, CharacterEntry& entry, const VisualInfo& visual)
{
    RigidCharacter& character = *entry.character;
    std::uint32_t s = entity.id.value;
    std::uint32_t t = entity.seed;
    for (const TextureDeck& deck : visual.TextureDecks) {
        if (deck.empty())
            continue;
        const std::uint64_t v = NextDeckValue(s, t);
        // Scales a 32-bit draw to an index below the deck's size, with 64 bits so that the product
        // fits. With four sets a draw of 0xC0000000, three quarters of the range, gives 3.
        const TextureReplacementSet& chosen = deck[static_cast<std::size_t>((v * deck.size()) >> 32)];
        for (const TextureReplacement& replacement : chosen) {
            const std::string path = BesideFile(character.GetDefinition().GetName().str(), replacement.Texture.c_str());
            if (!hooks_.fetchTexture)
                continue;
            const Texture texture = hooks_.fetchTexture(path);
            if (texture.physical != nullptr)
                character.SetQuadTexture(replacement.Part.c_str(), texture);
        }
    }
}

void RigidCharacterSimulator::Update(const FrameTime& frame)
{
    clock_ += frame.dt;
    if (hooks_.isDialogueOpen && hooks_.isDialogueOpen()) {
        speaker_ = Entity::ID(hooks_.activeConversationSpeaker ? hooks_.activeConversationSpeaker() : 0u);
        speakerLinger_ = 0.0f;
    } else {
        // After a dialogue closes, the last speaker is kept until the counter reaches
        // kSpeakerLingerSeconds.
        if (speakerLinger_ < kSpeakerLingerSeconds)
            speakerLinger_ += frame.dt;
        if (speakerLinger_ >= kSpeakerLingerSeconds)
            speaker_ = Entity::ID();
    }
    // Must come before the entries are updated, as UpdateGrayOut reads the result.
    RefreshIgnored();
    UpdateView();
    frame_ = &frame;
    for (auto& [id, entry] : entries_) {
        if (!entry.isChild)
            UpdateEntry(entry, Entity::ID(id), Entity::ID());
    }
    frame_ = nullptr;
}

// Walks the bindings rather than isChild, as each child needs its target for the parent's tint.
// The clock is not advanced here.
void RigidCharacterSimulator::UpdateChildren(const FrameTime& frame)
{
    UpdateView();
    frame_ = &frame;
    for (const auto& [child, binding] : world_->entityBindings) {
        const Entity::ID id(static_cast<std::uint32_t>(child));
        if (CharacterEntry* entry = FindEntry(id))
            UpdateEntry(*entry, id, Entity::ID(static_cast<std::uint32_t>(binding.targetId)));
    }
    frame_ = nullptr;
}

void RigidCharacterSimulator::UpdateView()
{
    const fpRect& visible = world_->camera.visibleRect;
    view_ = {visible.x - kViewMargin, visible.y - kViewMargin, visible.width + 2.0f * kViewMargin,
             visible.height + 2.0f * kViewMargin};
}

bool RigidCharacterSimulator::GetBoneTransform(Entity::ID id, const std::string& bone, BoneTransform& out,
                                               std::int32_t mask) const
{
    const CharacterEntry* entry = entries_.find_value(id.value);
    return entry != nullptr && entry->character->FindBoneTransform(bone, out, static_cast<std::uint32_t>(mask));
}

void RigidCharacterSimulator::UpdateEntry(CharacterEntry& entry, Entity::ID id, Entity::ID parent)
{
    Entity* entity = world_->registry.Find(id);
    if (entity == nullptr)
        return;
    const auto& active = world_->activeEntityIds;
    // The world bounds are those of the last pose. The binary search needs activeEntityIds in
    // ascending order.
    bool visible = Overlaps(entry.worldBounds, view_) || std::binary_search(active.begin(), active.end(), id.value);
    if (!visible) {
        // An entity that moved while skipped has stale world bounds, so its local bounds are tried
        // at its present position; without this it could enter the view and stay unposed.
        const fpVector2 at = entity->GetPosition() + world_->GetTileMapOffset(*entity);
        const fpRect local = entry.localBounds;
        visible = Overlaps({at.x + local.x, at.y + local.y, local.width, local.height}, view_);
    }
    // Keeps a started animation running out of view, so its done event is not held back until the
    // object is seen.
    if (!visible && entity->type == EntityType::GameObject)
        visible = static_cast<const GameObject*>(entity)->animationStarted;
    if (!visible)
        return;
    // A skipped entry keeps its old lastUpdateTime, so after two seconds out of view it is
    // advanced by the full two seconds at once.
    const auto catchUp = static_cast<float>(clock_ - entry.lastUpdateTime);
    static const FrameTime kNoFrame;
    UpdateCharacter(frame_ != nullptr ? *frame_ : kNoFrame, catchUp, *entity, entry, parent);
    entry.lastUpdateTime = clock_;
}

// Works with two time steps: catchUp, which covers skipped frames, drives animation and graying,
// while frame.dt drives effects and marker timers. Returns false for other entity types, with the
// bounds untouched.
bool RigidCharacterSimulator::UpdateCharacter(const FrameTime& frame, float catchUp, Entity& entity,
                                              CharacterEntry& entry, Entity::ID parent)
{
    RigidCharacter& character = *entry.character;
    const fpVector2 baseOffset = world_->GetTileMapOffset(entity);
    float flash = 0.0f;
    for (const HitFlash& hit : world_->hitFlashes) {
        if (hit.entity == entity.id) {
            flash = hit.duration > 0.0f ? hit.timeLeft / hit.duration : 0.0f;
            break;
        }
    }
    Color4 tint = Blend(Color4::White(), Color4::Red(), flash);
    fpVector2 offset;
    if (entity.type == EntityType::GameObject) {
        auto& object = static_cast<GameObject&>(entity);
        Actor* unit = object.IsActor() ? static_cast<Actor*>(&object) : nullptr;
        if (object.animationMachine != nullptr)
            UpdateAnimationMachine(entry, object);
        UpdateGrayOut(object, entry, catchUp);
        const VisualInfo& visual = object.GetVisual();
        offset = visual.Offset;
        if (visual.HoverEffect) {
            // The id shifts the phase, so objects do not bob in step. As the sine runs from -1 to
            // 1, the lift goes from 0.25 * 60 = 15 to 0.55 * 60 = 33 units.
            const double wave = std::sin(clock_ * 0.9 + static_cast<double>(entity.id.value));
            offset.y -= (static_cast<float>(wave) * 0.15f + 0.4f) * kHoverAmplitude;
        }
        for (const HitShake& shake : world_->hitShakes) {
            if (shake.entity == entity.id) {
                offset += shake.offset;
                break;
            }
        }
        tint = Blend(tint, Color4::Black(), entry.grayOutAmount);
        tint.a *= object.fade.duration > 0.0f ? FadeValue(object.fade) : 1.0f;
        if (object.fadeOutLevel > 0.0f)
            tint.a *= 1.0f - object.fadeOutLevel;
        // Reads the tint from the parent's last update, so the parent has to be updated first for
        // both to match within a frame.
        if (const CharacterEntry* parentEntry = parent.IsValid() ? entries_.find_value(parent.value) : nullptr)
            tint = tint * parentEntry->character->tint;
        // Angle and scale are assigned afresh each time, which lets the direction below add to one
        // and multiply the other without building up.
        character.position = entity.GetPosition() + baseOffset + offset;
        character.angle = visual.Rotation;
        character.scale = visual.Scale;
        character.tint = tint;
        const fpVector2 facing = object.direction;
        switch (object.GetDefinition().DirectionMode) {
        case DirectionMode::Rotate: {
            // atan2 gives -180 to 180 degrees; negative results move up a full turn, so facing (0,
            // -1) becomes 270.
            float angle = std::atan2(facing.y, facing.x);
            if (angle < 0.0f)
                angle += kTwoPi;
            character.angle += angle;
            break;
        }
        case DirectionMode::FlipX:
            character.scale.x *= facing.x >= 0.0f ? 1.0f : -1.0f;
            break;
        default:
            break;
        }
        if (object.attachmentsChanged)
            RebuildAttachments(object, entry);
        if (unit != nullptr)
            UpdateTalkHead(entry, *unit, catchUp);
        // Sampled before the update to catch the change: done is sent when the base layer ends,
        // not again in each later frame.
        const bool finishedBefore = character.player.IsBaseLayerDone();
        character.Update(catchUp);
        effects_->Update(character, baseOffset, frame.dt, false);
        if (!finishedBefore && character.player.IsBaseLayerDone())
            object.PlayAnimation("done");
        for (MarkerCounter& counter : entry.markerCounters)
            counter.timer -= frame.dt;
        std::erase_if(entry.markerCounters, [](const MarkerCounter& counter) { return counter.timer <= 0.0f; });
        if (unit != nullptr) {
            UpdateFootPlanting(entry, *unit, catchUp);
            UpdateBlink(entry, catchUp);
        }
    } else if (entity.type == EntityType::PhysicalObject) {
        auto& object = static_cast<PhysicalObject&>(entity);
        const VisualInfo& visual = object.GetDefinition().Visuals;
        offset = visual.Offset;
        tint.a *= FadeValue(object.fade);
        character.position = entity.GetPosition() + baseOffset + offset;
        character.angle = visual.Rotation + EntityAngle(entity);
        // A negative x scale, as DetachAttachment sets for mirrored parts, carries through to the
        // character.
        character.scale = {object.scale.x * visual.Scale.x, visual.Scale.y * object.scale.y};
        character.tint = tint;
        character.Update(catchUp);
        effects_->Update(character, baseOffset, frame.dt, false);
    } else {
        return false;
    }
    entry.worldBounds = effects_->GetBoundsRect(character);
    entry.localBounds = entry.worldBounds;
    // Takes out the placement but keeps the visual offset, since UpdateEntry adds just the
    // entity's position and tile offset. With the entity at x 200, an offset of 10 and bounds from
    // 190, 190 + 10 - 210 gives -10.
    entry.localBounds.x += offset.x - character.position.x;
    entry.localBounds.y += offset.y - character.position.y;
    return true;
}

void RigidCharacterSimulator::UpdateGrayOut(GameObject& object, CharacterEntry& entry, float catchUp)
{
    const Constants& constants = Constants::GetDefault();
    float target = object.grayedOutAmount;
    const bool busy = object.IsActor() && static_cast<const Actor&>(object).busy;
    if (!busy) {
        // An id match grays any object that is not busy; a match by definition name spares the
        // active actor.
        if (IsIgnored(object.id)) {
            target = constants.GrayedOutAmountIgnored;
        } else if (!ignoredKind_.empty() && ignoredKind_ == object.GetDefinition().Name.c_str() &&
                   static_cast<Entity*>(world_->GetActiveActor()) != &object) {
            target = constants.GrayedOutAmountIgnored;
        }
    }
    const float step = constants.GrayedOutFadeSpeed * catchUp;
    float& amount = entry.grayOutAmount;
    // Stops at the target instead of passing it: towards 0.5 with a step of 0.1, 0.2 becomes 0.3
    // and 0.45 becomes 0.5.
    amount = amount < target ? std::min(amount + step, target) : std::max(amount - step, target);
}

// Rebuilds both from the registry's projectiles. While the player faction is not active they stay
// empty, so ignored objects fade back to their own amount.
void RigidCharacterSimulator::RefreshIgnored()
{
    ignored_.clear();
    ignoredKind_.clear();
    if (!world_->IsPlayerFactionActive())
        return;
    for (const auto& [id, entity] : world_->registry.View(EntityType::Projectile)) {
        const auto& projectile = static_cast<const Projectile&>(*entity);
        for (const Entity::ID ignored : projectile.ignoredEntities)
            ignored_.insert(ignored.value);
        // Ids add up over the projectiles, but there is room for one definition name: the last
        // non-empty one wins.
        if (!projectile.ignoredDefinition.empty())
            ignoredKind_ = projectile.ignoredDefinition;
    }
}

} // namespace qrn
