/*
 * Decides whether a unit may use an object and carries the use out. A request passes through
 * CanInteract, which checks the object's general conditions, calls the handler registered for its
 * interaction function and then applies what is common to successful uses: the count, the active
 * state, sounds, animations and one-shot disabling. The same path with checkOnly set answers the
 * question without those steps, and Update relies on it each frame to choose which objects glow.
 * Doors change state through SetActive, which also updates collision and navigation. A shop use
 * only opens an offer; the purchase happens later, when the menu's answer reaches
 * OnPurchaseAnswer.
 */
#include "Game/Battle/InteractionSimulator.h"

#include <algorithm>
#include <cmath>

#include "Framework/Code/Common/UI/Popup.h"
#include "Game/Battle/AbilitySimulator.h"
#include "Game/Battle/AiTurnSimulator.h"
#include "Game/Battle/AvailabilitySimulator.h"
#include "Game/Battle/BattleStandIns.h"
#include "Game/Battle/EntitySimulator.h"
#include "Game/Battle/Game.h"
#include "Game/Battle/GameEvents.h"
#include "Game/Battle/GamePresentation.h"
#include "Game/Battle/MissionSimulator.h"
#include "Game/Battle/ShopPedestal.h"
#include "Game/Battle/Simulator.h"
#include "Game/Battle/TacticsController.h"
#include "Game/Definitions/Base/Constants.h"
#include "Game/Definitions/DefinitionTables.h"
#include "Game/Definitions/Items/ItemDefinition.h"
#include "Game/Definitions/Items/LootTables.h"
#include "Game/Definitions/Mission/QuestDefinition.h"
#include "Game/Navigation/TileMapSimulator.h"
#include "Game/Persistence/CampaignRules.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/EntityBodies.h"
#include "Game/Physics/PhysicsSimulator.h"
#include "Game/Physics/RigidCharacterSimulator.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/Rules/QuestAvailability.h"
#include "Game/World/Actor.h"
#include "Game/World/Door.h"
#include "Game/World/Effect.h"
#include "Game/World/GameObject.h"
#include "Game/World/RoomInfo.h"
#include "Game/World/TileMap.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {

namespace {

constexpr const char* kFailCue = "interaction_fail";
// Physics categories: units, the interaction sensor of objects, blocking objects, background.
constexpr std::uint32_t kUnitMask = 1;
constexpr std::uint32_t kBlockingCategory = 4;
constexpr std::uint32_t kInteractableMask = 16;
constexpr std::uint32_t kBackgroundCategory = 0x20;
// The shop menu's state values while it is open and once it closed.
constexpr std::int32_t kShopMenuOpen = 2;
constexpr std::int32_t kShopMenuClosed = 0;

// A world without a session counts as not roaming, so the map console and talking to characters
// are refused there.
bool IsRoaming(const World& world)
{
    return world.gameSession != nullptr && world.gameSession->GetGameState() == GameState::Roaming;
}

// Without a campaign this is 0, as is MoneyOf, so a shop item that costs anything or needs
// reputation shows as out of reach.
std::int32_t ReputationOf(const World& world)
{
    const Persistent* campaign = CampaignOf(world);
    return campaign != nullptr ? campaign->Summary.ReputationEarned : 0;
}

std::int32_t MoneyOf(const World& world)
{
    const Persistent* campaign = CampaignOf(world);
    return campaign != nullptr ? campaign->Stash.Money : 0;
}

// Tile indices become world units: tile (3, 2) gives a rectangle that starts at 3 tile widths and
// 2 tile heights and is one tile in size.
fpRect TileRect(const iVector2& tile)
{
    return {static_cast<float>(tile.x) * kTileWidthUnits, static_cast<float>(tile.y) * kTileHeightUnits,
            kTileWidthUnits, kTileHeightUnits};
}

fpVector2 CentreOf(const fpRect& rect)
{
    return {rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
}

// Definitions may leave a sound empty, so callers pass their cue on without testing it.
void PlayCue(World& world, const Entity& at, mapped_const_string_ref cue)
{
    if (!cue.empty())
        world.PlaySoundAtEntity(at, cue, 1.0f, 1.0f);
}

bool IsDoor(const GameObject& object)
{
    return object.GetDefinition().SpecialType == SmartObjectType::Door;
}

} // namespace

InteractionSimulator::InteractionSimulator(Simulator& simulator, World& world) : simulator_(&simulator), world_(&world)
{
    // The second value says whether a refusal by this function plays the fail cue. A function
    // without an entry here is not an error: CanInteract then treats the object as a character or
    // refuses it unless forced.
    handlers_[ToNumber(InteractionFunction::Generic)] = {&InteractionSimulator::Always, false};
    handlers_[ToNumber(InteractionFunction::Button)] = {&InteractionSimulator::OnButton, true};
    handlers_[ToNumber(InteractionFunction::Cover)] = {&InteractionSimulator::Always, true};
    handlers_[ToNumber(InteractionFunction::Door)] = {&InteractionSimulator::OnDoor, true};
    handlers_[ToNumber(InteractionFunction::Turret)] = {&InteractionSimulator::OnTurret, false};
    handlers_[ToNumber(InteractionFunction::ConsoleMap)] = {&InteractionSimulator::OnMapConsole, true};
    handlers_[ToNumber(InteractionFunction::Loot)] = {&InteractionSimulator::OnLoot, false};
    handlers_[ToNumber(InteractionFunction::LootHat)] = {&InteractionSimulator::OnHat, false};
    handlers_[ToNumber(InteractionFunction::Shop)] = {&InteractionSimulator::OnShop, false};
    // The callback captures this simulator, so the connection is kept among its members.
    connections_.push_back(world.onEntityRegistered.Connect([this](Entity& entity) { OnEntityRegistered(entity); }));
}

InteractionSimulator::~InteractionSimulator() = default;

// An id that is no game object is refused. A user that is missing or no actor becomes null and is
// still let through, unless the object asks for a faction or character.
bool InteractionSimulator::CanInteract(Entity::ID user, Entity::ID target, std::int32_t triggers, bool activate,
                                       bool checkOnly, bool force)
{
    GameObject* object = world_->registry.GetGameObject(target);
    if (object == nullptr)
        return false;
    Entity* found = world_->registry.Find(user);
    Actor* unit = found != nullptr && found->IsActor() ? static_cast<Actor*>(found) : nullptr;
    return CanInteract(unit, *object, triggers, activate, checkOnly, force);
}

bool InteractionSimulator::CanInteract(Actor* user, GameObject& object, std::int32_t triggers, bool activate,
                                       bool checkOnly, bool force)
{
    // With checkOnly the call returns before the use count, the active state, sounds or animations
    // change. Without it the handler has already done its own work by the time the common steps
    // run, so the order of the two halves matters.
    const GameObjectDefinition& definition = object.GetDefinition();
    InteractionState& state = object.interaction;
    // Force skips all of these conditions, the one-shot limit included, and further down it also
    // overrules a handler that answers no.
    if (!force) {
        // The trigger test needs one shared bit: an object with type bits 6 answers to a request
        // of 2 or 4, but not to 1.
        if (!state.Enabled || object.turnsAlive == 0 || (ToNumber(definition.InteractionType) & triggers) == 0)
            return false;
        // A one-shot use ends with the object disabled, and the test above then refuses without a
        // sound. This branch is reached once something has enabled the object again, because the
        // use count is kept.
        if (definition.OneShot && state.useCount > 0) {
            // Spent: the refusal still sounds where the function asks for it.
            const auto entry = handlers_.find(ToNumber(definition.InteractionFunction));
            if (!checkOnly && entry != handlers_.end() && entry->second.failSound)
                PlayCue(*world_, object, mapped_const_string_ref::Intern(kFailCue));
            return false;
        }
        // A null user fails this condition and the next one, since it has neither faction nor name
        // to compare.
        if (!state.requiredFaction.empty() && (user == nullptr || user->faction != state.requiredFaction))
            return false;
        if (!state.requiredCharacter.empty() &&
            (user == nullptr || user->GetActorDefinition().Name != state.requiredCharacter))
            return false;
    }

    const Entity::ID userId = user != nullptr ? user->id : Entity::ID();
    bool result = true;
    // Stays true when the function has no table entry, so refused characters sound the fail cue
    // too.
    bool sound = true;
    const auto entry = handlers_.find(ToNumber(definition.InteractionFunction));
    if (entry != handlers_.end()) {
        // With the flag set the handler is not called and the result stays true; a real use then
        // only raises the count and returns.
        if (!state.flag) {
            result = (this->*entry->second.handler)(object, userId, activate, checkOnly) || force;
            sound = entry->second.failSound;
        }
    } else if (object.IsActor()) {
        // Other characters react only while roaming, and the player's own actor never does. Either
        // being available or having a conversation to offer is enough.
        auto& character = static_cast<Actor&>(object);
        if (!IsRoaming(*world_) || object.id == world_->playerActorId)
            result = false;
        else
            result = simulator_->GetAvailabilitySimulator().IsAvailableForActor(character) ||
                     simulator_->GetConversationSimulator().CanTalkTo(character);
    } else {
        result = force;
    }
    if (checkOnly)
        return result;

    if (result) {
        ++state.useCount;
        if (state.flag)
            return true;
        const bool wasEnabled = state.Enabled;
        state.Active = activate;
        // Doors are left out because OnDoor opens them through SetActive, which has already played
        // the sound and animation; doing it here would play them twice.
        if (!IsDoor(object)) {
            PlayCue(*world_, object, activate ? definition.ActivateSound : definition.DeactivateSound);
            // A forced use can reach an object that is disabled. It is shown being enabled before
            // it activates, or disabled again after it deactivates.
            if (activate && !wasEnabled)
                object.PlayAnimation("enable");
            object.PlayAnimation(state.Active ? "activate" : "deactivate");
            if (!activate && !wasEnabled)
                object.PlayAnimation("disable");
        }
        // SetEnabled plays its disable animation only on inactive objects, so an object that was
        // just activated keeps its activated look.
        if (definition.OneShot)
            SetEnabled(object, false, false);
        if (activate && !definition.ArmorChangeOnActivate.empty())
            object.armorType = definition.ArmorChangeOnActivate;
    } else if (sound) {
        PlayCue(*world_, object, mapped_const_string_ref::Intern(kFailCue));
    }
    return result;
}

// Uses the automatic objects on the unit's own tile. A success does not end the loop, so several
// objects on one tile each get their turn, and the result tells whether at least one worked.
bool InteractionSimulator::FindInteractableAt(Actor& unit, bool activate)
{
    std::vector<GameObject*> found;
    simulator_->GetPhysicsSimulator().GetGameObjectsInRect(TileRect(unit.GetTilePosition()), found);
    // Uses may destroy objects; the ids are taken first.
    std::vector<Entity::ID> ids;
    for (GameObject* object : found) {
        if (HasAny(object->GetDefinition().InteractionType, InteractionTriggers::Auto))
            ids.push_back(object->id);
    }
    bool any = false;
    for (Entity::ID id : ids) {
        // Going by id repeats the registry lookup, so an object that an earlier use removed is
        // simply refused.
        if (CanInteract(unit.id, id, ToNumber(InteractionTriggers::Auto), activate, false, false))
            any = true;
    }
    return any;
}

void InteractionSimulator::SetEnabled(GameObject& object, bool enabled, bool silent)
{
    const GameObjectDefinition& definition = object.GetDefinition();
    object.interaction.Enabled = enabled;
    // An active object keeps the animation it has; the change of the enabled state shows only on
    // an inactive one.
    if (!object.interaction.Active)
        object.PlayAnimation(enabled ? "enable" : "disable");
    // The object trades its collision category for the background one while disabled and gets it
    // back when enabled, so a disabled object no longer collides as its own type.
    if (definition.DisabledRemovesCollision) {
        SetCategoryBits(static_cast<std::uint32_t>(ToNumber(definition.CollisionType)), object, enabled);
        SetCategoryBits(kBackgroundCategory, object, !enabled);
    }
    simulator_->GetTileMapSimulator().UpdateObjectLinks(object);
    if (!silent)
        PlayCue(*world_, object, enabled ? definition.EnableSound : definition.DisableSound);
}

// Sets both states at once and returns the resulting active state. Opening a closed, enabled door
// with (true, false, true) passes its room links on, plays the activate animation and sound, takes
// it out of the blocking category and updates navigation.
bool InteractionSimulator::SetActive(GameObject& object, bool active, bool disabled, bool animate)
{
    InteractionState& state = object.interaction;
    const bool enabled = !disabled;
    // Nothing to change means no sound, animation or collision update is repeated.
    if (active == state.Active && enabled == state.Enabled)
        return state.Active;
    const GameObjectDefinition& definition = object.GetDefinition();
    if (active || enabled) {
        // These steps compare with the old state, so they must run before Active and Enabled are
        // overwritten below.
        if (!state.Active && !state.Enabled)
            object.PlayAnimation("enable");
        if (active && !state.Active && IsDoor(object))
            PassRoomLinks(object);
    }
    const bool was = state.Active;
    state.Active = active;
    state.Enabled = enabled;
    if (animate) {
        object.PlayAnimation(active ? "activate" : "deactivate");
        PlayCue(*world_, object, active ? definition.ActivateSound : definition.DeactivateSound);
    } else {
        // The variants for an immediate change put the object in its end state, and no sound goes
        // with them.
        object.PlayAnimation(active ? "set_active" : "set_inactive");
    }
    if (!active) {
        if (disabled)
            object.PlayAnimation(animate ? "disable" : "set_disabled");
        // Closing clears the tile first, before the object starts to block it again.
        CrushUnitsAt(object);
    }
    // Active means passable here: an open door leaves the blocking category and joins the
    // background, and closing swaps the two back.
    SetCategoryBits(kBlockingCategory, object, !active);
    SetCategoryBits(kBackgroundCategory, object, active);
    TileMapSimulator& navigation = simulator_->GetTileMapSimulator();
    navigation.UpdateObjectLinks(object);
    if (auto* door = dynamic_cast<Door*>(&object))
        navigation.SetDoorBlocking(*door);
    (void)was;
    return active;
}

// Hands the door's room links to the other doors of those rooms. If door A holds the pair (7, 2)
// and room 2 of map 7 lists doors A and B, B gains a pair of map 7 and that room's index, and A
// ends with none. When B is opened later it passes its links on in the same way.
void InteractionSimulator::PassRoomLinks(GameObject& object)
{
    auto* door = dynamic_cast<Door*>(&object);
    if (door == nullptr)
        return;
    for (const auto& [mapId, index] : door->cells) {
        // A link whose map is gone, or whose room index lies outside the map's rooms, is skipped
        // and then dropped with the rest by the clear at the end.
        Entity* found = world_->registry.Find(Entity::ID(static_cast<std::uint32_t>(mapId)));
        if (found == nullptr || found->type != EntityType::TileMap)
            continue;
        auto& map = static_cast<TileMap&>(*found);
        if (index < 0 || static_cast<std::size_t>(index) >= map.Rooms.size())
            continue;
        const RoomInfo& room = map.Rooms[static_cast<std::size_t>(index)];
        for (std::int32_t otherId : room.DoorIds) {
            auto* other =
                dynamic_cast<Door*>(world_->registry.GetGameObject(Entity::ID(static_cast<std::uint32_t>(otherId))));
            // The door itself must be left out: appending to its own list would invalidate the
            // loop that is walking it.
            if (other != nullptr && other != door)
                other->cells.push_back({mapId, room.Index});
        }
    }
    door->cells.clear();
}

// Destroys the unit on the object's tile as it closes. Units of the player's faction are spared.
void InteractionSimulator::CrushUnitsAt(GameObject& object)
{
    GameObject* entity = simulator_->GetPhysicsSimulator().GetUnitAtTile(object.GetTilePosition());
    if (entity == nullptr || !entity->IsActor())
        return;
    auto& unit = static_cast<Actor&>(*entity);
    if (unit.faction == world_->playerFactionName.c_str())
        return;
    // These marks and the body parts come before DestroyEntity, while the unit is still there to
    // be read.
    unit.suppressDestructionSpawn = true;
    unit.suppressDestructionFocus = true;
    if (unit.GetDefinition().CreateDebrisOnDeath && world_->rigidCharacters != nullptr)
        world_->rigidCharacters->SpawnBodyParts(unit, 0.0f, true, CharacterDamageHit());
    simulator_->GetEntitySimulator().DestroyEntity(unit, false);
}

void InteractionSimulator::Update()
{
    // The glow effects follow the objects near the view; each object is kept or dropped this frame.
    fpRect view = world_->camera.visibleRect;
    // The origin moves back by one margin and the size grows by two, so the area reaches equally
    // far past every edge of the view.
    view.x -= kGlowViewMarginUnits;
    view.y -= kGlowViewMarginUnits;
    view.width += 2.0f * kGlowViewMarginUnits;
    view.height += 2.0f * kGlowViewMarginUnits;
    std::vector<GameObject*> candidates;
    simulator_->GetPhysicsSimulator().GetGameObjectsInRect(view, candidates);
    std::vector<Entity::ID> seen;
    Actor* active = world_->GetActiveActor();
    const bool playerMayAct = IsRoaming(*world_) || world_->IsPlayerFactionActive();
    for (GameObject* object : candidates) {
        const GameObjectDefinition& definition = object->GetDefinition();
        if (definition.GlowEffect.empty() || definition.InteractionType == InteractionTriggers::None)
            continue;
        bool glow = definition.AlwaysGlow;
        if (!glow) {
            // Skipping here leaves the object out of the seen list, so a glow it already has is
            // destroyed at the end of this update.
            if (!playerMayAct || active == nullptr ||
                !CanInteract(active, *object, ToNumber(definition.InteractionType), true, true, false))
                continue;
            // The distance is cut to a whole number: an offset of (1, 1) gives 1.41 and so 1,
            // while (0, 0) gives 0. Only a unit on the object's own tile makes it glow.
            if (definition.GlowWhenNear) {
                const iVector2 d = active->GetTilePosition() - object->GetTilePosition();
                const auto distance =
                    static_cast<std::int32_t>(std::sqrt(static_cast<float>(d.x) * static_cast<float>(d.x) +
                                                        static_cast<float>(d.y) * static_cast<float>(d.y)));
                glow = distance == 0;
            } else {
                glow = true;
            }
        }
        const fpVector2 centre = CentreOf(object->GetBounds());
        auto pair = std::find_if(world_->glowEffects.begin(), world_->glowEffects.end(),
                                 [&](const auto& p) { return p.first == object->id; });
        // A new effect is made only for an object that should glow now. If none can be spawned no
        // pair is stored, and the next update tries again.
        if (pair == world_->glowEffects.end()) {
            if (glow) {
                if (Effect* effect = simulator_->GetEntitySimulator().SpawnEffect(
                        centre, 0.0f, definition.GlowEffect.str(), 0.0f, false)) {
                    effect->lootDetection = world_->lootDetection;
                    world_->glowEffects.emplace_back(object->id, effect->id);
                }
            }
        } else if (auto* effect = dynamic_cast<Effect*>(world_->registry.Find(pair->second))) {
            if (!glow)
                effect->on = false;
            effect->lootDetection = world_->lootDetection;
            effect->SetPosition(centre + definition.GlowOffset);
        }
        // An object that is merely too far from the unit still counts as seen: its effect is
        // switched off but kept.
        seen.push_back(object->id);
    }
    auto& glows = world_->glowEffects;
    // Removes the pairs of objects not seen in this update. The pair goes even if its effect no
    // longer exists, and erase supplies the next valid position.
    for (auto it = glows.begin(); it != glows.end();) {
        if (std::find(seen.begin(), seen.end(), it->first) != seen.end()) {
            ++it;
            continue;
        }
        if (Entity* effect = world_->registry.Find(it->second))
            simulator_->GetEntitySimulator().DestroyEntity(*effect, true);
        it = glows.erase(it);
    }
}

// Brings an object's look in line with the state it arrives with. The immediate animations are
// used, without sounds, because nothing is being switched at this moment.
void InteractionSimulator::OnEntityRegistered(Entity& entity)
{
    if (entity.type != EntityType::GameObject)
        return;
    auto& object = static_cast<GameObject&>(entity);
    const GameObjectDefinition& definition = object.GetDefinition();
    if (object.interaction.Active) {
        if (!definition.ArmorChangeOnActivate.empty())
            object.armorType = definition.ArmorChangeOnActivate;
        object.PlayAnimation("set_active");
    } else if (!object.interaction.Enabled) {
        object.PlayAnimation("set_disabled");
    }
}

// ---- Handlers ----

bool InteractionSimulator::Always(GameObject&, Entity::ID, bool, bool)
{
    // The function needs no work of its own; CanInteract supplies the count, sound and animation.
    return true;
}

bool InteractionSimulator::OnButton(GameObject& object, Entity::ID, bool activate, bool checkOnly)
{
    // The mission hears of the button only on a real activation, not while Update merely asks for
    // the glow.
    if (!checkOnly && activate)
        simulator_->GetMissionSimulator().OnObjectiveEvent(ObjectiveType::Activate, object.id, Entity::ID());
    return true;
}

bool InteractionSimulator::OnDoor(GameObject& object, Entity::ID user, bool activate, bool checkOnly)
{
    // A question, or a request to deactivate, gets yes only for a closed, enabled door with no
    // unit on its tile. A real activation does not pass through this test.
    if (checkOnly || !activate) {
        Entity::ID standing;
        const bool occupied = simulator_->GetPhysicsSimulator().GetObjectAtTile(object.GetTilePosition(), kUnitMask,
                                                                                Entity::ID(), standing);
        return !object.interaction.Active && object.interaction.Enabled && !occupied;
    }
    // Doors of this kind open together with the other doors found within their navigation node.
    if (object.GetDefinition().InLadders) {
        TileMapSimulator& navigation = simulator_->GetTileMapSimulator();
        if (GraphNode* node = navigation.GetEntityNode(object)) {
            std::vector<Entity*> found;
            simulator_->GetPhysicsSimulator().GetObjectsInRect(kInteractableMask, navigation.GetNodeBounds(*node),
                                                               found);
            for (Entity* entity : found) {
                if (entity == &object || entity->type != EntityType::GameObject)
                    continue;
                auto& other = static_cast<GameObject&>(*entity);
                // Each neighbour is asked with checkOnly and then opened directly. A real use
                // would enter OnDoor again, which would look for neighbours in turn.
                if (IsDoor(other) && CanInteract(user, other.id, ToNumber(InteractionTriggers::Use), true, true, false))
                    SetActive(other, true, false, true);
            }
        }
    }
    SetActive(object, true, false, true);
    if (Actor* active = world_->GetActiveActor(); active != nullptr && active->id == user)
        world_->tacticsCursor.Reset();
    return true;
}

bool InteractionSimulator::OnTurret(GameObject& object, Entity::ID, bool, bool checkOnly)
{
    // Only a turret that is an actor can aim and fight, so other objects with this function are
    // refused.
    if (!object.IsActor())
        return false;
    if (checkOnly)
        return true;
    auto& turret = static_cast<Actor&>(object);
    // A turret switched on by hand takes part in the fight from now on.
    turret.blockAlert = false;
    if (ActionPtr attack = turret.FindAction("attack"))
        attack->ready = false;
    simulator_->GetTacticsController().GetAiTurn().AimAtNearestTarget(turret);
    return true;
}

bool InteractionSimulator::OnMapConsole(GameObject& object, Entity::ID user, bool activate, bool checkOnly)
{
    if (!IsRoaming(*world_))
        return false;
    if (checkOnly || !activate)
        return true;
    std::string refusal;
    if (const Persistent* campaign = CampaignOf(*world_)) {
        for (const QuestStatePtr& quest : GetAvailableQuests(campaign->Quests)) {
            const QuestDefinition* definition =
                quest != nullptr ? TableOf<QuestDefinition>().Find(quest->Name.str()) : nullptr;
            // The first available, uncompleted quest that blocks the space map ends the search.
            // Quests whose definition is not found do not block.
            if (definition != nullptr && definition->BlocksSpaceMap &&
                !IsQuestCompleted(definition->Name, campaign->Quests)) {
                refusal = "interact_failed_talk_to_wonky";
                break;
            }
        }
    }
    // Docking is considered only when no quest objects, so the unit speaks one reason at most.
    if (refusal.empty() && world_->encounterPhase == EncounterState::Docking)
        refusal = "interact_failed_wait_docking";
    if (!refusal.empty()) {
        Entity* speaker = world_->registry.Find(user);
        if (speaker != nullptr && speaker->IsActor())
            simulator_->GetWorldTextSimulator().ShowActorWorldText(static_cast<Actor&>(*speaker), "speak_important",
                                                                   Localize(refusal));
        // Answering yes keeps the fail cue silent, as the unit's line already explains the
        // refusal. CanInteract therefore counts this as a use.
        return true;
    }
    simulator_->GetTileMapSimulator().Undock(false);
    simulator_->GetMissionSimulator().OnObjectiveEvent(ObjectiveType::Activate, object.id, Entity::ID());
    if (world_->gameSession != nullptr)
        world_->gameSession->OpenMap();
    return true;
}

bool InteractionSimulator::OnLoot(GameObject& object, Entity::ID user, bool activate, bool checkOnly)
{
    if (checkOnly || !activate)
        return true;
    MissionSimulator& missions = simulator_->GetMissionSimulator();
    // The objective events carry the object's id, so they are sent before the object is destroyed.
    missions.OnObjectiveEvent(ObjectiveType::Collect, object.id, user);
    missions.OnObjectiveEvent(ObjectiveType::CollectAny, object.id, user);
    // The reward remembers the object's master loot index, or -1 when it carries none.
    const auto index = object.properties.find("MasterLootIndex");
    world_->rewardList.entries.push_back(
        {object.GetDefinition().LootDefinition.str(), index != object.properties.end() ? index->second.ToInt() : -1});
    if (Entity* picker = world_->registry.Find(user); picker != nullptr && picker->IsActor()) {
        auto& unit = static_cast<Actor&>(*picker);
        unit.cameraLinger = kLootPickupLingerSeconds;
        simulator_->GetAbilitySimulator().OnLootPicked(unit);
    }
    simulator_->GetEntitySimulator().DestroyEntity(object, false);
    return true;
}

// A bareheaded unit may take any hat. A unit that already wears one may take only a hat that is
// neither in the rewards nor owned: it is then recorded as a reward and the unit keeps its own.
bool InteractionSimulator::OnHat(GameObject& object, Entity::ID user, bool activate, bool checkOnly)
{
    if (object.GetDefinition().SpecialType != SmartObjectType::Loot)
        return false;
    const auto* loot = dynamic_cast<Loot*>(&object);
    const std::string hat = loot != nullptr ? loot->lootName : std::string();
    const auto& entries = world_->rewardList.entries;
    const bool collected =
        std::any_of(entries.begin(), entries.end(), [&](const RewardList::Entry& e) { return e.name == hat; });
    const Persistent* campaign = CampaignOf(*world_);
    const bool owned = campaign != nullptr && campaign->Inventory.HatTable.Contains(hat);
    Entity* found = world_->registry.Find(user);
    Actor* wearer = found != nullptr && found->IsActor() ? static_cast<Actor*>(found) : nullptr;
    const bool wearsHat = wearer != nullptr && !wearer->hat.empty();
    if (!activate || (wearsHat && (collected || owned)))
        return false;
    if (checkOnly)
        return true;
    // A hat that is already in the rewards or the inventory is not listed again, so putting it
    // back on adds no second copy.
    if (!collected && !owned) {
        const auto index = object.properties.find("MasterLootIndex");
        world_->rewardList.entries.push_back({hat, index != object.properties.end() ? index->second.ToInt() : -1});
    }
    if (wearer != nullptr && !wearsHat) {
        TacticsController& tactics = simulator_->GetTacticsController();
        tactics.SetActorHat(*wearer, hat);
        wearer->cameraLinger = Constants::GetDefault().HatPickupCameraLingerTime;
        if (owned)
            tactics.StoreCrewHats();
        // A hat worn again is no longer one knocked off in this battle.
        wearer->hatLost = false;
    }
    simulator_->GetEntitySimulator().DestroyEntity(object, false);
    return true;
}

// ---- The shop ----

ShopOffer InteractionSimulator::ComposeShopOffer(std::int32_t price, std::int32_t reputationNeeded,
                                                 std::int32_t reputation, std::int32_t money)
{
    // With price 120, money 100, reputation 3 and 5 needed, the text is the reputation line with 3
    // and 5 in red, a line break, then the cost of 120 in red as well. With enough of both, only
    // the plain cost is shown.
    ShopOffer offer;
    offer.free = price == 0;
    const bool affordable = money >= price;
    const bool repOk = reputation >= reputationNeeded;
    const auto moneyPart = [&] {
        const std::string cost = std::to_string(price);
        return Localize("popup_confirm_buy_text") + FormatLocalized("term_money", affordable ? cost : RedSpan(cost));
    };
    // Free alone is not enough: without the reputation the next branch shows the requirement and
    // leaves the price out.
    if (offer.free && repOk) {
        offer.text = FormatLocalized("popup_confirm_buy_text", Localize("term_free"));
    } else if (!repOk) {
        offer.text = Localize("popup_confirm_buy_rep_text") +
                     RedSpan(FormatLocalized("term_rep_requirement", std::to_string(reputation),
                                             std::to_string(reputationNeeded)));
        if (!offer.free)
            offer.text += "\n" + moneyPart();
    } else {
        offer.text = moneyPart();
    }
    return offer;
}

bool InteractionSimulator::OnShop(GameObject& object, Entity::ID, bool activate, bool checkOnly)
{
    const LootTableEntry& entry = world_->GetShopItem(object, true);
    if (!entry.IsValid() || entry.Item == nullptr || object.sold)
        return false;
    const LootInfo& shop = entry.Item->Loot;
    // An item without price, reputation, quest, buy-once mark or loot table is not meant for sale,
    // and the pedestal refuses it.
    if (shop.Cost == 0 && shop.Reputation == 0 && shop.QuestRequired.empty() && !shop.BuyOnce && shop.Tables.empty())
        return false;
    if (checkOnly || !activate)
        return true;

    const std::string name = Localize(entry.Item->LocalizedNameId.str());
    const Persistent* campaign = CampaignOf(*world_);
    bool room = true;
    // With 20 entries in 20 slots there is no room left, except for a hat, which does not need an
    // item slot.
    if (campaign != nullptr &&
        static_cast<std::int32_t>(campaign->Inventory.ItemTable.Entries.size()) >= campaign->Inventory.ItemTable.Slots)
        room = entry.Hat != nullptr;
    const std::int32_t price = shop.Cost;
    const std::int32_t money = MoneyOf(*world_);
    const std::int32_t reputation = ReputationOf(*world_);
    ShopOffer offer = ComposeShopOffer(price, shop.Reputation, reputation, money);
    const bool affordable = money >= price;
    // The first unmet condition gives the status: quest, then reputation, then money. A full
    // inventory is mentioned only when the other three are met.
    if (!shop.QuestRequired.empty() && (campaign == nullptr || !IsQuestCompleted(shop.QuestRequired, campaign->Quests)))
        offer.status = Localize("statusbar_item_need_quest");
    else if (reputation < shop.Reputation)
        offer.status = Localize("statusbar_item_too_low_rep");
    else if (affordable)
        offer.status = room ? std::string() : Localize("statusbar_inventory_full");
    else
        offer.status = Localize("statusbar_item_too_expensive");

    if (world_->shopMenuState[0] != kShopMenuOpen)
        world_->shopMenuState = {kShopMenuOpen, kShopMenuOpen};
    if (IUserInterface* ui = simulator_->GetUserInterface()) {
        BuyMenuRequest request;
        request.name = entry.Item->Name.str();
        request.title = Localize(offer.free ? "popup_confirm_get_generic_title" : "popup_confirm_buy_generic_title");
        request.heading = FormatLocalized(offer.free ? "popup_confirm_get_title" : "popup_confirm_buy_title", name);
        request.text = offer.text;
        request.status = offer.status;
        // The answer arrives later, when the object may be gone, so the callback keeps its id and
        // not a reference. The price is the one shown when the menu opened.
        const Entity::ID pedestal = object.id;
        request.answer = [this, pedestal, price](std::int32_t answer) {
            OnPurchaseAnswer(answer != 0, pedestal, price);
        };
        ui->OpenBuyMenu(std::move(request));
    }
    // Yes means that the offer was made, not that anything was bought; the object is marked sold
    // only in OnPurchaseAnswer.
    return true;
}

void InteractionSimulator::OnPurchaseAnswer(bool accepted, Entity::ID pedestal, std::int32_t price)
{
    // This comes before the returns below, so the menu also counts as closed after a refusal or
    // when the pedestal has vanished.
    if (world_->shopMenuState[0] == kShopMenuOpen)
        world_->shopMenuState = {kShopMenuClosed, kShopMenuOpen};
    GameObject* object = world_->registry.GetGameObject(pedestal);
    if (!accepted || object == nullptr)
        return;
    Persistent* campaign = CampaignOf(*world_);
    // The money is tested again because the menu also opens for items the player cannot afford,
    // and the amount may have changed since.
    if (campaign == nullptr || campaign->Stash.Money < price) {
        if (IUserInterface* ui = simulator_->GetUserInterface())
            ui->GetPopups().ShowPopupMessage(Localize("popup_cannot_afford_money_text"),
                                             Localize("popup_cannot_afford_title"), -1.0f);
        return;
    }
    // 300 less a price of 120 leaves 180; the clamp keeps the result between 0 and the campaign's
    // maximum.
    campaign->Stash.Money = std::clamp(campaign->Stash.Money - price, 0, CampaignRules::kMaxMoney);
    ShopPedestal::Purchase(*simulator_, *world_, *object);
    // From here on OnShop refuses this pedestal, so the item cannot be bought a second time.
    object->sold = true;
    // A routine request leads to a write only if at least 5 seconds have passed since the last
    // save.
    Game::RequestSave(SaveGameFrequency::Routine);
}

} // namespace qrn
