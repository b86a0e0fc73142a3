#pragma once
// The battle member that gives every game object and physical object with a visual its animated
// rigid character and keeps it in step with the entity: placement, tint, grey-out, animation state,
// attachments, foot planting, talking, blinking and aim. Off-screen characters are not animated;
// they catch up in one update when they come back.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Containers/HashSetRH.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Framework/Code/Common/Effects/AnimationPlayer.h"
#include "Framework/Code/Common/Effects/RigidCharacter.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/PhysicalTexture.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Physics/IObjectCharacters.h"
#include "Game/Physics/UnitCharacterState.h"
#include "Game/Presentation/IngameEffects/IngameEffects.h"

namespace qrn {

class Actor;
class AnimationMarkerDefinition;
class AssetHandler;
class Entity;
class GameObject;
class PhysicalObject;
class PhysicsSimulator;
class World;
struct GraphNode;
struct VisualInfo;

// Footstep bookkeeping of one marker name on one character.
struct MarkerCounter
{
    std::string name;
    // Seconds; the counter is dropped when it reaches 0.
    float timer = 0.0f;
    std::int32_t hitCount = 0;
    const AnimationMarkerDefinition* definition = nullptr;
};

struct CharacterEntry
{
    std::shared_ptr<RigidCharacter> character;
    // Drawn bounds relative to the entity position plus its tile-map offset.
    fpRect localBounds{0.0f, 0.0f, 0.0f, 0.0f};
    // Drawn bounds of the last update.
    fpRect worldBounds{0.0f, 0.0f, 0.0f, 0.0f};
    double lastUpdateTime = 0.0;
    // Displayed grey-out, 0..1.
    float grayOutAmount = 0.0f;
    // A spawned child object, updated after its parent.
    bool isChild = false;
    // Bit 0: children are bound to the character.
    std::uint32_t flags = 0;
    std::optional<UnitCharacterState> unit;
    std::vector<MarkerCounter> markerCounters;
};

// Ground found under a point: world y (+infinity when none) and the surface normal.
struct GroundSample
{
    float y;
    fpVector2 normal;
};

// What the damage code tells the debris of a killed object about the hit.
struct CharacterDamageHit
{
    std::string shapeName;
    fpVector2 point;
    fpVector2 baseForce;
    fpVector2 forcePerDamage;
};

// What the simulator reaches above its own library; a hook left empty is skipped (or answers
// false, 0 or null).
struct RigidCharacterHooks
{
    // The dialogue box is open.
    std::function<bool()> isDialogueOpen;
    // The speaker of the World's first unfinished conversation step; 0 without one.
    std::function<std::uint32_t()> activeConversationSpeaker;
    // The texture of the path; one without a picture when it does not exist.
    std::function<Texture(const std::string&)> fetchTexture;
    // Spawns a physical object of the named definition at the point with the velocity.
    std::function<PhysicalObject*(const std::string&, const fpVector2&, const fpVector2&)> spawnPhysicalObject;
    // Queues force requests; not owned.
    PhysicsSimulator* physics = nullptr;
};

class RigidCharacterSimulator : public IObjectCharacters
{
public:
    RigidCharacterSimulator(AssetHandler* assets, World& world, RigidCharacterHooks hooks = {});
    ~RigidCharacterSimulator() override;
    RigidCharacterSimulator(const RigidCharacterSimulator&) = delete;
    RigidCharacterSimulator& operator=(const RigidCharacterSimulator&) = delete;

    // ---- Registration and the two passes of a step ----
    // Nonzero when an entry was made (for a unit: the result of its aim calibration).
    int AddCharacter(Entity& entity);
    void RemoveCharacter(Entity::ID id);
    RigidCharacter* FindCharacter(Entity::ID id) const;
    // The animation the object's character plays now: its innermost animation state's; empty
    // without a character or an animation machine.
    std::string GetCurrentAnimation(const GameObject& object) const;
    // Sets the input on the object's animation machine; false without a character or a machine,
    // or when the machine has no input of that name.
    bool SetCharacterInput(GameObject& object, const std::string& input);
    CharacterEntry* FindEntry(Entity::ID id);
    // Entities without a parent.
    void Update(const FrameTime& frame);
    // Spawned children, after their parents moved.
    void UpdateChildren(const FrameTime& frame);

    // ---- IObjectCharacters ----
    bool GetBoneTransform(Entity::ID id, const std::string& bone, BoneTransform& out, std::int32_t mask) const override;
    bool RayCastShapes(Entity::ID id, const fpVector2& start, const fpVector2& delta, CharacterRayHit& out,
                       std::int32_t mask) override;
    bool HasHitShapes(Entity::ID id) const override;

    // ---- Entries ----
    // Null for an empty or unknown character name, or without an asset cache.
    CharacterEntry* CreateEntry(Entity::ID id, const std::string& name);
    // The file of a character name: a name without an extension means its ".irc" file.
    static std::string CharacterFileName(const std::string& name);
    CharacterEntry* CreatePhysicalObjectEntry(PhysicalObject& object);
    // The same entity always picks the same set of every deck.
    void ApplyTextureDeck(const Entity& entity, CharacterEntry& entry, const VisualInfo& visual);
    // Culls against the view grown by kViewMargin; an entry that is updated gets all the time it missed.
    void UpdateEntry(CharacterEntry& entry, Entity::ID id, Entity::ID parent);
    // The catch-up time drives the character, the frame time its effects and marker timers.
    bool UpdateCharacter(const FrameTime& frame, float catchUp, Entity& entity, CharacterEntry& entry,
                         Entity::ID parent);
    void UpdateGrayOut(GameObject& object, CharacterEntry& entry, float catchUp);
    // The objects a player's shot in flight passes through.
    void RefreshIgnored();

    // ---- Animation states ----
    void UpdateAnimationMachine(CharacterEntry& entry, GameObject& object);
    void ApplyAnimationState(CharacterEntry& entry, GameObject& object);
    void PlayAimedCompound(CharacterEntry& entry, PlayMode mode, std::uint32_t compound,
                           AnimationPlayer::Request& request, const std::string& name);
    void PlayStartAnimation(CharacterEntry& entry, const std::string& name, bool playOnce);
    void RebuildAttachments(GameObject& object, CharacterEntry& entry);
    void OnAnimationMarker(mapped_const_string_ref name, Entity::ID id);
    void PlayMarkerSound(MarkerCounter& counter, Entity::ID id);

    // ---- Feet, talking, blinking and aim ----
    void InitFootPlanting(CharacterEntry& entry);
    static GroundSample GroundAtCell(const GraphNode& cell, std::int32_t flags, float x);
    GroundSample GroundUnderFoot(const Actor& unit, float x) const;
    // At most 0: how far the unit must be lifted so that no foot sinks into the ground.
    float GetFootLift(Actor& unit, const fpVector2& position, bool useRestFeet);
    void UpdateFootPlanting(CharacterEntry& entry, Actor& unit, float dt);
    void UpdateTalkHead(CharacterEntry& entry, Actor& unit, float dt);
    void InitBlink(CharacterEntry& entry);
    void UpdateBlink(CharacterEntry& entry, float dt);
    static void SetAimBlend(AnimationPlayer& compound, float angle);
    void ApplyAimAngle(Actor& unit, CharacterEntry& entry, std::uint32_t compound, float angle);
    // Fills the unit's aim table and aim height from its "Muzzle" over a sweep of angles.
    bool UpdateAim(Actor& unit);

    // ---- Hit shapes and debris ----
    // The new physical object, or null.
    PhysicalObject* DetachAttachment(GameObject& object, const std::string& name, const fpVector2& point,
                                     const fpVector2& force, bool knockOff);
    void SpawnBodyParts(GameObject& object, float damage, bool noPush, const CharacterDamageHit& hit);

    // ---- State ----
    // Null without an asset cache.
    IngameEffects* GetEffects() { return effects_.get(); }
    double GetClock() const { return clock_; }
    Entity::ID GetSpeaker() const { return speaker_; }
    float GetSpeakerLinger() const { return speakerLinger_; }
    bool IsIgnored(Entity::ID id) const { return ignored_.find(id.value) != ignored_.end(); }
    const std::string& GetIgnoredKind() const { return ignoredKind_; }
    const fpRect& GetViewRect() const { return view_; }

    // World units the view is grown by on every side before culling.
    static constexpr float kViewMargin = 60.0f;
    // Seconds the last speaker keeps talking after the dialogue box closed.
    static constexpr float kSpeakerLingerSeconds = 0.5f;

private:
    // The World's visible rectangle grown by kViewMargin.
    void UpdateView();

    AssetHandler* assets_;
    std::unique_ptr<IngameEffects> effects_;
    World* world_;
    RigidCharacterHooks hooks_;
    const FrameTime* frame_ = nullptr;
    double clock_ = 0.0;
    Entity::ID speaker_;
    float speakerLinger_ = 0.0f;
    HashMapRH<std::uint32_t, CharacterEntry> entries_{11};
    HashSetRH<std::uint32_t> ignored_{11};
    std::string ignoredKind_;
    fpRect view_{0.0f, 0.0f, 0.0f, 0.0f};
    // Marker names without a definition, each warned about once.
    std::unordered_set<std::string> warnedMarkers_;
};

// The position of the bone in a frame of local transforms, composed up its parent chain.
fpVector2 GetBoneRestPosition(const RigidCharacterDefinition& definition, const std::vector<fpMatrix43>& frame,
                              std::int32_t bone);
// The local transforms of every bone in the animation's first frame; empty without frames.
std::vector<fpMatrix43> GetFirstFrame(const RigidCharacterDefinition& definition, std::uint32_t animation);
// The hit shape's points through the posed transform of its bone.
void GetShapePolygon(const RigidCharacterDefinition::Shape& shape, const fpMatrix43& bone, std::vector<fpVector2>& out);
// The shape whose outline lies nearest the point (inside counts as negative distance); found when
// the definition has any shape.
std::pair<bool, std::int32_t> FindNearestShape(const RigidCharacter& character, const fpVector2& point);

} // namespace qrn
