#pragma once

// Disk access of the file layer: folder listings, whole-file reads, folder
// creation and the crash-safe replacement of a file. Paths are UTF-8 with '/'.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Framework/Code/Common/Services/Files/SharedBytes.h"

namespace qrn {
namespace FileSystem {

struct FolderItem
{
    std::string name;
    bool isFolder = false;
};

// The items of one folder sorted byte-wise by name, so that everything built
// from a listing (and the precedence it decides) is the same on every file
// system. Names starting with '.' are skipped; links to folders are left out,
// so a listing never follows one (links to files count as files). An
// unreadable folder lists nothing.
std::vector<FolderItem> ListFolder(const std::string& folder);

// Every file below the folder, depth first in ListFolder order, each as
// prefix joined with its path relative to the folder ('/' separators).
void ListFolderRecursive(const std::string& folder, const std::string& prefix, std::vector<std::string>& out);

bool IsFolder(const std::string& path);      // follows links
bool IsRegularFile(const std::string& path); // follows links

// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateFolderTree(const std::string& path);

bool DeleteFile(const std::string& path);

enum class ReadResult
{
    Ok,
    OpenFailed,
    ReadFailed
};

// Reads a whole regular file into a new array; out and size change only on Ok.
ReadResult ReadWholeFile(const std::string& path, SharedBytes& out, std::size_t& size);

// The stages of SafeWriteFile, in order.
enum class WriteStep
{
    OpenTemp,    // create "<name>.temp"
    WriteData,   // between the two halves of the data
    SyncTemp,    // fsync and close the temporary file
    KeepBackup,  // old file to "<name>.backup" (only when asked and one exists)
    ReplaceName, // rename the temporary file over the name
};

enum class StepAction
{
    Proceed,
    Fail,    // the step fails as a real error would: cleaned up, false
    Abandon, // the process "dies" here: nothing is cleaned up, false
};

// Test seam: consulted before each step. Null in normal runs.
using WriteStepHook = std::function<StepAction(WriteStep)>;
void SetWriteStepHook(WriteStepHook hook);

// Writes data under path so that the name always holds either the old or the
// new complete content: the bytes go to "<path>.temp", are flushed to disk,
// then the temporary file is renamed over the name. With keepBackup the old
// file (when there is one) is kept as "<path>.backup". The folder must exist.
bool SafeWriteFile(const std::string& path, const void* data, std::size_t size, bool keepBackup);

} // namespace FileSystem
} // namespace qrn
