#pragma once

// The content directory: one table from relative path to where its bytes
// live (loose file, ".z" file, archive member), and a folder tree over the
// same paths for wildcard listings. Filled once by the bundle scan, then
// only read (from several threads, without a lock).

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Services/Files/ZipFile.h"

namespace qrn {

class ZipFileSource;

struct ContentEntry
{
    ZipEntry member;      // archive is null when no archive carries the path
    std::string diskPath; // empty when the path exists only inside an archive
    bool packed = false;  // the disk file is a ".z" file
    int contentNumber = 0;
};

struct DirRecord
{
    // Paths of the folder's files and direct subfolders, in registration order.
    std::vector<std::string_view> Files;
    std::vector<bool> IsFolders;
};

class FileDirectory
{
public:
    // Null when the path is unknown. Paths compare byte for byte.
    const ContentEntry* Find(std::string_view path) const;
    ContentEntry* FindMutable(std::string_view path);
    // The entry of the path, made (and added to the tree) when new; a failure
    // leaves the table as it was.
    ContentEntry& Insert(std::string_view path);
    void AddPath(std::string_view path);
    // Takes out a path inserted after every other one still in its folders
    // (the undo of the newest Insert that made it).
    void RemoveNewest(std::string_view path);
    const DirRecord* FindDirRecord(std::string_view folder) const;
    void KeepArchive(std::shared_ptr<ZipFile> archive);
    void DropNewestArchive();

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    void Clear();

private:
    void AddEntry(bool isFolder, std::string_view folder, std::string_view entry);
    // Takes back up to `levels` levels of the newest AddEntry from the folder up.
    void Unlink(std::string_view folder, std::size_t levels);

    // Node-based, so a key's characters never move: the tree points into them.
    std::unordered_map<std::string, ContentEntry, StringRefsHash, StringRefsEqual> entries_;
    std::unordered_map<std::string_view, DirRecord, StringRefsHash, StringRefsEqual> folders_;
    std::vector<std::shared_ptr<ZipFile>> archives_;
};

namespace FileHandler {

// (archive's relative path, content number) -> its byte source.
using ZipFileSourceCreator = std::function<std::shared_ptr<ZipFileSource>(const std::string&, int)>;
// relative path -> disk path.
using PathMaker = std::function<std::string(const std::string&)>;

// The process-wide content directory.
FileDirectory& GetFileDirectory();

// Registers a listing: loose and ".z" files in list order, then the members
// of its ".impak" files, archive by archive in list order.
void AddEntries(const ZipFileSourceCreator& creator, int contentNumber, const std::vector<std::string>& paths,
                const PathMaker& pathMaker);
void RegisterLooseFile(const std::string& diskPath, std::string_view relativePath, bool packed, int contentNumber);
// False when the archive is refused; then nothing of it is registered. An
// exception part-way (out of memory) leaves the table as it was and leaves.
bool MountArchive(const std::string& folder, std::shared_ptr<ZipFileSource> source);
void RegisterArchiveMember(const ZipEntry& member, std::string_view relativePath);
// Appends the paths below the folder whose file names match the pattern.
void ListMatching(const char* pattern, bool recurse, std::vector<std::string>& out, std::string_view folder);

} // namespace FileHandler
} // namespace qrn
