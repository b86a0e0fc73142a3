/*
 * Builds the private world the targets run in and gives them the means to change it between
 * inputs. The constructor fills a temporary folder with content, points the environment variables
 * at it, starts the file layer and then loads the definitions and what is built from them. That
 * order matters, as each stage reads what the one before left behind. Afterwards targets overwrite
 * content and save files in place, while the loaded tables stay shared by the whole process. The
 * folder is removed when the process exits normally.
 */
#include "fuzz/Targets/FuzzEnvironment.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Graphics/FontFormat.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Game/Actions/ActionRegistry.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/Persistence/Achievements.h"
#include "Game/Rules/PerkFactory.h"
#include "Tools/SpriteSet/Lib/SpriteSetSource.h"

namespace qrn::fuzz {

namespace {

namespace fs = std::filesystem;

// Memory-backed when the machine has it: targets rewrite files per input.
fs::path TemporaryBase()
{
    // A variable that is set but empty counts as unset.
    if (const char* chosen = std::getenv("QRN_FUZZ_TMPDIR"); chosen != nullptr && *chosen != 0)
        return chosen;
    std::error_code error;
    // The error_code overload turns a missing /dev/shm into false instead of an exception, and
    // access then rules out one that cannot be written to.
    if (fs::is_directory("/dev/shm", error) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path();
}

std::string MakePrivateFolder()
{
    // A chosen base folder may not exist yet, and mkdtemp makes just the last folder of its path.
    fs::create_directories(TemporaryBase());
    std::string pattern = (TemporaryBase() / "qrn-fuzz-XXXXXX").string();
    // mkdtemp replaces the six X's inside the string itself, so pattern holds the real folder name
    // from here on.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("Could not make the fuzz folder " + pattern);
    return pattern;
}

void WriteWholeFile(const fs::path& path, const void* data, std::size_t size)
{
    // O_TRUNC matters when a short input follows a longer one: without it the tail of the earlier
    // file would remain. With size 0 the loop is skipped and the file is left empty.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("Could not write " + path.string());
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop moves on by what was taken and tries
        // again with the rest.
        const ssize_t written = ::write(fd, bytes, size);
        if (written <= 0) {
            ::close(fd);
            throw std::runtime_error("Could not write " + path.string());
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

std::vector<char> ReadWholeFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector, not an error.
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The credits' layouts as spritec builds them into the bundle, and a font of fixed-width glyphs.
void WriteCreditsContent(const fs::path& content)
{
    const fs::path source =
        fs::path(QRN_SOURCE_DIR) / "Content" / "Sources" / "SpriteSets" / (std::string(kCreditsLayoutSet) + ".xml");
    const std::vector<char> xml = ReadWholeFile(source);
    SpriteTool::WriteSpriteSetFolder(
        SpriteTool::ReadSpriteSetSource(std::string(xml.begin(), xml.end()), source.string(), source.parent_path()),
        content / kCreditsLayoutSet, kCreditsLayoutSet);
    FontFileData font;
    font.lineHeight = 20;
    font.defaultCode = '?';
    // Covers the 95 printable ASCII codes, 32 to 126, so the default '?' (63) has a glyph. 'A'
    // (65) gets (65 - 32) * 8 = 264 as its second value. The space has sides of 0 but the same
    // final 8 as the others.
    for (std::uint32_t code = 32; code < 127; ++code) {
        const float side = code == ' ' ? 0.0f : 6.0f;
        font.glyphs.push_back({code, static_cast<float>((code - 32) * 8), 0.0f, side, side, 1.0f, 2.0f, 8});
    }
    const std::vector<std::uint8_t> bytes = WriteFontData(font, kCreditsFont);
    WriteWholeFile(content / (std::string(kCreditsFont) + ".fnt"), bytes.data(), bytes.size());
}

// The content copy as the bundle build makes it: the achievements source
// becomes the scrambled file.
void CopySampleContent(const fs::path& content)
{
    fs::copy(fs::path(QRN_SOURCE_DIR) / "Content", content, fs::copy_options::recursive);
    const fs::path source = content / "Definitions" / "achievements.xml";
    std::vector<char> text = ReadWholeFile(source);
    // Scrambles in place and takes the path within the content folder, not the one on disk.
    ScrambleFileBytes("Definitions/achievements.dat", text.data(), text.size());
    WriteWholeFile(content / "Definitions" / "achievements.dat", text.data(), text.size());
    fs::remove(source);
    fs::remove(content / "README.md");
    // WriteWholeFile creates files but no folders, so these two must exist before the placeholders
    // are written.
    fs::create_directories(content / kFuzzFolder);
    fs::create_directories((content / kAtlasMapFile).parent_path());
    for (const char* placeholder : {kSettingsDeclarations, kConfigDefaults, kStringTable, kAtlasMapFile,
                                    kAtlasMapExtraFile, kAtlasDescription, kAtlasList, kSoundBankFile, kCreditsFile})
        WriteWholeFile(content / placeholder, "\n", 1);
    WriteCreditsContent(content);
    // One set per file count: for 3 that is fuzz3.ge, fuzz3_1.ge and fuzz3_2.ge, so a target can
    // pick a graph of the size it needs.
    for (int files = 1; files <= kSpaceMapMaxFiles; ++files) {
        const std::string name = SpaceMapFuzzName(files);
        WriteWholeFile(content / "SpaceMaps" / (name + ".ge"), "\n", 1);
        for (int extension = 1; extension < files; ++extension)
            WriteWholeFile(content / "SpaceMaps" / (name + "_" + std::to_string(extension) + ".ge"), "\n", 1);
    }
}

} // namespace

std::string SpaceMapFuzzName(int files)
{
    return "fuzz" + std::to_string(files);
}

FuzzEnvironment& FuzzEnvironment::Get()
{
    // Built on the first call, and destroyed at normal exit, which removes the folder.
    static FuzzEnvironment environment;
    return environment;
}

FuzzEnvironment::FuzzEnvironment() : root_(MakePrivateFolder()), content_(root_ + "/content")
{
    CopySampleContent(content_);
    // Set before the file layer starts, so the save folder falls under root_ and not in the user's
    // own data folder.
    setenv("XDG_DATA_HOME", (root_ + "/data").c_str(), 1);
    // The string tables are chosen by the fallback setting, not the machine's language.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        unsetenv(name);
    setenv("LANG", "C", 1);

    // The content copy has to be complete by now, placeholders included, because files are found
    // by a scan.
    FileHandler::Initialize(content_);
    saves_ = FileHandler::GetPath("", FileHandler::SaveRoot);
    RecordMainThread();

    // Tables are bound and registered before any group is loaded, and the item registry, animation
    // machines and achievements come last because they are built from the loaded tables.
    DefinitionTableBase::ResetRegistry();
    BindPersistenceTables();
    RegisterDefinitionCatalogue();
    // As the program's start-up does: saved units name their actions' kinds.
    ActionRegistry::RegisterAll();
    PerkFactory::RegisterAll();
    for (int group = 0; group <= 3; ++group)
        DefinitionLoader::LoadRegistered(group);
    BuildItemRegistry();
    // As the program does after the last group: saved battles name animated objects and units.
    BuildAnimationMachines();
    Achievements::Init();
}

FuzzEnvironment::~FuzzEnvironment()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void FuzzEnvironment::WriteContentFile(const std::string& path, const void* data, std::size_t size) const
{
    WriteWholeFile(fs::path(content_) / path, data, size);
}

void FuzzEnvironment::WriteSaveFile(const std::string& name, const void* data, std::size_t size) const
{
    WriteWholeFile(fs::path(saves_) / name, data, size);
}

void FuzzEnvironment::RemoveSaveFile(const std::string& name) const
{
    // Removing a file that is not there is fine, so callers need not check first.
    std::error_code ignored;
    fs::remove(fs::path(saves_) / name, ignored);
}

std::vector<std::uint8_t> FuzzEnvironment::ReadSaveFile(const std::string& name) const
{
    std::ifstream in(fs::path(saves_) / name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void FuzzEnvironment::ResetAchievements() const
{
    // The file goes first, so that Init starts without the progress an earlier input may have
    // left.
    RemoveSaveFile(kProgressFile);
    Achievements::Init();
}

SharedBytes ExactCopy(const std::uint8_t* data, std::size_t size)
{
    // Not make_shared: its block may hold padding past the last byte.
    SharedBytes bytes(new std::uint8_t[size]);
    // An empty input may come with a null data pointer, which memcpy does not allow even for zero
    // bytes.
    if (size > 0)
        std::memcpy(bytes.get(), data, size);
    return bytes;
}

} // namespace qrn::fuzz
