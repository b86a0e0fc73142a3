#pragma once
// The localized texts the unit turn shows. Without a loaded string table (headless runs) a text is
// its key, and a format its key followed by its arguments.
#include <string>
#include <string_view>

namespace qrn {

std::string Localize(std::string_view key);
// The localized format of the key with one or two arguments.
std::string FormatLocalized(std::string_view key, const std::string& first);
std::string FormatLocalized(std::string_view key, const std::string& first, const std::string& second);

} // namespace qrn
