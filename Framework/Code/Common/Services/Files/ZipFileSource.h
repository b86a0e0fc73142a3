#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Services/Files/SharedBytes.h"

namespace qrn {

// Random-access bytes of one archive.
class ZipFileSource
{
public:
    ZipFileSource() = default;
    ZipFileSource(const ZipFileSource&) = delete;
    ZipFileSource& operator=(const ZipFileSource&) = delete;
    virtual ~ZipFileSource() = default;

    virtual bool Open() = 0;
    // Replaces out by a new array of length bytes read at offset.
    bool Read(std::uint64_t offset, SharedBytes& out, std::size_t length);
    // False when any byte of [offset, offset + length) lies outside the source.
    virtual bool ReadAt(std::uint64_t offset, void* destination, std::size_t length) = 0;

    std::uint64_t size() const { return size_; }
    const std::string& name() const { return name_; }

protected:
    std::uint64_t size_ = 0;
    std::string name_;
};

// An archive file on disk, kept open. Reads are positioned (pread), so the
// threads that share an archive need no lock.
class ZipFileSourceFopen final : public ZipFileSource
{
public:
    explicit ZipFileSourceFopen(std::string path);
    ~ZipFileSourceFopen() override;
    bool Open() override;
    bool ReadAt(std::uint64_t offset, void* destination, std::size_t length) override;

private:
    int fd_ = -1;
};

// A whole archive already in memory.
class ZipFileSourceMemory final : public ZipFileSource
{
public:
    ZipFileSourceMemory(std::string name, SharedBytes bytes, std::size_t size);
    bool Open() override { return true; }
    bool ReadAt(std::uint64_t offset, void* destination, std::size_t length) override;

private:
    SharedBytes bytes_;
};

} // namespace qrn
