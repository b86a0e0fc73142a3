#pragma once
// A small character described in code, and reading bytes into a definition without GL.
#include <cstdint>
#include <string>
#include <vector>

#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/IrcWriter.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"

namespace qrn::test {

// Root with a body quad; Arm (child of Root) with an arm quad, a Muzzle empty and two shapes;
// "swing" turns Arm from 0 to 90 degrees over 31 frames at 30 fps and hides the arm in frames
// 10-20; "still" has one frame with a marker.
inline IrcDescription SmallCharacter()
{
    IrcDescription d;
    d.frameRate = 30;
    d.textures = {"body.png", "arm.png"};
    d.bones = {{"Root", 0}, {"Arm", 0}};
    d.quads = {{"body", 0, 0, MakeIrcTransform(0, 0, 0, 0)}, {"arm", 1, 1, MakeIrcTransform(40, 0, 0, 0)}};
    d.empties = {{"Muzzle", 1, MakeIrcTransform(80, 0, 0, 0), {{"Particle", "muzzle_flash"}}}};
    d.shapes = {{"body", 0, {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}}}, {"arm", 1, {{0, -5, 0}, {80, 5, 0}}}};
    IrcDescription::Animation swing{"swing", {}};
    for (int f = 0; f < 31; ++f) {
        IrcDescription::Frame frame;
        frame.bones = {fpMatrix43{}, MakeIrcTransform(0, 0, 0, 3.0f * static_cast<float>(f))};
        frame.hidden = {false, f >= 10 && f <= 20, false};
        frame.marker = f == 15 ? "halfway" : "";
        swing.frames.push_back(frame);
    }
    d.animations.push_back(swing);
    d.animations.push_back({"still", {{{fpMatrix43{}, fpMatrix43{}}, {false, false, true}, "pose"}}});
    return d;
}

// Bytes requested from operator new by this program so far (AllocationMeter.cpp).
std::size_t RequestedBytes();
// Reading one hostile file may ask for no more than this in all.
inline constexpr std::size_t kReadAllocationLimitBytes = 64u << 20;

// Reads the bytes; the exception text, or empty when none was thrown.
inline std::string ReadCharacter(RigidCharacterDefinition& definition, const std::vector<std::uint8_t>& bytes,
                                 IrcTextureResolver& resolver, const std::string& path = "Characters/Test/small.irc")
{
    try {
        definition.Read(path, bytes.data(), bytes.size(), resolver);
    } catch (const RigidCharacterDefinitionException& error) {
        return error.what();
    }
    return {};
}

inline std::string ReadCharacter(RigidCharacterDefinition& definition, const std::vector<std::uint8_t>& bytes)
{
    NullIrcTextureResolver resolver;
    return ReadCharacter(definition, bytes, resolver);
}

} // namespace qrn::test
