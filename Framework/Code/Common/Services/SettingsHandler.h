#pragma once

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Core/Vocabulary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qrn {

// Where a setting lives, as bits: persistent and permanent settings are stored in "settings.xml".
// Unknown, the value of any other declaration word, is a marker whose bits store nothing.
#define QRN_SETTING_PERSISTENCE_WORDS(X)                                                                               \
    X(Temporary, 1, "temporary")                                                                                       \
    X(Persistent, 2, "persistent")                                                                                     \
    X(Permanent, 4, "permanent")                                                                                       \
    X(Profile, 8, "profile")                                                                                           \
    X(Unknown, 9, nullptr)
QRN_FLAGS(SettingPersistence, int32_t, QRN_SETTING_PERSISTENCE_WORDS)

// Kept with the setting, never read by the handler; any other declaration word is Unknown.
#define QRN_SETTING_VISIBILITY_WORDS(X)                                                                                \
    X(Internal, 0, "internal")                                                                                         \
    X(Public, 1, "public")                                                                                             \
    X(Unknown, 2, nullptr)
QRN_VOCABULARY(SettingVisibility, int32_t, QRN_SETTING_VISIBILITY_WORDS)

SettingPersistence ParseSettingPersistence(const char* text);
SettingVisibility ParseSettingVisibility(const char* text);

// The program-wide registry of named, typed settings ("Section.Name").
// Getters convert the current value to the asked type, falling back to the
// declared default; every change goes through AssignValue. Main thread only.
class SettingsHandler
{
public:
    using ChangeEvent = Event<const Variant&>;

    struct Setting
    {
        Variant value;
        Variant defaultValue;
        std::string description;
        SettingPersistence persistence = SettingPersistence::Temporary;
        SettingVisibility visibility = SettingVisibility::Internal;
        std::shared_ptr<ChangeEvent> changeEvent;
    };

    // Registers the command-line option "-set" (name, text).
    SettingsHandler();
    ~SettingsHandler();
    SettingsHandler(const SettingsHandler&) = delete;
    SettingsHandler& operator=(const SettingsHandler&) = delete;

    // The handler made most recently and still alive, or null.
    static SettingsHandler* GetInstance();

    // Raised by every effective assignment: name, old value, new value.
    Event<const std::string&, const Variant&, const Variant&> SettingChanged;

    bool HasSetting(std::string_view name) const;
    bool GetBool(std::string_view name) const;
    int32_t GetInt(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    std::string GetString(std::string_view name) const;
    fpVector2 GetVector2(std::string_view name) const;
    bool ValueEquals(std::string_view name, const std::string& text) const;
    // An undeclared name gets one shared event that is never raised.
    ChangeEvent& GetChangeEvent(std::string_view name);
    Setting* FindSetting(std::string_view name);

    // Inserts or replaces every field, the change event included.
    void Declare(const std::string& key, const std::string& description, const Variant& defaultValue,
                 SettingPersistence persistence, SettingVisibility visibility);
    void SetValue(std::string_view name, const Variant& value);
    // The single write path: stores the value in its own alternative, raises
    // the setting's event and SettingChanged, and marks stored settings dirty.
    void AssignValue(const Variant& value, const std::string& name, Setting& setting);

    // Read once, then put back to the default.
    bool GetBoolNotify(std::string_view name);
    int32_t GetIntNotify(std::string_view name);
    float GetFloatNotify(std::string_view name);
    std::string GetStringNotify(std::string_view name);

    void OnSetOption(const std::vector<std::string>& tokens);

    // Throws AssertReleaseError "Could not read settings definition ...".
    void LoadDeclarations(const std::string& fileName);
    // Reads "settings.xml" of the save folder; false when not read completely.
    bool LoadValues();
    bool Save();
    bool SaveIfDirty();

    bool IsDirty() const { return dirty_; }
    void ClearDirty() { dirty_ = false; }

private:
    const Setting* Find(std::string_view name) const;
    void ResetToDefault(std::string_view name);

    // Searched by any text without building a string.
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const;
    };
    std::unordered_map<std::string, Setting, NameHash, std::equal_to<>> settings_;
    bool dirty_ = false;
};

} // namespace qrn
