#include "Framework/Code/Common/Services/Files/FileDirectory.h"

#include <limits>
#include <utility>

#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Core/StringRef.h"
#include "Framework/Code/Common/Services/Files/ZipFileSource.h"
#include "Framework/Code/Common/Services/LogHandler.h"

namespace qrn {

namespace {

// Text before the last separator; empty (the root) when there is none.
std::string_view ParentFolder(std::string_view path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

} // namespace

const ContentEntry* FileDirectory::Find(std::string_view path) const
{
    const auto it = entries_.find(path);
    return it == entries_.end() ? nullptr : &it->second;
}

ContentEntry* FileDirectory::FindMutable(std::string_view path)
{
    const auto it = entries_.find(path);
    return it == entries_.end() ? nullptr : &it->second;
}

ContentEntry& FileDirectory::Insert(std::string_view path)
{
    auto [it, isNew] = entries_.try_emplace(std::string(path));
    if (isNew) {
        try {
            AddPath(it->first);
        } catch (...) {
            entries_.erase(it);
            throw;
        }
    }
    return it->second;
}

void FileDirectory::AddPath(std::string_view path)
{
    AddEntry(false, ParentFolder(path), path);
}

void FileDirectory::AddEntry(bool isFolder, std::string_view folder, std::string_view entry)
{
    // Walks up until a folder that was already known (or the root). A failure
    // on the way takes back the levels already linked.
    const std::string_view first = folder;
    std::size_t linked = 0;
    try {
        for (;;) {
            auto [it, made] = folders_.try_emplace(folder);
            DirRecord& record = it->second;
            try {
                record.Files.reserve(record.Files.size() + 1);
                record.IsFolders.reserve(record.Files.size() + 1);
            } catch (...) {
                if (made)
                    folders_.erase(it);
                throw;
            }
            record.Files.push_back(entry);
            record.IsFolders.push_back(isFolder);
            ++linked;
            if (record.Files.size() > 1 || folder.empty())
                return;
            isFolder = true;
            entry = folder;
            folder = ParentFolder(folder);
        }
    } catch (...) {
        Unlink(first, linked);
        throw;
    }
}

void FileDirectory::Unlink(std::string_view folder, std::size_t levels)
{
    // AddEntry in reverse: the newest entry of the folder goes, and a folder
    // record left empty goes with its own entry in the folder above.
    for (; levels > 0; --levels) {
        const auto record = folders_.find(folder);
        if (record == folders_.end() || record->second.Files.empty())
            return;
        record->second.Files.pop_back();
        record->second.IsFolders.pop_back();
        if (!record->second.Files.empty())
            return;
        folders_.erase(record);
        if (folder.empty())
            return;
        folder = ParentFolder(folder);
    }
}

void FileDirectory::RemoveNewest(std::string_view path)
{
    const auto it = entries_.find(path);
    if (it == entries_.end())
        return;
    Unlink(ParentFolder(it->first), std::numeric_limits<std::size_t>::max());
    entries_.erase(it);
}

const DirRecord* FileDirectory::FindDirRecord(std::string_view folder) const
{
    if (!folder.empty() && folder.back() == '/')
        folder.remove_suffix(1);
    const auto it = folders_.find(folder);
    return it == folders_.end() ? nullptr : &it->second;
}

void FileDirectory::KeepArchive(std::shared_ptr<ZipFile> archive)
{
    archives_.push_back(std::move(archive));
}

void FileDirectory::DropNewestArchive()
{
    if (!archives_.empty())
        archives_.pop_back();
}

void FileDirectory::Clear()
{
    folders_.clear();
    entries_.clear();
    archives_.clear();
}

namespace FileHandler {

FileDirectory& GetFileDirectory()
{
    static FileDirectory directory;
    return directory;
}

void AddEntries(const ZipFileSourceCreator& creator, int contentNumber, const std::vector<std::string>& paths,
                const PathMaker& pathMaker)
{
    std::vector<const std::string*> archives;
    for (const std::string& path : paths) {
        if (EndsWith(path, ".z")) {
            RegisterLooseFile(pathMaker(path), std::string_view(path).substr(0, path.size() - 2), true, contentNumber);
        } else if (EndsWith(path, ".impak")) {
            archives.push_back(&path);
        } else {
            RegisterLooseFile(pathMaker(path), path, false, contentNumber);
        }
    }
    // Archives come after every loose file of the listing. One that is refused,
    // or fails in any way while it is opened and read, is dropped alone.
    for (const std::string* path : archives) {
        const std::size_t cut = path->find_last_of("/\\");
        const std::string folder = cut == std::string::npos ? std::string() : path->substr(0, cut + 1);
        std::string name = *path;
        try {
            std::shared_ptr<ZipFileSource> source = creator(*path, contentNumber);
            if (!source)
                continue;
            name = source->name();
            if (!MountArchive(folder, std::move(source))) {
                LogLine(LogCategory::Files, LogHandler::LevelWarning,
                        "Archive dropped, its directory cannot be read: " + name);
            }
        } catch (const std::exception& error) {
            LogLine(LogCategory::Files, LogHandler::LevelWarning,
                    "Archive dropped, reading it failed (" + std::string(error.what()) + "): " + name);
        }
    }
}

void RegisterLooseFile(const std::string& diskPath, std::string_view relativePath, bool packed, int contentNumber)
{
    ContentEntry& entry = GetFileDirectory().Insert(relativePath);
    entry.diskPath = diskPath;
    entry.packed = packed;
    entry.contentNumber = contentNumber;
}

bool MountArchive(const std::string& folder, std::shared_ptr<ZipFileSource> source)
{
    auto archive = std::make_shared<ZipFile>();
    std::vector<ZipEntry> members;
    if (!archive->ReadCentralDirectory(members, std::move(source)))
        return false;
    // Every path first: nothing is registered until all are known.
    std::vector<std::string> paths;
    paths.reserve(members.size());
    for (const ZipEntry& member : members) {
        // Folder records of the archive carry no data. The name only keys the
        // table: whatever it holds ("..", a leading '/'), it can reach nothing
        // but this member's bytes.
        std::string path;
        if (!member.name.empty() && member.name.back() != '/')
            path = JoinPath(PathRange(folder), PathRange(member.name));
        paths.push_back(!path.empty() && path.back() != '/' ? std::move(path) : std::string());
    }
    // What each registration replaced, so that a failure part-way (out of
    // memory) takes the archive out whole: new paths go, older members return.
    struct Undo
    {
        std::string_view path;
        bool added = false;
        ZipEntry previous;
    };
    std::vector<Undo> undo;
    undo.reserve(members.size());
    FileDirectory& directory = GetFileDirectory();
    // Kept before any entry points at it, so a failure while registering never
    // leaves an entry pointing at a freed archive.
    directory.KeepArchive(archive);
    try {
        for (std::size_t i = 0; i < members.size(); ++i) {
            if (paths[i].empty())
                continue;
            const std::size_t before = directory.size();
            ContentEntry& entry = directory.Insert(paths[i]);
            Undo& step = undo.emplace_back();
            step.path = paths[i];
            step.added = directory.size() != before;
            step.previous = std::move(entry.member);
            entry.member = std::move(members[i]);
        }
    } catch (...) {
        for (auto it = undo.rbegin(); it != undo.rend(); ++it) {
            if (it->added)
                directory.RemoveNewest(it->path);
            else if (ContentEntry* entry = directory.FindMutable(it->path))
                entry->member = std::move(it->previous);
        }
        directory.DropNewestArchive();
        throw;
    }
    return true;
}

void RegisterArchiveMember(const ZipEntry& member, std::string_view relativePath)
{
    GetFileDirectory().Insert(relativePath).member = member;
}

void ListMatching(const char* pattern, bool recurse, std::vector<std::string>& out, std::string_view folder)
{
    const FileDirectory& directory = GetFileDirectory();
    const DirRecord* top = directory.FindDirRecord(folder);
    if (top == nullptr)
        return;
    // An explicit stack, not recursion: archive member names decide the depth.
    // A subfolder's files still appear at the position of its entry.
    struct Position
    {
        const DirRecord* record;
        std::size_t next;
    };
    std::vector<Position> stack{{top, 0}};
    while (!stack.empty()) {
        Position& at = stack.back();
        if (at.next == at.record->Files.size()) {
            stack.pop_back();
            continue;
        }
        const std::size_t i = at.next++;
        const std::string_view entry = at.record->Files[i];
        if (at.record->IsFolders[i]) {
            if (!recurse)
                continue;
            if (const DirRecord* sub = directory.FindDirRecord(entry))
                stack.push_back({sub, 0});
            continue;
        }
        const std::size_t cut = entry.find_last_of("/\\");
        const std::string_view name = cut == std::string_view::npos ? entry : entry.substr(cut + 1);
        if (WildcardMatch(name.data(), name.size(), pattern))
            out.emplace_back(entry);
    }
}

} // namespace FileHandler
} // namespace qrn
