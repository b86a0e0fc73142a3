/*
 * Gives the persistence tests a process-wide environment, raw access to save files and a hand
 * encoder for the archive format. The environment runs before the tests and chooses the
 * per-process folder that the save fixture later reaches through the file handler. Bytes builds
 * input without the output archive, so expected data does not depend on the writer being tested.
 * CorruptText turns one exception type into comparable text and lets others escape. Definition
 * tables are global, so tests of one binary share what they load.
 */
#pragma once
// The sample bundle's definitions loaded once per test binary; the save
// folder is a temporary folder emptied before every test.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Core/Scramble.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Items/ItemRegistry.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "tests/Support/XmlText.h"

namespace qrn::test {

inline const std::filesystem::path kContent = std::filesystem::path(QRN_SOURCE_DIR) / "Content";

// Empty until the environment assigns it; as a static inside an inline function it is one object
// for the whole binary.
inline std::filesystem::path& SaveHome()
{
    static std::filesystem::path home;
    return home;
}

inline std::filesystem::path SaveFolder()
{
    return std::filesystem::path(FileHandler::GetPath("", FileHandler::SaveRoot));
}

class SampleDefinitions : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The process id keeps test binaries running at the same time out of each other's folders.
        SaveHome() = std::filesystem::temp_directory_path() / ("qrn_saves_" + std::to_string(::getpid()));
        // The last argument replaces an inherited value, and this runs before the file handler
        // starts.
        setenv("XDG_DATA_HOME", SaveHome().c_str(), 1);
        FileHandler::Initialize(kContent.string());
        // Must come before the two registration calls, or it would drop what they register.
        DefinitionTableBase::ResetRegistry();
        BindPersistenceTables();
        RegisterDefinitionCatalogue();
        for (int group = 0; group <= 3; ++group)
            DefinitionLoader::LoadRegistered(group);
        // Runs after the loop so that groups 0 to 3 are already loaded.
        BuildItemRegistry();
    }
    void TearDown() override
    {
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        std::filesystem::remove_all(SaveHome());
    }
};

// Empties the save folder around every test.
class SaveFolderTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        const std::filesystem::path folder = SaveFolder();
        // Removing a folder that does not exist is no error, so the first test needs no special
        // case.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
};

// A file that cannot be opened gives an empty vector, the same as an empty file.
inline std::vector<std::uint8_t> ReadSaveFile(const std::string& name)
{
    std::ifstream in(SaveFolder() / name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteSaveFileRaw(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(SaveFolder() / name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Byte-by-byte fixtures in the archive encodings.
struct Bytes
{
    std::vector<std::uint8_t> data;

    // Seven bits per byte, lowest first, with 0x80 set while more follow: 300 becomes 0xAC 0x02.
    // The loop tests at the end, so 0 still yields one byte.
    Bytes& Var(std::uint32_t v)
    {
        do {
            std::uint8_t b = v & 0x7F;
            v >>= 7;
            if (v != 0)
                b |= 0x80;
            data.push_back(b);
        } while (v != 0);
        return *this;
    }
    Bytes& Byte(std::uint8_t b)
    {
        data.push_back(b);
        return *this;
    }
    // Copies the value in host byte order; T alone decides the width, hence the explicit
    // Raw<int32_t> in callers.
    template <class T>
    Bytes& Raw(T v)
    {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        data.insert(data.end(), p, p + sizeof(T));
        return *this;
    }
    Bytes& Str(const std::string& s)
    {
        Var(static_cast<std::uint32_t>(s.size()));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Append(const Bytes& other)
    {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    InputArchive Archive() const { return InputArchive(data); }
};

inline std::vector<std::uint8_t> BytesOf(const OutputArchive& archive)
{
    return std::vector<std::uint8_t>(archive.GetData(), archive.GetData() + archive.GetLength());
}

// The message of what fn throws as corrupt data; "" when it throws nothing.
template <class Fn>
std::string CorruptText(Fn&& fn)
{
    try {
        fn();
    } catch (const InputArchive::CorruptData& error) {
        return error.what();
    }
    return std::string();
}

// Loads the text as the scrambled achievements file through the definition loader.
inline void LoadAchievementText(const std::string& text)
{
    const std::string file = "Definitions/achievements.dat";
    // Builds a new buffer per call, so nothing the first load does to its bytes can reach the
    // second.
    auto scrambled = [&] {
        Xml::ByteArray bytes = CopyBytes(text);
        ScrambleFileBytes(file, bytes.get(), text.size());
        return bytes;
    };
    TableOf<AchievementCounterDefinition>().Clear();
    TableOf<AchievementDefinition>().Clear();
    DefinitionLoader::LoadFileBytes(&TableOf<AchievementCounterDefinition>(), file, scrambled(), text.size());
    DefinitionLoader::LoadFileBytes(&TableOf<AchievementDefinition>(), file, scrambled(), text.size());
}

} // namespace qrn::test
