/*
 * Checks how the environment's locale names turn into the language tag preferred by the system:
 * first the conversion of a single name, then the choice among LANGUAGE, LC_ALL, LC_MESSAGES and
 * LANG.
 */
#include "Framework/Code/Common/Services/Platform/Locale.h"

#include "ServicesTestSupport.h"

#include <gtest/gtest.h>

namespace qrn {
namespace {

TEST(LocaleTest, LocaleNamesBecomeLanguageTags)
{
    // The charset and the "@" modifier are dropped, so "C.UTF-8" is still the C locale and gives
    // no tag.
    const std::pair<const char*, const char*> cases[] = {
        {"pt_BR.UTF-8", "pt-BR"},
        {"de_DE@euro", "de-DE"},
        {"en", "en"},
        {"C", ""},
        {"POSIX", ""},
        {"C.UTF-8", ""},
        {"", ""},
    };
    for (const auto& [name, tag] : cases)
        EXPECT_EQ(LocaleNameToLanguageTag(name), tag) << name;
}

TEST(LocaleTest, EnvironmentGivesPreferredLanguage)
{
    struct Case
    {
        const char* language;
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* expected;
    };
    // LC_ALL beats LC_MESSAGES. LANGUAGE is a list: the "C" in "C:fr" names no language, so "fr"
    // is taken.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8", "pt-BR"},
        {nullptr, nullptr, nullptr, "C", ""},
        {nullptr, nullptr, nullptr, nullptr, ""},
        {nullptr, nullptr, "sv_SE.UTF-8", nullptr, "sv-SE"},
        {nullptr, "de_DE@euro", "sv_SE.UTF-8", nullptr, "de-DE"},
        {"C:fr", nullptr, nullptr, nullptr, "fr"},
    };
    for (const Case& c : cases) {
        TempEnvironment env;
        auto set = [&](const char* name, const char* value) {
            // A null unsets the variable, so the machine's own value cannot leak into a row.
            env.Override(name, value ? std::optional<std::string>(value) : std::nullopt);
        };
        set("LANGUAGE", c.language);
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(GetSystemPreferredLanguage(), c.expected) << c.expected;
    }
}

} // namespace
} // namespace qrn
