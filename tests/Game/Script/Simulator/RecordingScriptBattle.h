/*
 * Implements IScriptBattle in memory, so that script nodes can run without a real battle. A test
 * fills the answer fields, lets a node act, then compares the log, whose lines keep the order of
 * the calls. Most commands only add a line and leave the answers alone, so the test must change
 * the matching field itself to show a result. The exceptions are the freeze mode, the forced move
 * tile and the camera shake, which are stored and logged, and the occupied flags and default
 * actor, which change without a log line.
 */
#pragma once
// A battle for the script callbacks: every call that changes the battle is logged as one line,
// and every question is answered from a public field the test sets.
#include <algorithm>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "Framework/Code/Common/Engine/DebugDraw.h"
#include "Game/Script/IScriptBattle.h"

namespace qrn::test {

// A target with only an id.
struct PlainEntity : Entity
{
    // The id is assigned in the body because the base constructor takes only the type.
    explicit PlainEntity(std::uint32_t id_) : Entity(EntityType::GameObject) { id = Entity::ID(id_); }
};

// Entity and tile map pointers are borrowed: nothing here deletes them, so the test must keep the
// objects alive while they are in use.
class RecordingScriptBattle : public IScriptBattle
{
public:
    std::vector<std::string> log;

    // Answers.
    std::vector<TileMap*> tileMaps;
    // Keyed by placement id, level id and map id, in that order; a key that is absent answers
    // null.
    std::map<std::tuple<std::int32_t, std::int32_t, std::uint32_t>, Entity*> placed;
    Entity* defaultActor = nullptr;
    // Becomes the default actor on the first ask when there is none; null: none can be made.
    Entity* spawnableDefaultActor = nullptr;
    // Counts real spawns only: asking again when an actor exists leaves it unchanged.
    std::int32_t defaultActorSpawns = 0;
    qrn::DebugDraw draw{nullptr, nullptr};
    // An absent id answers with no value, which differs from a stored count of 0.
    std::map<std::uint32_t, std::int32_t> activationCounts;
    std::int32_t round = 0;
    bool sessionIdle = true;
    bool unfinishedStep = false;
    bool conversationActive = false;
    // An absent id answers with no value, so a node can tell a non-unit from a unit that is not
    // the player's.
    std::map<std::uint32_t, bool> units; // id -> is the player's
    std::vector<std::string> recruited;
    std::map<std::uint32_t, fpVector2> shapes;
    // Read only for ids that are also in shapes.
    std::map<std::uint32_t, bool> occupied;
    std::optional<iVector2> spawnTile;
    std::map<std::string, ScriptSpawnKind> spawnKinds;
    // When empty, SpawnActor still logs its line but returns no id.
    std::optional<Entity::ID> spawnedUnit;
    std::map<std::uint32_t, fpVector2> positions;
    std::map<std::uint32_t, fpRect> boxes;
    std::map<std::uint32_t, fpVector2> hitPoints;
    bool cardOpen = false;
    std::int32_t freezeMode = 0;
    bool inputFrozen = false;
    // Independent of the tile: setting a forced move does not raise it, so the test clears it to
    // say the move is over.
    bool forcedMovePending = true;
    std::optional<iVector2> forcedMoveTile;
    // Empty means there is no active unit, which also withholds activeUnitPosition.
    std::optional<bool> activeUnitPlayers;
    bool aiming = false;
    fpVector2 activeUnitPosition;
    float facing = 1.0f;
    std::optional<fpVector2> focusPoint;
    bool pendingOrder = false;
    bool settled = true;
    bool canAct = true;
    std::string currentAction;
    bool touchOrMouse = false;
    fpRect visibleRect;
    bool revealed = true;
    // MarkFrontStepDone only logs, so the test has to update or clear the step itself.
    std::optional<ScriptCameraStep> cameraStep;
    ScriptCameraShake shake;

    // Joins the parts with single spaces. Bools print as 1 or 0, so SetEnabled(7, true, false)
    // gives "SetEnabled 7 1 0", and strings are not quoted, so an empty one still leaves its
    // separator behind.
    template <class... Parts>
    void Log(const Parts&... parts)
    {
        std::ostringstream line;
        // Empty for the first part only; the fold below switches it to a space after each part it
        // writes.
        const char* separator = "";
        ((line << separator << parts, separator = " "), ...);
        log.push_back(line.str());
    }
    // Has no spaces, so a point stays one word in a log line: x 3 and y 4 give "(3,4)".
    static std::string Point(const fpVector2& p)
    {
        std::ostringstream text;
        text << "(" << p.x << "," << p.y << ")";
        return text.str();
    }
    // Returns a copy of the stored value, or nothing when the key is absent.
    template <class Map, class Key>
    static auto Find(const Map& map, const Key& key) -> std::optional<typename Map::mapped_type>
    {
        // operator[] would insert missing keys and cannot be called on a const map.
        const auto found = map.find(key);
        if (found == map.end())
            return std::nullopt;
        return found->second;
    }

    std::vector<TileMap*> GetTileMaps() override { return tileMaps; }
    Entity* FindPlacedEntity(std::int32_t placementId, std::int32_t levelId, Entity::ID mapId) override
    {
        // A missing key and a stored null pointer both come out as null.
        return Find(placed, std::tuple{placementId, levelId, mapId.value}).value_or(nullptr);
    }
    Entity* GetOrSpawnDefaultActor() override
    {
        // With an actor already set, the spawnable one is ignored. Otherwise it is adopted once,
        // and later calls return the same pointer.
        if (defaultActor == nullptr && spawnableDefaultActor != nullptr) {
            defaultActor = spawnableDefaultActor;
            ++defaultActorSpawns;
        }
        return defaultActor;
    }
    qrn::DebugDraw& GetDebugDraw() override { return draw; }
    // Empties the map but leaves shapes alone, so known shapes then answer false rather than
    // nothing.
    void ClearShapeOccupiedFlags() override { occupied.clear(); }

    // Does not raise activationCounts; a test that wants the activation to be noticed changes the
    // count itself.
    void ForceActivate(Entity::ID object) override { Log("ForceActivate", object.value); }
    void SetEnabled(Entity::ID object, bool enabled, bool silent) override
    {
        Log("SetEnabled", object.value, enabled, silent);
    }
    void SetActivationBlock(Entity::ID object, bool block) override { Log("SetActivationBlock", object.value, block); }
    std::optional<std::int32_t> GetActivationCount(Entity::ID object) const override
    {
        return Find(activationCounts, object.value);
    }
    void TriggerAlarm() override { Log("TriggerAlarm"); }
    bool IsSessionModeIdle() const override { return sessionIdle; }
    void EndTurn() override { Log("EndTurn"); }
    void AddToTurnOrder(Entity::ID unit) override { Log("AddToTurnOrder", unit.value); }
    std::int32_t GetRound() const override { return round; }
    bool HasUnfinishedStep() const override { return unfinishedStep; }
    // Does not set conversationActive, so the test decides when the conversation is seen to run
    // and to end.
    void StartConversation(const std::string& name) override { Log("StartConversation", name); }
    bool IsConversationActive() const override { return conversationActive; }
    std::optional<bool> IsPlayerUnit(Entity::ID unit) const override { return Find(units, unit.value); }
    // Does not add to recruited, which HasRecruited searches by name rather than by id.
    void Recruit(Entity::ID unit) override { Log("Recruit", unit.value); }
    bool HasRecruited(const std::string& name) const override
    {
        return std::find(recruited.begin(), recruited.end(), name) != recruited.end();
    }
    void SetSkipIntroduction(Entity::ID unit) override { Log("SetSkipIntroduction", unit.value); }
    std::optional<fpVector2> GetShapePosition(Entity::ID shape) const override { return Find(shapes, shape.value); }
    std::optional<bool> IsShapeOccupied(Entity::ID shape) const override
    {
        // Shapes decides whether the id is known at all: an id found only in occupied still
        // answers nothing, and one found only in shapes answers false.
        if (shapes.count(shape.value) == 0)
            return std::nullopt;
        return Find(occupied, shape.value).value_or(false);
    }
    // Both arguments are ignored: any shape gets the same tile, or none.
    std::optional<iVector2> FindSpawnTile(Entity::ID, bool) const override { return spawnTile; }
    ScriptSpawnKind GetSpawnKind(const std::string& type) const override
    {
        return Find(spawnKinds, type).value_or(ScriptSpawnKind::None);
    }
    void SpawnGameObject(const std::string& type, const fpVector2& p) override
    {
        Log("SpawnGameObject", type, Point(p));
    }
    std::optional<Entity::ID> SpawnActor(const std::string& type, const fpVector2& p) override
    {
        // Logged before the answer is known, so a failed spawn leaves a line too.
        Log("SpawnActor", type, Point(p));
        return spawnedUnit;
    }
    void SpawnEffect(const std::string& type, const fpVector2& p) override { Log("SpawnEffect", type, Point(p)); }
    void SetAlert(Entity::ID unit, bool alert) override { Log("SetAlert", unit.value, alert); }
    void PlayAnimation(Entity::ID object, const std::string& animation) override
    {
        Log("PlayAnimation", object.value, animation);
    }
    std::optional<fpVector2> GetEntityPosition(Entity::ID entity) const override
    {
        return Find(positions, entity.value);
    }
    std::optional<fpRect> GetCollisionBox(Entity::ID entity) const override { return Find(boxes, entity.value); }
    std::optional<fpVector2> GetHitPoints(Entity::ID object) const override { return Find(hitPoints, object.value); }
    void PlaceOnNode(Entity::ID unit, const fpVector2& p) override { Log("PlaceOnNode", unit.value, Point(p)); }
    void MoveUnitTo(Entity::ID unit, Entity::ID shape) override { Log("MoveUnitTo", unit.value, shape.value); }
    // The brackets show in the log that a text went through localization: "key" becomes "<key>".
    std::string Localize(const std::string& key) const override { return "<" + key + ">"; }
    void SpawnWorldText(const std::string& definition, const fpVector2& p, const std::string& text) override
    {
        Log("SpawnWorldText", definition, Point(p), text);
    }
    void ShowTutorial(const std::string& name) override { Log("ShowTutorial", name); }
    void ShowTutorialPopup(const std::string& name) override { Log("ShowTutorialPopup", name); }
    void ShowTutorialAt(const std::string& name, const fpVector2& p) override { Log("ShowTutorialAt", name, Point(p)); }
    void ShowButtonHint() override { Log("ShowButtonHint"); }
    void ShowForceMoveHint(const std::string& tutorial, const fpVector2& p) override
    {
        Log("ShowForceMoveHint", tutorial, Point(p));
    }
    void ShowPointer(const std::string& key, const fpVector2& p, const std::string& definition) override
    {
        Log("ShowPointer", key, Point(p), definition);
    }
    void ShowButtonPrompt(const std::string& action, const std::string& text) override
    {
        Log("ShowButtonPrompt", action, text);
    }
    // Leaves cardOpen as it is; the test opens and closes the card through that field.
    void OpenCard(const std::string& card) override { Log("OpenCard", card); }
    bool IsCardOpen() const override { return cardOpen; }
    void ShowBanner(const std::string& banner, const std::string& header, const std::string& text) override
    {
        Log("ShowBanner", banner, header, text);
    }
    void CompleteScriptObjective(const std::string& name) override { Log("CompleteScriptObjective", name); }
    void PlaySound(const std::string& sound, const fpVector2& p, float volume, float pitch) override
    {
        Log("PlaySound", sound, Point(p), volume, pitch);
    }
    void SetMusicOverride(const std::string& music) override { Log("SetMusicOverride", music); }
    std::int32_t GetScriptFreezeMode() const override { return freezeMode; }
    void SetScriptFreezeMode(std::int32_t mode) override
    {
        // Stored so that a later read sees the new mode. inputFrozen is a separate answer and does
        // not follow it.
        freezeMode = mode;
        Log("SetScriptFreezeMode", mode);
    }
    bool IsInputFrozen() const override { return inputFrozen; }
    void SetForcedMoveTile(const iVector2& tile) override
    {
        forcedMoveTile = tile;
        // The tile is written as two words, "SetForcedMoveTile 3 4", not in the bracketed form
        // used for points.
        Log("SetForcedMoveTile", tile.x, tile.y);
    }
    bool IsForcedMovePending() const override { return forcedMovePending; }
    std::optional<iVector2> GetForcedMoveTile() const override { return forcedMoveTile; }
    std::optional<bool> IsActiveUnitPlayers() const override { return activeUnitPlayers; }
    bool IsActiveUnitAiming() const override { return aiming; }
    std::optional<fpVector2> GetActiveUnitPosition() const override
    {
        // Tied to activeUnitPlayers so that the two answers agree on whether a unit is active; a
        // value of false still counts as active.
        return activeUnitPlayers.has_value() ? std::optional(activeUnitPosition) : std::nullopt;
    }
    float GetActiveUnitFacing() const override { return facing; }
    std::optional<fpVector2> GetActiveUnitFocusPoint() const override { return focusPoint; }
    bool ActiveUnitHasPendingOrder() const override { return pendingOrder; }
    bool IsBattleSettled() const override { return settled; }
    bool ActiveUnitCanAct() const override { return canAct; }
    std::string GetActiveUnitActionName() const override { return currentAction; }
    void DeselectActiveUnitAction() override { Log("DeselectActiveUnitAction"); }
    void RefreshActiveUnitActionFlags() override { Log("RefreshActiveUnitActionFlags"); }
    void SetActionSuppressed(const std::string& action, bool suppressed) override
    {
        Log("SetActionSuppressed", action, suppressed);
    }
    bool IsTouchOrMouse() const override { return touchOrMouse; }
    fpRect GetVisibleRect() const override { return visibleRect; }
    // The point is ignored, so one flag answers for the whole map.
    bool IsRevealedAt(const fpVector2&) const override { return revealed; }
    // The easing is not logged, so a test cannot check it through this line.
    void PostCamera(const fpVector2& to, float duration, EasingType, const std::string& label) override
    {
        Log("PostCamera", Point(to), duration, label);
    }
    std::optional<ScriptCameraStep> FindFrontCameraStep() const override { return cameraStep; }
    void MarkFrontStepDone() override { Log("MarkFrontStepDone"); }
    void SetKeepCamera() override { Log("SetKeepCamera"); }
    ScriptCameraShake GetCameraShake() const override { return shake; }
    void SetCameraShake(const ScriptCameraShake& s) override
    {
        // The whole struct is kept, so a node that reads the shake back on its next update
        // continues from what it wrote.
        shake = s;
        Log("SetCameraShake", s.totalTime, s.timeLeft, s.strength);
    }
};

} // namespace qrn::test
