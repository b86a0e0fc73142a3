/*
 * Cuts paths at separators and dots by scanning from the end, and builds new strings for joined or
 * normalized paths. The functions that return ranges copy no text, so their results last only as
 * long as the caller's characters. NormalizePath works in stages, with later ones relying on the
 * form the earlier ones left.
 */
#include "Framework/Code/Common/Core/Path.h"

#include <algorithm>

namespace qrn {

namespace {

constexpr std::uint32_t npos = const_string_range::npos;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

std::uint32_t LastSeparator(const_string_range path)
{
    // The test comes before the decrement, so the unsigned index is never used after wrapping
    // below 0.
    for (std::uint32_t i = path.length(); i-- > 0;) {
        if (IsSeparator(path[i]))
            return i;
    }
    return npos;
}

// Length without the extension: the last ".", unless a separator follows it.
std::uint32_t StemEnd(const char* data, std::uint32_t length)
{
    for (std::uint32_t i = length; i-- > 0;) {
        if (data[i] == '.')
            return i;
        if (IsSeparator(data[i]))
            break;
    }
    return length;
}

// The replacement must not contain the pattern, or the loop never ends. One pass can leave a new
// match: folding "/./" turns "a/././b" into "a/./b" first, then into "a/b".
void ReplaceAllRepeatedly(std::string& s, const std::string& from, const std::string& to)
{
    for (std::size_t p = s.find(from); p != std::string::npos; p = s.find(from)) {
        // One pass over the text, then again while the pattern still occurs.
        std::string out;
        std::size_t start = 0;
        for (std::size_t q = s.find(from); q != std::string::npos; q = s.find(from, start)) {
            out.append(s, start, q - start);
            out += to;
            start = q + from.size();
        }
        out.append(s, start, std::string::npos);
        s = std::move(out);
    }
}

} // namespace

const_string_range GetFileName(const_string_range path)
{
    const std::uint32_t sep = LastSeparator(path);
    return sep == npos ? path : path.substr(sep + 1);
}

const_string_range GetFileStem(const_string_range path)
{
    return GetFileName(RemoveExtension(path));
}

const_string_range GetFolderPath(const_string_range path)
{
    const std::uint32_t sep = LastSeparator(path);
    return sep == npos ? const_string_range() : path.substr(0, sep + 1);
}

const_string_range RemoveExtension(const_string_range path)
{
    return path.substr(0, StemEnd(path.data(), path.length()));
}

void RemoveFileExtension(std::string& path)
{
    path.resize(StemEnd(path.data(), static_cast<std::uint32_t>(path.size())));
}

const_string_range GetFileExtension(const_string_range path)
{
    for (std::uint32_t i = path.length(); i-- > 0;) {
        if (path[i] == '.')
            return path.substr(i + 1);
    }
    return const_string_range();
}

std::string JoinPath(const_string_range a, const_string_range b)
{
    auto trimmed = [](char c) { return c == ' ' || IsSeparator(c); };
    std::uint32_t aEnd = a.length();
    while (aEnd > 0 && trimmed(a[aEnd - 1]))
        --aEnd;
    std::uint32_t bStart = 0;
    while (bStart < b.length() && trimmed(b[bStart]))
        ++bStart;
    std::string result(a.data(), aEnd);
    // An empty left side gets no "/", so "" and "/b" give "b" and not a rooted path; an empty
    // right side leaves "a/".
    if (aEnd != 0)
        result += '/';
    result.append(b.data() + bStart, b.length() - bStart);
    return result;
}

void ToForwardSlashes(std::string& path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
}

std::string ToForwardSlashes(const char* path)
{
    std::string s(path);
    ToForwardSlashes(s);
    return s;
}

std::string NormalizePath(const_string_range text)
{
    std::string s = text.str();
    // Must come first, as the later steps look for "/" alone.
    ToForwardSlashes(s);
    ReplaceAllRepeatedly(s, "/./", "/");
    ReplaceAllRepeatedly(s, "//", "/");
    for (std::size_t p = s.find(".."); p != std::string::npos; p = s.find("..")) {
        // Back to the "/" that starts the segment ".." cancels.
        std::size_t start = 0;
        int slashes = 0;
        // The first "/" met is the one before "..", the second starts the cancelled segment:
        // "a/b/../c" loses "/b/.." and becomes "a/c". With fewer than two, everything up to and
        // including ".." goes.
        for (std::size_t i = p; i-- > 0;) {
            if (s[i] == '/' && ++slashes == 2) {
                start = i;
                break;
            }
        }
        s.erase(start, p + 2 - start);
    }
    // A cancelled first segment leaves a "/" in front, as "b/../c" becomes "/c"; text of slashes
    // alone ends up empty.
    const std::size_t first = s.find_first_not_of('/');
    s.erase(0, first == std::string::npos ? s.size() : first);
    return s;
}

} // namespace qrn
