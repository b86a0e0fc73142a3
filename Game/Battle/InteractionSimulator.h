#pragma once
// The battle member through which units use the objects of the level: buttons, doors, covers,
// turrets, the map console, loot, hats and shop pedestals. It answers whether a unit may use an
// object and performs the use, switches objects on and off with their physics and path-graph
// consequences, runs the automatic uses of a tile, keeps glow effects on what the active unit could
// use, and runs the shop's purchase dialogue. Every call of the interaction is also kept in `log`
// so that traces and tests can follow what the other members asked.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Event.h"
#include "Game/World/Entity.h"

namespace qrn {

class Actor;
class GameObject;
class Simulator;
class World;

// What the prices and requirements of a shop pedestal make of its confirmation.
struct ShopOffer
{
    std::string text;
    std::string status;
    bool free = false;
};

// The seconds a unit's camera lingers after it picked loot up.
inline constexpr float kLootPickupLingerSeconds = 0.5f;
// Glow effects follow the objects in the battle camera's view grown by this much (world units).
inline constexpr float kGlowViewMarginUnits = 120.0f;

class InteractionSimulator
{
public:
    // A handler of one interaction function: (object, user, activate, checkOnly).
    using Handler = bool (InteractionSimulator::*)(GameObject&, Entity::ID, bool, bool);
    struct HandlerEntry
    {
        Handler handler = nullptr;
        bool failSound = false;
    };

    // Listens to the World's entity registrations.
    InteractionSimulator(Simulator& simulator, World& world);
    ~InteractionSimulator();
    InteractionSimulator(const InteractionSimulator&) = delete;
    InteractionSimulator& operator=(const InteractionSimulator&) = delete;

    // Whether `user` may use `target` by one of the triggers; unless checkOnly, the use itself.
    bool CanInteract(Entity::ID user, Entity::ID target, std::int32_t triggers, bool activate, bool checkOnly,
                     bool force);
    // The same for an object at hand and a user that may be missing.
    bool CanInteract(Actor* user, GameObject& object, std::int32_t triggers, bool activate, bool checkOnly, bool force);
    // Runs the "auto" uses of every object on the unit's tile; true when any succeeded.
    bool FindInteractableAt(Actor& unit, bool activate);
    void SetEnabled(GameObject& object, bool enabled, bool silent);
    // Opens or closes, locks or unlocks; the previous active flag when nothing changes.
    bool SetActive(GameObject& object, bool active, bool disabled, bool animate);
    // Per frame: the glow effects.
    void Update();
    void OnEntityRegistered(Entity& entity);
    // The answer of the purchase popup for the pedestal at that price.
    void OnPurchaseAnswer(bool accepted, Entity::ID pedestal, std::int32_t price);

    // The confirmation texts of an item for the player's money and reputation.
    static ShopOffer ComposeShopOffer(std::int32_t price, std::int32_t reputationNeeded, std::int32_t reputation,
                                      std::int32_t money);

private:
    bool OnButton(GameObject& object, Entity::ID user, bool activate, bool checkOnly);
    bool OnDoor(GameObject& object, Entity::ID user, bool activate, bool checkOnly);
    bool OnTurret(GameObject& object, Entity::ID user, bool activate, bool checkOnly);
    bool OnMapConsole(GameObject& object, Entity::ID user, bool activate, bool checkOnly);
    bool OnLoot(GameObject& object, Entity::ID user, bool activate, bool checkOnly);
    bool OnHat(GameObject& object, Entity::ID user, bool activate, bool checkOnly);
    bool OnShop(GameObject& object, Entity::ID user, bool activate, bool checkOnly);
    bool Always(GameObject& object, Entity::ID user, bool activate, bool checkOnly);

    // A door opening passes its room-link marks on to the other doors of the rooms it names.
    void PassRoomLinks(GameObject& door);
    // The unit standing on a closing door's tile, not of the player's faction, is crushed.
    void CrushUnitsAt(GameObject& door);

    Simulator* simulator_;
    World* world_;
    std::unordered_map<std::int32_t, HandlerEntry> handlers_;
    std::vector<EventConnection> connections_;
};

} // namespace qrn
