/*
 * Turns the four version numbers into text for the menus and into one integer and back. The
 * display text is made by formatting the numbers, splitting that text at its dots and arranging
 * the parts again.
 */
#include "Game/Front/VersionText.h"

#include <boost/format.hpp>

#include <vector>

#include "Framework/Code/Common/Engine/System.h"

namespace qrn {

namespace {

constexpr std::int32_t kMajorUnit = 10000000;
constexpr std::int32_t kMinorUnit = 10000;
constexpr std::int32_t kRevisionUnit = 100;

std::vector<std::string> SplitAtDots(const std::string& text)
{
    // Starting with one empty part means that n dots give n + 1 parts: an empty text gives one,
    // and "1..2" gives three with an empty middle.
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

} // namespace

BuildVersion GetBuildVersion()
{
    BuildVersion version{};
    System::GetBuildVersion(version.data());
    return version;
}

std::string FormatBuildVersion(const BuildVersion& version)
{
    return (boost::format("%1%.%2%.%3%.%4%") % version[0] % version[1] % version[2] % version[3]).str();
}

std::string FormatVersionDisplayText(const std::string& formattedVersion)
{
    const std::vector<std::string> parts = SplitAtDots(formattedVersion);
    if (parts.size() != 4)
        return std::string();
    return (boost::format("Release %2% (v%3%.%4%)\nBuild %1%.%2%.%3%.%4%") % parts[0] % parts[1] % parts[2] % parts[3])
        .str();
}

std::string GetVersionDisplayText()
{
    // The version is fixed at build time, so the text never changes once made.
    static const std::string text = FormatVersionDisplayText(FormatBuildVersion(GetBuildVersion()));
    return text;
}

std::int32_t PackVersionNumber(const BuildVersion& version)
{
    return version[0] * kMajorUnit + version[1] * kMinorUnit + version[2] * kRevisionUnit + version[3];
}

BuildVersion UnpackVersionNumber(std::int32_t packed)
{
    return {packed / kMajorUnit, packed % kMajorUnit / kMinorUnit, packed % kMinorUnit / kRevisionUnit,
            packed % kRevisionUnit};
}

} // namespace qrn
