#pragma once
// Text forms of characters: a description printed the way a dump of the file read from it prints,
// so the two can be compared line by line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Framework/Code/Common/Effects/IrcWriter.h"

namespace qrn::IrcBuild {

// Frame rate, textures, bones, quads, empties, shapes, then each animation with its duration and,
// per frame, every bone's transform, the hidden quads and empties and the marker. Chunk versions
// and order are left out: they do not change what a reader gets.
std::string PrintDescription(const IrcDescription& description);

struct ReadResult
{
    // False with the reader's text, or "failed (state 3)" when the file overran or did not hold together.
    bool loaded = false;
    std::string message;
    // What was read, as PrintDescription prints it; empty unless loaded.
    std::string dump;
};

// Reads the bytes with the game's reader under the given file name (its folder prefixes the texture
// names), without textures.
ReadResult ReadCharacterBytes(const std::uint8_t* data, std::size_t size, const std::string& fileName);

} // namespace qrn::IrcBuild
