#pragma once
// The battle-side state of one running game: the entity index and its queues, turn order,
// encounter and alarm state, objectives and the smaller records the battle members share. It has
// almost no behaviour of its own: the battle members change it, the queries below answer
// questions about it.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/Color.h"
#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Framework/Code/Common/Graphics/Camera2D.h"
#include "Game/Definitions/Battle/GameObjectTypes.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Persistence/QuestLog.h"
#include "Game/Physics/PhysicsWorld.h"
#include "Game/Rules/TipState.h"
#include "Game/World/BattleCameraState.h"
#include "Game/World/BattleControlState.h"
#include "Game/World/EntityRegistry.h"
#include "Game/World/RewardList.h"
#include "Game/World/SpawnCounts.h"
#include "Game/World/TacticsCursorState.h"

namespace qrn {

class Actor;
class GameObject;
struct GraphNode;
struct EncounterProgress;
struct ExperienceState;
struct LootTableEntry;
class GameSession;
class InputArchive;
class OutputArchive;
class PathFinder;
class PathTree;
class Pointer;
class Projectile;
class RigidCharacterSimulator;
class Sequence;
class SequenceArchivePort;
class TileMap;
class Tileset;

#define QRN_ENCOUNTER_STATE_WORDS(X)                                                                                   \
    X(Free, 0, nullptr)                                                                                                \
    X(Docking, 1, nullptr)                                                                                             \
    X(Boarding, 2, nullptr)                                                                                            \
    X(Battle, 3, nullptr)
QRN_VOCABULARY(EncounterState, int32_t, QRN_ENCOUNTER_STATE_WORDS)

#define QRN_TURRET_STATE_WORDS(X)                                                                                      \
    X(State0, 0, nullptr)                                                                                              \
    X(State1, 1, nullptr)                                                                                              \
    X(State2, 2, nullptr)
QRN_VOCABULARY(TurretState, int32_t, QRN_TURRET_STATE_WORDS)

// The values the alarm takes from its current tier.
struct AlarmTierState
{
    std::int32_t first = 0;
    std::int32_t second = 0;
    float value = 0.0f;
    std::int32_t third = 0;
};

// An entity bound to another one, at an attachment of it.
struct EntityBinding
{
    std::int32_t targetId = 0;
    mapped_const_string_ref attachment;

    bool operator==(const EntityBinding& other) const = default;

    void Write(OutputArchive& archive) const;
    void Read(InputArchive& archive);
};

// A red tint that fades from an entity that was hit; not saved.
struct HitFlash
{
    IDType<Entity> entity;
    // Seconds.
    float timeLeft = 0.0f;
    float duration = 0.0f;
};

// An object the aim code marks while an aim would reach it; its sprite is tinted towards red by
// a / b. Not saved.
struct AimPreviewMark
{
    IDType<Entity> object;
    float a = 0.0f;
    float b = 1.0f;
};

// The jolt of an entity that was hit: a random offset whose strength eases away; not saved.
struct HitShake
{
    IDType<Entity> entity;
    // World units.
    fpVector2 offset;
    // Seconds.
    float timeLeft = 0.0f;
    float duration = 1.0f;
    // Largest displacement, world units.
    float amplitude = 0.0f;
    EasingType easing = EasingType::Linear;
};

// A create-on-end object whose creation waits for the combat member's update.
struct DeferredCreation
{
    // The creation type's name.
    std::string name;
    fpVector2 position;
    Entity* source = nullptr;
    std::int32_t createOnEndType = 0;
    // Path cost the spread may reach, and the categories of objects the spread starts from.
    std::int32_t range = 0;
    std::int32_t mask = 0;
};

// The largest input freeze a source asks for, and the steps a changed request takes to count.
inline constexpr std::int32_t kFullInputFreeze = 2;
inline constexpr std::int32_t kInputFreezeSettleSteps = 2;

class World
{
public:
    explicit World(GameSession* session);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The next id of the counter: counted unsigned, after all bits set comes 1, never 0.
    static std::uint32_t TakeNextId(std::uint32_t& counter);
    IDType<Entity> TakeEntityId() { return IDType<Entity>(TakeNextId(nextEntityId)); }
    std::int32_t TakeActionId() { return static_cast<std::int32_t>(TakeNextId(nextActionId)); }

    // The actor whose turn it is; null when the turn index is out of range or its actor is gone.
    Actor* GetActiveActor() const;
    // The covering map's reference position minus its position; zero over no map.
    fpVector2 GetTileMapOffset(const Entity& entity) const;

    // ---- Queries ----
    // The faction whose turn it is; the default name when the index is out of range.
    const std::string& GetActiveFactionName() const;
    bool IsPlayerFactionActive() const;
    // The campaign's record of the actor's crew member; null when there is none.
    const ExperienceState* GetCrewMember(const Actor& actor) const;
    ExperienceState* GetCrewMember(const Actor& actor);
    // The first live map in the registry's order whose grid covers the tile inside the ship.
    TileMap* GetTileMapAt(const iVector2& tile) const;
    IDType<Entity> GetTileMapIdAt(const Entity& entity) const;
    // The covering map's foreground cell at the tile; 0 over no map.
    std::uint32_t GetWorldCell(const iVector2& tile) const;
    // GetTileMapAt, and the map's foreground cell at the tile when there is one.
    TileMap* FindTileMapAt(const iVector2& tile, std::uint32_t& cell) const;
    std::int32_t CountCrewOnTiles(const std::vector<iVector2>& tiles) const;
    // The World's objectives, then those of the quests offered here; valid until the next call.
    const std::vector<ObjectiveState*>& GetObjectives();
    bool IsCurrentEncounterName(mapped_const_string_ref name) const;
    bool IsActionSuppressed(mapped_const_string_ref name) const;
    // The fog-of-war test: true while the player has not seen the tile (neither revealed nor outside
    // the hull; a tile no map covers counts as unseen). A solid slope is judged by the cell on its
    // open side; with `neighbours` the four cells around must be unseen too. Nothing here says
    // whether a unit could stand on the tile.
    bool IsTileFree(const iVector2& tile, bool neighbours) const;
    // The same test at a walking unit's node, else at the entity's own tile.
    bool IsEntityTileFree(const Entity& entity) const;
    // The blocked-tile test: the cell (a solid slope's open side) is neither outside the hull nor a
    // wall.
    bool IsTileOpen(const iVector2& tile) const;
    // A solid slope's tile is read one row up or down, where it is open; any other tile is itself.
    iVector2 OpenSideOf(const iVector2& tile) const;
    // Some entity is still moving: its physics body is awake.
    bool HasUnsettledEntity() const;

    // ---- The world-state block of a save ----
    // Both throw AssertReleaseError when no sequence archive is set. Load replaces every saved
    // field; it throws InputArchive::CorruptData and then leaves the World partly overwritten.
    void Save(OutputArchive& archive) const;
    void Load(InputArchive& archive);

    // ---- Shops ----
    // The item of the current encounter's master loot that the pedestal's "ShopIndex" picks; the
    // placeholder entry without an encounter, outside the list, for an invalid item, or (when
    // asked to check) for a buy-once item already bought at this place.
    const LootTableEntry& GetShopItem(const GameObject& pedestal, bool checkBought) const;
    // The campaign's record of the encounter's place; made when asked to create it. Null without
    // an encounter or a campaign.
    EncounterProgress* GetPlaceRecord(bool create) const;
    // The pedestal's "ShopIndex" property; -1 without one.
    static std::int32_t GetShopIndex(const GameObject& pedestal);

    // ---- Sound requests onto the session's queue; skipped for an empty cue or a volume not above 0 ----
    void PlaySound(mapped_const_string_ref cue, float volume, float pitch);
    void PlaySoundAt(const fpVector2& position, float volume, mapped_const_string_ref cue, float pitch);
    void PlaySoundAtEntity(const Entity& entity, mapped_const_string_ref cue, float volume, float pitch);

    Event<Entity&> onEntityRegistered;
    Event<Entity&> onEntityUnregistered;
    Event<> onEncounterEvent;
    // The "RestartEncounter" event action asks for the running encounter to start over.
    Event<> onRestartEncounter;
    Event<TileMap&> onTileMapReady;
    Event<> onMoveRangeChanged;
    Event<> onEventAction;
    GameSession* gameSession; // not owned
    PhysicsWorld physics;
    unordered_map<std::int32_t, std::int32_t> workingMap;
    // The battle's view transform; the Game refreshes its viewport every step.
    Camera2D camera;
    // A point of the screen in view units (the pointer's) in the world, through the battle camera's
    // inverse view.
    fpVector2 ScreenToWorld(const fpVector2& screen) const { return camera.inverseView.TransformPoint(screen); }
    // The battle camera's eased look point, the user's hold and the shake and recoil on top.
    BattleCameraState cameraState;
    // Set by a script's camera move that does not return: the roam action then leaves the camera
    // where it is. Not saved.
    bool keepCamera = false;
    // Aim input and AI order working state.
    std::array<bool, 2> aimInputFlags{};
    float aimWorkingValue = 0.0f;
    std::vector<std::int32_t> orderWorkingRecord;
    // The aim gizmo is asked for, and the pointer hovers over something it could aim at; set by
    // the free-fire action's input handling, read by the battle overlay. Not saved.
    bool aimGizmoRequested = false;
    bool aimHover = false;
    std::vector<fpVector2> orderPoints;
    std::optional<iVector2> forcedMoveTile;
    // Slow motion: seconds before another may start, when the running one ends (step time), its
    // 0..1 blend and its mode.
    float timeSlowCooldown = 0.0f;
    double timeSlowEndTime = 0.0;
    float timeSlowBlend = 0.0f;
    BulletTimeMode timeSlowMode = BulletTimeMode::Disable;
    std::vector<std::int32_t> settledObjectIds; // kept sorted ascending
    IDType<Entity> playerActorId;
    IDType<Entity> playerShipId;
    IDType<Entity> evacShipId;
    std::vector<std::int32_t> crewIds;
    std::set<std::string> crewNames;
    // Persona names of the crew killed in this battle; not saved.
    std::set<std::string> fallenCrew;
    std::int32_t roundCounter = 0;
    // Battle steps run since the World was made (those a level build holds back do not count); not saved.
    std::uint64_t stepCount = 0;
    // Cutscene framing: at 2 and above the view is letterboxed. Not saved.
    std::int32_t tensionLevel = 0;
    std::vector<std::shared_ptr<Sequence>> sequenceQueue;
    const SequenceArchivePort* sequenceArchive = nullptr; // not owned; the battle's Simulator sets it
    std::string activationText;
    std::vector<std::string> factionOrder;
    std::int32_t factionIndex = 0;
    std::vector<std::int32_t> turnOrder;
    std::int32_t turnIndex = 0;
    std::vector<std::int32_t> revealedActorIds;
    std::shared_ptr<PathFinder> pathFinder;
    std::shared_ptr<PathTree> pathTree; // the move range of the selected unit
    // Cells of doors usable from the move range's walk part that the range does not reach itself.
    std::vector<iVector2> rangeDoorTiles;
    std::vector<std::int32_t> locomotionList;
    // The entity a unit meets on a graph node (the ladder of a ladder cell), by node.
    std::unordered_map<const GraphNode*, IDType<Entity>> nodeEntities;
    // Ids of the entities the battle members update this frame, ascending; rebuilt by the physics pre-step.
    std::vector<std::uint32_t> activeEntityIds;
    std::unordered_set<mapped_const_string_ref> suppressedActions;
    std::shared_ptr<const EncounterDefinition> encounter;
    std::string encounterNodeName;
    std::vector<ObjectiveState> objectives;
    double encounterStartTime = 0.0;
    IDType<Entity> enemyShipId;
    RewardList rewardList;
    EncounterState encounterPhase = EncounterState::Free;
    float dockingPause = 0.0f;
    bool crewPlacementPending = false;
    bool alarmActive = false;
    std::int32_t alarmTierIndex = -1;
    std::int32_t alarmCountdown = -1;
    TurretState turretState = TurretState::State0;
    AlarmTierState alarmTierState;
    bool enemiesAlerted = false;
    bool missionComplete = false;
    bool playerTurnEndHandled = false;
    // Set when the player's faction turn ends; the evacuation and the zone check consume them. Not saved.
    bool evacTurnEndPending = false;
    bool zoneTurnEndPending = false;
    // The evacuation's overlay while it runs, its fade 0..1 following it, the banner shown while the
    // crew can leave, and the crew home in the ready room. Not saved.
    bool evacOverlay = false;
    float evacFade = 0.0f;
    bool evacBannerShown = false;
    bool evacFinished = false;
    std::array<std::int32_t, 3> hudCounters{};
    // The money the HUD shows while it counts up towards the campaign's (per second).
    std::int32_t displayedMoney = 0;
    std::int32_t moneyTarget = 0;
    float moneyCountRate = 0.0f;
    bool lootDetection = false;
    bool crewEquipmentChanged = false;
    std::uint32_t nextActionId = 0;
    std::int32_t inputFreezeCountdown = 0;
    std::int32_t inputFreeze = 0;
    std::int32_t encounterInputFreeze = 0;
    std::int32_t inputFreezeMode = 0;
    std::int32_t cameraInputFreeze = 0;
    // Held while a recruit popup waits for its answer.
    std::int32_t conversationInputFreeze = 0;
    std::vector<std::int32_t> characterWorkingList;
    std::vector<std::int32_t> aimWorkingList;
    TipState tipState;
    bool screenFadeRequested = false;
    float screenFade = 0.0f;
    // A full-screen flash the Game draws over the view while the value is above 0.
    float screenFlash = 0.0f;
    Color4 screenFlashColor;
    // The player accepted a new game plus; its transition runs.
    bool newGamePlus = false;
    // The user interface used this frame's input; the battle clears it at the end of each step.
    bool interfaceTookInput = false;
    // Seconds an action holds input back after it acts (a shot holds half a second); each battle
    // step counts it down while it is above 0. Not saved.
    float actionHoldTimer = 0.0f;
    float hudFade = 0.0f;
    // Seconds the battle ignores the pointer after it acted on a HUD button; the tactics controller
    // counts it down while no sequence step is unfinished. Not saved.
    float hudPointerTimer = 0.0f;
    // The walk action has a destination it can walk to, so the HUD offers its confirm. Not saved.
    bool moveReady = false;
    // The interaction available now, named by battle code during the frame; the HUD empties it at
    // the end of every frame. Not saved. (The HUD's freeze level is `inputFreeze`; its move vector is
    // `roamSteering`.)
    std::string interactionHint;
    // Child id to the parent it is bound to (the child-spawn member keeps it).
    unordered_map<std::int32_t, EntityBinding> entityBindings;
    std::vector<HitFlash> hitFlashes;
    std::vector<HitShake> hitShakes;
    // Written by the aim code each frame; an object is marked while it is listed.
    std::vector<AimPreviewMark> aimPreviews;
    SpawnCounts spawnCounts;
    std::vector<DeferredCreation> deferredCreations;
    // On-screen pointers by request key; each lives while it is requested every frame. Not saved.
    std::map<std::string, std::shared_ptr<Pointer>> pointers;
    std::vector<std::int32_t> interactionList;
    // Glow effects shown on usable objects: (object, effect); not saved.
    std::vector<std::pair<IDType<Entity>, IDType<Entity>>> glowEffects;
    // The shop menu: 2 in both while it is open; the first falls to 0 when it closes. Not saved.
    std::array<std::int32_t, 2> shopMenuState{};
    std::vector<std::int32_t> proximityList;
    // The (generator id, unit id) pairs of the frame's shields, sorted; not saved.
    std::vector<std::pair<std::int32_t, std::int32_t>> shieldPairs;
    // The roam's steering of the frame, -1..1 each: right minus left, down minus up; not saved.
    iVector2 roamSteering;
    // Set by the game after construction; the last reference, so the World deletes it.
    std::shared_ptr<RigidCharacterSimulator> rigidCharacters;
    EntityRegistry registry;
    std::uint32_t nextEntityId = 0;
    std::unique_ptr<Projectile> previewProjectile; // the one projectile of trajectory previews
    std::vector<Entity*> destroyQueue;
    std::vector<Entity*> pendingAddQueue;
    std::string defaultFactionName;
    std::string playerFactionName = "cowbots";
    // The player's control as the unit turn reads it.
    BattleControlState control;
    // The tactics cursor; not saved.
    TacticsCursorState tacticsCursor;
    // Tilesets by path (a TilesetTable); the game fills it, level building reads it.
    std::unordered_map<std::string, std::shared_ptr<Tileset>> tilesets;

private:
    // What GetObjectives hands out.
    std::vector<ObjectiveState*> objectiveView_;
};

} // namespace qrn
