#pragma once
// The localized texts the game shows, and the colour markup that marks a part of one red (a price
// the player cannot pay, a requirement not met). Without a loaded string table (headless runs) a
// text is its key, and a format its key followed by its arguments.
#include <string>
#include <string_view>

namespace qrn {

std::string Localize(std::string_view key);
// The localized format of the key with one or two arguments.
std::string FormatLocalized(std::string_view key, const std::string& first);
std::string FormatLocalized(std::string_view key, const std::string& first, const std::string& second);

// The markup that turns the text after it red, and the one that ends any colour. The recruit
// popup's texts have always been written with the spaced form; both draw the same.
inline constexpr std::string_view kRedMarkup = "{color 1,0,0,1}";
inline constexpr std::string_view kSpacedRedMarkup = "{color 1, 0, 0, 1}";
inline constexpr std::string_view kColorResetMarkup = "{color reset}";

// The text after the red markup: the colour runs on to the end of the line.
std::string RedText(std::string_view text, std::string_view markup = kRedMarkup);
// The text in red, the colour ended after it.
std::string RedSpan(std::string_view text, std::string_view markup = kRedMarkup);

} // namespace qrn
