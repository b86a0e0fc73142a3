/*
 * Reads whole files from two roots and writes to one of them. Content paths are looked up in the
 * process-wide directory that ScanBundle fills, and the entry found decides between a loose file,
 * a packed file and an archive member. Save paths skip that table and go straight to disk.
 * Initialize has to come first, because GetPath gives an empty string for a root that is not set;
 * Shutdown returns to that state. ReadText and ReadLines are built on ReadFile and take its byte
 * count as their result.
 */
#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Core/StringRef.h"
#include "Framework/Code/Common/Services/Files/FileDirectory.h"
#include "Framework/Code/Common/Services/Files/ZipFile.h"
#include "Framework/Code/Common/Services/Files/ZipFileSource.h"
#include "Framework/Code/Common/Services/Platform/FileSystem.h"
#include "Framework/Code/Common/Services/Platform/Paths.h"

namespace qrn {
namespace FileHandler {

namespace {

// Bundle archives below this size are held in memory for the whole run.
constexpr std::uint64_t kMemoryArchiveLimit = 0x800000;

// Written by Initialize/ScanBundle on the main thread before any other
// thread exists; only read afterwards.
struct State
{
    // Indexed by RootPath: slot 0 is the content root, slot 1 the save root. An empty string means
    // not set.
    std::string roots[2];
    // Grows in step with dlcDiskFolders: content number n sits at index n - 1 in both.
    std::vector<mapped_const_string_ref> dlcFolders; // "DLC/<name>"
    std::vector<std::string> dlcDiskFolders;         // the same folders on disk
};

State& GetState()
{
    static State state;
    return state;
}

std::string JoinDiskPath(std::string_view folder, std::string_view name)
{
    std::string joined = JoinPath(const_string_range(folder.data(), static_cast<std::uint32_t>(folder.size())),
                                  const_string_range(name.data(), static_cast<std::uint32_t>(name.size())));
    ToForwardSlashes(joined);
    return joined;
}

// The "DLC" folder beside the content folder.
std::string DlcBaseFolder(const std::string& contentRoot)
{
    // "game/Bundle" gives "game/DLC", and plain "Bundle" gives "DLC".
    std::filesystem::path root = std::filesystem::path(contentRoot).lexically_normal();
    if (!root.has_filename())
        root = root.parent_path(); // "Bundle/" -> "Bundle"
    const std::string name = root.filename().string();
    // These have no name that could be swapped for "DLC": the parent of "." is the empty path,
    // which would lead to a "DLC" inside the content folder instead of beside it.
    if (name.empty() || name == "." || name == "..")
        return JoinDiskPath(contentRoot, "../DLC");
    return (root.parent_path() / "DLC").string();
}

std::shared_ptr<ZipFileSource> OpenBundleArchive(const std::string& relativePath)
{
    const std::string fullPath = GetPath(relativePath, ContentRoot);
    struct stat st;
    // The limit is 8388608 bytes; a file of exactly that size already stays on disk. A failed stat
    // or read is not reported here: the disk source is built without touching the file, and its
    // Open tells whether the archive can be used.
    if (::stat(fullPath.c_str(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) < kMemoryArchiveLimit) {
        SharedBytes bytes;
        std::size_t size = 0;
        if (FileSystem::ReadWholeFile(fullPath, bytes, size) == FileSystem::ReadResult::Ok) {
            return std::make_shared<ZipFileSourceMemory>(fullPath, std::move(bytes), size);
        }
    }
    return std::make_shared<ZipFileSourceFopen>(fullPath);
}

std::shared_ptr<ZipFileSource> OpenDlcArchive(const std::string& relativePath, int contentNumber)
{
    const State& state = GetState();
    std::string fullPath = relativePath;
    // Number 0 is the bundle, so downloadable content starts at 1: number 2 reads
    // dlcDiskFolders[1]. With a number outside the list the relative path is used as it is.
    if (contentNumber >= 1 && static_cast<std::size_t>(contentNumber) <= state.dlcDiskFolders.size()) {
        fullPath = JoinDiskPath(state.dlcDiskFolders[contentNumber - 1], relativePath);
    }
    // Downloadable content is never loaded whole.
    return std::make_shared<ZipFileSourceFopen>(fullPath);
}

// Returns 0 for each kind of failure. mustExist turns only a failed open into an exception; a read
// error or bad packed data still gives 0. Since out is assigned last, a failure keeps the caller's
// old bytes.
std::size_t ReadDiskFile(const std::string& diskPath, bool packed, SharedBytes& out, bool mustExist)
{
    SharedBytes bytes;
    std::size_t size = 0;
    const FileSystem::ReadResult result = FileSystem::ReadWholeFile(diskPath, bytes, size);
    if (result == FileSystem::ReadResult::OpenFailed) {
        if (mustExist)
            ThrowAssertReleaseError(("Could not open file: " + diskPath).c_str());
        return 0;
    }
    if (result != FileSystem::ReadResult::Ok)
        return 0;
    if (!packed) {
        out = std::move(bytes);
        return size;
    }
    std::size_t unpackedSize = 0;
    if (!InflateZFile(out, unpackedSize, bytes.get(), size))
        return 0;
    return unpackedSize;
}

// Guards the index into the two-slot roots array, since a RootPath can be cast from another
// number.
bool ValidRoot(RootPath root)
{
    return root == ContentRoot || root == SaveRoot;
}

} // namespace

void Initialize(const std::string& contentFolder)
{
    State& state = GetState();
    state.roots[ContentRoot] = contentFolder;
    const std::string saveFolder = GetSaveFolderPath();
    if (!FileSystem::CreateFolderTree(saveFolder)) {
        ThrowAssertReleaseError(("Failed to find/create save data folder:\n\n" + saveFolder).c_str());
    }
    state.roots[SaveRoot] = saveFolder;
    // Must come after the content root is set: the scan resolves its paths and archives through
    // GetPath.
    ScanBundle();
}

void ScanBundle()
{
    State& state = GetState();
    FileDirectory& directory = GetFileDirectory();
    // Each scan starts from an empty table, so a repeated scan does not add to the old one.
    directory.Clear();
    const std::string contentRoot = state.roots[ContentRoot];
    if (contentRoot.empty())
        return;

    std::vector<std::string> paths;
    FileSystem::ListFolderRecursive(contentRoot, std::string(), paths);
    // Content number 0 marks the bundle. The listing holds paths relative to the root, and the
    // second function turns them back into disk paths.
    AddEntries([](const std::string& path, int) { return OpenBundleArchive(path); }, 0, paths,
               [](const std::string& path) { return GetPath(path, ContentRoot); });

    // Content numbers are taken from the list's length, so both lists must be empty for numbering
    // to restart at 1.
    state.dlcFolders.clear();
    state.dlcDiskFolders.clear();
    const std::string dlcBase = DlcBaseFolder(contentRoot);
    for (const FileSystem::FolderItem& item : FileSystem::ListFolder(dlcBase)) {
        if (!item.isFolder)
            continue;
        const std::string diskFolder = JoinDiskPath(dlcBase, item.name);
        std::vector<std::string> listing;
        FileSystem::ListFolderRecursive(diskFolder, std::string(), listing);
        if (listing.empty())
            continue; // no content number for an empty folder
        // Both pushes have to precede AddEntries, because OpenDlcArchive finds the folder by its
        // content number. If "A" is empty and "B" has files, "B" becomes number 1.
        state.dlcFolders.push_back(mapped_const_string_ref::InternString("DLC/" + item.name));
        state.dlcDiskFolders.push_back(diskFolder);
        const int contentNumber = static_cast<int>(state.dlcFolders.size());
        AddEntries(OpenDlcArchive, contentNumber, listing,
                   [diskFolder](const std::string& path) { return JoinDiskPath(diskFolder, path); });
    }
}

// The empty result doubles as the failure value that ReadFile, FileExists and EnsureFolder test
// for.
std::string GetPath(std::string_view path, RootPath root)
{
    // Before Initialize there is no root: nothing resolves against the
    // working folder by accident.
    if (!ValidRoot(root) || GetState().roots[root].empty())
        return std::string();
    return JoinDiskPath(GetState().roots[root], path);
}

std::size_t ReadFile(std::string_view path, SharedBytes& out, RootPath root, bool mustExist)
{
    if (root == ContentRoot) {
        // Only the table is asked, so a file put into the content folder after the scan is not
        // found.
        const ContentEntry* entry = GetFileDirectory().Find(path);
        if (entry == nullptr) {
            if (mustExist)
                ThrowAssertReleaseError(("File missing in bundle: " + std::string(path)).c_str());
            return 0;
        }
        // The disk copy wins when an entry has both a disk path and an archive member.
        if (!entry->diskPath.empty())
            return ReadDiskFile(entry->diskPath, entry->packed, out, mustExist);
        if (entry->member.archive == nullptr)
            return 0;
        if (!ZipFile::ReadEntry(entry->member, *entry->member.archive, out))
            return 0;
        // An empty member also returns 0, but out has then been replaced by an empty array.
        return entry->member.uncompressedSize;
    }
    // Save files are read as they are, never unpacked. An unset root returns 0 even with
    // mustExist.
    const std::string diskPath = GetPath(path, root);
    if (diskPath.empty())
        return 0;
    return ReadDiskFile(diskPath, false, out, mustExist);
}

std::size_t ListFiles(RootPath root, std::vector<std::string>& out, std::string_view folder, const char* pattern,
                      int flat)
{
    if (root != ContentRoot || pattern == nullptr)
        return 0;
    // The caller's list may already hold paths: 3 before and 5 after returns 2. Note that flat is
    // the opposite of the recurse argument.
    const std::size_t before = out.size();
    ListMatching(pattern, flat == 0, out, folder);
    return out.size() - before;
}

bool FileExists(RootPath root, std::string_view path)
{
    // A table hit is enough; the disk is not looked at.
    if (root == ContentRoot)
        return GetFileDirectory().Find(path) != nullptr;
    const std::string diskPath = GetPath(path, root);
    return !diskPath.empty() && FileSystem::IsRegularFile(diskPath);
}

bool DeleteFile(std::string_view path, RootPath root)
{
    return FileSystem::DeleteFile(GetPath(path, root));
}

bool WriteFile(std::string_view path, const void* data, std::size_t size, unsigned flags)
{
    // Both kinds of slash end the folder part: "slots/one.sav" gives "slots/". A bare file name
    // gives an empty folder, meaning the save root itself.
    const std::size_t cut = path.find_last_of("/\\");
    const std::string_view folder = cut == std::string_view::npos ? std::string_view() : path.substr(0, cut + 1);
    // Also fails when the save root is not set, so the write below is not tried with an empty
    // path.
    if (!EnsureFolder(folder, SaveRoot))
        return false;
    return FileSystem::SafeWriteFile(GetPath(path, SaveRoot), data, size, (flags & WriteKeepBackup) != 0);
}

bool EnsureFolder(std::string_view folder, RootPath root)
{
    const std::string path = GetPath(folder, root);
    return !path.empty() && FileSystem::CreateFolderTree(path);
}

std::vector<mapped_const_string_ref> GetDlcFolders()
{
    return GetState().dlcFolders;
}

// Until Initialize runs again GetPath gives empty strings, so save reads return 0 and WriteFile
// returns false.
void Shutdown()
{
    State& state = GetState();
    state.roots[ContentRoot].clear();
    state.roots[SaveRoot].clear();
    state.dlcFolders.clear();
    state.dlcDiskFolders.clear();
    GetFileDirectory().Clear();
}

std::size_t ReadText(const std::string& path, std::string& out)
{
    SharedBytes bytes;
    const std::size_t count = ReadFile(path, bytes, ContentRoot, false);
    // An empty file leaves the text as it was, just like a missing one.
    if (count > 0)
        out.assign(reinterpret_cast<const char*>(bytes.get()), count);
    return count;
}

std::size_t ReadLines(const std::string& path, std::vector<std::string>& out, RootPath root, bool mustExist)
{
    SharedBytes bytes;
    const std::size_t count = ReadFile(path, bytes, root, mustExist);
    if (count == 0)
        return 0;
    // Replaces the caller's lines instead of appending. A text such as "a", "b" with a line break
    // after each splits into "a", "b" and an empty line, and the last is dropped.
    out = SplitLines(std::string(reinterpret_cast<const char*>(bytes.get()), count));
    if (!out.empty() && out.back().empty())
        out.pop_back();
    // This is the number of bytes read, not of lines.
    return count;
}

} // namespace FileHandler
} // namespace qrn
