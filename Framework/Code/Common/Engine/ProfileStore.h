#pragma once

namespace qrn {

// The game's saved-progress service (its profile save slots) as the engine holds it:
// made by SystemHooks::createProfileSaves at start, handed to the game's states through
// SystemComponents and destroyed at shutdown. The engine never looks inside; the game's
// class derives from this one.
class ProfileStore
{
public:
    virtual ~ProfileStore() = default;
};

} // namespace qrn
