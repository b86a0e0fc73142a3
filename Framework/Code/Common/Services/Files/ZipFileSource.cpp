/*
 * Gives bounds-checked access to an archive's bytes, through a file descriptor or from memory.
 * Read allocates an array and fills it through the virtual ReadAt, which checks the range itself
 * because it is also called directly. A disk source must be opened first: until then ReadAt fails.
 */
#include "Framework/Code/Common/Services/Files/ZipFileSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qrn {

namespace {

bool InBounds(std::uint64_t offset, std::size_t length, std::uint64_t size)
{
    // Subtracting avoids the overflow that offset + length could have: with size 100, offset 90
    // allows up to 10 bytes.
    return offset <= size && length <= size - offset;
}

} // namespace

bool ZipFileSource::Read(std::uint64_t offset, SharedBytes& out, std::size_t length)
{
    if (!InBounds(offset, length, size_))
        return false; // before allocating
    SharedBytes bytes = std::make_shared_for_overwrite<std::uint8_t[]>(length);
    if (!ReadAt(offset, bytes.get(), length))
        return false;
    out = std::move(bytes);
    return true;
}

ZipFileSourceFopen::ZipFileSourceFopen(std::string path)
{
    name_ = std::move(path);
}

ZipFileSourceFopen::~ZipFileSourceFopen()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool ZipFileSourceFopen::Open()
{
    // Opening again keeps the descriptor and size already held.
    if (fd_ >= 0)
        return true;
    const int fd = ::open(name_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // Set only after the checks, so a failed Open leaves the source closed.
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool ZipFileSourceFopen::ReadAt(std::uint64_t offset, void* destination, std::size_t length)
{
    if (fd_ < 0 || !InBounds(offset, length, size_))
        return false;
    auto* out = static_cast<std::uint8_t*>(destination);
    while (length > 0) {
        // pread may deliver less than asked: if 6 of 10 bytes arrive, the next turn asks for 4 at
        // offset + 6.
        const ssize_t n = ::pread(fd_, out, length, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false; // the file shrank after it was opened
        out += n;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

ZipFileSourceMemory::ZipFileSourceMemory(std::string name, SharedBytes bytes, std::size_t size)
    : bytes_(std::move(bytes))
{
    name_ = std::move(name);
    size_ = size;
}

bool ZipFileSourceMemory::ReadAt(std::uint64_t offset, void* destination, std::size_t length)
{
    if (!InBounds(offset, length, size_))
        return false;
    // With length 0 either pointer may be null, which memcpy does not allow.
    if (length > 0)
        std::memcpy(destination, bytes_.get() + offset, length);
    return true;
}

} // namespace qrn
