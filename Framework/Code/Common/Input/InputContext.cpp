/*
 * Turns the lines of a controls file into two lookup tables and writes them back. One table leads
 * from an input code to its actions, the other from an action to the binding texts as written;
 * AddBinding and RemoveBinding change both together. Lines with the range prefix go to a third
 * table of dead zones and exponents instead. Changes to the bindings raise a flag that TakeDirty
 * hands to one caller and clears.
 */
#include "Framework/Code/Common/Input/InputContext.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <functional>

#include <boost/format.hpp>

#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Services/ConfigFile.h"

namespace qrn {

namespace {

const char kRangePrefix[] = "Sensitivity:";
const char kConfigFolder[] = "Config";

std::string TrimBlanks(const std::string& text)
{
    size_t begin = 0;
    size_t end = text.size();
    // isspace is undefined for negative values, which a plain char can hold, hence the cast.
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
        ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

std::vector<std::string> SplitPieces(const std::string& value)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        // Without a further comma the count is huge and substr stops at the end of the text. Empty
        // pieces are kept: "A,,B" gives three, and an empty value gives one.
        pieces.push_back(TrimBlanks(value.substr(start, comma - start)));
        if (comma == std::string::npos)
            return pieces;
        start = comma + 1;
    }
}

// The whole text must be the number.
bool WholeFloat(const std::string& text, float& out)
{
    const char* end = text.data() + text.size();
    // from_chars ignores the locale, so the decimal sign is a point. It stops at the first foreign
    // character, which is why "0.2x" has to fail the end check below.
    const auto result = std::from_chars(text.data(), end, out);
    return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Each stick's Y code directly follows its X code, so subtracting 1 gives the axis under which the
// stick's range is stored.
AxisCode FoldAxis(AxisCode axis)
{
    return axis == kAxisLeftY || axis == kAxisRightY ? axis - 1 : axis;
}

template <class T>
bool EraseFirst(std::vector<T>& list, const std::function<bool(const T&)>& match)
{
    const auto it = std::find_if(list.begin(), list.end(), match);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

InputContext::InputContext(std::string name, std::string fileName)
    : name_(std::move(name)), fileName_(std::move(fileName))
{}

void InputContext::Load()
{
    config_ = ConfigFile::Load(fileName_, kConfigFolder);
    ParseBindings();
    AddBinding("dummy_camera_pan", "Dummy.MousePan");
    AddBinding("dummy_left_click", "Dummy.MouseLeftClick");
    AddBinding("dummy_drag", "Dummy.MouseDrag");
}

void InputContext::ParseBindings()
{
    if (config_ == nullptr)
        return;
    std::string key;
    std::string value;
    const auto count = static_cast<int32_t>(config_->Lines().size());
    for (int32_t i = 0; i < count; ++i) {
        if (!config_->GetLine(i, value, key))
            continue;
        const std::vector<std::string> pieces = SplitPieces(value);
        // The '#' test comes first, so a range line that is switched off raises no warning.
        if (key.starts_with('#') || ParseAxisRange(pieces, key))
            continue;
        // The warning is given here because AddBinding drops unknown names silently.
        for (const std::string& piece : pieces) {
            if (!piece.empty() && FindKeyCode(piece) == kNoKey)
                WarnContent(fileName_, "action '" + key + "'",
                            "'" + piece + "' names no key, button or axis; the binding is left out");
        }
        AddBindings(key, pieces);
    }
}

bool InputContext::ParseAxisRange(const std::vector<std::string>& pieces, const std::string& key)
{
    if (!key.starts_with(kRangePrefix))
        return false;
    // sizeof counts the terminating zero, so 1 is taken off to get the length of the prefix.
    const AxisCode axis = FindAxisCode(key.substr(sizeof(kRangePrefix) - 1));
    float deadZone = 0.0f;
    float exponent = 0.0f;
    // "0.2, 1.5" stores dead zone 0.2 and exponent 1.5. Both axes of a stick share one entry, so
    // if the file has a line for each, the later one wins.
    if (axis != kNoAxis && pieces.size() == 2 && WholeFloat(pieces[0], deadZone) && WholeFloat(pieces[1], exponent))
        axisRanges_[FoldAxis(axis)] = {deadZone, exponent};
    else
        WarnContent(fileName_, "'" + key + "'",
                    "does not give an axis its dead zone and exponent as two numbers; the line is left out");
    return true;
}

void InputContext::AddBinding(const std::string& action, const std::string& binding)
{
    const KeyCode code = FindKeyCode(binding);
    if (code == kNoKey)
        return;
    // Duplicates are not filtered: adding the same pair twice stores it twice, and RemoveBinding
    // takes away one at a time.
    keyBindings_[code].push_back(action);
    actionBindings_[action].push_back(binding);
    dirty_ = true;
}

void InputContext::AddBindings(const std::string& action, const std::vector<std::string>& bindings)
{
    for (const std::string& binding : bindings) {
        if (!binding.empty())
            AddBinding(action, binding);
    }
}

void InputContext::RemoveBinding(const std::string& action, const std::string& binding)
{
    const KeyCode code = FindKeyCode(binding);
    if (code == kNoKey)
        return;
    // The lists stay in the maps even when emptied, so FindActions can answer with an empty list
    // as well as null, and Save writes an empty value for an action without bindings.
    if (EraseFirst<std::string>(keyBindings_[code], [&](const std::string& a) { return a == action; }))
        dirty_ = true;
    // The stored text may differ in case from the one given; both name the same input.
    if (EraseFirst<std::string>(actionBindings_[action], [&](const std::string& b) { return FindKeyCode(b) == code; }))
        dirty_ = true;
}

void InputContext::GetBindings(const std::string& action, std::vector<std::string>& out) const
{
    const auto it = actionBindings_.find(action);
    if (it != actionBindings_.end())
        out.insert(out.begin(), it->second.begin(), it->second.end());
}

bool InputContext::Save()
{
    if (config_ == nullptr)
        return false;
    for (const auto& [action, bindings] : actionBindings_) {
        std::string joined;
        // Joined with ", ", which SplitPieces takes apart again on the next load.
        for (const std::string& binding : bindings)
            joined += (joined.empty() ? "" : ", ") + binding;
        config_->SetValue(action, joined);
    }
    for (const auto& [axis, range] : axisRanges_) {
        config_->SetValue(kRangePrefix + GetAxisName(axis),
                          (boost::format("%1%, %2%") % range.first % range.second).str());
    }
    return config_->Save();
}

void InputContext::ResetToFile()
{
    config_ = std::make_shared<ConfigFile>(fileName_);
    config_->ReadDefaults(kConfigFolder);
    // ParseBindings only appends, so the old bindings must go first. This also ends the life of
    // lists handed out by FindActions.
    keyBindings_.clear();
    actionBindings_.clear();
    ParseBindings();
    dirty_ = true;
}

const std::vector<std::string>* InputContext::FindActions(KeyCode code) const
{
    const auto it = keyBindings_.find(code);
    return it == keyBindings_.end() ? nullptr : &it->second;
}

const InputContext::AxisRange* InputContext::FindAxisRange(AxisCode axis) const
{
    const auto it = axisRanges_.find(FoldAxis(axis));
    return it == axisRanges_.end() ? nullptr : &it->second;
}

bool InputContext::TakeDirty()
{
    const bool was = dirty_;
    dirty_ = false;
    return was;
}

std::shared_ptr<InputContext> CreateControlsContext()
{
    return std::make_shared<InputContext>("controls", "controls.cfg");
}

} // namespace qrn
