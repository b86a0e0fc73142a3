#pragma once
// The three profile slots of the profile list: what each slot's save holds,
// read from the save file's head (or its backup), and the current profile.
#include <array>
#include <string>
#include <vector>

#include "Framework/Code/Common/Engine/ProfileStore.h"
#include "Game/Persistence/SaveSummary.h"

namespace qrn {

struct ProfileSaveSlot
{
    SaveSummary Summary;
    // The file the summary came from (the save or its ".backup"); empty
    // when the slot is empty.
    std::string FileName;
    // False when a save exists but neither it nor its backup could be read.
    bool Readable = true;

    void Reset() { *this = ProfileSaveSlot{}; }
};

class ProfileSaves : public ProfileStore
{
public:
    static constexpr int kSlotCount = 3;

    ProfileSaves();

    std::array<ProfileSaveSlot, kSlotCount> Slots;
    std::vector<std::string> FileNames; // filled by the scan
    int CurrentSlot = 0;
};

// "savegame_000.dat" .. "savegame_002.dat".
std::string ProfileSaveFileName(int slot);

// Re-reads the current slot from "Session.CurrentProfile" and every slot
// from the save folder, falling back to a slot's backup.
void ScanProfileSaves(ProfileSaves& profiles);
void SelectProfile(ProfileSaves& profiles, int slot);
// After the current slot's save opened but failed to load: when the slot did not read its backup and
// the backup opens and differs from it, the slot takes the backup, as the scan does for a main file
// that does not open, and the next load reads it. False when there is nothing to fall back to.
bool FallBackToProfileBackup(ProfileSaves& profiles);
// Deletes the slot's save and its backup and empties the slot.
void DeleteProfileSave(ProfileSaves& profiles, int slot);

} // namespace qrn
