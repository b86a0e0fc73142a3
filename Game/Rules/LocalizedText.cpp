/*
 * Turns keys into shown texts through the shared localization handler, and puts colour markup
 * round texts. The handler is asked for on each call, so a text fetched before it exists falls
 * back to its key while a later call gets the translation.
 */
#include "Game/Rules/LocalizedText.h"

#include "Framework/Code/Common/Services/LocalizationHandler.h"

namespace qrn {

std::string Localize(std::string_view key)
{
    if (const LocalizationHandler* strings = LocalizationHandler::GetInstance())
        return strings->GetString(key);
    return std::string(key);
}

std::string FormatLocalized(std::string_view key, const std::string& first)
{
    if (const LocalizationHandler* strings = LocalizationHandler::GetInstance()) {
        SafeFormat format = strings->GetFormat(key);
        format % first;
        return format.str();
    }
    return std::string(key) + " " + first;
}

std::string FormatLocalized(std::string_view key, const std::string& first, const std::string& second)
{
    if (const LocalizationHandler* strings = LocalizationHandler::GetInstance()) {
        SafeFormat format = strings->GetFormat(key);
        // The arguments are fed in order, first before second.
        format % first % second;
        return format.str();
    }
    // Key "cost" with "5" and "gold" gives "cost 5 gold".
    return std::string(key) + " " + first + " " + second;
}

std::string RedText(std::string_view text, std::string_view markup)
{
    std::string out(markup);
    out += text;
    return out;
}

std::string RedSpan(std::string_view text, std::string_view markup)
{
    // The reset goes last, so text appended by the caller is not red.
    std::string out = RedText(text, markup);
    out += kColorResetMarkup;
    return out;
}

} // namespace qrn
