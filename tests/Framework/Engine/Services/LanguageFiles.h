#pragma once
// String tables and language definitions written for a test: the files go below the content
// folder, the file layer starts there and "Definitions/languages.xml" is loaded. The system's
// language is "C" until the test says otherwise, so none is preferred.
#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>

#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"

namespace qrn::test {

inline void StartLanguageFiles(TempEnvironment& env, std::initializer_list<std::pair<const char*, const char*>> files)
{
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        env.Override(name, std::nullopt);
    env.Override("LANG", "C");
    FileHandler::Shutdown();
    LanguageDefinition::Table().Clear();
    for (const auto& [path, text] : files)
        TempEnvironment::WriteFile(env.ContentDir() + "/" + path, text);
    FileHandler::Initialize(env.ContentDir());
    DefinitionLoader::LoadFile(&LanguageDefinition::Table(), "Definitions/languages.xml");
}

inline void StopLanguageFiles()
{
    LanguageDefinition::Table().Clear();
    FileHandler::Shutdown();
}

// "Language.Custom" (empty) and "Language.Fallback" ("en") as the program declares them.
inline std::unique_ptr<SettingsHandler> MakeLanguageSettings()
{
    auto settings = std::make_unique<SettingsHandler>();
    settings->Declare("Language.Custom", "", Variant(""), SettingPersistence::Persistent, SettingVisibility::Public);
    settings->Declare("Language.Fallback", "", Variant("en"), SettingPersistence::Temporary,
                      SettingVisibility::Internal);
    return settings;
}

} // namespace qrn::test
