/*
 * Keeps a table of named settings, each with a current value, a declared default and, once asked
 * for, a change event. LoadDeclarations fills the table and LoadValues then lays the stored texts
 * over the defaults; that order matters, because a stored name that is not declared yet is
 * skipped. Later writes from SetValue, the "-set" option and the getters that reset after reading
 * all meet in AssignValue, which raises the events and sets dirty_. SaveIfDirty writes the stored
 * settings back and clears that flag once the write has succeeded.
 */
#include "Framework/Code/Common/Services/SettingsHandler.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/FieldTable.h"
#include "Framework/Code/Common/Core/Hash.h"
#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/Vocabulary.h"
#include "Framework/Code/Common/Core/Xml.h"
#include "Framework/Code/Common/Services/CommandLine.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"
#include "Framework/Code/Common/Services/LogHandler.h"

#include <map>
#include <pugixml.hpp>
#include <sstream>

namespace qrn {

namespace {

SettingsHandler* g_instance = nullptr;

// The stored values in the save folder, and where a damaged copy is kept.
constexpr char kValuesFile[] = "settings.xml";
constexpr char kBrokenValuesFile[] = "settings.xml.broken";

// The mask is 2 | 4 = 6. Temporary (1), Profile (8) and Unknown (9, bits 1 and 8) share no bit
// with it, so settings of those kinds are neither read from the file nor written to it.
bool IsStored(SettingPersistence persistence)
{
    return HasAny(persistence, SettingPersistence::Persistent | SettingPersistence::Permanent);
}

// The value types of declarations; any other word declares nothing.
#define QRN_SETTING_TYPE_WORDS(X)                                                                                      \
    X(None, 0, nullptr)                                                                                                \
    X(Int, 1, "int")                                                                                                   \
    X(Float, 2, "float")                                                                                               \
    X(Bool, 3, "bool")                                                                                                 \
    X(String, 4, "string")                                                                                             \
    X(Vec2, 5, "vec2")                                                                                                 \
    X(Vec3, 6, "vec3")
QRN_VOCABULARY(SettingType, int32_t, QRN_SETTING_TYPE_WORDS)

// The default value of a declaration; false for an unknown type word.
bool ParseDeclaredDefault(const char* type, pugi::xml_node element, Variant& out)
{
    // Fetched only after the type word has matched, so an element with an unknown type is skipped
    // without its DefaultValue being looked up.
    auto text = [&] { return RequiredField<const char*>(element, nullptr, "DefaultValue"); };
    switch (ParseWord<SettingType>(type)) {
    case SettingType::Int:
        out = Variant(ParseInt(text()));
        return true;
    case SettingType::Float:
        out = Variant(ParseFloat(text()));
        return true;
    case SettingType::Bool:
        // Booleans are held as the int 1 or 0, so a declared bool compares equal in AssignValue
        // only to an int, not to a text.
        out = Variant(ParseBool(text()) ? 1 : 0);
        return true;
    case SettingType::String:
        out = Variant(std::string(text()));
        return true;
    case SettingType::Vec2:
        out = Variant(ParseVector2(text()));
        return true;
    case SettingType::Vec3:
        out = Variant(ParseVector3(text()));
        return true;
    case SettingType::None:
        break;
    }
    return false;
}

} // namespace

// An unlisted word does not reject the declaration: the setting is still made and can be read and
// changed, but it is not saved.
SettingPersistence ParseSettingPersistence(const char* text)
{
    return ParseWord<SettingPersistence>(text, SettingPersistence::Unknown);
}

SettingVisibility ParseSettingVisibility(const char* text)
{
    return ParseWord<SettingVisibility>(text, SettingVisibility::Unknown);
}

SettingsHandler::SettingsHandler()
{
    settings_.reserve(11);
    settings_.max_load_factor(1.0f);
    // The callback captures this, so the option must be unregistered before the handler is gone.
    CommandLine::RegisterOption({"set", 2, [this](const std::vector<std::string>& tokens) { OnSetOption(tokens); }});
    g_instance = this;
}

// A newer handler has put itself into g_instance and registered "set" with its own callback, so an
// older one that goes away leaves both alone.
SettingsHandler::~SettingsHandler()
{
    if (g_instance == this) {
        g_instance = nullptr;
        CommandLine::UnregisterOption("set");
    }
}

SettingsHandler* SettingsHandler::GetInstance()
{
    return g_instance;
}

// Hashes the characters alone, so a std::string key and a string_view of the same text land in the
// same bucket; the lookup by view depends on that.
size_t SettingsHandler::NameHash::operator()(std::string_view name) const
{
    return HashRange(name.data(), name.size());
}

// The pointer survives later declarations: nothing erases from the table, and an unordered_map
// does not move its elements when it grows. Declaring the same name again replaces the contents
// behind it.
const SettingsHandler::Setting* SettingsHandler::Find(std::string_view name) const
{
    auto it = settings_.find(name);
    return it == settings_.end() ? nullptr : &it->second;
}

// Writing through this pointer skips AssignValue, so no event is raised and dirty_ is not set.
SettingsHandler::Setting* SettingsHandler::FindSetting(std::string_view name)
{
    auto it = settings_.find(name);
    return it == settings_.end() ? nullptr : &it->second;
}

bool SettingsHandler::HasSetting(std::string_view name) const
{
    return Find(name) != nullptr;
}

// An undeclared name reads as false, just like a declared setting that is false; HasSetting tells
// the two apart.
bool SettingsHandler::GetBool(std::string_view name) const
{
    const Setting* s = Find(name);
    if (!s)
        return false;
    return s->value.IsSet() && s->value.CanConvertToBool() ? s->value.ToBool() : s->defaultValue.ToBool();
}

int32_t SettingsHandler::GetInt(std::string_view name) const
{
    const Setting* s = Find(name);
    if (!s)
        return 0;
    // The value may hold another type than the declared one, since OnSetOption stores plain text.
    // With a default of 3 and a text that cannot be converted to an int, the result is 3. The
    // default itself is converted without a test.
    return s->value.IsSet() && s->value.CanConvertToInt() ? s->value.ToInt() : s->defaultValue.ToInt();
}

float SettingsHandler::GetFloat(std::string_view name) const
{
    const Setting* s = Find(name);
    if (!s)
        return 0.0f;
    return s->value.IsSet() && s->value.CanConvertToFloat() ? s->value.ToFloat() : s->defaultValue.ToFloat();
}

std::string SettingsHandler::GetString(std::string_view name) const
{
    const Setting* s = Find(name);
    if (!s)
        return std::string();
    return s->value.IsSet() && s->value.CanConvertToString() ? s->value.ToString() : s->defaultValue.ToString();
}

fpVector2 SettingsHandler::GetVector2(std::string_view name) const
{
    const Setting* s = Find(name);
    if (!s)
        return fpVector2(0.0f, 0.0f);
    return s->value.IsSet() && s->value.CanConvertToVector2() ? s->value.ToVector2() : s->defaultValue.ToVector2();
}

bool SettingsHandler::ValueEquals(std::string_view name, const std::string& text) const
{
    const Setting* s = Find(name);
    if (!s)
        return false;
    // An unset value matches only the empty text, whereas an undeclared name matches nothing, not
    // even that. Unlike the getters, this does not fall back to the default.
    return s->value.IsSet() ? s->value.EqualsText(text) : text.empty();
}

// The event is created on first request, so settings nobody listens to carry none. Listeners
// should be added after the setting is declared: one added earlier sits on the shared silent event
// and is not carried over to the record.
SettingsHandler::ChangeEvent& SettingsHandler::GetChangeEvent(std::string_view name)
{
    Setting* s = FindSetting(name);
    if (!s) {
        static ChangeEvent silent;
        return silent;
    }
    if (!s->changeEvent)
        s->changeEvent = std::make_shared<ChangeEvent>();
    return *s->changeEvent;
}

// Sets value and default alike, and marks both as set so that the getters use them. No event is
// raised and dirty_ stays as it was, so a declaration alone causes no save.
void SettingsHandler::Declare(const std::string& key, const std::string& description, const Variant& defaultValue,
                              SettingPersistence persistence, SettingVisibility visibility)
{
    Setting record;
    record.value = defaultValue;
    record.value.SetIsSet(true);
    record.defaultValue = defaultValue;
    record.defaultValue.SetIsSet(true);
    record.description = description;
    record.persistence = persistence;
    record.visibility = visibility;
    settings_[key] = std::move(record);
}

void SettingsHandler::SetValue(std::string_view name, const Variant& value)
{
    if (Setting* s = FindSetting(name))
        AssignValue(value, std::string(name), *s);
}

void SettingsHandler::AssignValue(const Variant& value, const std::string& name, Setting& setting)
{
    // Same alternative and content: nothing happens (an int 1 and the text
    // "1" differ).
    if (value.GetValue() == setting.value.GetValue())
        return;
    // Taken before the overwrite, because SettingChanged reports the old value next to the new
    // one.
    const Variant old = setting.value;
    setting.value = value;
    // The incoming variant may be marked unset, and the getters would then answer with the default
    // instead.
    setting.value.SetIsSet(true);
    // A copy: a listener may declare again and replace the record.
    const std::shared_ptr<ChangeEvent> changeEvent = setting.changeEvent;
    // Whatever is needed after the first Raise is copied beforehand, as a listener may assign or
    // declare this setting again. SettingChanged then still reports this assignment and not a
    // later one.
    const Variant current = setting.value;
    const SettingPersistence persistence = setting.persistence;
    if (changeEvent)
        changeEvent->Raise(current);
    SettingChanged.Raise(name, old, current);
    if (IsStored(persistence))
        dirty_ = true;
}

// Passes a reference into the same record, which works because AssignValue copies the value before
// any listener runs and does not use the argument afterwards.
void SettingsHandler::ResetToDefault(std::string_view name)
{
    if (Setting* s = FindSetting(name))
        AssignValue(s->defaultValue, std::string(name), *s);
}

// The read must come first, since the reset overwrites the value. With default 0 and value 1 the
// call returns true and raises the events for the change from 1 to 0; a second call returns false
// and raises nothing, because the value already equals the default.
bool SettingsHandler::GetBoolNotify(std::string_view name)
{
    const bool result = GetBool(name);
    ResetToDefault(name);
    return result;
}

int32_t SettingsHandler::GetIntNotify(std::string_view name)
{
    const int32_t result = GetInt(name);
    ResetToDefault(name);
    return result;
}

float SettingsHandler::GetFloatNotify(std::string_view name)
{
    const float result = GetFloat(name);
    ResetToDefault(name);
    return result;
}

std::string SettingsHandler::GetStringNotify(std::string_view name)
{
    std::string result = GetString(name);
    ResetToDefault(name);
    return result;
}

// The first token is the name, the second the text; further tokens are ignored and so are
// undeclared names, so declarations must be loaded before the option is handled. The text is
// stored as a string: giving "1" to a setting that holds the int 1 counts as a change, and makes a
// stored setting dirty.
void SettingsHandler::OnSetOption(const std::vector<std::string>& tokens)
{
    if (tokens.size() < 2)
        return;
    if (Setting* s = FindSetting(tokens[0]))
        AssignValue(Variant(tokens[1]), tokens[0], *s);
}

// A key that occurs twice keeps its last declaration. When an element fails, the ones declared
// before it stay in the table although the call throws.
void SettingsHandler::LoadDeclarations(const std::string& fileName)
{
    try {
        Xml::FileDocument document(fileName, FileHandler::ContentRoot);
        for (pugi::xml_node element : document.Document().child("Settings").children("Setting")) {
            const auto key = RequiredField<std::string>(element, nullptr, "Key");
            const auto description = RequiredField<std::string>(element, nullptr, "Description");
            const auto type = RequiredField<const char*>(element, nullptr, "Type");
            const SettingPersistence persistence =
                ParseSettingPersistence(RequiredField<const char*>(element, nullptr, "Persistence"));
            const SettingVisibility visibility =
                ParseSettingVisibility(RequiredField<const char*>(element, nullptr, "Visibility"));
            Variant defaultValue;
            if (ParseDeclaredDefault(type, element, defaultValue))
                Declare(key, description, defaultValue, persistence, visibility);
        }
    } catch (const std::exception& e) {
        ThrowAssertReleaseError("Could not read settings definition " + fileName + ", reason: " + e.what());
    }
}

// Writes into the records directly instead of through AssignValue, so SettingChanged is not raised
// and dirty_ is not set: what was just read needs no saving.
bool SettingsHandler::LoadValues()
{
    SharedBytes bytes;
    const bool present = FileHandler::FileExists(FileHandler::SaveRoot, kValuesFile);
    const std::size_t size = FileHandler::ReadFile(kValuesFile, bytes, FileHandler::SaveRoot, false);
    if (!present && size == 0)
        return false; // no file yet: the defaults hold
    // A damaged file still gives the elements parsed before the fault.
    pugi::xml_document document;
    std::string fault;
    if (size == 0) {
        fault = "the file is empty or could not be read";
    } else {
        // load_buffer parses a copy of its own, so bytes still holds the original content for the
        // broken-file copy below.
        const pugi::xml_parse_result parsed =
            document.load_buffer(bytes.get(), size, pugi::parse_default, pugi::encoding_auto);
        if (!parsed)
            fault = std::string(parsed.description()) + " (around char " +
                    std::to_string(static_cast<long long>(parsed.offset)) + ")";
    }
    try {
        for (pugi::xml_node element : document.child("Settings").children("Setting")) {
            const auto key = RequiredField<std::string>(element, nullptr, "Key");
            Setting* s = FindSetting(key);
            // Tested before Value is asked for, so a leftover entry needs no valid content. Save
            // writes only declared settings, so such entries vanish with the next save.
            if (!s || !IsStored(s->persistence))
                continue;
            const auto text = RequiredField<std::string>(element, nullptr, "Value");
            if (!s->value.SetFromText(text))
                LogLine(LogCategory::Files, LogHandler::LevelWarning,
                        std::string(kValuesFile) + ": \"" + key + "\" " + text +
                            " is not a value of its kind; the value it had is kept");
            if (s->changeEvent) {
                // The shared pointer keeps the event alive if a listener declares the setting
                // again, and the listener receives a copy of the value rather than a reference
                // into the record.
                const std::shared_ptr<ChangeEvent> changeEvent = s->changeEvent;
                changeEvent->Raise(Variant(s->value));
            }
        }
    } catch (const std::exception& e) {
        // A parse fault found earlier takes precedence over the exception that ended the loop.
        if (fault.empty())
            fault = e.what();
    }
    if (fault.empty())
        return true;
    // The next save writes what was read and the defaults: the damaged file is kept beside it first.
    const char nothing = 0;
    // With size 0 there may be no buffer, so the address of a dummy byte stands in and an empty
    // file is written.
    const bool kept =
        FileHandler::WriteFile(kBrokenValuesFile, size > 0 ? static_cast<const void*>(bytes.get()) : &nothing, size, 0);
    LogLine(LogCategory::Files, LogHandler::LevelWarning,
            std::string(kValuesFile) + ": damaged (" + fault +
                "); the settings read before the damage are kept, the others take their defaults, and the file " +
                (kept ? "is kept as " : "could not be kept as ") + kBrokenValuesFile);
    return false;
}

bool SettingsHandler::Save()
{
    // The ordered map sorts the keys, so the file does not depend on the hash table's order and
    // equal settings give equal files.
    std::map<std::string, std::string> stored;
    for (const auto& [key, setting] : settings_)
        if (IsStored(setting.persistence))
            stored[key] = setting.value.ToString();
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("Settings");
    for (const auto& [key, value] : stored) {
        pugi::xml_node element = root.append_child("Setting");
        element.append_attribute("Key").set_value(key.c_str());
        element.append_attribute("Value").set_value(value.c_str());
    }
    std::ostringstream out;
    document.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    const std::string bytes = out.str();
    return FileHandler::WriteFile(kValuesFile, bytes.data(), bytes.size(), 0);
}

// Returns true when there is nothing to save. After a failed write dirty_ stays set, so the next
// call tries again.
bool SettingsHandler::SaveIfDirty()
{
    if (!dirty_)
        return true;
    if (!Save())
        return false;
    dirty_ = false;
    return true;
}

} // namespace qrn
