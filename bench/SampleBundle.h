#pragma once
// The sample bundle's definitions, animation machines and tilesets, loaded for a benchmark run,
// with the save folder moved to a temporary one so the real one stays untouched.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Game/World/Tileset.h"

#include "bench/ContentFolder.h"

namespace qrn::bench {

class SampleBundle
{
public:
    explicit SampleBundle(const char* name)
        : save_(std::filesystem::temp_directory_path() /
                ("qrn_bench_" + std::string(name) + "_" + std::to_string(::getpid())))
    {
        ::setenv("XDG_DATA_HOME", save_.c_str(), 1);
        FileHandler::Initialize(ContentFolder().string());
        BindPersistenceTables();
        RegisterDefinitionCatalogue();
        for (int group = 0; group <= 3; ++group)
            DefinitionLoader::LoadRegistered(group);
        BuildAnimationMachines();
        tilesets = LoadTilesets();
    }
    ~SampleBundle()
    {
        ResetAnimationMachines();
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
        std::error_code ec;
        std::filesystem::remove_all(save_, ec);
    }
    SampleBundle(const SampleBundle&) = delete;
    SampleBundle& operator=(const SampleBundle&) = delete;

    TilesetTable tilesets;

private:
    std::filesystem::path save_;
};

} // namespace qrn::bench
