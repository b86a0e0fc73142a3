#include "Framework/Code/Common/Engine/Platform/Locale.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

TEST(LocaleTest, LocaleNamesBecomeLanguageTags) {
    const std::pair<const char*, const char*> cases[] = {
        {"pt_BR.UTF-8", "pt-BR"}, {"de_DE@euro", "de-DE"}, {"en", "en"},
        {"C", ""},                {"POSIX", ""},           {"C.UTF-8", ""},
        {"", ""},
    };
    for (const auto& [name, tag] : cases)
        EXPECT_EQ(LocaleNameToLanguageTag(name), tag) << name;
}

TEST(LocaleTest, EnvironmentGivesPreferredLanguage) {
    TempEnvironment env;
    env.Override("LANGUAGE", std::nullopt);
    env.Override("LC_ALL", std::nullopt);
    env.Override("LC_MESSAGES", std::nullopt);
    env.Override("LANG", "pt_BR.UTF-8");
    EXPECT_EQ(GetSystemPreferredLanguage(), "pt-BR");
    env.Override("LANG", "C");
    EXPECT_EQ(GetSystemPreferredLanguage(), "");
}

} // namespace
} // namespace qrn
