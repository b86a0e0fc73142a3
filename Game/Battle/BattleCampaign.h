#pragma once
// The campaign a battle plays in, as the members reach it through the World's session.
namespace qrn {

class Persistent;
class PopupQueue;
class World;

// Null without a session or without a campaign (tools, fixtures).
Persistent* CampaignOf(const World& world);
// The popup queue of the battle's user interface, else the program's; null without either.
PopupQueue* PopupsOf(const World& world);

} // namespace qrn
