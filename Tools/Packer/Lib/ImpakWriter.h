#pragma once

// ".impak" archives: ZIP with stored or deflated members, one disk, no
// archive comment, 32-bit sizes; the form the file layer mounts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qrn {
namespace Packer {

class ImpakWriter
{
public:
    // Appends a member; names use '/' ("img/x.png"). Throws std::runtime_error
    // when the archive would outgrow the format.
    void AddMember(const std::string& name, const std::uint8_t* data, std::size_t size, bool deflate);
    // A folder record ("img/"); the reader skips these.
    void AddFolder(const std::string& name);

    // Local headers, central directory and end record, as one archive.
    std::vector<std::uint8_t> Finish() const;

    std::size_t memberCount() const { return members_.size(); }

private:
    struct Member
    {
        std::string name;
        std::uint32_t crc = 0;
        std::uint32_t compressedSize = 0;
        std::uint32_t uncompressedSize = 0;
        std::uint16_t method = 0;
        std::uint32_t localHeaderOffset = 0;
    };
    void Append(Member member, const std::uint8_t* data, std::size_t size);

    std::vector<Member> members_;
    std::vector<std::uint8_t> body_; // local headers and member data
};

// Raw deflate of the whole input (the member data of a deflated member).
std::vector<std::uint8_t> DeflateRaw(const std::uint8_t* data, std::size_t size);

// Packs every file below rootDir (depth first, byte-wise order, hidden names
// skipped) under its path relative to rootDir. Throws std::runtime_error.
std::vector<std::uint8_t> PackFolder(const std::string& rootDir, bool store);
void WriteImpak(const std::string& outPath, const std::string& rootDir, bool store);

} // namespace Packer
} // namespace qrn
