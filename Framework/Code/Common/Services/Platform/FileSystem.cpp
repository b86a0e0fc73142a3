/*
 * Wraps POSIX calls and std::filesystem for listing, reading and replacing files. Descriptors are
 * held by FileDescriptor, so an early return closes them, and reads and writes loop until the full
 * size has moved. SafeWriteFile ties the helpers together: it fills and syncs a temporary file,
 * keeps the old file under a backup name when asked, renames, then syncs the folder. At each stage
 * it asks one process-wide hook, guarded by a mutex, whether to go on.
 */
#include "Framework/Code/Common/Services/Platform/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <mutex>

namespace fs = std::filesystem;

namespace qrn {
namespace FileSystem {

namespace {

std::mutex g_hookMutex;
WriteStepHook g_hook;

// The hook runs with the mutex held, so it must not call SetWriteStepHook or SafeWriteFile itself:
// the mutex is not recursive.
StepAction AskHook(WriteStep step)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    return g_hook ? g_hook(step) : StepAction::Proceed;
}

class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    bool Close()
    {
        if (fd_ < 0)
            return true;
        const bool ok = ::close(fd_) == 0;
        // Forgotten even when close() fails, because Linux releases the number anyway and a second
        // close could hit a descriptor another thread has just opened.
        fd_ = -1;
        return ok;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // A short write is no error: with 10 bytes asked and 4 taken, the next round writes the
        // remaining 6.
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool ReadAll(int fd, std::uint8_t* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::read(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false; // the file shrank under us
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes a rename durable: the new name is only safe once its folder is synced.
void SyncFolderOf(const std::string& path)
{
    const std::string folder = fs::path(path).parent_path().string();
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.valid())
        ::fsync(fd.get());
}

// A failure can leave a partial target behind; KeepBackup removes it, which is why the target is
// the staging name.
bool CopyFileDurably(const std::string& from, const std::string& to)
{
    SharedBytes bytes;
    std::size_t size = 0;
    if (ReadWholeFile(from, bytes, size) != ReadResult::Ok)
        return false;
    FileDescriptor fd(::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid())
        return false;
    if (!WriteAll(fd.get(), bytes.get(), size) || ::fsync(fd.get()) != 0)
        return false;
    return fd.Close();
}

// "<path>.backup" becomes a second name of the old file (a copy where links
// are not possible). It is built under a temporary name first so that an
// interruption never leaves a partial backup.
bool KeepBackup(const std::string& path)
{
    const std::string backup = path + ".backup";
    const std::string staging = backup + ".temp";
    ::unlink(staging.c_str());
    // A hard link copies no data and keeps the old content reachable after SafeWriteFile renames
    // the new file over the path.
    if (::link(path.c_str(), staging.c_str()) != 0 && !CopyFileDurably(path, staging)) {
        ::unlink(staging.c_str());
        return false;
    }
    const bool renamed = ::rename(staging.c_str(), backup.c_str()) == 0;
    // When the backup already was this very file, rename() succeeds without
    // removing the staging name.
    ::unlink(staging.c_str());
    return renamed;
}

} // namespace

std::vector<FolderItem> ListFolder(const std::string& folder)
{
    std::vector<FolderItem> items;
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    // The error_code forms keep an unreadable folder from throwing; an error part way through ends
    // the loop and keeps the items found so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.')
            continue;
        // The entry's type comes with the listing; only links cost a stat.
        std::error_code typeEc;
        const bool isLink = it->is_symlink(typeEc);
        if (typeEc)
            continue;
        bool isFolder = false;
        if (isLink) {
            // status() follows the link to its target, while is_symlink() looked at the link
            // itself.
            if (!fs::is_regular_file(it->status(typeEc)) || typeEc)
                continue; // dangling or a folder link
        } else if (it->is_directory(typeEc)) {
            isFolder = true;
        } else if (typeEc || !it->is_regular_file(typeEc)) {
            continue; // sockets, pipes and devices are no content
        }
        items.push_back(FolderItem{std::move(name), isFolder});
    }
    std::sort(items.begin(), items.end(), [](const FolderItem& a, const FolderItem& b) { return a.name < b.name; });
    return items;
}

// folder is the path on disk and prefix the name reported, and both grow by the item's name. With
// folder "data" and prefix "p", the file data/a/b.txt is added as "p/a/b.txt". Results are
// appended, so out keeps what it already held.
void ListFolderRecursive(const std::string& folder, const std::string& prefix, std::vector<std::string>& out)
{
    for (const FolderItem& item : ListFolder(folder)) {
        std::string relative = prefix.empty() ? item.name : prefix + "/" + item.name;
        if (item.isFolder) {
            ListFolderRecursive(folder.empty() ? item.name : folder + "/" + item.name, relative, out);
        } else {
            out.push_back(std::move(relative));
        }
    }
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool CreateFolderTree(const std::string& path)
{
    if (path.empty())
        return true;
    std::error_code ec;
    // The call returns false for a folder that was already there, so the answer comes from looking
    // at the path afterwards.
    fs::create_directories(path, ec);
    return IsFolder(path);
}

bool DeleteFile(const std::string& path)
{
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

ReadResult ReadWholeFile(const std::string& path, SharedBytes& out, std::size_t& size)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.valid())
        return ReadResult::OpenFailed;
    struct stat st;
    // Checks the opened descriptor and not the path, so the file examined is the file read even if
    // the name is replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ReadResult::OpenFailed;
    const std::size_t length = static_cast<std::size_t>(st.st_size);
    // The array is left uninitialised because ReadAll fills all of it or the read fails. An empty
    // file gives Ok with size 0.
    SharedBytes bytes = std::make_shared_for_overwrite<std::uint8_t[]>(length);
    if (!ReadAll(fd.get(), bytes.get(), length))
        return ReadResult::ReadFailed;
    out = std::move(bytes);
    size = length;
    return ReadResult::Ok;
}

void SetWriteStepHook(WriteStepHook hook)
{
    std::lock_guard<std::mutex> lock(g_hookMutex);
    g_hook = std::move(hook);
}

// Calls for the same path must not overlap, since they share one temporary name. That file lies
// beside the target because rename() cannot cross file systems.
bool SafeWriteFile(const std::string& path, const void* data, std::size_t size, bool keepBackup)
{
    const std::string temp = path + ".temp";
    const auto* bytes = static_cast<const std::uint8_t*>(data);

    // A failed step removes the temporary file; an abandoned one leaves the
    // disk exactly as a crash at that point would.
    auto stop = [&](StepAction action) {
        if (action == StepAction::Fail)
            ::unlink(temp.c_str());
        return false;
    };

    StepAction action = AskHook(WriteStep::OpenTemp);
    if (action != StepAction::Proceed)
        return false;
    FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid())
        return false;

    // The split gives the hook a point where the temporary file is half written: 5 bytes go out as
    // 2 and 3. For size 0 or 1 the first part is empty.
    const std::size_t half = size / 2;
    if (!WriteAll(fd.get(), bytes, half))
        return stop(StepAction::Fail);
    action = AskHook(WriteStep::WriteData);
    if (action != StepAction::Proceed)
        return stop(action);
    if (!WriteAll(fd.get(), bytes + half, size - half))
        return stop(StepAction::Fail);

    action = AskHook(WriteStep::SyncTemp);
    if (action != StepAction::Proceed)
        return stop(action);
    // The data must reach the disk before the rename; otherwise a power loss could leave the new
    // name on incomplete content.
    if (::fsync(fd.get()) != 0 || !fd.Close())
        return stop(StepAction::Fail);

    // The backup has to come before the rename, which takes the path away from the old content.
    // Until then the path still names the old file, so a stop here loses nothing.
    if (keepBackup && IsRegularFile(path)) {
        action = AskHook(WriteStep::KeepBackup);
        if (action != StepAction::Proceed)
            return stop(action);
        if (!KeepBackup(path))
            return stop(StepAction::Fail);
    }

    action = AskHook(WriteStep::ReplaceName);
    if (action != StepAction::Proceed)
        return stop(action);
    if (::rename(temp.c_str(), path.c_str()) != 0)
        return stop(StepAction::Fail);
    SyncFolderOf(path);
    return true;
}

} // namespace FileSystem
} // namespace qrn
