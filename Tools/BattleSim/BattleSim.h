#pragma once
// A headless running game on the built bundle, stepped at a fixed 1/60 s the way the in-game state
// steps it (the main-thread queue pumped first, no game update while an encounter builds), fed
// scripted input and popup answers, writing one line per thing the battle does: sequence steps
// posted and done (turn events among them), action phases, popups, save and sound requests, and
// the shots: projectile events, damage, hits taken, kills and world texts; and each AI decision: the
// unit, its planning calls, the order's kind, tile and target.
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qrn {

class BattleSimRun;

struct BattleSimClick
{
    bool onAimMarker = false;
    float x = 0.0f;
    float y = 0.0f;
};

struct BattleSimOptions
{
    std::string bundle;
    std::string encounter;
    std::uint32_t seed = 1;
    std::int32_t frames = 600;
    // By frame: the input actions pressed in that frame.
    std::multimap<std::int32_t, std::string> presses;
    // By frame: the units the cheat menu spawns in that frame, by definition name.
    std::multimap<std::int32_t, std::string> spawns;
    // By frame: the actions the HUD's action bar selects for the active unit, by name.
    std::multimap<std::int32_t, std::string> selects;
    // By frame: pointer clicks of the player, at a world point ("aim") or on the active unit's aim
    // marker ("fire").
    std::multimap<std::int32_t, BattleSimClick> clicks;
    // The frames in which the game leaves the running encounter.
    std::vector<std::int32_t> leaves;
    // Answers to the popups, in the order they are shown; a popup without one answers 0.
    std::vector<std::int32_t> answers;
    // No encounter: the captain roams the own ship, and the trace shows each tile it reaches.
    bool roam = false;
};

// Reads "<frame> press <action>", "<frame> hold <action> <frames>" (pressed in each of the frames),
// "<frame> spawn <unit>", "<frame> select <action>", "<frame> aim <x> <y>", "<frame> fire", "<frame> leave"
// and "answer <index>" lines; '#' starts a comment. False, with the reason in error, for a line it cannot read.
bool ReadBattleSimScript(std::istream& in, BattleSimOptions& options, std::string& error);

// Runs the game and writes the trace; returns the process exit code. An encounter the bundle does
// not define starts nothing: the errors stream names it and lists the known ones, and the code is 2.
int RunBattleSim(const BattleSimOptions& options, std::ostream& out, std::ostream& errors);

} // namespace qrn
