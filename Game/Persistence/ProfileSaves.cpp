/*
 * Keeps the profile slots in step with the save folder. The scan opens each slot's save, or its
 * backup when that fails, and reads only the summary at the head. The record's FileName tells
 * which of the two was used, and the later fallback relies on it to avoid taking the same backup
 * twice. The functions that need a file name build it themselves when the scan has not filled the
 * list.
 */
#include "Game/Persistence/ProfileSaves.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "Framework/Code/Common/Core/Archive.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Game/Persistence/SaveGame.h"

namespace qrn {

namespace {

const char kCurrentProfileSetting[] = "Session.CurrentProfile";

} // namespace

ProfileSaves::ProfileSaves() = default;

std::string ProfileSaveFileName(int slot)
{
    // Fits any int: the longest, -2147483648, gives 24 characters and the terminator.
    char name[32];
    std::snprintf(name, sizeof name, "savegame_%03d.dat", slot);
    return name;
}

void ScanProfileSaves(ProfileSaves& profiles)
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    const int current = settings == nullptr ? 0 : settings->GetInt(kCurrentProfileSetting);
    // The slot is used as an index, so a stored 7 becomes 2 and a negative number 0. The setting
    // itself is not corrected.
    profiles.CurrentSlot = std::clamp(current, 0, ProfileSaves::kSlotCount - 1);

    profiles.FileNames.clear();
    for (int slot = 0; slot < ProfileSaves::kSlotCount; ++slot)
        profiles.FileNames.push_back(ProfileSaveFileName(slot));

    for (int slot = 0; slot < ProfileSaves::kSlotCount; ++slot) {
        ProfileSaveSlot& record = profiles.Slots[static_cast<std::size_t>(slot)];
        const std::string& main = profiles.FileNames[static_cast<std::size_t>(slot)];
        const std::string candidates[] = {main, main + ".backup"};
        for (int i = 0; i < 2; ++i) {
            const std::string& candidate = candidates[i];
            if (!FileHandler::FileExists(FileHandler::SaveRoot, candidate)) {
                // Only a missing main file empties the slot. A missing backup must not, because
                // the main file may just have failed and its broken mark has to stay.
                if (i == 0)
                    record.Reset();
                continue;
            }
            try {
                std::shared_ptr<InputArchive> archive;
                OpenSaveArchive(archive, candidate);
                // Clears what an earlier scan or a failed main file left, including the broken
                // mark.
                record.Reset();
                record.Summary.Read(*archive);
                record.FileName = candidate;
                break;
            } catch (const std::exception&) {
                // Whatever a damaged file makes the reader throw, the slot
                // shows as broken and the backup is tried.
                record.Reset();
                // FileName stays empty after the reset, as in an empty slot, so these flags are
                // what tells a broken slot from an empty one.
                record.Summary.NewCampaign = false;
                record.Readable = false;
            }
        }
    }
}

void SelectProfile(ProfileSaves& profiles, int slot)
{
    // The current slot indexes the slots when a save is written or loaded.
    if (slot < 0 || slot >= ProfileSaves::kSlotCount)
        return;
    // Takes effect even without a settings handler, but then the next scan does not find the
    // choice.
    profiles.CurrentSlot = slot;
    SettingsHandler* settings = SettingsHandler::GetInstance();
    if (settings == nullptr)
        return;
    if (SettingsHandler::Setting* setting = settings->FindSetting(kCurrentProfileSetting))
        settings->AssignValue(Variant(slot), kCurrentProfileSetting, *setting);
}

bool FallBackToProfileBackup(ProfileSaves& profiles)
{
    const int current = profiles.CurrentSlot;
    if (current < 0 || current >= ProfileSaves::kSlotCount)
        return false;
    const auto index = static_cast<std::size_t>(current);
    const std::string main =
        index < profiles.FileNames.size() ? profiles.FileNames[index] : ProfileSaveFileName(current);
    ProfileSaveSlot& record = profiles.Slots[index];
    const std::string backup = main + ".backup";
    if (record.FileName == backup)
        return false; // the backup was read already
    SharedBytes mainBytes;
    SharedBytes backupBytes;
    // Both files are read whole so they can be compared; the sizes are compared first, which keeps
    // memcmp inside both buffers.
    const std::size_t mainSize = FileHandler::ReadFile(main, mainBytes, FileHandler::SaveRoot, false);
    const std::size_t backupSize = FileHandler::ReadFile(backup, backupBytes, FileHandler::SaveRoot, false);
    // A backup equal to the main file fails as it did.
    if (backupSize == 0 || (backupSize == mainSize && std::memcmp(mainBytes.get(), backupBytes.get(), mainSize) == 0))
        return false;
    try {
        std::shared_ptr<InputArchive> archive;
        OpenSaveBytes(archive, backupBytes, backupSize);
        // Read into a local first, so a backup that fails halfway leaves the slot's record as it
        // was.
        SaveSummary summary;
        summary.Read(*archive);
        record.Reset();
        record.Summary = summary;
        record.FileName = backup;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void DeleteProfileSave(ProfileSaves& profiles, int slot)
{
    if (slot < 0 || slot >= ProfileSaves::kSlotCount)
        return;
    const std::string main = static_cast<std::size_t>(slot) < profiles.FileNames.size()
                                 ? profiles.FileNames[static_cast<std::size_t>(slot)]
                                 : ProfileSaveFileName(slot);
    FileHandler::DeleteFile(main, FileHandler::SaveRoot);
    // The backup has to go too, or the next scan would fill the slot from it again.
    FileHandler::DeleteFile(main + ".backup", FileHandler::SaveRoot);
    profiles.Slots[static_cast<std::size_t>(slot)].Reset();
}

} // namespace qrn
