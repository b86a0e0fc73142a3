/*
 * Keeps counter values and unlocked flags in one process-wide State that Init builds from the
 * definition tables; before Init, lookups by name find nothing and updates are dropped. Changes by
 * name go through UpdateCounter, which limits the value, raises CounterChanged and, if asked,
 * tests the achievements that list the counter. The save game and the progress file hold different
 * counters, chosen by track span, but share one pair format, and both are read back through
 * UpdateCounter. Resets write the values directly and raise no event.
 */
#include "Game/Persistence/Achievements.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/Crc32.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Game/Persistence/AchievementDefinition.h"

namespace qrn {

namespace {

const char kProgressFile[] = "progress.dat";
const char kBrokenProgressFile[] = "progress.dat.broken";

struct CounterState
{
    mapped_const_string_ref Name;
    int32_t Value = 0;
    // Points at the table's own row, so it is valid only while that row stays in place.
    const AchievementCounterDefinition* Definition = nullptr;
    // The achievements that list this counter, filled by Init, so that a change tests these and
    // not the whole table.
    std::vector<mapped_const_string_ref> Achievements;
};

struct AchievementState
{
    mapped_const_string_ref Name;
    bool Unlocked = false;
    // Null in an entry that was made by a lookup instead of by Init; CheckUnlocks skips those.
    const AchievementDefinition* Definition = nullptr;
};

// Keys view the definitions' interned names, which live for the process.
struct State
{
    std::unordered_map<std::string_view, CounterState> Counters;
    std::unordered_map<std::string_view, AchievementState> Achievements;
    // Counters in table order, for the saved forms.
    std::vector<CounterState*> Ordered;
    // Both counts are taken once in Init and written ahead of the pairs, so they must match
    // exactly the counters that the write loops pick.
    std::size_t GlobalCount = 0;
    std::size_t SavedCount = 0;
};

State& Module()
{
    static State state;
    return state;
}

bool IsSaved(const CounterState& counter)
{
    // Global counters go to the progress file instead, and Character and Attack counters are
    // written to neither place.
    const CounterTrackSpan span = counter.Definition->TrackSpan;
    return span == CounterTrackSpan::Profile || span == CounterTrackSpan::Encounter;
}

void ResetGlobalCounters()
{
    for (CounterState* counter : Module().Ordered) {
        if (counter->Definition->TrackSpan == CounterTrackSpan::Global)
            counter->Value = 0;
    }
}

// Unlocks an achievement once all its known counters have reached their targets: with targets 10
// and 1, values 12 and 0 leave it locked. An unlocked one is skipped, so a later counter reset
// doesn't lock it again.
void CheckUnlocks(const CounterState& counter)
{
    State& state = Module();
    for (const mapped_const_string_ref& name : counter.Achievements) {
        AchievementState& achievement = state.Achievements[name.c_str()];
        if (achievement.Unlocked || achievement.Definition == nullptr)
            continue;
        bool reached = true;
        for (const auto& [counterName, target] : achievement.Definition->Counters) {
            // Names that are not counters are ignored here as everywhere.
            auto found = state.Counters.find(counterName.c_str());
            if (found != state.Counters.end() && found->second.Value < target) {
                reached = false;
                break;
            }
        }
        // No platform service is attached; the flag is kept for one.
        achievement.Unlocked = reached;
    }
}

// One pair of a counter block: the name and the 4-byte value.
void ReadCounterPairs(InputArchive& archive, uint32_t count)
{
    // The smallest pair is 5 bytes, 1 for an empty name and 4 for the value, so a count too large
    // for the data can be caught before the loop.
    archive.CheckCount(count, 5);
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = archive.ReadString();
        int32_t value = 0;
        archive.ReadRaw4(value);
        // Stores the value as it is instead of adding it, and tests no achievements, because the
        // other counters may not have been read yet.
        Achievements::UpdateCounter(name.c_str(), value, true, false);
    }
}

// The next write replaces a damaged progress file, so its bytes are kept
// aside first (over an older damaged one) and the reset is logged.
void KeepDamagedProgressFile(const char* reason)
{
    SharedBytes bytes;
    // Reads the file afresh to keep its bytes exactly as stored; LoadProgressFile decodes only a
    // copy.
    const std::size_t size = FileHandler::ReadFile(kProgressFile, bytes, FileHandler::SaveRoot, false);
    const bool kept = size > 0 && FileHandler::WriteFile(kBrokenProgressFile, bytes.get(), size, 0);
    LogLine(LogCategory::Saves, LogHandler::LevelWarning,
            std::string("Achievements: ") + kProgressFile + ": damaged (" + reason +
                "); the global counters start from 0 and the file " + (kept ? "is kept as " : "could not be kept as ") +
                kBrokenProgressFile);
}

} // namespace

void Achievements::Init()
{
    State& state = Module();
    // Starting from an empty state keeps a second Init from listing every counter twice in
    // Ordered.
    state = State{};
    const DefinitionTable<AchievementCounterDefinition>& counters = TableOf<AchievementCounterDefinition>();
    for (std::size_t i = 0; i < counters.size(); ++i) {
        const AchievementCounterDefinition& definition = counters.At(i);
        CounterState& counter = state.Counters[definition.Name.c_str()];
        counter = CounterState{definition.Name, 0, &definition, {}};
        // Map elements never move, so the pointer stays valid.
        state.Ordered.push_back(&counter);
    }
    // Comes after the counters, because each achievement is attached to counters that must already
    // be in the map.
    const DefinitionTable<AchievementDefinition>& achievements = TableOf<AchievementDefinition>();
    for (std::size_t i = 0; i < achievements.size(); ++i) {
        const AchievementDefinition& definition = achievements.At(i);
        state.Achievements[definition.Name.c_str()] = AchievementState{definition.Name, false, &definition};
        for (const auto& [counterName, target] : definition.Counters) {
            auto found = state.Counters.find(counterName.c_str());
            if (found != state.Counters.end())
                found->second.Achievements.push_back(definition.Name);
        }
    }
    for (const CounterState* counter : state.Ordered) {
        if (counter->Definition->TrackSpan == CounterTrackSpan::Global)
            ++state.GlobalCount;
        else if (IsSaved(*counter))
            ++state.SavedCount;
    }
    // Loading comes last: a pair whose name is not yet in Counters would be dropped.
    try {
        LoadProgressFile();
    } catch (const std::exception& error) {
        // A damaged progress file must not stop every later start: the global
        // counters start again from 0 and the next save replaces the file.
        ResetGlobalCounters();
        KeepDamagedProgressFile(error.what());
    }
}

void Achievements::UpdateCounter(const char* name, int32_t value, bool set, bool check)
{
    State& state = Module();
    auto found = state.Counters.find(name);
    if (found == state.Counters.end())
        return;
    CounterState& counter = found->second;
    const AchievementCounterDefinition& definition = *counter.Definition;
    const int64_t old = counter.Value;
    int64_t updated = value;
    if (!set) {
        // In 64 bits, so a large sum is clamped instead of wrapping negative.
        updated = definition.Op == AchievementCounterDefinition::Max ? std::max<int64_t>(old, value) : old + value;
    }
    // An unchanged value raises no event and tests nothing. A Max counter at 7 that is given 5
    // ends here.
    if (updated == old)
        return;
    // Applies to stored values as well as sums. With a MaxValue of 100, adding 10 to 95 gives 105,
    // which is kept as 100.
    updated = std::clamp<int64_t>(updated, std::numeric_limits<int32_t>::min(), definition.MaxValue);
    counter.Value = static_cast<int32_t>(updated);
    RaiseCounterChanged(counter.Value, counter.Name.c_str());
    if (check)
        CheckUnlocks(counter);
}

void Achievements::ResetCounters(CounterTrackSpan span)
{
    // Relies on the numeric order of the track spans, from Global at 0 to Attack at 4. Passing
    // Encounter zeroes Encounter, Character and Attack counters and leaves Global and Profile ones
    // alone, so reordering the enum would change what is reset.
    for (CounterState* counter : Module().Ordered) {
        if (counter->Definition->TrackSpan >= span)
            counter->Value = 0;
    }
}

void Achievements::WriteCounters(OutputArchive& archive)
{
    State& state = Module();
    // Version, count and then the pairs, in the order in which ReadCounters takes them; a change
    // here needs the same change there.
    archive.WriteVarUInt(1);
    archive.WriteRaw4(static_cast<uint32_t>(state.SavedCount));
    for (const CounterState* counter : state.Ordered) {
        if (!IsSaved(*counter))
            continue;
        archive.WriteCString(counter->Name.c_str());
        archive.WriteRaw4(counter->Value);
    }
    // Raised after the last pair, so a listener runs when the block is complete.
    CountersWritten().Raise();
}

void Achievements::ReadCounters(InputArchive& archive)
{
    uint32_t version = 1;
    archive.ReadVersion(version);
    uint32_t count = 0;
    archive.ReadRaw4(count);
    // Counters that the block doesn't name keep the values they have now.
    ReadCounterPairs(archive, count);
}

void Achievements::WriteProgressFile()
{
    State& state = Module();
    OutputArchive archive(1000);
    archive.WriteVarUInt(1);
    // Holds the place of the checksum, which can only be computed once everything after it has
    // been written.
    archive.WriteRaw4(uint32_t{0});
    // The offset just past the checksum, used both as the start of the checked range and to find
    // the 4 bytes to fill in.
    const uint32_t crcEnd = archive.GetLength();
    archive.WriteRaw4(static_cast<uint32_t>(state.GlobalCount));
    for (const CounterState* counter : state.Ordered) {
        if (counter->Definition->TrackSpan != CounterTrackSpan::Global)
            continue;
        archive.WriteCString(counter->Name.c_str());
        archive.WriteRaw4(counter->Value);
    }
    // Covers the count and the pairs but neither the version nor the checksum itself.
    // LoadProgressFile computes it over the same range.
    const uint32_t crc = Crc32(archive.GetLength() - crcEnd, archive.GetData() + crcEnd);
    std::memcpy(archive.GetData() + crcEnd - 4, &crc, 4);
    // Must follow the checksum, since the loader undoes the keystream over the whole file before
    // it reads anything.
    ApplyKeystream(kProgressFileSeed, archive.GetData(), archive.GetLength());
    // Not reported: the counters are written again with the next save.
    FileHandler::WriteFile(kProgressFile, archive.GetData(), archive.GetLength(), 0);
}

void Achievements::LoadProgressFile()
{
    SharedBytes bytes;
    const std::size_t size = FileHandler::ReadFile(kProgressFile, bytes, FileHandler::SaveRoot, false);
    // A missing or empty file is no error: the counters keep their values, which are 0 when called
    // from Init.
    if (size == 0)
        return;
    if (size > std::numeric_limits<uint32_t>::max())
        InputArchive::Fail("Size invalid or out of range");
    std::vector<uint8_t> plain(bytes.get(), bytes.get() + size);
    // The same call with the same seed as in WriteProgressFile turns the bytes back.
    ApplyKeystream(kProgressFileSeed, plain.data(), plain.size());
    InputArchive archive(std::move(plain));
    uint32_t version = 1;
    archive.ReadVersion(version);
    uint32_t stored = 0;
    archive.ReadRaw4(stored);
    std::vector<uint8_t> rest(archive.GetRemaining());
    archive.ReadBytes(archive.GetRemaining(), rest.data());
    // Checked before the first pair is applied, so a file with a wrong checksum changes no
    // counter.
    archive.Check(Crc32(rest.size(), rest.data()) == stored, "Invalid checksum");
    InputArchive entries(std::move(rest));
    uint32_t count = 0;
    entries.ReadRaw4(count);
    ReadCounterPairs(entries, count);
}

void Achievements::RaiseCounterChanged(int32_t value, const char* name)
{
    // The event passes the name first, the reverse of this method's parameters.
    CounterChanged().Raise(name, value);
}

int32_t Achievements::GetCounterValue(const char* name)
{
    const State& state = Module();
    auto found = state.Counters.find(name);
    return found == state.Counters.end() ? 0 : found->second.Value;
}

bool Achievements::IsUnlocked(const char* name)
{
    const State& state = Module();
    auto found = state.Achievements.find(name);
    return found != state.Achievements.end() && found->second.Unlocked;
}

std::size_t Achievements::GetGlobalCounterCount()
{
    return Module().GlobalCount;
}

std::size_t Achievements::GetSavedCounterCount()
{
    return Module().SavedCount;
}

Event<const char*, int32_t>& Achievements::CounterChanged()
{
    static Event<const char*, int32_t> event;
    return event;
}

Event<>& Achievements::CountersWritten()
{
    static Event<> event;
    return event;
}

void Achievements::ResetForTests()
{
    Module() = State{};
}

} // namespace qrn
