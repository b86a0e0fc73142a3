#pragma once
// A game object of a ship's shop that offers one item of the encounter's master loot: it shows the
// item, hands it out when bought and turns into a sold-out sign for an item sold once.
namespace qrn {

class GameObject;
class Simulator;
class World;

class ShopPedestal
{
public:
    // After the interaction rules accepted and paid the purchase: the item is handed out, the
    // purchase recorded at the encounter's place, and the pedestal fades out under an effect;
    // its look changes once it has faded out (UpdateVisual).
    static void Purchase(Simulator& simulator, World& world, GameObject& pedestal);
    // Shows the item, or the sold-out sign, and rebuilds the pedestal's character.
    static void UpdateVisual(Simulator& simulator, World& world, GameObject& pedestal);
};

} // namespace qrn
