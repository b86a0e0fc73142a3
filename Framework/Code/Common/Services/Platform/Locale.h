#pragma once

#include <string>

namespace qrn {

// A POSIX locale name as a language tag: "pt_BR.UTF-8" gives "pt-BR",
// "de_DE@euro" gives "de-DE"; "C", "POSIX" and empty give "".
std::string LocaleNameToLanguageTag(const std::string& localeName);

// The system's first preferred language as a tag ("en-US"), or "" when none
// is known: SDL's preferred locales, else LANGUAGE (its first entry), LC_ALL,
// LC_MESSAGES, LANG.
std::string GetSystemPreferredLanguage();

} // namespace qrn
