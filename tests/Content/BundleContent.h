#pragma once
// A fixture over the built Bundle/: every definition table loaded and the ten tilesets, once per
// test suite, with a save folder of its own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/World/Tileset.h"

namespace qrn::test {

class BundleContent : public ::testing::Test
{
public:
    // Public so that fixtures of other test executables can load the bundle for their suite.
    static void SetUpTestSuite()
    {
        save_ = std::filesystem::temp_directory_path() / ("qrn_bundle_content_" + std::to_string(::getpid()));
        setenv("XDG_DATA_HOME", save_.c_str(), 1);
        FileHandler::Initialize(std::string(QRN_BINARY_DIR) + "/Bundle");
        DefinitionTableBase::ResetRegistry();
        BindPersistenceTables();
        RegisterDefinitionCatalogue();
        for (int group = 0; group <= 3; ++group)
            DefinitionLoader::LoadRegistered(group);
        tilesets_ = new TilesetTable(LoadTilesets());
    }
    static void TearDownTestSuite()
    {
        delete tilesets_;
        tilesets_ = nullptr;
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        std::filesystem::remove_all(save_);
    }

    static inline std::filesystem::path save_;
    static inline TilesetTable* tilesets_ = nullptr;
};

} // namespace qrn::test
