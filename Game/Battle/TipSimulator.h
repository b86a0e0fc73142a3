#pragma once
// The gameplay tip shown when an encounter begins: chosen by its conditions (encounter, a character's
// level, one-time priority tips) or at random, then typed out into the World's tip state, which the
// presentation lays out and draws.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Engine/DebugCommandKey.h"

namespace qrn {

class Simulator;
class TipDefinition;
class World;
struct FrameTime;

class TipSimulator
{
public:
    // Seconds.
    static constexpr float kCharacterSeconds = 0.03f;
    static constexpr float kShowDelaySeconds = 0.5f;
    static constexpr float kPrefixPauseSeconds = 1.0f;
    static constexpr float kHoldSeconds = 3.0f;
    static constexpr float kFadeSeconds = 4.0f;
    static constexpr float kDebugDelaySeconds = 0.1f;
    static constexpr float kDebugMaxDelaySeconds = 1.0f;

    // Expands the tip definitions into their localization keys, once.
    TipSimulator(Simulator& simulator, World& world);
    TipSimulator(const TipSimulator&) = delete;
    TipSimulator& operator=(const TipSimulator&) = delete;

    // A new encounter begins: the chosen tip starts typing out.
    void ShowEncounterTip();
    // The localization key of the tip to show now; a priority tip chosen is remembered as shown.
    // AssertReleaseError for a priority tip that does not stand for exactly one key.
    std::string ChooseTip();
    // Types the active tip out; with the debug walk on, shows every tip in turn.
    void Update(const FrameTime& frame);

    // The keys a tip's name stands for, in order; empty for an unknown name.
    const std::vector<std::string>& GetKeys(const std::string& tipName) const;
    const std::vector<DebugCommandKey>& GetDebugCommands() const { return debugCommands_; }

    // "game debug"/"testTips": every tip in turn; turns itself off after the last.
    bool testTips = false;

private:
    bool IsOffered(const TipDefinition& tip) const;
    void Show(const std::string& key, float delay);
    // Delays, the fade and the characters of the active tip.
    void TypeOut(float dt);
    // The next key of the debug walk; false once the keys are used up.
    bool NextDebugKey(std::string& key);

    Simulator* simulator_; // not owned
    World* world_;         // not owned
    std::string fallbackKey_;
    std::unordered_map<std::string, std::vector<std::string>> keys_;
    std::vector<DebugCommandKey> debugCommands_;
    std::int32_t debugPosition_ = 0;
};

// Code points of a UTF-8 text, leaving out "{...}" mark-up.
std::int32_t CountShownCharacters(const std::string& text);

} // namespace qrn
