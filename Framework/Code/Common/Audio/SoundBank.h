#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Core/StringPool.h"

namespace qrn {

class Random;

struct AudioSample
{
    // Relative to the sounds folder; may lack its extension.
    std::string file;
    float volumeMin = 1.0f;
    float volumeMax = 1.0f;
    float pitchMin = 1.0f;
    float pitchMax = 1.0f;
    int32_t groupIndex = 0;

    // Draw from the global Random even when min equals max.
    float RandomVolume() const;
    float RandomPitch() const;
};

struct AudioGroup
{
    mapped_const_string_ref name;
    int32_t maxSimultaneousSounds = 0;
    bool interruptible = false;
};

struct AudioCue
{
    mapped_const_string_ref name;
    int32_t selection = 0; // 0 random, 1 shuffle
    int32_t groupIndex = 0;
    std::vector<AudioSample> samples; // never empty
};

// The groups and cues of every bank read, in load order; a group's index in `groups` is its
// group index. Filled at start-up, read-only afterwards.
struct SoundBanks
{
    std::vector<AudioGroup> groups;
    std::unordered_map<std::string, int32_t> groupIndex;
    std::vector<AudioCue> cues;

    void Clear();
};

// Draws each entry once per cycle.
struct ShufflePicker
{
    std::vector<std::pair<int32_t, float>> entries; // (sample index, weight)
    uint32_t position = 0;
    float totalWeight = 0.0f;
    float remainingWeight = 0.0f;

    // Entries (0, 1), (1, 1), ... for `sampleCount` samples.
    explicit ShufflePicker(int32_t sampleCount = 0);
    int32_t Next(Random& random);
};

struct CueEntry
{
    const AudioCue* cue = nullptr;
    ShufflePicker picker;
};

// The sound player's cues by name; the first of two equal names is kept. Looked up by the
// caller's text without making a string of it.
using CueTable = std::unordered_map<std::string, CueEntry, StringRefsHash, StringRefsEqual>;
CueTable BuildCueTable(const SoundBanks& banks);

// Reads one bank into `banks`; false when reading stopped at an error. What was read before the
// error stays; the cue being read is dropped.
bool LoadSoundBank(const std::string& path, SoundBanks& banks);

// The sample to play for `cue` (one of the table's cue's own), or null for an unknown name. Draws
// from the global Random.
const AudioSample* PickCueSample(const char* cue, CueTable& table);

} // namespace qrn
