/*
 * Reads sound banks from XML and picks which sample a cue plays. LoadSoundBank appends a bank's
 * groups and then its cues to a SoundBanks, with cues referring to groups by index. Once the banks
 * are loaded, BuildCueTable indexes the cues by name and gives them their shuffle state;
 * PickCueSample then looks a name up and chooses a sample, whose RandomVolume and RandomPitch draw
 * the values to play it with. The table and the picked samples point into the SoundBanks, so its
 * cues must not change while either is in use.
 */
#include "Framework/Code/Common/Audio/SoundBank.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string_view>

#include <boost/lexical_cast.hpp>
#include <pugixml.hpp>

#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"
#include "Framework/Code/Common/Services/LogHandler.h"

namespace qrn {

namespace {

constexpr double kUnitScale = 1.0 / 4294967296.0; // 2^-32

// [0, 1) from one step of the generator.
double NextUnit(Random& random)
{
    return static_cast<double>(random.NextUInt()) * kUnitScale;
}

// The program installs the global generator before any sound plays; tools and tests that
// play without one still get a generator.
Random& GlobalRandom()
{
    static Random fallback;
    Random* random = GetGlobalRandom();
    return random != nullptr ? *random : fallback;
}

// Needs a terminated string: the final null is not a space, so the walk stops there.
const char* SkipSpaces(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
        ++text;
    return text;
}

// Leading spaces, an optional sign, decimal digits; stops at the first other character and
// saturates rather than overflowing.
int32_t ParseInteger(const char* text)
{
    text = SkipSpaces(text);
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Capped one above INT32_MAX so that -2147483648 can still be formed; the clamp at the end
        // brings a positive value back to 2147483647. Capping at each digit also keeps the int64
        // from overflowing on long input.
        if (value > INT32_MAX + int64_t{1})
            value = INT32_MAX + int64_t{1};
    }
    if (negative)
        value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Only the first character after the spaces decides: "true", "T" and "1" are true, while "yes",
// "0" and empty text are false.
bool ParseBool(const char* text)
{
    text = SkipSpaces(text);
    return *text == '1' || *text == 'T' || *text == 't';
}

// What an error message needs to say where a bad number stands. `text` is the whole attribute
// value, viewed and not copied, so it must not outlive the XML document.
struct RangeText
{
    pugi::xml_node node;
    const char* attribute;
    std::string_view text;
};

// The whole piece must be a number: lexical_cast refuses empty text, spaces and trailing
// characters. The error quotes both the piece and the full attribute.
float ParseFloat(std::string_view number, const RangeText& range)
{
    try {
        return boost::lexical_cast<float>(number.data(), number.size());
    } catch (const boost::bad_lexical_cast&) {
        throw std::runtime_error(Xml::NodePath(range.node) + " " + range.attribute + " \"" + std::string(range.text) +
                                 "\": \"" + std::string(number) + "\" is not a number");
    }
}

struct Range
{
    float first;
    float second;
};

// One number, or two joined by "-"; any other count of pieces is read as one number.
Range ParseRange(pugi::xml_node node, const char* attribute)
{
    const pugi::xml_attribute found = node.attribute(attribute);
    // A missing attribute means 1.0, which leaves a product unchanged. "0.8-1.2" gives {0.8, 1.2}
    // and "0.5" gives {0.5, 0.5}; the order is kept as written, and MakeSample sorts it.
    const RangeText range{node, attribute, found ? found.value() : "1.0"};
    const std::string_view text = range.text;
    const size_t dash = text.find('-');
    if (dash != std::string_view::npos && text.find('-', dash + 1) == std::string_view::npos)
        return {ParseFloat(text.substr(0, dash), range), ParseFloat(text.substr(dash + 1), range)};
    const float value = ParseFloat(text, range);
    return {value, value};
}

const char* TextOf(pugi::xml_node group, const char* child)
{
    return XmlGetChildRequired(group, child).text().get();
}

void ReadGroups(pugi::xml_node groups, SoundBanks& banks)
{
    for (pugi::xml_node node : groups.children()) {
        if (node.type() != pugi::node_element)
            continue;
        AudioGroup group;
        const char* name = TextOf(node, "Name");
        group.maxSimultaneousSounds = ParseInteger(TextOf(node, "MaxSimultaneousSounds"));
        group.interruptible = ParseBool(TextOf(node, "SoundsAreInterruptible"));
        // Earlier banks count too, since `banks` gathers them all. The check comes before anything
        // is added, so a rejected group leaves no trace.
        if (banks.groupIndex.count(name) != 0)
            throw std::runtime_error(std::string("the group \"") + name + "\" is defined twice");
        group.name = mapped_const_string_ref::Intern(name);
        // The index is the size before the push below, so the two lines must stay in this order.
        banks.groupIndex.emplace(name, static_cast<int32_t>(banks.groups.size()));
        banks.groups.push_back(group);
    }
}

// Sorts both ranges, so "1.2-0.8" means the same as "0.8-1.2" and the random draws can rely on min
// <= max.
AudioSample MakeSample(std::string file, Range volume, Range pitch, int32_t groupIndex)
{
    AudioSample sample;
    sample.file = std::move(file);
    sample.volumeMin = std::min(volume.first, volume.second);
    sample.volumeMax = std::max(volume.first, volume.second);
    sample.pitchMin = std::min(pitch.first, pitch.second);
    sample.pitchMax = std::max(pitch.first, pitch.second);
    sample.groupIndex = groupIndex;
    return sample;
}

AudioCue ReadCue(pugi::xml_node node, const SoundBanks& banks)
{
    AudioCue cue;
    const char* name = XmlGetAttributeRequired(node, "Name").value();
    const char* groupName = XmlGetAttributeRequired(node, "Group").value();
    // Finds only groups already read, from this bank or an earlier one.
    const auto group = banks.groupIndex.find(groupName);
    if (group == banks.groupIndex.end())
        throw std::runtime_error(std::string("the cue \"") + name + "\" names the unknown group \"" + groupName + "\"");
    cue.name = mapped_const_string_ref::Intern(name);
    cue.groupIndex = group->second;

    const pugi::xml_attribute method = node.attribute("SampleSelectionMethod");
    const std::string_view selection = method ? method.value() : "random";
    if (selection == "random")
        cue.selection = 0;
    else if (selection == "shuffle")
        cue.selection = 1;
    else
        throw std::runtime_error(std::string("the cue \"") + name + "\" has the unknown SampleSelectionMethod \"" +
                                 std::string(selection) + "\"");

    const Range volume = ParseRange(node, "Volume");
    const Range pitch = ParseRange(node, "Pitch");
    const char* dir = node.attribute("Dir").value();
    if (node.first_child()) {
        // Every child node is a sample; text between them has no File and ends the bank.
        for (pugi::xml_node child : node.children()) {
            const char* file = XmlGetAttributeRequired(child, "File").value();
            const Range v = ParseRange(child, "Volume");
            const Range p = ParseRange(child, "Pitch");
            // The cue's and the sample's ranges multiply end by end, as written, before MakeSample
            // sorts them. A cue volume of "0.5-1.0" and a sample volume of "0.8-1.0" give 0.4 to
            // 1.0.
            cue.samples.push_back(MakeSample(JoinPath(dir, file), {volume.first * v.first, volume.second * v.second},
                                             {pitch.first * p.first, pitch.second * p.second}, cue.groupIndex));
        }
    } else {
        const pugi::xml_attribute file = node.attribute("File");
        // A cue with no child nodes is its own single sample, and without a File attribute its
        // name doubles as the file name.
        const char* fileName = file ? file.value() : name;
        cue.samples.push_back(MakeSample(JoinPath(dir, fileName), volume, pitch, cue.groupIndex));
    }
    return cue;
}

} // namespace

float AudioSample::RandomVolume() const
{
    // With a range of 0.8 to 1.2, a draw of 0.5 gives 1.0. The highest draws round up to 1.0 as a
    // float, so the maximum itself can come out.
    return volumeMin + (volumeMax - volumeMin) * static_cast<float>(NextUnit(GlobalRandom()));
}

float AudioSample::RandomPitch() const
{
    return pitchMin + (pitchMax - pitchMin) * static_cast<float>(NextUnit(GlobalRandom()));
}

// Any CueTable built from these banks points into `cues` and must not be used after this.
void SoundBanks::Clear()
{
    groups.clear();
    groupIndex.clear();
    cues.clear();
}

ShufflePicker::ShufflePicker(int32_t sampleCount)
{
    // A negative count is taken as 0, and Next then returns 0 without drawing.
    const int32_t count = std::max(sampleCount, 0);
    entries.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        entries.emplace_back(i, 1.0f);
    totalWeight = static_cast<float>(count);
    remainingWeight = totalWeight;
}

// Entries before `position` have been drawn in this cycle; those from it on are still to come, and
// their weights add up to remainingWeight. A draw picks one of the latter by weight and swaps it
// to the boundary. With three entries and a draw of 0.5, the target is 1.5 and the running sums
// are 1 and 2, so sample 1 is chosen and the order becomes 1, 0, 2.
int32_t ShufflePicker::Next(Random& random)
{
    if (entries.empty())
        return 0;
    // A new cycle starts from the order the last one left. The last sample of one cycle may
    // therefore be the first of the next.
    if (position >= entries.size()) {
        position = 0;
        remainingWeight = totalWeight;
    }
    const double target = remainingWeight * NextUnit(random);
    size_t chosen = 0; // when rounding keeps the walk short of the target
    double sum = 0.0;
    for (size_t i = position; i < entries.size(); ++i) {
        sum += entries[i].second;
        if (sum >= target) {
            chosen = i;
            break;
        }
    }
    remainingWeight -= entries[chosen].second;
    if (chosen != position)
        std::swap(entries[chosen], entries[position]);
    const int32_t index = entries[position].first;
    ++position;
    return index;
}

// Entries keep pointers to the elements of banks.cues, so build the table after the last bank is
// loaded: adding a cue may move them all.
CueTable BuildCueTable(const SoundBanks& banks)
{
    CueTable table;
    table.reserve(banks.cues.size());
    for (const AudioCue& cue : banks.cues)
        table.try_emplace(cue.name.c_str(), CueEntry{&cue, ShufflePicker(static_cast<int32_t>(cue.samples.size()))});
    return table;
}

bool LoadSoundBank(const std::string& path, SoundBanks& banks)
{
    try {
        const Xml::FileDocument document(path, FileHandler::ContentRoot);
        const pugi::xml_node root = document.Root();
        // Groups come first because ReadCue resolves group names as it goes. A missing "Groups" or
        // "AudioCues" element simply gives no children to read.
        ReadGroups(root.child("Groups"), banks);
        for (pugi::xml_node node : root.child("AudioCues").children()) {
            if (node.type() == pugi::node_element)
                banks.cues.push_back(ReadCue(node, banks));
        }
        return true;
    } catch (const std::exception& error) {
        // A broken bank loses only what follows the fault; say where it stopped.
        LogLine(LogCategory::Audio, LogHandler::LevelWarning,
                "sound bank " + path + ": " + error.what() + "; the rest of the file is skipped");
        return false;
    }
}

const AudioSample* PickCueSample(const char* cue, CueTable& table)
{
    if (cue == nullptr || table.empty())
        return nullptr;
    const auto found = table.find(std::string_view(cue));
    if (found == table.end())
        return nullptr;
    // Taken by reference, since Next must advance the picker kept in the table; a copy would
    // restart the shuffle at each call.
    CueEntry& entry = found->second;
    const std::vector<AudioSample>& samples = entry.cue->samples;
    if (samples.empty())
        return nullptr;
    Random& random = GlobalRandom();
    size_t index = 0;
    if (entry.cue->selection == 0) {
        const uint64_t v = random.NextUInt();
        // Scales a 32-bit draw to 0..size-1 without a division. With 3 samples, a draw of
        // 2147483648 gives 6442450944 >> 32 = 1. The draw is widened to 64 bits first so that the
        // product does not overflow.
        index = static_cast<size_t>((v * samples.size()) >> 32);
    } else {
        index = static_cast<size_t>(entry.picker.Next(random));
    }
    return &samples[index];
}

} // namespace qrn
