/*
 * Prints a character description as text with a fixed layout, and gets the same text out of a
 * file's bytes. ReadCharacterBytes runs the game's reader over the bytes, turns the definition
 * back into a description with DescribeCharacter and hands it to PrintDescription. Since both
 * sides go through that one printer, a change to its layout changes both alike and they stay
 * comparable.
 */
#include "Tools/IrcBuild/Lib/IrcDump.h"

#include <cstdio>

#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace qrn::IrcBuild {

namespace {

// Enough digits that two different floats never print alike.
std::string Number(float value)
{
    // Nine significant digits tell any two floats apart: 0.1f prints as 0.100000001. The longest
    // results, such as -1.23456789e-38, fit well within 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// The rows of m, then t, parted by single spaces with none at the end, so callers can close the
// bracket directly.
std::string Matrix(const fpMatrix43& m)
{
    std::string text;
    for (const auto& row : m.m)
        for (float value : row)
            text += Number(value) + " ";
    for (int i = 0; i < 3; ++i)
        text += Number(m.t[i]) + (i < 2 ? " " : "");
    return text;
}

// Keeps the names the reader asks for, in order, without loading anything.
class RecordingResolver : public NullIrcTextureResolver
{
public:
    // Repeated requests are recorded again, and the reader gets a default-made texture back.
    Texture GetTexture(const std::string& path) override
    {
        names.push_back(path);
        return {};
    }
    std::vector<std::string> names;
};

} // namespace

std::string PrintDescription(const IrcDescription& d)
{
    std::string out = "frameRate " + std::to_string(d.frameRate) + "\n";
    for (const std::string& texture : d.textures)
        out += "texture " + texture + "\n";
    // The first bone prints "-" whatever its parent field holds.
    for (std::size_t i = 0; i < d.bones.size(); ++i)
        out += "bone " + std::to_string(i) + " " + d.bones[i].name + " parent " +
               (i == 0 ? std::string("-") : std::to_string(d.bones[i].parent)) + "\n";
    for (const IrcDescription::Quad& quad : d.quads)
        out += "quad " + quad.name + " bone " + std::to_string(quad.bone) + " texture " + std::to_string(quad.texture) +
               " [" + Matrix(quad.transform) + "]\n";
    for (const IrcDescription::Empty& empty : d.empties) {
        out += "empty " + empty.name + " bone " + std::to_string(empty.bone) + " [" + Matrix(empty.transform) + "]\n";
        for (const auto& [key, value] : empty.properties)
            out += "  property " + key + " = " + value + "\n";
    }
    for (const IrcDescription::Shape& shape : d.shapes) {
        out += "shape " + shape.name + " bone " + std::to_string(shape.bone) + " points";
        for (const fpVector3& p : shape.points)
            out += " (" + Number(p.x) + " " + Number(p.y) + " " + Number(p.z) + ")";
        out += "\n";
    }
    const std::size_t hiddenBits = d.quads.size() + d.empties.size();
    for (const IrcDescription::Animation& animation : d.animations) {
        // Duration counts the steps between frames, not the frames: 31 frames at rate 30 give 30 /
        // 30 = 1. A frame rate of 0 prints 0 instead of dividing by it.
        const std::uint32_t last = static_cast<std::uint32_t>(animation.frames.size()) - 1u;
        const float duration = d.frameRate > 0 ? static_cast<float>(last) / static_cast<float>(d.frameRate) : 0.0f;
        out += "animation " + animation.name + " frames " + std::to_string(animation.frames.size()) + " duration " +
               Number(duration) + "\n";
        for (std::size_t f = 0; f < animation.frames.size(); ++f) {
            const IrcDescription::Frame& frame = animation.frames[f];
            out += "  frame " + std::to_string(f) + "\n";
            // Runs over the description's bones, so each frame prints the same number of lines; a
            // transform the frame lacks prints as a default fpMatrix43.
            for (std::size_t b = 0; b < d.bones.size(); ++b)
                out += "    bone " + std::to_string(b) + " [" +
                       Matrix(b < frame.bones.size() ? frame.bones[b] : fpMatrix43{}) + "]\n";
            out += "    hidden";
            // Bits follow the parser's numbering, quads first: with 3 quads, bit 4 is
            // d.empties[1]. A bit the frame lacks counts as not hidden.
            for (std::size_t bit = 0; bit < hiddenBits; ++bit)
                if (bit < frame.hidden.size() && frame.hidden[bit])
                    out += " " + (bit < d.quads.size() ? d.quads[bit].name : d.empties[bit - d.quads.size()].name);
            out += "\n";
            if (!frame.marker.empty())
                out += "    marker " + frame.marker + "\n";
        }
    }
    return out;
}

ReadResult ReadCharacterBytes(const std::uint8_t* data, std::size_t size, const std::string& fileName)
{
    ReadResult result;
    RigidCharacterDefinition definition;
    RecordingResolver resolver;
    // Only the reader's own exception becomes a message; others pass on to the caller.
    try {
        definition.Read(fileName, data, size, resolver);
    } catch (const RigidCharacterDefinitionException& error) {
        result.message = error.what();
        return result;
    }
    // Read can also return without throwing and still not have loaded, so the state decides.
    if (definition.GetState() != AssetLoaded) {
        result.message = "failed (state 3)";
        return result;
    }
    result.loaded = true;
    result.message = "loaded";
    result.dump = PrintDescription(DescribeCharacter(definition, resolver.names));
    return result;
}

} // namespace qrn::IrcBuild
