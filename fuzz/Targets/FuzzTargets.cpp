/*
 * Ties target names to their fuzz functions in one constant table, and hands it out whole as a
 * span or one entry at a time by name. The table has static storage, so the span and the pointers
 * into it stay valid for the whole run.
 */
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

namespace {

// fuzz/CMakeLists.txt builds one fuzz_<name> executable per line.
const FuzzTarget kTargets[] = {
    {"zip", &FuzzZip},
    {"zfile", &FuzzZFile},
    {"save", &FuzzSave},
    {"records", &FuzzRecords},
    {"progress", &FuzzProgress},
    {"dat", &FuzzDat},
    {"definitions", &FuzzDefinitions},
    {"settings", &FuzzSettings},
    {"config", &FuzzConfig},
    {"strings", &FuzzStrings},
    {"tileset", &FuzzTileset},
    {"patchset", &FuzzPatchset},
    {"tilemap", &FuzzTileMap},
    {"level", &FuzzLevel},
    {"encounter", &FuzzEncounter},
    {"controls", &FuzzControls},
    {"png", &FuzzPng},
    {"entity", &FuzzEntity},
    {"sequence", &FuzzSequence},
    {"script", &FuzzScript},
    {"battle", &FuzzBattle},
    {"game", &FuzzGame},
    {"spacemap", &FuzzSpaceMap},
    {"spacesection", &FuzzSpaceSection},
    {"spriteset", &FuzzSpriteSet},
    {"font", &FuzzFont},
    {"texturerules", &FuzzTextureRules},
    {"atlas", &FuzzAtlas},
    {"layoutname", &FuzzLayoutName},
    {"particles", &FuzzParticles},
    {"irc", &FuzzCharacter},
    {"wav", &FuzzWav},
    {"ogg", &FuzzOgg},
    {"soundbank", &FuzzSoundBank},
    {"credits", &FuzzCredits},
};

} // namespace

std::span<const FuzzTarget> FuzzTargets()
{
    return kTargets;
}

const FuzzTarget* FindFuzzTarget(std::string_view name)
{
    for (const FuzzTarget& target : kTargets) {
        // Compares text, not pointers, because name is a string_view. The match is exact and case
        // counts: "zip" finds its entry, "Zip" and "zi" do not.
        if (name == target.name)
            return &target;
    }
    return nullptr;
}

} // namespace qrn::fuzz
