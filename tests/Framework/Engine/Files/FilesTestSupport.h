/*
 * Sets up what the tests run on: throwaway folders, direct file access that bypasses the code
 * under test, a redirected XDG_DATA_HOME and ZIP archives built in memory. TempFolder and
 * ScopedDataHome undo their effect when destroyed, so their scope has to enclose the code that
 * relies on them. StoredZip returns plain bytes, which can go to disk through WriteBytes or become
 * an archive source through MemorySource.
 */
#pragma once

// Temporary folders and whole-file helpers for the file-layer tests.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "Framework/Code/Common/Services/Files/ZipFileSource.h"

namespace qrn::testing {

// A fresh folder below the system temp folder, removed with its content.
class TempFolder
{
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qrn_files_XXXXXX").string();
        // mkdtemp replaces the X characters in place, hence the writable string. Going on without
        // a folder would leave path_ empty, and the tests would then write below the root of the
        // file system.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~TempFolder()
    {
        // The overload with an error code is used because an exception leaving a destructor ends
        // the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // Joins plain text, unlike the operator of std::filesystem::path, so parts such as "./" and a
    // trailing slash reach the tested code unchanged.
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    WriteBytes(path, std::string(bytes.begin(), bytes.end()));
}

inline std::vector<std::uint8_t> TextBytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// A missing file reads as an empty string, just like an empty one; check existence separately
// where that matters.
inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Points XDG_DATA_HOME at a temporary folder for the life of the object.
class ScopedDataHome
{
public:
    explicit ScopedDataHome(const std::string& folder)
    {
        // The old value is copied before setenv, which may invalidate the pointer from getenv.
        // hadOld_ keeps "not set" apart from "set to an empty string", so the destructor can
        // restore either.
        if (const char* old = std::getenv("XDG_DATA_HOME")) {
            hadOld_ = true;
            old_ = old;
        }
        ::setenv("XDG_DATA_HOME", folder.c_str(), 1);
    }
    ~ScopedDataHome()
    {
        if (hadOld_) {
            ::setenv("XDG_DATA_HOME", old_.c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
    }

private:
    bool hadOld_ = false;
    std::string old_;
};

// Little-endian fields of the ZIP format.
inline void Append16(std::string& out, std::uint32_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

inline void Append32(std::string& out, std::uint32_t value)
{
    Append16(out, value & 0xFFFF);
    Append16(out, value >> 16);
}

// A ZIP archive of stored members, laid out as any writer does.
inline std::string StoredZip(const std::vector<std::pair<std::string, std::string>>& members)
{
    std::string body;
    std::string central;
    for (const auto& [name, data] : members) {
        // Taken before the header is appended, so it points at the start of this member. With a
        // first member "a" holding "xy", the second starts at 30 + 1 + 2 = 33.
        const auto offset = static_cast<std::uint32_t>(body.size());
        const auto size = static_cast<std::uint32_t>(data.size());
        Append32(body, 0x04034B50);
        for (std::uint32_t field : {20u, 0u, 0u})
            Append16(body, field); // version, flags, method
        for (std::uint32_t field : {0u, 0u, size, size})
            Append32(body, field); // time, crc, sizes
        Append16(body, static_cast<std::uint32_t>(name.size()));
        Append16(body, 0);
        body += name;
        body += data;

        Append32(central, 0x02014B50);
        for (std::uint32_t field : {20u, 20u, 0u, 0u})
            Append16(central, field); // made by, needed, flags, method
        for (std::uint32_t field : {0u, 0u, size, size})
            Append32(central, field);
        Append16(central, static_cast<std::uint32_t>(name.size()));
        for (std::uint32_t field : {0u, 0u, 0u, 0u})
            Append16(central, field); // extra, comment, disk, internal
        Append32(central, 0);         // external attributes
        Append32(central, offset);
        central += name;
    }
    std::string end;
    Append32(end, 0x06054B50);
    // One 32-bit zero fills two 16-bit disk numbers.
    Append32(end, 0); // disks
    Append16(end, static_cast<std::uint32_t>(members.size()));
    Append16(end, static_cast<std::uint32_t>(members.size()));
    Append32(end, static_cast<std::uint32_t>(central.size()));
    // The central directory starts where the body ends, so the body's size is its offset. This
    // relies on the order of the final concatenation.
    Append32(end, static_cast<std::uint32_t>(body.size()));
    Append16(end, 0);
    return body + central + end;
}

// The bytes as an archive source of that name.
inline std::shared_ptr<ZipFileSource> MemorySource(const std::string& name, const std::string& bytes)
{
    // The source shares ownership of its own copy, so it does not depend on the lifetime of the
    // string passed in.
    auto copy = std::make_shared_for_overwrite<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return std::make_shared<ZipFileSourceMemory>(name, copy, bytes.size());
}

} // namespace qrn::testing
