#pragma once
// A content folder holding string tables ("<language>.csv", key TAB text per line) with the
// work queues and a localization handler that has loaded the first of them, for tests of texts.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

class LocalizedContent
{
public:
    // (language, table) pairs; the first language is loaded.
    explicit LocalizedContent(const std::vector<std::pair<std::string, std::string>>& tables)
    {
        RecordMainThread();
        CreateWorkQueues();
        for (const auto& [language, table] : tables)
            WriteContentFile(env.ContentDir(), language + ".csv", table);
        FileHandler::Initialize(env.ContentDir());
        localization = std::make_unique<LocalizationHandler>();
        EXPECT_TRUE(localization->LoadLanguage(tables.front().first, {}, queue));
    }
    ~LocalizedContent()
    {
        localization.reset();
        FileHandler::Shutdown();
        DestroyWorkQueues();
    }
    LocalizedContent(const LocalizedContent&) = delete;
    LocalizedContent& operator=(const LocalizedContent&) = delete;

    bool Load(const std::string& language) { return localization->LoadLanguage(language, {}, queue); }

    TempEnvironment env;
    PumpedWorkQueue queue;
    std::unique_ptr<LocalizationHandler> localization;
};

} // namespace qrn::test
