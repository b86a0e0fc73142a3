#pragma once
// The space map's section of a save game: version, the camera's scripted move, then the world block
// (actors in ascending id order). The territory, node and gates live in the campaign progress.
namespace qrn {

class InputArchive;
class OutputArchive;
class SpaceWorld;

namespace SpaceMapSection {

void Save(OutputArchive& archive, const SpaceWorld& world);
// Clears the world first; InputArchive::CorruptData on any fault (actors read before it stay).
void Load(InputArchive& archive, SpaceWorld& world);

} // namespace SpaceMapSection
} // namespace qrn
