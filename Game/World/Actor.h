#pragma once
// A unit of the battle: a game object of kind 1 with the state the turn, action, AI, modifier,
// perk and movement code keep on it. The flags and values named only by their place belong to
// that code; they keep their types, first values and places in the saved block.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Containers/HashSetRH.h"
#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Game/Actions/Action.h"
#include "Game/Definitions/Battle/ActorDefinition.h"
#include "Game/Rules/PerkData.h"
#include "Game/World/AIOrder.h"
#include "Game/World/AimTable.h"
#include "Game/World/GameObject.h"
#include "Game/World/Locomotion.h"
#include "Game/World/ModifierInstance.h"

namespace qrn {

class AIDefinition;
class ModifierDefinition;
class WeaponDefinition;

class Actor : public GameObject
{
public:
    static constexpr std::uint32_t kBlockVersion = 3;

    explicit Actor(std::shared_ptr<const ActorDefinition> definition);
    ~Actor() override;

    void Write(OutputArchive& archive) const override;
    void Read(InputArchive& archive) override;

    const ActorDefinition& GetActorDefinition() const;
    // The current action's definition name; "" without one.
    mapped_const_string_ref GetCurrentActionName() const;
    // The override when set, else the unit's own weapon; null when the name has no definition.
    const WeaponDefinition* GetWeaponDefinition() const;
    // The "Weapon" attachment from the weapon in hand (whose definition must exist) and the "Hat"
    // attachment from a known hat; each is removed first.
    void UpdateEquipmentVisuals();

    bool IsInCombat() const override { return isCombatant; }
    // The first node of the path being walked, else the tile the unit stands on.
    iVector2 GetTargetTile() const override;

    // ---- Movement queries ----
    // The animation lock holds while the character's current animation is a landing, a jump or a
    // hit, and while the wait timer runs.
    void UpdateBlockingAnimation(std::string_view currentAnimation);
    // On a ladder link.
    bool IsOnVerticalStep() const;
    // On a drop, a climb back up or an air link.
    bool IsOnAirborneStep() const;
    // A melee target is at hand, or the AI has chosen a melee order.
    bool IsMeleeReady() const;
    // Sets the character's "Walk" input through `setInput`, which answers false when the character
    // has none; true when it was set.
    bool StartWalkAnimation(const std::function<bool(const std::string&)>& setInput);

    std::array<std::int32_t, 8> workingValues{};
    Locomotion locomotion;
    // Flag group 1: the saved ones by name, then the working ones (two start set).
    bool weaponRaised = false;
    bool charging = false;
    bool hasPerformedAnyAction = false; // the acted flag
    bool aimFlag = false;
    // Not saved: the shooting action's aim state as the aim icon shows it.
    bool aiming = false;
    bool aimClear = false;
    bool aimSuppressed = false;
    bool aimBlocked = false;
    bool targetFlag = false;
    bool stanceFlag = false;
    bool inCover = false;
    bool turnDone = false;
    bool busy = false;
    bool lateFlag = false;
    std::array<bool, 10> workingFlags{true, true};
    // Not saved: ends a performing action at once (finish-now, a dropped shot, an ability's abort);
    // cleared with the acted flag.
    bool abortAction = false;
    // Not saved: walked this turn; stationary actions are then unavailable.
    bool moved = false;
    // Not saved: the free-fire action holds effects at the muzzle back while it runs.
    bool muzzleEffectsSuspended = false;
    // Not saved: the player's side has seen the unit since the fog was last reset.
    bool seenByPlayer = false;
    float aimAngle = 0.0f;
    std::array<float, 2> aimValues{};
    // Not saved: the character's aim calibration fills it at registration and on a weapon change.
    AimTable aimTable;
    std::int32_t aimTarget = 0;
    std::int32_t shotCount = 0; // shots of the current free-fire action
    float aimScale = 1.0f;
    std::string workingText;
    std::vector<std::int32_t> workingIds;
    IDType<Entity> chargeEffectId;
    std::int32_t actionPoints = 0;
    float movementLeft = 0.0f;
    unordered_map<std::int32_t, std::int32_t> workingMap;
    unordered_map<std::string, std::vector<ModifierInstance>> modifiers;
    unordered_map<std::int32_t, std::int32_t> workingMap2;
    mapped_const_string_ref hat;
    // Seconds the camera stays on the unit after a pickup; not saved.
    float cameraLinger = 0.0f;
    mapped_const_string_ref weapon;
    mapped_const_string_ref weaponOverride;
    std::int32_t actionPhase = 0; // 0 none, 1 selected, 2 performing
    std::vector<ActionPtr> actions;
    ActionPtr currentAction;
    std::vector<std::shared_ptr<PerkData>> perks;
    unordered_map<std::int32_t, std::int32_t> cooldowns; // action key to turns
    // Action keys whose cooldown reached 0 at the last turn start of the unit's faction.
    std::vector<std::int32_t> expiredActions;
    unordered_map<std::int32_t, std::int32_t> useCounts; // action key to uses this mission
    // Flag group 2: a conversation was started with the unit by the activate action; a once-per-
    // encounter conversation is then not offered again. Saved, so a loaded game keeps it; the end of
    // an evacuation clears it.
    bool talkedTo = false;
    std::vector<std::int32_t> workingRecord;
    std::array<float, 2> workingFloats{0.0f, 1.0f};
    std::int32_t workingIndex = -1;
    // Flag group 3.
    bool isCombatant = false;
    bool blockAlert = false;
    // Handled once as newly alerted (introduced by the camera unless it skips the intro); saved, so a
    // loaded battle does not introduce its enemies again.
    bool introduced = false;
    bool skipIntro = false;
    // An event action killed the unit ("KillAll"): it died to no one's hit and was removed rather
    // than killed. Both are set together and saved with the unit.
    bool killedByEvent = false;
    bool removedByEvent = false;
    HashSetRH<std::int32_t> idSet{0, 0.9f};
    std::array<std::int32_t, 3> values{};
    std::vector<std::pair<std::int32_t, std::int32_t>> pairList;
    std::unordered_set<mapped_const_string_ref> nameSet;
    std::array<std::int64_t, 4> workingWide{};
    std::int32_t workingCount = 0;
    // Not saved; kept by the melee and AI turn code, read by the movement code. The melee targets
    // are the enemies on the six side tiles.
    std::vector<std::int32_t> meleeTargets;
    std::int32_t aiTurnState = 0; // 0 new activation, 1 planning, 2 an order is chosen
    AIOrder aiOrder;

    // ---- Not saved: the unit turn's working state ----
    // Cover and adjacency must be re-evaluated; also set when the action selection changes.
    bool refresh = false;
    // The action bar shows a cancel button for the unit.
    bool showCancel = false;
    // Crouched on guard: counts as covered on both sides until its faction's next turn.
    bool guarding = false;
    // Got its extra action after a charge this activation.
    bool postCharge = false;
    // Knows that it is in a fight.
    bool alerted = false;
    // Turns its aim toward `targetAimAngle`.
    bool aimTurning = false;
    float targetAimAngle = 0.0f;
    // Seconds to hold after the activation ends.
    float endDelay = 0.0f;
    // The trajectory preview entity of the aim part.
    IDType<Entity> aimPreviewId;
    // Aiming while a fire action is selected: the point the aim follows and its drag, the steered
    // angle and the offset that decays into it, the charge angle, the AI's hold before firing.
    fpVector2 aimPoint;
    fpVector2 aimDragOffset;
    bool aimPointPlaced = false;
    // The aim gizmo's size at the aim point, and its "active" look (the aim is live).
    float aimGizmoScale = 1.0f;
    bool aimActive = false;
    bool aimDragging = false;
    // The angle the input steers; `aimAngle` is the shown one (offset and sway added), which shots take.
    float steeredAimAngle = 0.0f;
    float aimOffset = 0.0f;
    float chargeAngle = 0.0f;
    float aimHoldTimer = 0.0f;
    float aimInputHold = 0.0f;
    bool poseWait = false;
    bool muzzleClear = true;
    bool fireRequest = false;
    bool aiAimSet = false;
    std::int32_t ammo = 0;
    // The attack in progress: its shots and projectiles and its damage (the split's remainders
    // are beside the combat fields below).
    std::int32_t shotsOfAttack = 0;
    std::int32_t attackProjectiles = 0;
    std::int32_t attackFired = 0;
    std::int32_t attackDamage = 0;
    // A projectile of the attack carried nothing and was not fired.
    bool shotDropped = false;
    // Enemies the unit's AI knows of; its recent tiles, newest first; the last order's target.
    HashSetRH<std::int32_t> knownTargets{0, 0.9f};
    std::vector<iVector2> lastPositions;
    IDType<Entity> lastTargetId;
    // Action names the unit may not use (event actions add them).
    std::unordered_set<mapped_const_string_ref> disabledActionNames;
    // From the modifiers' change sets: the allowed action types and the bonus damages.
    std::vector<std::string> actionTypeFilter;
    std::vector<DamageInfo> bonusDamageDefault;
    std::vector<DamageInfo> bonusDamageMelee;
    // The text key of each bonus damage's source (modifier, perk or item), index for index.
    std::vector<mapped_const_string_ref> bonusDamageDefaultSources;
    std::vector<mapped_const_string_ref> bonusDamageMeleeSources;
    bool immuneToTargeting = false;
    // A shot knocked its hat off in this battle.
    bool hatLost = false;
    // Walking to the evacuation point.
    bool evacuating = false;
    // Has spoken a conversation line.
    bool spoken = false;
    // The tactics camera marks objects it is showing; such a unit is no melee target.
    bool cameraMarked = false;
    // Damage taken since the last mend at the start of an activation.
    std::int32_t damageSinceMend = 0;
    // Gone from sight while a teleport moves it; the vanish amount (0 to 1) is drawn.
    bool vanished = false;
    float vanishAmount = 0.0f;
    // A teleport step for the unit is posted and has not moved it yet.
    bool teleporting = false;
    // The bark waiting to be spoken, seconds until it is, and the world text of the last one.
    std::string barkEvent;
    float barkTimer = 0.0f;
    IDType<Entity> barkTextId;
    // Not saved: the spare points of a shot's damage and crit split, and how many of them the
    // damage previews of the shot have handed out.
    std::int32_t damageRemainder = 0;
    std::int32_t damageRemainderUsed = 0;
    std::int32_t critRemainder = 0;
    std::int32_t critRemainderUsed = 0;

    // The first action of that definition name, or none.
    ActionPtr FindAction(std::string_view name) const;
    bool HasAction(std::string_view name) const { return FindAction(name) != nullptr; }
    // The composed definition, and the game object's definition with it.
    void SetActorDefinition(std::shared_ptr<const ActorDefinition> definition);
    // Hit points from the composed definition.
    void ResetHitPoints();
    // The ammunition of a full load.
    std::int32_t GetMaxAmmo() const;
    // The unit has an instance of the modifier.
    bool HasModifier(const std::string& name) const;
    // The first instance of the modifier, or none.
    const ModifierInstance* FindModifier(const std::string& name) const;
    // Some active modifier instance has the flag set.
    bool HasModifierFlag(bool ModifierDefinition::*flag) const;
    bool IsMoveOrActionDisabled() const;
    bool IsActionDisabled() const;
    bool IsCoverDisabled() const;

    // ---- Aim and attack (ActorAim.cpp) ----
    // The AI definition the unit's "AI" names, else the built-in default.
    const AIDefinition& GetAIDefinition() const;
    // Mirrored (pi - a) while a "flip_x" unit faces left; wrapped into [0, 2pi).
    float GetFacingAimAngle(float angle) const;
    fpVector2 GetMuzzlePosition() const;
    // The aim angle whose muzzle line from a unit standing at `unitPosition` passes through `point`;
    // the correction never carries it across a vertical.
    static float GetAimAngleThroughPoint(const fpVector2& point, const fpVector2& unitPosition, const AimTable& table);
    // Turns the current aim angle toward the wanted one by `dt` seconds; true once it is reached.
    bool TurnAimToward(float dt);
    // A world angle as a front angle in [-pi/2, pi/2] and the facing (+1 or -1) it needs; a unit that
    // turns a bone to aim keeps its facing and takes the wrapped angle.
    static std::pair<float, float> SplitAimAngle(float angle, const Actor& unit);
    // The damage record of an attack ("Default" is the weapon's); the default record without one.
    DamageInfo GetAttackDamage(std::string_view attackName) const;
    bool AppliesDamageBonuses() const;
    // The attack's damage with the unit's damage modifiers added when bonuses apply.
    DamageInfo GetModifiedAttackDamage(std::string_view attackName) const;

private:
    std::shared_ptr<const ActorDefinition> m_actorDefinition;
};

} // namespace qrn
