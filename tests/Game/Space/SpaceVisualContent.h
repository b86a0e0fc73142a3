#pragma once
// A content folder for the space map's renderer: its eight pictures (each a size of its own), the
// particle file with the four effects it names (looping, so they always have particles to draw),
// and the font "ingame_small". The pictures are loaded into the asset handler's cache as the
// "ingame" asset set would before the map is built.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Framework/Code/Common/Core/StringPool.h"
#include "Framework/Code/Common/Effects/ParticleDefinitionTable.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Space/SpaceVisualizer.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/FontContent.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

struct SpacePicture
{
    const char* name;
    std::uint32_t width;
    std::uint32_t height;
};

inline const std::vector<SpacePicture>& SpacePictures()
{
    static const std::vector<SpacePicture> pictures = {
        {SpaceVisualizer::kNodeFriendlyTexture, 40, 40},  {SpaceVisualizer::kNodeHostileTexture, 44, 44},
        {SpaceVisualizer::kNodeChallengeTexture, 48, 48}, {SpaceVisualizer::kGateTexture, 30, 20},
        {SpaceVisualizer::kEdgeStripTexture, 32, 32},     {SpaceVisualizer::kLineOverlayTexture, 16, 64},
        {SpaceVisualizer::kRepActiveTexture, 12, 12},     {SpaceVisualizer::kRepPassiveTexture, 10, 10},
    };
    return pictures;
}

inline void WriteSpacePicture(const std::string& dir, const std::string& path, std::uint32_t width,
                              std::uint32_t height)
{
    const std::vector<std::uint8_t> samples(std::size_t(width) * height * 4, 255);
    const std::vector<std::uint8_t> png = EncodePngImage(samples.data(), width, height, {});
    WriteContentFile(dir, path, std::string(png.begin(), png.end()));
}

// A looping emitter of the particle picture "spark", about 20 particles alive at a time.
inline std::string SpaceEffect(const std::string& name)
{
    const auto param = [](const char* key, const char* value) {
        return std::string("<Parameter><Name>") + key + "</Name><Value>" + value + "</Value></Parameter>";
    };
    return "<ParticleEffect><Name>" + name + "</Name><Declaration>Emitter</Declaration><Parameters>" +
           param("Texture", "spark.png") + param("EmitterLoop", "1") + param("EmitterSpawnRate", "20") +
           param("ParticleLife", "1") + "</Parameters></ParticleEffect>";
}

class SpaceVisualContent
{
public:
    // writeMore adds files of its own before the folder is read.
    explicit SpaceVisualContent(const std::function<void(const std::string&)>& writeMore = {})
    {
        AssetHandler::RegisterAssetType<RigidCharacterDefinition>("Character");
        AssetHandler::RegisterAssetType<ParticleDefinitionTable>("ParticleSet");
        AssetHandler::RegisterAssetType<FontInternal>("Font");
        const std::string dir = env_.ContentDir();
        WriteTextureContent(dir);
        WriteFontContent(dir);
        for (const SpacePicture& picture : SpacePictures())
            WriteSpacePicture(dir, std::string(picture.name) + ".png", picture.width, picture.height);
        WriteSpacePicture(dir, "Effects/spark.png", 4, 4);
        std::string effects;
        for (const char* name : {SpaceVisualizer::kNodeGlow, SpaceVisualizer::kHostileNodeGlow,
                                 SpaceVisualizer::kMapPing, SpaceVisualizer::kDirectionLine})
            effects += SpaceEffect(name);
        WriteContentFile(dir, "Effects/ingame.pe", "<ParticleEffects>" + effects + "</ParticleEffects>");
        if (writeMore)
            writeMore(dir);
        FileHandler::Initialize(dir);
        assets = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        fonts = std::make_unique<FontSet>(assets.get());
        fonts->LoadFont("Fonts/ingame_small", mapped_const_string_ref::Intern(SpaceVisualizer::kGateFont));
        for (const SpacePicture& picture : SpacePictures())
            loaded.push_back(GetTextureHandler(*assets).GetTexture(picture.name));
    }
    ~SpaceVisualContent()
    {
        loaded.clear();
        fonts.reset();
        assets.reset();
        FileHandler::Shutdown();
        AssetHandler::ClearAssetTypes();
    }
    SpaceVisualContent(const SpaceVisualContent&) = delete;
    SpaceVisualContent& operator=(const SpaceVisualContent&) = delete;

    std::string Dir() const { return env_.ContentDir(); }
    SpaceVisualizerServices Services() const { return {assets.get(), fonts.get(), nullptr}; }

    std::unique_ptr<AssetHandler> assets;
    std::unique_ptr<FontSet> fonts;
    // Held as the asset set holds them, so the cache keeps them.
    std::vector<Texture> loaded;

private:
    TempEnvironment env_;
};

} // namespace qrn::test
