/*
 * Checks how FringeSet sorts the pictures of a folder into lists by name prefix. A test writes
 * files into a temporary content folder, loads a set through the real asset and file handlers, and
 * compares the lists by texture name. The files have to be there before Load runs, since it is the
 * loading that fills the lists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Game/World/FringeSet.h"
#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"

namespace qrn {
namespace fringe_set_test {

class FringeSetTest : public ::testing::Test
{
protected:
    // The files hold the text "png" and no image. That is enough here, as the lists depend on the
    // file names.
    void WritePictures(const std::string& folder, const std::vector<std::string>& names)
    {
        for (const std::string& name : names)
            TempEnvironment::WriteFile(environment_.ContentDir() + "/" + folder + "/" + name + ".png", "png");
    }
    std::shared_ptr<FringeSet> Load(const std::string& folder)
    {
        test::WriteTextureContent(environment_.ContentDir());
        // The file handler has to know the content folder before the set loads from it, and it is
        // shut down again so that the next test can start it with its own folder. The asset
        // handler ends with this function, so the lists are read after it is gone.
        FileHandler::Initialize(environment_.ContentDir());
        AssetHandler handler(std::make_unique<TextureHandler>());
        auto set = std::make_shared<FringeSet>();
        set->Load(folder, handler);
        EXPECT_EQ(set->GetState(), AssetLoaded);
        FileHandler::Shutdown();
        return set;
    }

    TempEnvironment environment_;
};

std::vector<std::string> Names(const std::vector<Texture>& textures)
{
    std::vector<std::string> names;
    for (const Texture& texture : textures)
        names.push_back(texture.physical ? texture.physical->name : std::string("(none)"));
    return names;
}

TEST_F(FringeSetTest, EachPrefixTakesNumberedPicturesUpToTheFirstGap)
{
    // Numbers have two digits and start at 01. For "wall_" the missing 03 ends the list, so 04 is
    // left out although it exists.
    WritePictures("Fringes/hull", {"wall_01", "wall_02", "wall_04", "wall_end_top_01", "floor_02", "ceiling_01",
                                   "ceiling_slope_01", "ceiling_slope_02", "edge_1", "edge_double_end_01"});
    const auto set = Load("Fringes/hull");
    EXPECT_EQ(Names(set->GetList("wall_")), (std::vector<std::string>{"Fringes/hull/wall_01", "Fringes/hull/wall_02"}));
    EXPECT_EQ(set->GetList("wall_end_top_").size(), 1u);
    EXPECT_TRUE(set->GetList("floor_").empty()); // starts at 02
    EXPECT_EQ(set->GetList("ceiling_").size(), 1u);
    // A longer prefix does not take the shorter one's pictures, nor the other way round.
    EXPECT_EQ(set->GetList("ceiling_slope_").size(), 2u);
    EXPECT_TRUE(set->GetList("edge_").empty()); // one digit is not a number of the list
    EXPECT_EQ(set->GetList("edge_double_end_").size(), 1u);
    EXPECT_TRUE(set->GetList("unknown_").empty());
}

TEST_F(FringeSetTest, AFolderWithoutPicturesGivesEmptyLists)
{
    // Nothing was written to this folder, yet Load still expects the set to reach the loaded
    // state, so missing pictures are not an error.
    const auto set = Load("Fringes/none");
    for (const char* prefix : FringeSet::kPrefixes)
        EXPECT_TRUE(set->GetList(prefix).empty()) << prefix;
}

} // namespace fringe_set_test
} // namespace qrn
