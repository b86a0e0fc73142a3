// The controls file and the gamepad mapping lines, read as the input start-up
// reads them, from lines already split (the config-file reader has its own target).
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Code/Common/Input/InputContext.h"
#include "Framework/Code/Common/Input/InputDevices.h"
#include "Framework/Code/Common/Input/InputHandler.h"
#include "Framework/Code/Common/Services/ConfigFile.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

namespace {

std::vector<std::string> SplitLines(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n')
            lines.emplace_back();
        else if (c != '\r')
            lines.back() += c;
    }
    return lines;
}

void Check(bool holds, const char* what)
{
    if (!holds)
        throw std::logic_error(what);
}

} // namespace

FuzzOutcome FuzzControls(const std::uint8_t* data, std::size_t size)
{
    auto file = std::make_shared<ConfigFile>("controls.cfg");
    file->Lines() = SplitLines(data, size);

    InputContext context("controls", "controls.cfg");
    context.SetConfig(file);
    context.ParseBindings();
    // Both sides list the same bindings, and removing each one empties them.
    std::size_t keySide = 0;
    for (const auto& [code, actions] : context.KeyBindings())
        keySide += actions.size();
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const auto& [action, bindings] : context.ActionBindings()) {
        for (const std::string& binding : bindings) {
            Check(FindKeyCode(binding) != kNoKey, "a stored binding names no input");
            pairs.emplace_back(action, binding);
        }
    }
    Check(keySide == pairs.size(), "the two binding maps differ in size");
    for (AxisCode axis = 0; axis < kNoAxis; ++axis)
        context.FindAxisRange(axis);
    for (const auto& [action, binding] : pairs)
        context.RemoveBinding(action, binding);
    for (const auto& [code, actions] : context.KeyBindings())
        Check(actions.empty(), "a removed binding stayed on the key side");
    for (const auto& [action, bindings] : context.ActionBindings())
        Check(bindings.empty(), "a removed binding stayed on the action side");

    // The same lines as gamepad mappings: each line's GUID finds a line that begins with it.
    InputDevices devices(std::make_shared<InputHandler>());
    devices.SetGamepadMappings(file);
    for (const std::string& line : file->Lines()) {
        const std::string guid = line.substr(0, 32);
        Check(devices.FindGamepadMapping(guid).starts_with(guid), "a mapping found does not begin with its GUID");
    }
    return pairs.empty() ? FuzzOutcome::Refused : FuzzOutcome::Accepted;
}

} // namespace qrn::fuzz
