/*
 * Settles which settings a run uses by weighing the user's saved lines against the shipped
 * defaults. Load reads the two into separate objects and compares their versions, then returns
 * either the user's object as it is or the defaults, with user values merged in where allowed.
 * Content is held as raw lines and split at '=' on each lookup, so lines that are not key-value
 * pairs keep their place when the file is saved.
 */
#include "Framework/Code/Common/Services/ConfigFile.h"

#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Core/StringRef.h"

#include <algorithm>
#include <charconv>

namespace qrn {

namespace {

// The blanks of the classic locale.
std::string Trim(const std::string& text)
{
    constexpr const char* blanks = " \t\n\v\f\r";
    const size_t first = text.find_first_not_of(blanks);
    // Text of blanks only ends here, since substr would throw on a start of npos.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Optional sign and decimal digits only, within range.
bool StrictInt(const std::string& text, int32_t& out)
{
    if (text.empty())
        return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // std::from_chars accepts '-' but not '+', so the plus is skipped by hand. The check after it
    // keeps "+-5" from being read as -5.
    if (*begin == '+') {
        ++begin;
        if (begin == end || *begin == '-')
            return false;
    }
    const auto result = std::from_chars(begin, end, out);
    // Both tests are needed: ec catches missing digits and overflow, ptr catches trailing
    // characters as in "3a".
    return result.ec == std::errc() && result.ptr == end;
}

} // namespace

ConfigFile::ConfigFile(std::string name) : name_(std::move(name)) {}

void ConfigFile::ReadDefaults(const std::string& contentFolder)
{
    lines_.clear();
    // For the name "video.cfg" the pattern is "default_video*.cfg".
    const std::string pattern = "default_" + GetFileStem(PathRange(name_)).str() + "*.cfg";
    std::vector<std::string> paths;
    FileHandler::ListFiles(FileHandler::ContentRoot, paths, contentFolder, pattern.c_str(), 1);
    // The order matters beyond looks: FindKey stops at the first match, so for a key present in
    // two files the one sorted first wins.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        std::vector<std::string> fileLines;
        FileHandler::ReadLines(path, fileLines, FileHandler::ContentRoot, true);
        lines_.insert(lines_.end(), fileLines.begin(), fileLines.end());
        lines_.emplace_back();
    }
}

bool ConfigFile::ReadUser()
{
    lines_.clear();
    return FileHandler::ReadLines(name_, lines_, FileHandler::SaveRoot, false) > 0;
}

// Returns the line index of the first match, or -1 with value left untouched. A line such as
// "a=b=c" splits into three pieces and is never a match.
int32_t ConfigFile::FindKey(const std::string& key, std::string& value) const
{
    const std::string wanted = Trim(key);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::vector<std::string> pieces = SplitString(lines_[i], "=");
        if (pieces.size() == 2 && Trim(pieces[0]) == wanted) {
            value = Trim(pieces[1]);
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

bool ConfigFile::GetLine(int32_t index, std::string& value, std::string& key) const
{
    if (index < 0 || static_cast<size_t>(index) >= lines_.size())
        return false;
    const std::vector<std::string> pieces = SplitString(lines_[static_cast<size_t>(index)], "=");
    if (pieces.size() != 2)
        return false;
    const std::string k = Trim(pieces[0]);
    // The version is held back from the merge in Load. Copied over, it would put the user's older
    // number into the new file and cause the same merge at the next load.
    if (k == "version")
        return false;
    key = k;
    value = Trim(pieces[1]);
    return true;
}

void ConfigFile::SetValue(const std::string& key, const std::string& value)
{
    const int32_t index = FindKey(key, scratchValue_);
    if (index >= 0)
        lines_[static_cast<size_t>(index)] = key + " = " + value;
}

std::pair<int32_t, int32_t> ConfigFile::GetVersion() const
{
    std::string text;
    // A missing or malformed version ranks as 0.0, so such a user file loses to defaults of major
    // version 1 or higher. "2.5" gives {2, 5}, while "2.x" gives {0, 0}.
    if (FindKey("version", text) < 0)
        return {0, 0};
    const std::vector<std::string> pieces = SplitString(text, ".");
    int32_t major = 0;
    int32_t minor = 0;
    if (pieces.size() != 2 || !StrictInt(pieces[0], major) || !StrictInt(pieces[1], minor))
        return {0, 0};
    return {major, minor};
}

bool ConfigFile::Save() const
{
    std::string text;
    for (size_t i = 0; i < lines_.size(); ++i) {
        // CR LF goes between lines only, so the last line gets no break of its own.
        if (i > 0)
            text += "\r\n";
        text += lines_[i];
    }
    return FileHandler::WriteFile(name_, text.data(), text.size(), 0);
}

std::shared_ptr<ConfigFile> ConfigFile::Load(const std::string& name, const std::string& contentFolder)
{
    auto defaults = std::make_shared<ConfigFile>(name);
    defaults->ReadDefaults(contentFolder);
    auto user = std::make_shared<ConfigFile>(name);
    if (user->ReadUser()) {
        const auto [userMajor, userMinor] = user->GetVersion();
        const auto [defaultMajor, defaultMinor] = defaults->GetVersion();
        if (userMajor >= defaultMajor) {
            // With defaults at 2.3, a user file at 2.4 is returned unchanged, one at 2.1 is merged
            // below, and one at 1.9 never gets here and loses its values.
            if (userMinor >= defaultMinor)
                return user;
            std::string value;
            std::string key;
            // Every user line is looked at, also beyond the defaults' length.
            for (size_t i = 0; i < user->lines_.size(); ++i) {
                std::string ignored;
                // User keys that the defaults no longer contain are dropped. If the user's file
                // repeats a key, its last value is the one that stays.
                if (user->GetLine(static_cast<int32_t>(i), value, key) && defaults->FindKey(key, ignored) >= 0)
                    defaults->SetValue(key, value);
            }
        }
    }
    // Reached without a user file, with an older major version, or after a merge; a current user
    // file has already been returned and is not rewritten.
    defaults->Save();
    return defaults;
}

} // namespace qrn
