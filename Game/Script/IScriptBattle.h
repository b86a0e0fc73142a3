#pragma once
// What the level scripts ask of the battle. The script member's callbacks reach every battle part
// through this one interface, so the callbacks can be driven by a recording fake in tests.
// Entities are named by id; a query about an id that names no entity of the asked kind answers
// as for a missing target (nullopt, false or nothing done).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Easing.h"
#include "Framework/Code/Common/Core/Geometry.h"
#include "Game/World/Entity.h"

namespace qrn {

class DebugDraw;
class TileMap;

// What a spawn "Type" names, in the order the definition tables are asked.
enum class ScriptSpawnKind : std::int32_t
{
    None = 0,
    GameObject = 1,
    Actor = 2,
    Effect = 3,
};

// A step of the battle's sequence queue as the camera nodes read it; times in seconds.
struct ScriptCameraStep
{
    float linger = 0.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    fpVector2 from;
};

struct ScriptCameraShake
{
    EasingType easing = EasingType::Linear;
    float totalTime = 0.0f; // s
    float timeLeft = 0.0f;  // s
    float strength = 0.0f;
};

class IScriptBattle
{
public:
    virtual ~IScriptBattle();

    // ---- Graph building ----
    // The World's tile maps, in their container's order.
    virtual std::vector<TileMap*> GetTileMaps() = 0;
    // The entity placed by the placement with this level-file id on the map; null when none.
    virtual Entity* FindPlacedEntity(std::int32_t placementId, std::int32_t levelId, Entity::ID mapId) = 0;
    // Spawns the default unit when there is none; null when it cannot be made.
    virtual Entity* GetOrSpawnDefaultActor() = 0;
    virtual DebugDraw& GetDebugDraw() = 0;
    // The physics step sets these every step; they are cleared after the graphs ran.
    virtual void ClearShapeOccupiedFlags() = 0;

    // ---- Interaction ----
    // Activates the object as if used, without the usual conditions.
    virtual void ForceActivate(Entity::ID object) = 0;
    virtual void SetEnabled(Entity::ID object, bool enabled, bool silent) = 0;
    virtual void SetActivationBlock(Entity::ID object, bool block) = 0;
    virtual std::optional<std::int32_t> GetActivationCount(Entity::ID object) const = 0;

    // ---- Turns ----
    // Posts the alarm when the World has one that is not raised yet.
    virtual void TriggerAlarm() = 0;
    virtual bool IsSessionModeIdle() const = 0;
    virtual void EndTurn() = 0;
    virtual void AddToTurnOrder(Entity::ID unit) = 0;
    virtual std::int32_t GetRound() const = 0;

    // ---- Sequence queue and conversation ----
    virtual bool HasUnfinishedStep() const = 0;
    virtual void StartConversation(const std::string& name) = 0;
    virtual bool IsConversationActive() const = 0;

    // ---- Crew ----
    // nullopt when the id names no unit; else whether it is one of the player's units.
    virtual std::optional<bool> IsPlayerUnit(Entity::ID unit) const = 0;
    virtual void Recruit(Entity::ID unit) = 0;
    virtual bool HasRecruited(const std::string& name) const = 0;
    virtual void SetSkipIntroduction(Entity::ID unit) = 0;

    // ---- Entities and spawning ----
    virtual std::optional<fpVector2> GetShapePosition(Entity::ID shape) const = 0;
    virtual std::optional<bool> IsShapeOccupied(Entity::ID shape) const = 0;
    // The world tile of the graph node a spawn at the shape stands on; nullopt without one.
    virtual std::optional<iVector2> FindSpawnTile(Entity::ID shape, bool settle) const = 0;
    virtual ScriptSpawnKind GetSpawnKind(const std::string& type) const = 0;
    virtual void SpawnGameObject(const std::string& type, const fpVector2& position) = 0;
    // The id of the spawned unit; nullopt when no unit resulted.
    virtual std::optional<Entity::ID> SpawnActor(const std::string& type, const fpVector2& position) = 0;
    virtual void SpawnEffect(const std::string& type, const fpVector2& position) = 0;
    virtual void SetAlert(Entity::ID unit, bool alert) = 0;
    virtual void PlayAnimation(Entity::ID object, const std::string& animation) = 0;
    // Position and collision box of any entity; nullopt when there is none.
    virtual std::optional<fpVector2> GetEntityPosition(Entity::ID entity) const = 0;
    virtual std::optional<fpRect> GetCollisionBox(Entity::ID entity) const = 0;
    // Hit points and the definition's maximum; nullopt when the object is gone.
    virtual std::optional<fpVector2> GetHitPoints(Entity::ID object) const = 0;

    // ---- Locomotion ----
    virtual void PlaceOnNode(Entity::ID unit, const fpVector2& point) = 0;
    virtual void MoveUnitTo(Entity::ID unit, Entity::ID destinationShape) = 0;

    // ---- Text, tutorial, pointer, HUD, mission ----
    virtual std::string Localize(const std::string& key) const = 0;
    virtual void SpawnWorldText(const std::string& definition, const fpVector2& position, const std::string& text) = 0;
    virtual void ShowTutorial(const std::string& name) = 0;
    virtual void ShowTutorialPopup(const std::string& name) = 0;
    virtual void ShowTutorialAt(const std::string& name, const fpVector2& position) = 0;
    virtual void ShowButtonHint() = 0;
    virtual void ShowForceMoveHint(const std::string& tutorial, const fpVector2& point) = 0;
    virtual void ShowPointer(const std::string& key, const fpVector2& point, const std::string& definition) = 0;
    virtual void ShowButtonPrompt(const std::string& action, const std::string& text) = 0;
    virtual void OpenCard(const std::string& card) = 0;
    virtual bool IsCardOpen() const = 0;
    virtual void ShowBanner(const std::string& banner, const std::string& header, const std::string& text) = 0;
    virtual void CompleteScriptObjective(const std::string& name) = 0;
    virtual void PlaySound(const std::string& sound, const fpVector2& position, float volume, float pitch) = 0;
    virtual void SetMusicOverride(const std::string& music) = 0;

    // ---- Input freeze and forced move ----
    virtual std::int32_t GetScriptFreezeMode() const = 0;
    // Sets the mode; a change restarts the countdown after which the modes combine.
    virtual void SetScriptFreezeMode(std::int32_t mode) = 0;
    virtual bool IsInputFrozen() const = 0;
    virtual void SetForcedMoveTile(const iVector2& tile) = 0;
    // False once the player's unit reached the forced-move tile.
    virtual bool IsForcedMovePending() const = 0;
    virtual std::optional<iVector2> GetForcedMoveTile() const = 0;

    // ---- Active unit ----
    // nullopt without an active unit; else whether it belongs to the player's faction.
    virtual std::optional<bool> IsActiveUnitPlayers() const = 0;
    virtual bool IsActiveUnitAiming() const = 0;
    virtual std::optional<fpVector2> GetActiveUnitPosition() const = 0;
    virtual float GetActiveUnitFacing() const = 0;
    virtual std::optional<fpVector2> GetActiveUnitFocusPoint() const = 0;
    virtual bool ActiveUnitHasPendingOrder() const = 0;
    virtual bool IsBattleSettled() const = 0;
    virtual bool ActiveUnitCanAct() const = 0;
    virtual std::string GetActiveUnitActionName() const = 0;
    virtual void DeselectActiveUnitAction() = 0;
    virtual void RefreshActiveUnitActionFlags() = 0;
    virtual void SetActionSuppressed(const std::string& action, bool suppressed) = 0;
    virtual bool IsTouchOrMouse() const = 0;

    // ---- Camera ----
    virtual fpRect GetVisibleRect() const = 0;
    // Whether the tile under the point is revealed; true where no map or node answers.
    virtual bool IsRevealedAt(const fpVector2& position) const = 0;
    virtual void PostCamera(const fpVector2& to, float duration, EasingType movement, const std::string& label) = 0;
    // The first unfinished step when it is a camera step.
    virtual std::optional<ScriptCameraStep> FindFrontCameraStep() const = 0;
    virtual void MarkFrontStepDone() = 0;
    virtual void SetKeepCamera() = 0;
    virtual ScriptCameraShake GetCameraShake() const = 0;
    virtual void SetCameraShake(const ScriptCameraShake& shake) = 0;
};

} // namespace qrn
