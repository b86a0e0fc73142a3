#pragma once
// The campaign a battle plays in, as the members reach it through the World's session.
namespace qrn {

class Persistent;
class World;

// Null without a session or without a campaign (tools, fixtures).
Persistent* CampaignOf(const World& world);

} // namespace qrn
