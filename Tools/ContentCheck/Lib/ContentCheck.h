#pragma once
// The content check: an assembled bundle read as the program reads it, and every name that its
// definitions, levels, tilesets, particle files, space maps, sound banks, sprite sets, character
// files and the program's own code use followed to the table or file that must hold it.
#include <string>
#include <vector>

namespace qrn::contentcheck {

// A name that resolves nowhere.
struct UnresolvedName
{
    std::string File;    // the bundle file that uses it, relative to the bundle
    std::string Element; // what in that file uses it: "<element> '<name>'"
    std::string Kind;    // the kind of name, with where it must be found
    std::string Name;
};

// One line: "<file>: <element>: <kind> '<name>' is not found".
std::string Describe(const UnresolvedName& unresolved);

// Loads the bundle at `bundle` (the folder the program runs on) and returns every unresolved
// name, in the order the check meets them. A bundle whose definitions do not load gives one entry
// of kind "load error". Leaves the definition registry and the file handler as it found them:
// empty and shut down.
std::vector<UnresolvedName> CheckBundle(const std::string& bundle);

// The sound cues and world texts the program itself plays or shows by name.
const std::vector<std::string>& ProgramCues();
const std::vector<std::string>& ProgramWorldTexts();

} // namespace qrn::contentcheck
