#pragma once
// The campaign the World plays in, reached through its session.
namespace qrn {

class Persistent;
class PopupQueue;
class World;

// Null without a session or without a campaign (tools, fixtures).
Persistent* CampaignOf(const World& world);
// The popup queue of the battle's user interface, else the program's; null without either.
PopupQueue* PopupsOf(const World& world);
// The campaign difficulty's "EnemyReinforcementMultiplier"; 1 without a campaign or a known
// difficulty (a fresh headless one).
float ReinforcementMultiplier(const World& world);

} // namespace qrn
