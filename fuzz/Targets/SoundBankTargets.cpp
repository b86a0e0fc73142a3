// Sound banks: the bytes read as a bank (alone, or after the sample base bank as a later bank
// is), then the cue table and a draw of every cue, which must keep to what the bank holds.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Audio/SoundBank.h"
#include "Framework/Code/Common/Core/Random.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

namespace {

// A shuffle cycle is checked whole only for cues this small.
constexpr std::size_t kMaxCycleChecked = 64;

void Check(bool condition, const std::string& what)
{
    if (!condition)
        throw std::logic_error("sound bank: " + what);
}

// A NaN bound passes, because every comparison with NaN is false and a plain low <= high would
// report it as out of order.
bool Ordered(float low, float high)
{
    return std::isnan(low) || std::isnan(high) || low <= high;
}

// A range with a NaN or infinite end holds the value to nothing. Between finite ends both limits
// are allowed, and a NaN value fails.
bool Inside(float value, float low, float high)
{
    return !std::isfinite(low) || !std::isfinite(high) || (value >= low && value <= high);
}

void CheckTables(const SoundBanks& banks)
{
    // Equal sizes, together with each group being found at its own position below, leave no room
    // for stale index entries or for two groups under one name.
    Check(banks.groupIndex.size() == banks.groups.size(), "group index and groups differ in size");
    for (std::size_t i = 0; i < banks.groups.size(); ++i) {
        const auto found = banks.groupIndex.find(banks.groups[i].name.c_str());
        Check(found != banks.groupIndex.end() && found->second == static_cast<int32_t>(i),
              "group index does not lead back to its group");
    }
    for (const AudioCue& cue : banks.cues) {
        Check(cue.groupIndex >= 0 && static_cast<std::size_t>(cue.groupIndex) < banks.groups.size(),
              "cue outside the groups");
        Check(cue.selection == 0 || cue.selection == 1, "unknown selection");
        Check(!cue.samples.empty(), "cue without samples");
        for (const AudioSample& sample : cue.samples) {
            Check(sample.groupIndex == cue.groupIndex, "sample of another group");
            Check(Ordered(sample.volumeMin, sample.volumeMax) && Ordered(sample.pitchMin, sample.pitchMax),
                  "range out of order");
        }
    }
}

bool SameSample(const AudioSample& a, const AudioSample& b)
{
    return a.file == b.file && a.groupIndex == b.groupIndex;
}

// Draws through one table for the whole loop, so the shuffle state of an entry carries over when a
// later cue has the same name. That later pass still begins on a new cycle, because the earlier
// one drew a full cycle.
void CheckDraws(const SoundBanks& banks)
{
    CueTable table = BuildCueTable(banks);
    for (const AudioCue& cue : banks.cues) {
        const CueEntry& entry = table.at(cue.name.c_str());
        Check(entry.cue->name == cue.name, "table entry under another name");
        // The entry points into banks.cues, so address order is bank order: with one name at
        // positions 0 and 3, both lookups must give the cue at 0.
        Check(entry.cue <= &cue, "table keeps a later cue of the name");
        const std::vector<AudioSample>& samples = entry.cue->samples;
        const bool wholeCycle = entry.cue->selection == 1 && samples.size() <= kMaxCycleChecked;
        const std::size_t draws = wholeCycle ? samples.size() : 1;
        std::vector<bool> drawn(samples.size(), false);
        for (std::size_t n = 0; n < draws; ++n) {
            const AudioSample* sample = PickCueSample(cue.name.c_str(), table);
            Check(sample != nullptr, "a cue of the table picks nothing");
            std::size_t index = 0;
            // Skipping drawn slots lets equal samples each count once. With A, A, B the first two
            // draws of A mark slots 0 and 1; a third A runs the index to 3, the size, and fails
            // the check.
            while (index < samples.size() && (drawn[index] || !SameSample(samples[index], *sample)))
                ++index;
            Check(index < samples.size(), "picked a sample the cue does not hold, or one twice in a cycle");
            drawn[index] = true;
            Check(Inside(sample->RandomVolume(), sample->volumeMin, sample->volumeMax), "volume outside its range");
            Check(Inside(sample->RandomPitch(), sample->pitchMin, sample->pitchMax), "pitch outside its range");
        }
    }
}

} // namespace

// The first byte only picks the mode and the rest is the bank's text, so an empty input has
// nothing to pick with and size - 1 would wrap.
FuzzOutcome FuzzSoundBank(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return FuzzOutcome::Refused;
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    environment.WriteContentFile(kSoundBankFile, data + 1, size - 1);
    SoundBanks banks;
    // Odd first byte: a later bank, over the groups and cues of the sample base bank.
    if ((data[0] & 1) != 0)
        Check(LoadSoundBank("Audio/sounds.xml", banks), "the sample base bank does not load");
    // The result is kept rather than checked: a bank that reports failure still has to leave
    // tables that pass every check below.
    const bool whole = LoadSoundBank(kSoundBankFile, banks);
    CheckTables(banks);

    // Fixed seeds make the draws repeat for the same input.
    Random random(0x1234u, 0x5678u);
    Random* previous = GetGlobalRandom();
    SetGlobalRandom(&random);
    struct RestoreRandom
    {
        Random* previous;
        ~RestoreRandom() { SetGlobalRandom(previous); }
    } restore{previous};
    // A failed check throws out of here, and restore, declared after random, is destroyed first,
    // so the global pointer never outlasts the generator.
    CheckDraws(banks);
    return whole ? FuzzOutcome::Accepted : FuzzOutcome::Refused;
}

} // namespace qrn::fuzz
