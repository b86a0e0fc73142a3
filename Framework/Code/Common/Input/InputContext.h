#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Input/InputNames.h"

namespace qrn {

class ConfigFile;

// A named set of bindings read from a controls file: the inputs of each action and the dead zone
// and curve of some axes. The handler routes device hits through the active ones.
class InputContext
{
public:
    // Dead zone and exponent of one axis.
    using AxisRange = std::pair<float, float>;

    InputContext(std::string name, std::string fileName);
    InputContext(const InputContext&) = delete;
    InputContext& operator=(const InputContext&) = delete;

    // Reads the file (defaults merged with the player's copy), then adds the pointer actions'
    // fixed bindings.
    void Load();
    // Replaces the file read, without touching the bindings.
    void SetConfig(std::shared_ptr<ConfigFile> config) { config_ = std::move(config); }
    // Every entry of the file: ranges, else bindings; keys beginning with '#' are off.
    void ParseBindings();
    // Handles a "Sensitivity:<axis>" key (answers true even when its value is unusable).
    bool ParseAxisRange(const std::vector<std::string>& pieces, const std::string& key);
    void AddBinding(const std::string& action, const std::string& binding);
    void AddBindings(const std::string& action, const std::vector<std::string>& bindings);
    void RemoveBinding(const std::string& action, const std::string& binding);
    // Inserts the action's bindings, in stored order, at the front of out.
    void GetBindings(const std::string& action, std::vector<std::string>& out) const;
    // Writes the bindings and ranges over the file's existing keys and saves the player's copy.
    bool Save();
    // The shipped defaults only; the player's copy is not read.
    void ResetToFile();

    const std::string& GetName() const { return name_; }
    const std::vector<std::string>* FindActions(KeyCode code) const;
    const std::unordered_map<KeyCode, std::vector<std::string>>& KeyBindings() const { return keyBindings_; }
    const std::unordered_map<std::string, std::vector<std::string>>& ActionBindings() const { return actionBindings_; }
    // The range stored for the axis (Y axes use their stick's X axis), or null.
    const AxisRange* FindAxisRange(AxisCode axis) const;
    bool HasAxisRanges() const { return !axisRanges_.empty(); }
    // Answers whether the bindings changed since the last call, and forgets it.
    bool TakeDirty();

private:
    std::string name_;
    std::unordered_map<KeyCode, std::vector<std::string>> keyBindings_;
    std::unordered_map<std::string, std::vector<std::string>> actionBindings_;
    std::unordered_map<AxisCode, AxisRange> axisRanges_;
    bool dirty_ = false;
    std::string fileName_;
    std::shared_ptr<ConfigFile> config_;
};

// The "controls" context of "controls.cfg".
std::shared_ptr<InputContext> CreateControlsContext();

} // namespace qrn
