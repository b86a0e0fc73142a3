// The engine services that read text from the content and the save folder:
// settings, config files and string tables. They only take file names, so
// each input is written to a file of the private folder first.
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Engine/FrameLoop.h"
#include "Framework/Code/Common/Services/ConfigFile.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "fuzz/Targets/FuzzEnvironment.h"

namespace qrn::fuzz {

namespace {

// The Key attributes of the document's settings, to ask the handler for.
std::vector<std::string> SettingKeys(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> keys;
    pugi::xml_document document;
    if (!document.load_buffer(data, size))
        return keys;
    for (pugi::xml_node element : document.child("Settings").children("Setting"))
        keys.emplace_back(element.attribute("Key").value());
    return keys;
}

// Every getter converts the stored value to its own type.
void ReadSettings(const SettingsHandler& settings, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys) {
        settings.GetBool(key);
        settings.GetInt(key);
        settings.GetFloat(key);
        settings.GetString(key);
        settings.GetVector2(key);
    }
}

// A stored file that did not read completely is kept, byte for byte, beside the one the next save
// writes; one that read leaves no such copy.
void CheckDamagedFileKept(FuzzOutcome outcome, const std::uint8_t* body, std::size_t length)
{
    const std::vector<std::uint8_t> kept = FuzzEnvironment::Get().ReadSaveFile(kBrokenSettingsValues);
    if (outcome == FuzzOutcome::Accepted) {
        if (!kept.empty())
            throw std::logic_error("a stored settings file that read is kept as damaged");
        return;
    }
    if (kept.size() != length || (length > 0 && std::memcmp(kept.data(), body, length) != 0))
        throw std::logic_error("a damaged stored settings file is not kept as it was");
}

// What was read is saved, and the saved file reads back completely and saves to the same bytes.
void CheckValuesRoundTrip(SettingsHandler& settings)
{
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    if (!settings.Save())
        throw std::logic_error("the stored settings could not be written");
    const std::vector<std::uint8_t> written = environment.ReadSaveFile(kSettingsValues);
    SettingsHandler again;
    again.LoadDeclarations("Definitions/settings.xml");
    again.LoadDeclarations("Definitions/settings_game.xml");
    if (!again.LoadValues())
        throw std::logic_error("stored settings written from what was read do not read back");
    if (!again.Save() || environment.ReadSaveFile(kSettingsValues) != written)
        throw std::logic_error("stored settings read back save to other bytes");
}

// Whatever the stored rates, the frame loop's pacing keeps to its bounds.
void CheckFramePacing(const SettingsHandler& settings)
{
    const FramePacing pacing = ReadFramePacing(settings);
    const float shortest = 1.0f / kMaxPacingRatePerSecond;
    if (pacing.IsFixedStep() && !(pacing.fixedStep >= shortest * 0.999f && std::isfinite(pacing.fixedStep)))
        throw std::logic_error("a stored update rate gives a logic step out of bounds");
    if (!(pacing.targetFrameTime >= shortest * 0.999f && std::isfinite(pacing.targetFrameTime)))
        throw std::logic_error("a stored frame rate gives a frame time out of bounds");
    if (!(pacing.maxElapsed > 0.0f))
        throw std::logic_error("a stored lowest frame rate gives no time to a frame");
}

} // namespace

FuzzOutcome FuzzSettings(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return FuzzOutcome::Refused;
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    const std::uint8_t* body = data + 1;
    const std::size_t length = size - 1;
    const std::vector<std::string> keys = SettingKeys(body, length);
    SettingsHandler settings;
    FuzzOutcome outcome;
    if ((data[0] & 1) == 0) {
        // Declarations come from the content; their one error names the file.
        environment.WriteContentFile(kSettingsDeclarations, body, length);
        outcome = Refusing<AssertReleaseError>::Run([&] { settings.LoadDeclarations(kSettingsDeclarations); });
        // What was declared is stored and read back as the program does.
        settings.Save();
        settings.LoadValues();
    } else {
        // Stored values come from the save folder over the sample declarations;
        // the reader reports a damaged file by its result.
        settings.LoadDeclarations("Definitions/settings.xml");
        settings.LoadDeclarations("Definitions/settings_game.xml");
        environment.RemoveSaveFile(kBrokenSettingsValues);
        environment.WriteSaveFile(kSettingsValues, body, length);
        outcome = settings.LoadValues() ? FuzzOutcome::Accepted : FuzzOutcome::Refused;
        CheckDamagedFileKept(outcome, body, length);
        CheckValuesRoundTrip(settings);
        CheckFramePacing(settings);
    }
    environment.RemoveSaveFile(kSettingsValues);
    environment.RemoveSaveFile(kBrokenSettingsValues);
    ReadSettings(settings, keys);
    return outcome;
}

FuzzOutcome FuzzConfig(const std::uint8_t* data, std::size_t size)
{
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    const auto* zero = static_cast<const std::uint8_t*>(size > 0 ? std::memchr(data, 0, size) : nullptr);
    const std::uint8_t* user = zero != nullptr ? zero + 1 : data;
    const std::size_t defaultsLength = zero != nullptr ? static_cast<std::size_t>(zero - data) : 0;
    environment.WriteContentFile(kConfigDefaults, data, defaultsLength);
    environment.WriteSaveFile(kConfigUser, user, static_cast<std::size_t>(data + size - user));
    // Never refuses: a damaged user copy is replaced by the defaults.
    const std::shared_ptr<ConfigFile> config = ConfigFile::Load(kConfigUser, kFuzzFolder);
    config->GetVersion();
    std::string key;
    std::string value;
    for (std::size_t i = 0; i < config->Lines().size(); ++i) {
        if (config->GetLine(static_cast<int32_t>(i), value, key))
            config->FindKey(key, value);
    }
    environment.RemoveSaveFile(kConfigUser);
    return FuzzOutcome::Accepted;
}

FuzzOutcome FuzzStrings(const std::uint8_t* data, std::size_t size)
{
    FuzzEnvironment::Get().WriteContentFile(kStringTable, data, size);
    SettingsHandler settings;
    settings.Declare("Language.Custom", "", Variant(""), SettingPersistence::Persistent, SettingVisibility::Public);
    settings.Declare("Language.Fallback", "", Variant("en"), SettingPersistence::Temporary,
                     SettingVisibility::Internal);
    LocalizationHandler strings;
    // A table without one usable line is "Default language file not present.".
    const FuzzOutcome outcome = Refusing<AssertReleaseError>::Run([&] { strings.SelectLanguage(kFuzzFolder); });
    for (const mapped_const_string_ref& key : strings.GetKeys()) {
        strings.GetString(key.c_str());
        // Texts are formats with numbered placeholders.
        SafeFormat format = strings.GetFormat(key.c_str());
        format % 7 % "text" % 2.5 % -1;
        format.str();
    }
    return outcome;
}

} // namespace qrn::fuzz
