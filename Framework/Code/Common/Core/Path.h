#pragma once
// Cutting and building relative content paths; never touches the file system.
// The cutting helpers accept "/" and "\" and return ranges into the caller's text.

#include "Framework/Code/Common/Core/StringRef.h"

#include <string>

namespace qrn {

// After the last separator; the whole path when there is none.
const_string_range GetFileName(const_string_range path);
// File name without its last extension.
const_string_range GetFileStem(const_string_range path);
// Up to and including the last separator; empty when there is none.
const_string_range GetFolderPath(const_string_range path);
// Cut at the last "." unless a separator comes after it.
const_string_range RemoveExtension(const_string_range path);
void RemoveFileExtension(std::string& path);
// After the last "." anywhere in the path (folder names included); empty when none.
const_string_range GetFileExtension(const_string_range path);
// a + "/" + b without the blanks and separators where they meet.
std::string JoinPath(const_string_range a, const_string_range b);
void ToForwardSlashes(std::string& path);
std::string ToForwardSlashes(const char* path);
// "/" separators, "/./" and "//" folded, ".." applied, no leading "/".
std::string NormalizePath(const_string_range text);

inline const_string_range PathRange(const std::string& s)
{
    return const_string_range::FromString(s);
}

} // namespace qrn
