#pragma once
// Where the benchmarks read the sample content from: $QRN_SOURCE_DIR/Content, else the source
// tree this file sits in.
#include <cstdlib>
#include <filesystem>

namespace qrn::bench {

inline std::filesystem::path ContentFolder()
{
    if (const char* source = std::getenv("QRN_SOURCE_DIR"))
        return std::filesystem::path(source) / "Content";
    return std::filesystem::path(__FILE__).parent_path().parent_path() / "Content";
}

} // namespace qrn::bench
