#pragma once
// What every target reads against, made once per process on first use: a
// private folder holding a copy of the sample content (as the bundle build
// lays it out) and the save folder, the sample definitions of every load
// group, the item registry and the achievement counters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/SharedBytes.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

// Content files a target rewrites before each input; they exist when the
// content is scanned, so the file layer finds them.
inline constexpr const char* kFuzzFolder = "Fuzz";
inline constexpr const char* kSettingsDeclarations = "Fuzz/settings.xml";
inline constexpr const char* kConfigDefaults = "Fuzz/default_fuzz.cfg";
inline constexpr const char* kStringTable = "Fuzz/en.csv";
// The atlas maps the texture handler scans when it is built, and the fuzzed atlas's
// description and list.
inline constexpr const char* kAtlasMapFile = "Atlases/atlases.map";
inline constexpr const char* kAtlasMapExtraFile = "Atlases/atlases_fuzz.map";
inline constexpr const char* kAtlasDescription = "Fuzz/atlas.txt";
inline constexpr const char* kAtlasList = "Fuzz/atlas.lst";
// A sound bank, read as the banks of "Audio" are.
inline constexpr const char* kSoundBankFile = "Fuzz/sounds.xml";
// Space map graphs of one to kSpaceMapMaxFiles files: the base "SpaceMaps/<name>.ge" and its
// extensions "SpaceMaps/<name>_<k>.ge", named by SpaceMapFuzzName(file count).
inline constexpr int kSpaceMapMaxFiles = 3;
std::string SpaceMapFuzzName(int files);
// The credits are read as the language "fuzz"'s file, laid out by the sample's own front-end
// layouts, in one plain font that answers to every name of the "default" font set.
inline constexpr const char* kCreditsLanguage = "fuzz";
inline constexpr const char* kCreditsFile = "Language/credits.fuzz";
inline constexpr const char* kCreditsFont = "Fuzz/credits";
inline constexpr const char* kCreditsLayoutSet = "Menus/main_menus";
// Save-folder files.
inline constexpr const char* kConfigUser = "fuzz.cfg";
inline constexpr const char* kSettingsValues = "settings.xml";
inline constexpr const char* kBrokenSettingsValues = "settings.xml.broken";
inline constexpr const char* kProgressFile = "progress.dat";

class FuzzEnvironment
{
public:
    // Sets everything up on the first call.
    static FuzzEnvironment& Get();

    FuzzEnvironment(const FuzzEnvironment&) = delete;
    FuzzEnvironment& operator=(const FuzzEnvironment&) = delete;

    // Replaces a file of the content copy that was there when it was scanned.
    void WriteContentFile(const std::string& path, const void* data, std::size_t size) const;
    void WriteSaveFile(const std::string& name, const void* data, std::size_t size) const;
    void RemoveSaveFile(const std::string& name) const;
    // Empty when the file is missing.
    std::vector<std::uint8_t> ReadSaveFile(const std::string& name) const;

    // Counters back to the state after start-up (no progress file).
    void ResetAchievements() const;

    const std::string& Root() const { return root_; }

private:
    FuzzEnvironment();
    ~FuzzEnvironment();

    std::string root_;
    std::string content_;
    std::string saves_;
};

// Saves and the progress file keep the CRC-32 of everything after a 4-byte slot that follows the
// version varint. Without a matching checksum almost every input would stop at the check, so this
// fills the slot in (nothing when the head cannot be read).
void SealAfterVersion(std::vector<std::uint8_t>& file);

// The bytes in a heap block of exactly that size, so a read past the end is
// a sanitizer report rather than a read of whatever the caller's buffer holds.
SharedBytes ExactCopy(const std::uint8_t* data, std::size_t size);

// Runs fn; Refused when it throws one of Errors (the reader's documented
// errors), Accepted when it returns. Any other exception passes through.
template <class... Errors>
struct Refusing;

template <>
struct Refusing<>
{
    template <class Fn>
    static FuzzOutcome Run(Fn&& fn)
    {
        fn();
        return FuzzOutcome::Accepted;
    }
};

template <class Error, class... Rest>
struct Refusing<Error, Rest...>
{
    template <class Fn>
    static FuzzOutcome Run(Fn&& fn)
    {
        try {
            return Refusing<Rest...>::Run(fn);
        } catch (const Error&) {
            return FuzzOutcome::Refused;
        }
    }
};

} // namespace qrn::fuzz
