#pragma once
// Keystream for scrambled ".dat" content files. The definition loader
// descrambles with it and the packer scrambles with it, so both must use
// these exact values: changing either invalidates every packed ".dat" file.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qrn {

// Mixed into the seed of every file.
inline constexpr std::uint32_t kScrambleConstant = 0x6C2E91D5u;
// Multiply-with-carry multiplier of the keystream generator.
inline constexpr std::uint32_t kScrambleMultiplier = 18030u;

// CRC-32 of the file's name without folders ("a/b/x.dat" -> "x.dat"),
// XOR kScrambleConstant.
std::uint32_t ScrambleSeed(std::string_view path);

// XORs the bytes with the keystream of the seed; applying it twice with the
// same seed restores them.
void ApplyKeystream(std::uint32_t seed, void* bytes, std::size_t count);

// Scrambles or descrambles a whole file's bytes in place, keyed by its path.
void ScrambleFileBytes(std::string_view path, void* bytes, std::size_t count);

} // namespace qrn
