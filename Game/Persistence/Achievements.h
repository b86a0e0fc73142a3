#pragma once
// Process-wide achievement counters. Game code raises counters by name; each
// counter's track span decides how long its value lives: global counters are
// kept in "progress.dat", profile and encounter counters in the save game.
#include <cstddef>
#include <cstdint>

#include "Framework/Code/Common/Core/Event.h"

namespace qrn {

class InputArchive;
class OutputArchive;
enum class CounterTrackSpan : int32_t;

class Achievements
{
public:
    // Builds the counter and achievement states from both tables, then loads
    // "progress.dat"; a damaged file leaves the global counters at 0 and is
    // copied to "progress.dat.broken" (replacing an older one), with a log line.
    static void Init();

    // Unknown names are ignored. set stores the value, otherwise the
    // counter's operation combines it with the old one; the result is kept
    // within the counter's maximum.
    static void UpdateCounter(const char* name, int32_t value, bool set, bool check);
    // Zeroes every counter whose track span is at least span; raises nothing.
    static void ResetCounters(CounterTrackSpan span);

    static void WriteCounters(OutputArchive& archive);
    static void ReadCounters(InputArchive& archive);

    // A safe replacement of the file in the save folder.
    static void WriteProgressFile();
    // Throws InputArchive::CorruptData ("Invalid checksum", ...).
    static void LoadProgressFile();

    static void RaiseCounterChanged(int32_t value, const char* name);

    // 0 for an unknown name.
    static int32_t GetCounterValue(const char* name);
    static bool IsUnlocked(const char* name);
    static std::size_t GetGlobalCounterCount();
    static std::size_t GetSavedCounterCount();

    static Event<const char*, int32_t>& CounterChanged();
    static Event<>& CountersWritten();

    // Test only: forgets every state.
    static void ResetForTests();
};

// The progress file's keystream seed (a fixed value of this program).
inline constexpr uint32_t kProgressFileSeed = 0x3B6F2A91u;

} // namespace qrn
