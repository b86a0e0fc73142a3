#pragma once

#include "Framework/Code/Common/Services/Files/FileHandler.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qrn {

// A key=value text file: the user's copy in the save folder merged with the
// shipped "default_<stem>*.cfg" files of a content folder.
class ConfigFile
{
public:
    explicit ConfigFile(std::string name);

    // The merged file: the user's copy while its version is current, else a
    // fresh copy of the defaults (carrying the user's values over unless the
    // user's major version is older), written back to the save folder.
    static std::shared_ptr<ConfigFile> Load(const std::string& name, const std::string& contentFolder);

    void ReadDefaults(const std::string& contentFolder);
    bool ReadUser();
    std::pair<int32_t, int32_t> GetVersion() const;
    int32_t FindKey(const std::string& key, std::string& value) const;
    bool GetLine(int32_t index, std::string& value, std::string& key) const;
    // Rewrites the line of an existing key as "key = value"; adds nothing.
    void SetValue(const std::string& key, const std::string& value);
    // Writes the lines joined with CR LF to the save folder.
    bool Save() const;

    const std::string& GetName() const { return name_; }
    std::vector<std::string>& Lines() { return lines_; }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::string name_;
    std::string scratchValue_;
    std::vector<std::string> lines_;
};

} // namespace qrn
