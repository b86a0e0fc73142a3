#pragma once
// The battle as the level scripts see it: the script member and the interface its callbacks use,
// answered from the Simulator's World. Calls into members that do not exist yet answer as for a
// missing target. Also the Simulator's script port, so the level population and loading reach
// the script member through it.
#include <memory>

#include "Game/Battle/SimulatorPorts.h"
#include "Game/Script/IScriptBattle.h"
#include "Game/Script/ScriptSimulator.h"

namespace qrn {

class Simulator;
class World;

class SimulatorScriptBattle final : public IScriptBattle, public ScriptPort
{
public:
    explicit SimulatorScriptBattle(Simulator& simulator);
    ~SimulatorScriptBattle() override;

    ScriptSimulator& GetScriptSimulator() { return scripts_; }
    // The battle step's scripts place.
    void Update(float stepTime) { scripts_.Update(stepTime); }

    // ---- ScriptPort ----
    void BuildScriptSystem(TileMap& map) override;
    void BindCallbacks(TileMap& map) override;
    void InitPendingScripts() override;

    // ---- IScriptBattle ----
    std::vector<TileMap*> GetTileMaps() override;
    Entity* FindPlacedEntity(std::int32_t placementId, std::int32_t levelId, Entity::ID mapId) override;
    Entity* GetOrSpawnDefaultActor() override;
    DebugDraw& GetDebugDraw() override;
    // Debug switches have no registry yet, so the switch stays off.
    bool IsScriptDebugOn() const override { return false; }
    void ClearShapeOccupiedFlags() override;

    void ForceActivate(Entity::ID) override {}
    void SetEnabled(Entity::ID object, bool enabled, bool silent) override;
    void SetActivationBlock(Entity::ID, bool) override {}
    std::optional<std::int32_t> GetActivationCount(Entity::ID object) const override;

    void TriggerAlarm() override {}
    bool IsSessionModeIdle() const override { return false; }
    void EndTurn() override {}
    void AddToTurnOrder(Entity::ID) override {}
    std::int32_t GetRound() const override;

    bool HasUnfinishedStep() const override { return false; }
    void StartConversation(const std::string&) override {}
    bool IsConversationActive() const override { return false; }

    std::optional<bool> IsPlayerUnit(Entity::ID) const override { return std::nullopt; }
    void Recruit(Entity::ID) override {}
    bool HasRecruited(const std::string&) const override { return false; }
    void SetSkipIntroduction(Entity::ID) override {}

    std::optional<fpVector2> GetShapePosition(Entity::ID shape) const override;
    std::optional<bool> IsShapeOccupied(Entity::ID shape) const override;
    std::optional<iVector2> FindSpawnTile(Entity::ID, bool) const override { return std::nullopt; }
    ScriptSpawnKind GetSpawnKind(const std::string&) const override { return ScriptSpawnKind::None; }
    void SpawnGameObject(const std::string&, const fpVector2&) override {}
    std::optional<Entity::ID> SpawnActor(const std::string&, const fpVector2&) override { return std::nullopt; }
    void SpawnEffect(const std::string&, const fpVector2&) override {}
    void SetAlert(Entity::ID, bool) override {}
    void PlayAnimation(Entity::ID, const std::string&) override {}
    std::optional<fpVector2> GetEntityPosition(Entity::ID entity) const override;
    std::optional<fpRect> GetCollisionBox(Entity::ID entity) const override;
    std::optional<fpVector2> GetHitPoints(Entity::ID object) const override;

    void PlaceOnNode(Entity::ID, const fpVector2&) override {}
    void MoveUnitTo(Entity::ID, Entity::ID) override {}

    std::string Localize(const std::string&) const override { return {}; }
    void SpawnWorldText(const std::string&, const fpVector2&, const std::string&) override {}
    void ShowTutorial(const std::string&) override {}
    void ShowTutorialPopup(const std::string&) override {}
    void ShowTutorialAt(const std::string&, const fpVector2&) override {}
    void ShowButtonHint() override {}
    void ShowForceMoveHint(const std::string&, const fpVector2&) override {}
    void ShowPointer(const std::string&, const fpVector2&, const std::string&) override {}
    void ShowButtonPrompt(const std::string&, const std::string&) override {}
    void OpenCard(const std::string&) override {}
    bool IsCardOpen() const override { return false; }
    void ShowBanner(const std::string&, const std::string&, const std::string&) override {}
    void CompleteScriptObjective(const std::string&) override {}
    void PlaySound(const std::string&, const fpVector2&, float, float) override {}
    void SetMusicOverride(const std::string&) override {}

    std::int32_t GetScriptFreezeMode() const override { return 0; }
    void SetScriptFreezeMode(std::int32_t) override {}
    bool IsInputFrozen() const override { return false; }
    void SetForcedMoveTile(const iVector2&) override {}
    bool IsForcedMovePending() const override { return false; }
    std::optional<iVector2> GetForcedMoveTile() const override { return std::nullopt; }

    std::optional<bool> IsActiveUnitPlayers() const override;
    bool IsActiveUnitAiming() const override;
    std::optional<fpVector2> GetActiveUnitPosition() const override;
    float GetActiveUnitFacing() const override { return 1.0f; }
    std::optional<fpVector2> GetActiveUnitFocusPoint() const override { return std::nullopt; }
    bool ActiveUnitHasPendingOrder() const override { return false; }
    bool IsBattleSettled() const override { return true; }
    bool ActiveUnitCanAct() const override { return false; }
    std::string GetActiveUnitActionName() const override { return {}; }
    void DeselectActiveUnitAction() override {}
    void RefreshActiveUnitActionFlags() override {}
    void SetActionSuppressed(const std::string&, bool) override {}
    bool IsTouchOrMouse() const override { return false; }

    fpRect GetVisibleRect() const override;
    bool IsRevealedAt(const fpVector2&) const override { return true; }
    void PostCamera(const fpVector2&, float, EasingType, const std::string&) override {}
    std::optional<ScriptCameraStep> FindFrontCameraStep() const override { return std::nullopt; }
    void MarkFrontStepDone() override {}
    void SetKeepCamera() override {}
    ScriptCameraShake GetCameraShake() const override;
    void SetCameraShake(const ScriptCameraShake& shake) override;

private:
    World& GetWorld() const;

    Simulator& simulator_;
    ScriptSimulator scripts_{*this};
    // Used when no screen view has a debug drawing (tools, tests).
    std::unique_ptr<qrn::DebugDraw> ownDraw_;
};

} // namespace qrn
