#pragma once
// Rigid characters for tests: descriptions written by the character file writer and read back by
// the real reader, either from memory or from a temporary content folder through an asset cache,
// with flat-colour pictures as their textures.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "tests/Support/TextureContent.h"

namespace qrn::test {

// The description read back without textures.
inline std::shared_ptr<RigidCharacterDefinition> LoadDescription(const IrcDescription& description,
                                                                 const std::string& path = "Characters/test.irc")
{
    auto definition = std::make_shared<RigidCharacterDefinition>();
    const std::vector<std::uint8_t> bytes = IrcWriter::Write(description);
    NullIrcTextureResolver resolver;
    definition->Read(path, bytes.data(), bytes.size(), resolver);
    EXPECT_EQ(definition->GetState(), AssetLoaded) << path;
    return definition;
}

// A picture of one colour (bytes r, g, b, a) in the content folder.
inline void WriteFlatPicture(const std::string& contentDir, const std::string& path, std::uint32_t width,
                             std::uint32_t height, const std::uint8_t (&rgba)[4])
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = rgba[i % 4];
    const std::vector<std::uint8_t> png = EncodePngImage(pixels.data(), width, height, {});
    ASSERT_FALSE(png.empty()) << path;
    WriteContentFile(contentDir, path, std::string(png.begin(), png.end()));
}

inline void WriteCharacterFile(const std::string& contentDir, const std::string& path,
                               const IrcDescription& description)
{
    const std::vector<std::uint8_t> bytes = IrcWriter::Write(description);
    WriteContentFile(contentDir, path, std::string(bytes.begin(), bytes.end()));
}

// One bone transform per bone: the given ones first, identities for the rest.
inline IrcDescription::Frame Pose(std::vector<fpMatrix43> bones, std::vector<bool> hidden = {}, std::string marker = {})
{
    IrcDescription::Frame frame;
    frame.bones = std::move(bones);
    frame.hidden = std::move(hidden);
    frame.marker = std::move(marker);
    return frame;
}

// An animation that holds one pose for frameCount frames.
inline IrcDescription::Animation HeldAnimation(const std::string& name, std::size_t frameCount,
                                               const IrcDescription::Frame& frame = {})
{
    IrcDescription::Animation animation;
    animation.name = name;
    animation.frames.assign(frameCount, frame);
    return animation;
}

} // namespace qrn::test
