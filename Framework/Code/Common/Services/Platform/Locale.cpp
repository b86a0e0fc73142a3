/*
 * Finds the preferred language by asking SDL first and the environment second, and brings each
 * answer to tag form with LocaleNameToLanguageTag. An empty tag from SDL lets the search go on to
 * the environment.
 */
#include "Framework/Code/Common/Services/Platform/Locale.h"

#include <SDL.h>
#include <cstdlib>

namespace qrn {

std::string LocaleNameToLanguageTag(const std::string& localeName)
{
    std::string name = localeName.substr(0, localeName.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX")
        return std::string();
    for (char& c : name)
        if (c == '_')
            c = '-';
    return name;
}

namespace {
std::string FromEnvironment()
{
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string languages(list);
        size_t start = 0;
        while (start <= languages.size()) {
            size_t end = languages.find(':', start);
            if (end == std::string::npos)
                end = languages.size();
            // Entries without a language are passed over: "C:de_DE" gives an empty tag first, then
            // "de-DE".
            std::string tag = LocaleNameToLanguageTag(languages.substr(start, end - start));
            if (!tag.empty())
                return tag;
            start = end + 1;
        }
    }
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // This holds even for "C": LC_ALL=C gives an empty tag and LANG is not consulted.
        if (value && *value)
            return LocaleNameToLanguageTag(value); // the first set variable decides
    }
    return std::string();
}
} // namespace

std::string GetSystemPreferredLanguage()
{
    if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
        std::string tag;
        if (locales[0].language) {
            tag = locales[0].language;
            if (locales[0].country)
                tag += std::string("-") + locales[0].country;
        }
        // The strings belong to this block, so tag has to be filled before it is freed.
        SDL_free(locales);
        tag = LocaleNameToLanguageTag(tag);
        if (!tag.empty())
            return tag;
    }
    return FromEnvironment();
}

} // namespace qrn
