/*
 * Chooses a gameplay tip and types it out character by character with a sound for each. The
 * constructor turns the tip definitions into lists of existing text keys, which the choice and the
 * debug run then read. ShowEncounterTip clears the World's tip state, picks a key and fills the
 * state; Update, called each frame, then moves it through waiting, prefix, body, holding and
 * fading. The tip state lives in the World and the shown priority tips in the campaign, so the
 * choice depends on both.
 */
#include "Game/Battle/TipSimulator.h"

#include <algorithm>
#include <cstdio>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Game/Definitions/Base/TipDefinition.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Persistence/GameSession.h"
#include "Game/Persistence/Persistent.h"
#include "Game/Physics/FrameTime.h"
#include "Game/Rules/LocalizedText.h"
#include "Game/World/World.h"
#include "Game/World/WorldCampaign.h"

namespace qrn {
namespace {

constexpr const char* kPrefixKey = "tip_prefix";
constexpr const char* kPrefixColour = "{color 0.54,0.91,1.0,1}";
constexpr const char* kColourReset = "{color reset} ";
constexpr const char* kTypeSound = "tip_text";
constexpr const char* kLevelCategory = "upgrades";
constexpr float kTypeSoundVolume = 1.0f;
constexpr float kTypeSoundPitch = 1.0f;
// Pattern keys count 000, 001, ... and stop at the first number without text.
constexpr int kPatternDigits = 3;
constexpr int kPatternLimit = 1000;

// Without a localization handler no key has text, so the constructor then leaves every key list
// empty.
bool HasText(const std::string& key)
{
    const LocalizationHandler* strings = LocalizationHandler::GetInstance();
    return strings != nullptr && strings->HasString(key);
}

// Pads with zeros: prefix "walk_" and number 7 give "walk_007".
std::string PatternKey(const std::string& prefix, int number)
{
    char digits[8];
    std::snprintf(digits, sizeof digits, "%0*d", kPatternDigits, number);
    return prefix + digits;
}

} // namespace

// Counts what appears on screen: text between braces is skipped, and so are UTF-8 continuation
// bytes (10xxxxxx), so "{color reset} Aé" counts 3 although é takes two bytes. A brace left open
// hides the rest of the text.
std::int32_t CountShownCharacters(const std::string& text)
{
    std::int32_t count = 0;
    bool inMarkup = false;
    for (const char c : text) {
        if (c == '{')
            inMarkup = true;
        else if (inMarkup && c == '}')
            inMarkup = false;
        else if (!inMarkup && (static_cast<unsigned char>(c) & 0xC0u) != 0x80u)
            ++count;
    }
    return count;
}

// The keys are resolved once, here, so the string table has to be loaded before this object is
// built.
TipSimulator::TipSimulator(Simulator& simulator, World& world)
    : simulator_(&simulator), world_(&world), debugCommands_{{DebugKeyKind::Switch, "game debug", "testTips"}}
{
    const DefinitionTable<TipDefinition>& table = TableOf<TipDefinition>();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const std::string& name = table.At(i).TipName;
        std::vector<std::string>& list = keys_[name];
        const std::size_t star = name.find('*');
        if (star == std::string::npos) {
            if (HasText(name))
                list.push_back(name);
            continue;
        }
        const std::string prefix = name.substr(0, star);
        // The first gap ends the list: texts 000, 001 and 003 give two keys. Anything after the
        // star in the name is ignored.
        for (int number = 0; number < kPatternLimit; ++number) {
            std::string key = PatternKey(prefix, number);
            if (!HasText(key))
                break;
            list.push_back(std::move(key));
        }
    }
}

const std::vector<std::string>& TipSimulator::GetKeys(const std::string& tipName) const
{
    // A static empty list keeps the returned reference valid for an unknown name.
    static const std::vector<std::string> none;
    const auto found = keys_.find(tipName);
    return found != keys_.end() ? found->second : none;
}

// The encounter and the character conditions must both hold; an empty one imposes nothing.
bool TipSimulator::IsOffered(const TipDefinition& tip) const
{
    const Persistent* campaign = CampaignOf(*world_);
    if (!tip.StartEncounter.empty() &&
        (world_->encounter == nullptr || world_->encounter->Name.str() != tip.StartEncounter)) {
        // Once its encounter was completed, the tip is offered everywhere.
        const EncounterDefinition* bound = TableOf<EncounterDefinition>().Find(tip.StartEncounter);
        if (bound == nullptr || campaign == nullptr)
            return false;
        // Progress is stored under the shared location name when there is one, so encounters at
        // the same place share one completion record.
        const std::string place =
            bound->SharedLocationName.empty() ? bound->Name.str() : bound->SharedLocationName.str();
        const auto record = campaign->Encounters.find(place);
        if (record == campaign->Encounters.end() || !record->second.Completed)
            return false;
    }
    if (!tip.RequiredCharacter.empty()) {
        if (campaign == nullptr)
            return false;
        // Only the first character of the crew list with that name counts.
        const auto& order = campaign->Inventory.CrewOrder;
        const auto first = std::find_if(order.begin(), order.end(), [&](std::uint32_t id) {
            return campaign->Inventory.CrewTable.GetName(id) == tip.RequiredCharacter;
        });
        if (first == order.end())
            return false;
        const auto record = campaign->Crew.find(tip.RequiredCharacter);
        // A crew member without a record counts as level 0 and still passes when the required
        // level is 0.
        const std::int32_t level =
            record != campaign->Crew.end() ? ExperienceState::GetLevel(record->second, kLevelCategory) : 0;
        if (level < tip.RequiredLevel)
            return false;
    }
    return true;
}

// An offered priority tip not yet shown comes first, then a random key among all the offered tips,
// then the fallback key.
std::string TipSimulator::ChooseTip()
{
    Persistent* campaign = CampaignOf(*world_);
    const TipDefinition* best = nullptr;
    std::vector<const std::string*> candidates;
    const DefinitionTable<TipDefinition>& table = TableOf<TipDefinition>();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const TipDefinition& tip = table.At(i);
        if (tip.Disabled || !IsOffered(tip))
            continue;
        const std::vector<std::string>& keys = GetKeys(tip.TipName);
        if (tip.Priority > 0) {
            if (tip.TipName.find('*') != std::string::npos)
                throw AssertReleaseError("Currently not supporting priority tips with wildcard patterns.");
            // Without a text (no string table loaded) there is nothing to show.
            if (keys.empty())
                continue;
            // Without a campaign nothing can be remembered, so the highest priority wins on every
            // call.
            const bool shown = campaign != nullptr && campaign->ShownTips.count(tip.TipName) != 0;
            // Strictly greater: the earliest of equal priorities wins.
            if (!shown && (best == nullptr || tip.Priority > best->Priority))
                best = &tip;
        }
        // Keys of priority tips join the pool too, so one already shown can come back by chance.
        // Each key is an entry of its own: a pattern with five texts takes five places.
        for (const std::string& key : keys)
            candidates.push_back(&key);
    }
    if (best != nullptr) {
        if (campaign != nullptr)
            campaign->ShownTips.insert(best->TipName);
        // A priority tip has no wildcard, so its name is itself the text key.
        return best->TipName;
    }
    if (!candidates.empty()) {
        Random* random = GetGlobalRandom();
        const int index = random != nullptr ? random->NextInt(static_cast<int>(candidates.size())) : 0;
        return *candidates[static_cast<std::size_t>(index)];
    }
    return fallbackKey_;
}

// Sets only the text, delay and count; the callers clear the state first so that the phase and the
// shown count start afresh. The space after the colour reset is counted: a prefix "Tip:" and a
// body "Hide." make 10.
void TipSimulator::Show(const std::string& key, float delay)
{
    TipState& tip = world_->tipState;
    tip.text = std::string(kPrefixColour) + Localize(kPrefixKey) + kColourReset + Localize(key);
    tip.delayTimer = delay;
    // Stands in until the presentation writes the laid-out glyph count.
    tip.glyphCount = CountShownCharacters(tip.text);
}

void TipSimulator::ShowEncounterTip()
{
    world_->tipState.Clear();
    const std::string key = ChooseTip();
    Show(key, kShowDelaySeconds);
    if (world_->encounter != nullptr && !world_->encounter->LocalizedNameId.empty())
        world_->tipState.title = Localize(world_->encounter->LocalizedNameId.str());
}

// Treats all key lists as one long list and walks it from the start to the saved position: with
// lists of 2 and 3 keys, position 3 is the second key of the second tip. Disabled tips and those
// not offered are included.
bool TipSimulator::NextDebugKey(std::string& key)
{
    std::int32_t index = 0;
    const DefinitionTable<TipDefinition>& table = TableOf<TipDefinition>();
    for (std::size_t i = 0; i < table.size(); ++i) {
        for (const std::string& each : GetKeys(table.At(i).TipName)) {
            if (index++ == debugPosition_) {
                ++debugPosition_;
                key = each;
                return true;
            }
        }
    }
    return false;
}

void TipSimulator::Update(const FrameTime& frame)
{
    TipState& tip = world_->tipState;
    if (testTips) {
        if (!tip.IsActive()) {
            std::string key;
            if (NextDebugKey(key)) {
                tip.Clear();
                Show(key, kDebugDelaySeconds);
            } else {
                // Once every key has been shown, the test switches itself off and rewinds for the
                // next run.
                testTips = false;
                debugPosition_ = 0;
            }
        }
        if (testTips && tip.phase == TipPhase::Fading)
            tip.Clear();
    }
    if (tip.IsActive())
        TypeOut(frame.dt);
    // The cap comes after TypeOut so that it also shortens a pause TypeOut has just started.
    if (testTips)
        tip.delayTimer = std::min(tip.delayTimer, kDebugMaxDelaySeconds);
}

void TipSimulator::TypeOut(float dt)
{
    TipState& tip = world_->tipState;
    // The timed phase changes happen only in the frame in which the timer runs out. A tip shown
    // with a delay of 0 would therefore stay in Waiting.
    if (tip.delayTimer > 0.0f) {
        tip.delayTimer -= dt;
        if (tip.delayTimer <= 0.0f) {
            if (tip.phase == TipPhase::Waiting) {
                tip.revealLimit = CountShownCharacters(Localize(kPrefixKey));
                tip.phase = TipPhase::Prefix;
            } else if (tip.phase == TipPhase::Body) {
                // The glyph count is read only now, so a count the presentation has written by the
                // end of the pause is the one used.
                tip.revealLimit = tip.glyphCount;
            } else if (tip.phase == TipPhase::Holding) {
                tip.phase = TipPhase::Fading;
                tip.displayDuration = kFadeSeconds;
                tip.elapsed = 0.0f;
            }
        }
    }

    // This function sets the display duration only on entering Fading, so the elapsed time
    // measures the fade, and its end clears the tip.
    if (tip.displayDuration > 0.0f) {
        tip.elapsed += dt;
        if (tip.elapsed >= tip.displayDuration) {
            tip.Clear();
            return;
        }
    }

    if (tip.shownCount < tip.revealLimit) {
        tip.characterTimer += dt;
        // A long frame catches up: after 3.5 character times three characters appear, each with
        // its sound, and the half is kept for the next frame.
        while (tip.characterTimer >= kCharacterSeconds && tip.shownCount < tip.revealLimit) {
            tip.characterTimer -= kCharacterSeconds;
            ++tip.shownCount;
            world_->PlaySound(mapped_const_string_ref::Intern(kTypeSound), kTypeSoundVolume, kTypeSoundPitch);
        }
    }
    // A phase ends once its text is out and no pause runs.
    if (tip.shownCount != tip.revealLimit || tip.delayTimer > 0.0f)
        return;
    if (tip.phase == TipPhase::Prefix) {
        // The limit stays at the prefix length during the pause; the body starts typing when the
        // timer above raises it.
        tip.revealLimit = CountShownCharacters(Localize(kPrefixKey));
        tip.phase = TipPhase::Body;
        tip.delayTimer = kPrefixPauseSeconds;
    } else if (tip.phase == TipPhase::Body) {
        tip.phase = TipPhase::Holding;
        tip.delayTimer = kHoldSeconds;
    }
}

} // namespace qrn
