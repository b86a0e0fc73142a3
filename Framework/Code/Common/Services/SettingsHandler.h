#pragma once

#include "Framework/Code/Common/Core/Event.h"
#include "Framework/Code/Common/Core/Variant.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qrn {

// Bit values; persistent and permanent settings (mask 6) are stored.
enum SettingPersistence : int32_t
{
    SettingTemporary = 1,
    SettingPersistent = 2,
    SettingPermanent = 4,
    SettingProfile = 8,
    SettingUnknownPersistence = 9,
};
enum SettingVisibility : int32_t
{
    SettingInternal = 0,
    SettingPublic = 1,
    SettingUnknownVisibility = 2
};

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
        int32_t persistence = SettingTemporary;
        int32_t visibility = SettingInternal;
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
                 int32_t persistence, int32_t visibility);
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
