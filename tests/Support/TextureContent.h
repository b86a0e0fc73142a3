#pragma once
// The two files a texture handler reads when it is built: the texture rules and the base
// atlas map. Tests that build one without caring about atlases write these defaults.
#include <filesystem>
#include <fstream>
#include <string>

namespace qrn::test {

inline constexpr const char* kCatchAllTextureRules = "<TextureDefinitions><Rule Pattern=\"*\"/></TextureDefinitions>";

inline void WriteContentFile(const std::string& contentDir, const std::string& path, const std::string& bytes)
{
    const std::filesystem::path full = std::filesystem::path(contentDir) / path;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream out(full, std::ios::binary);
    out << bytes;
}

inline void WriteTextureContent(const std::string& contentDir, const std::string& rules = kCatchAllTextureRules,
                                const std::string& atlasMap = "")
{
    WriteContentFile(contentDir, "Definitions/textures.xml", rules);
    WriteContentFile(contentDir, "Atlases/atlases.map", atlasMap);
}

} // namespace qrn::test
