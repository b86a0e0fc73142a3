#pragma once
// The battle as the level scripts see it: the script member and the interface its callbacks use,
// answered from the Simulator's World and its members (those only Init builds are reached when a
// callback needs them). Calls into members that do not exist yet answer as for a missing target.
// Also the Simulator's script port, so the level population and loading reach the script member.
#include <memory>

#include "Game/Battle/SimulatorPorts.h"
#include "Game/Script/IScriptBattle.h"
#include "Game/Script/ScriptSimulator.h"

namespace qrn {

class BattleHud;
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
    void ClearShapeOccupiedFlags() override;

    void ForceActivate(Entity::ID object) override;
    void SetEnabled(Entity::ID object, bool enabled, bool silent) override;
    void SetActivationBlock(Entity::ID object, bool block) override;
    std::optional<std::int32_t> GetActivationCount(Entity::ID object) const override;

    void TriggerAlarm() override;
    bool IsSessionModeIdle() const override;
    void EndTurn() override;
    void AddToTurnOrder(Entity::ID unit) override;
    std::int32_t GetRound() const override;

    bool HasUnfinishedStep() const override;
    void StartConversation(const std::string& name) override;
    bool IsConversationActive() const override;

    std::optional<bool> IsPlayerUnit(Entity::ID unit) const override;
    void Recruit(Entity::ID unit) override;
    bool HasRecruited(const std::string& name) const override;
    void SetSkipIntroduction(Entity::ID unit) override;

    std::optional<fpVector2> GetShapePosition(Entity::ID shape) const override;
    std::optional<bool> IsShapeOccupied(Entity::ID shape) const override;
    std::optional<iVector2> FindSpawnTile(Entity::ID shape, bool settle) const override;
    ScriptSpawnKind GetSpawnKind(const std::string& type) const override;
    void SpawnGameObject(const std::string& type, const fpVector2& position) override;
    std::optional<Entity::ID> SpawnActor(const std::string& type, const fpVector2& position) override;
    void SpawnEffect(const std::string& type, const fpVector2& position) override;
    void SetAlert(Entity::ID unit, bool alert) override;
    void PlayAnimation(Entity::ID object, const std::string& animation) override;
    std::optional<fpVector2> GetEntityPosition(Entity::ID entity) const override;
    std::optional<fpRect> GetCollisionBox(Entity::ID entity) const override;
    std::optional<fpVector2> GetHitPoints(Entity::ID object) const override;

    void PlaceOnNode(Entity::ID unit, const fpVector2& point) override;
    void MoveUnitTo(Entity::ID unit, Entity::ID destinationShape) override;

    std::string Localize(const std::string& key) const override;
    void SpawnWorldText(const std::string& definition, const fpVector2& position, const std::string& text) override;
    // The tutorial, HUD and pointer members are stand-ins: they record what was asked.
    void ShowTutorial(const std::string& name) override;
    void ShowTutorialPopup(const std::string& name) override;
    void ShowTutorialAt(const std::string& name, const fpVector2& position) override;
    void ShowButtonHint() override;
    void ShowForceMoveHint(const std::string& tutorial, const fpVector2& point) override;
    // The pointer member has no pointers yet.
    void ShowPointer(const std::string& key, const fpVector2& point, const std::string& definition) override;
    void ShowButtonPrompt(const std::string& action, const std::string& text) override;
    void OpenCard(const std::string& card) override;
    // Asks the user interface; without one a card closes at once.
    bool IsCardOpen() const override;
    void ShowBanner(const std::string& banner, const std::string& header, const std::string& text) override;
    void CompleteScriptObjective(const std::string& name) override;
    void PlaySound(const std::string& sound, const fpVector2& position, float volume, float pitch) override;
    void SetMusicOverride(const std::string& music) override;

    std::int32_t GetScriptFreezeMode() const override;
    void SetScriptFreezeMode(std::int32_t mode) override;
    bool IsInputFrozen() const override;
    void SetForcedMoveTile(const iVector2& tile) override;
    bool IsForcedMovePending() const override;
    std::optional<iVector2> GetForcedMoveTile() const override;

    std::optional<bool> IsActiveUnitPlayers() const override;
    bool IsActiveUnitAiming() const override;
    std::optional<fpVector2> GetActiveUnitPosition() const override;
    float GetActiveUnitFacing() const override;
    std::optional<fpVector2> GetActiveUnitFocusPoint() const override;
    bool ActiveUnitHasPendingOrder() const override;
    bool IsBattleSettled() const override;
    bool ActiveUnitCanAct() const override;
    std::string GetActiveUnitActionName() const override;
    void DeselectActiveUnitAction() override;
    void RefreshActiveUnitActionFlags() override;
    void SetActionSuppressed(const std::string& action, bool suppressed) override;
    // The device kind of the last input is the mouse and keyboard or the touch screen.
    bool IsTouchOrMouse() const override;

    fpRect GetVisibleRect() const override;
    bool IsRevealedAt(const fpVector2& position) const override;
    void PostCamera(const fpVector2& to, float duration, EasingType movement, const std::string& label) override;
    std::optional<ScriptCameraStep> FindFrontCameraStep() const override;
    void MarkFrontStepDone() override;
    void SetKeepCamera() override;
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
