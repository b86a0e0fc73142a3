#pragma once
// The program's version as the menus show it and as save summaries store it.
#include <array>
#include <cstdint>
#include <string>

namespace qrn {

// Major, minor, revision, build.
using BuildVersion = std::array<std::int32_t, 4>;

// This program's version.
BuildVersion GetBuildVersion();
// "<major>.<minor>.<revision>.<build>".
std::string FormatBuildVersion(const BuildVersion& version);
// "Release <minor> (v<revision>.<build>)\nBuild <major>.<minor>.<revision>.<build>" from a formatted
// version; empty when the text does not split into exactly four parts at the dots.
std::string FormatVersionDisplayText(const std::string& formattedVersion);
// The display text of this program's version, computed once.
std::string GetVersionDisplayText();

// The packed form saves store: major * 10,000,000 + minor * 10,000 + revision * 100 + build.
std::int32_t PackVersionNumber(const BuildVersion& version);
BuildVersion UnpackVersionNumber(std::int32_t packed);

} // namespace qrn
