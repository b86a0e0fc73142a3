#pragma once

// The file layer: the content root, read through the content directory
// (loose files, ".z" files, ".impak" members, downloadable-content folders),
// and the save folder, the only place written. Files are read whole.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "Framework/Code/Common/Services/Files/SharedBytes.h"

namespace qrn {

class mapped_const_string_ref;

namespace FileHandler {

enum RootPath
{
    ContentRoot = 0,
    SaveRoot = 1
};

// WriteFile flags.
enum WriteFlags : unsigned
{
    WriteKeepBackup = 2
};

// Sets the content root (as given, e.g. "Bundle"), makes the save folder
// ($XDG_DATA_HOME/Brevantine Tolva) with its parents and scans the content.
// Throws AssertReleaseError when the save folder cannot be made.
void Initialize(const std::string& contentFolder);

// Fills the content directory: the bundle, then every non-empty folder of
// "DLC" beside it (byte-wise order), each with the next content number.
void ScanBundle();

// Root folder joined with path ('/' separators); empty before Initialize.
std::string GetPath(std::string_view path, RootPath root);

// Replaces out by the whole file and returns its size. A missing or
// unreadable file returns 0 and leaves out as it was (an empty file returns
// 0 with an empty array). With mustExist a missing file throws
// AssertReleaseError ("File missing in bundle: " / "Could not open file: ").
std::size_t ReadFile(std::string_view path, SharedBytes& out, RootPath root, bool mustExist);
// The whole content file as text; 0 when missing or empty (out unchanged).
std::size_t ReadText(const std::string& path, std::string& out);
// The file's lines (CR, LF, CR LF or LF CR end a line; one last empty line is
// dropped); 0 when nothing was read (out unchanged). mustExist throws as
// ReadFile does.
std::size_t ReadLines(const std::string& path, std::vector<std::string>& out, RootPath root, bool mustExist);

// Appends the content paths below folder whose file names match the
// wildcard pattern; flat != 0 lists the folder itself only. Returns the
// number appended. Only the content root can be listed.
std::size_t ListFiles(RootPath root, std::vector<std::string>& out, std::string_view folder, const char* pattern,
                      int flat);

bool FileExists(RootPath root, std::string_view path);
bool DeleteFile(std::string_view path, RootPath root);

// Writes a file of the save folder (making its folders) so that a crash
// never leaves a half-written file under the name; WriteKeepBackup keeps
// the replaced file as name + ".backup". True when the file is in place.
bool WriteFile(std::string_view path, const void* data, std::size_t size, unsigned flags);

bool EnsureFolder(std::string_view folder, RootPath root);

// "DLC/<name>" per downloadable-content folder; index i is content number i + 1.
std::vector<mapped_const_string_ref> GetDlcFolders(); // needs Core/StringPool.h

// Forgets the roots, the content directory and the downloadable-content
// folders: the end of a run (the program's services call it last).
void Shutdown();

} // namespace FileHandler
} // namespace qrn
