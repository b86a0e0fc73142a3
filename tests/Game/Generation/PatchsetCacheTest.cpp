/*
 * Checks which patches PatchsetCache accepts, how it indexes them by group and room template, and
 * how long the results live. The fixture registers one template with two portals; the tests write
 * patch files into a temporary content folder, call LoadAll for a group and read the index back
 * through GroupPatches. The content folder has to be written before the load, because an indexed
 * group keeps its old patches until another group is loaded or the caches are cleared. The last
 * test goes through FindPatch instead, which reads a single file by name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Generation/PatchsetCache.h"
#include "tests/Game/Generation/GenerationTestSupport.h"
#include "tests/Game/Generation/PatchTestSupport.h"

namespace qrn {
namespace patchset_cache_test {

using test::PatchAreaText;
using test::PatchFileText;
using test::PatchProperty;
using test::TileLayerText;
using test::ZeroRows;

// One block with portal 1 on its left edge and portal 2 on its right edge.
void LoadTwoDoorTemplate()
{
    test::LoadRoomTemplates(
        {test::RoomTemplateText("two_doors", {"", " 1 x 2"}, {{"1", "door", ""}, {"2", "door", ""}})});
}

// The default depth of 0 is what makes this the main layer: the same layer at depth 1 is refused
// below. Its 4 by 4 cells fit the one-block template, while 5 by 4 does not.
TileLayerText MainLayer()
{
    TileLayerText layer;
    layer.Mappings = {"floor"};
    layer.Rows = ZeroRows(4, 4);
    return layer;
}

// The portal text is stored as given, so "1+2" makes one layer that claims both portals. The
// single tile sits at offset (0, 0), inside the main layer; tests move it to leave those bounds.
TileLayerText PortalLayer(const std::string& portal)
{
    TileLayerText layer;
    layer.Name = "Portal" + portal;
    layer.Mappings = {"floor"};
    layer.Rows = ZeroRows(1, 1);
    layer.Properties = PatchProperty("Portal", portal);
    return layer;
}

// Keeps the given order in the file text, which lets a case put the portal layers before the main
// one.
std::string Layers(const std::vector<TileLayerText>& layers)
{
    std::string text;
    for (const TileLayerText& layer : layers)
        text += layer.Text();
    return text;
}

// Members are destroyed in reverse order, so the cache goes before the content folder whose files
// it read.
class PatchsetCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { LoadTwoDoorTemplate(); }

    std::size_t Indexed(const std::string& group)
    {
        // A missing list counts as 0, so the tests treat a group that is not indexed and one
        // without patches alike.
        const PatchsetCache::PatchList* list = cache.GroupPatches(group, mapped_const_string_ref::Intern("two_doors"));
        return list == nullptr ? 0 : list->size();
    }

    test::ContentFolder content;
    PatchsetCache cache;
};

TEST_F(PatchsetCacheTest, EachFailedValidityStepDropsThePatch)
{
    TileLayerText wide = MainLayer();
    wide.Rows = ZeroRows(5, 4);
    TileLayerText mainAtDepth1 = MainLayer();
    mainAtDepth1.Depth = 1.0f;
    TileLayerText outside = PortalLayer("2");
    // One column to the left of the main layer, which starts at column 0.
    outside.Offset = {-1, 0};
    TileLayerText pastEnd = PortalLayer("2");
    // With a width of 2 this covers columns 3 and 4, while the main layer ends at column 3. The
    // row is still inside, so only the width breaks the bounds.
    pastEnd.Offset = {3, 3};
    pastEnd.Rows = ZeroRows(2, 1);
    const struct
    {
        const char* What;
        std::string Room;
        std::vector<TileLayerText> Layers;
        bool Valid;
    } cases[] = {
        {"valid", "two_doors", {MainLayer(), PortalLayer("1"), PortalLayer("2")}, true},
        {"portal layers may come first", "two_doors", {PortalLayer("2"), PortalLayer("1"), MainLayer()}, true},
        {"no such template", "nowhere", {MainLayer(), PortalLayer("1"), PortalLayer("2")}, false},
        {"no main layer", "two_doors", {mainAtDepth1, PortalLayer("1"), PortalLayer("2")}, false},
        {"portal matching no id", "two_doors", {MainLayer(), PortalLayer("1"), PortalLayer("3")}, false},
        {"portal matching two slots at once", "two_doors", {MainLayer(), PortalLayer("1+2")}, false},
        {"two layers of one portal",
         "two_doors",
         {MainLayer(), PortalLayer("1"), PortalLayer("1"), PortalLayer("2")},
         false},
        {"a portal without layer", "two_doors", {MainLayer(), PortalLayer("1")}, false},
        {"main layer of the wrong size", "two_doors", {wide, PortalLayer("1"), PortalLayer("2")}, false},
        {"tiled layer left of the main layer", "two_doors", {MainLayer(), PortalLayer("1"), outside}, false},
        {"tiled layer past the main layer's end", "two_doors", {MainLayer(), PortalLayer("1"), pastEnd}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // A group of its own for each case: after a valid case the group would count as indexed,
        // and the next file would not be read.
        const std::string group = "g" + std::to_string(n++);
        content.Write("Patchsets/" + group + "/a.le", PatchFileText("a", PatchAreaText("p", c.Room, Layers(c.Layers))));
        cache.LoadAll(group);
        EXPECT_EQ(Indexed(group), c.Valid ? 1u : 0u);
    }
}

TEST_F(PatchsetCacheTest, GroupIndexKeepsValidPatchesOfEveryFileAndSkipsWipAreas)
{
    const std::string layers = Layers({MainLayer(), PortalLayer("1"), PortalLayer("2")});
    // The wip area is otherwise as valid as its neighbour, so only its name can keep it out of the
    // index.
    content.Write("Patchsets/ships/b.le", PatchFileText("b", PatchAreaText("wip_draft", "two_doors", layers) +
                                                                 PatchAreaText("second", "two_doors", layers)));
    // Written after b.le but expected first in the list, so the order does not follow the order of
    // writing.
    content.Write("Patchsets/ships/a.le", PatchFileText("a", PatchAreaText("first", "two_doors", layers)));
    content.Write("Patchsets/ships/notes.txt", "not a patch file");
    cache.LoadAll("ships");
    const PatchsetCache::PatchList* list = cache.GroupPatches("ships", mapped_const_string_ref::Intern("two_doors"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[0]->Name, "first");
    EXPECT_EQ((*list)[1]->Name, "second");
    EXPECT_EQ((*list)[1]->Owner->Path, "Patchsets/ships/b.le");
    // The files are cached under the group name and the file stem.
    EXPECT_EQ(cache.Get("ships/b").get(), (*list)[1]->Owner);
}

TEST_F(PatchsetCacheTest, SwitchingGroupsReloadsAndHeldPatchesOutliveTheCaches)
{
    const std::string layers = Layers({MainLayer(), PortalLayer("1"), PortalLayer("2")});
    content.Write("Patchsets/a/one.le", PatchFileText("one", PatchAreaText("p1", "two_doors", layers)));
    content.Write("Patchsets/b/one.le", PatchFileText("one", PatchAreaText("q1", "two_doors", layers)));
    cache.LoadAll("a");
    // A copy of the reference, not a pointer into the list, because the list goes away when the
    // group changes.
    const PatchsetCache::PatchRef held = cache.GroupPatches("a", mapped_const_string_ref::Intern("two_doors"))->front();

    // The second patch shows whether the file was read again: the count stays 1 from the old index
    // and becomes 2 after a new read.
    content.Write("Patchsets/a/one.le", PatchFileText("one", PatchAreaText("p1", "two_doors", layers) +
                                                                 PatchAreaText("p2", "two_doors", layers)));
    cache.LoadAll("a");
    EXPECT_EQ(Indexed("a"), 1u) << "an indexed group is not read again";

    // Only one group is indexed at a time, so loading b empties a, and going back to a reads the
    // changed file.
    cache.LoadAll("b");
    EXPECT_EQ(Indexed("a"), 0u);
    EXPECT_EQ(Indexed("b"), 1u);
    cache.LoadAll("a");
    EXPECT_EQ(Indexed("a"), 2u);
    EXPECT_EQ(Indexed("b"), 0u);

    cache.ClearNameCache();
    cache.ClearCache();
    EXPECT_EQ(Indexed("a"), 0u);
    // The held patch comes from the first read of the file and still has its main layer and two
    // portal layers after both caches are cleared.
    EXPECT_EQ(held->Name, "p1");
    EXPECT_EQ(held->Layers.size(), 3u);
}

TEST_F(PatchsetCacheTest, GroupWithoutValidPatchIsReadAgainEveryTime)
{
    const std::string valid = Layers({MainLayer(), PortalLayer("1"), PortalLayer("2")});
    // With only the main layer both portals lack a layer, so the group ends up with no patch.
    content.Write("Patchsets/g/f.le", PatchFileText("f", PatchAreaText("p", "two_doors", Layers({MainLayer()}))));
    cache.LoadAll("g");
    EXPECT_EQ(Indexed("g"), 0u);
    content.Write("Patchsets/g/f.le", PatchFileText("f", PatchAreaText("p", "two_doors", valid)));
    // No other group is loaded in between. An empty result does not mark the group as indexed,
    // unlike the single valid patch in the test above.
    cache.LoadAll("g");
    EXPECT_EQ(Indexed("g"), 1u);
}

TEST_F(PatchsetCacheTest, FindPatchReadsTheNamedFileOnce)
{
    // The area has no Room and no portal layers, yet FindPatch returns it: a lookup by name does
    // not need a patch that fits a template.
    content.Write("Patchsets/ship.le", PatchFileText("ship", PatchAreaText("deck", "", MainLayer().Text())));
    const PatchsetCache::PatchRef found = cache.FindPatch("ship", "deck");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, "deck");
    // An unknown area in a file that exists gives null, while a missing file throws.
    EXPECT_EQ(cache.FindPatch("ship", "other"), nullptr);
    EXPECT_EQ(cache.Get("ship").get(), found->Owner);
    EXPECT_THROW(cache.FindPatch("missing", "deck"), std::exception);
}

} // namespace patchset_cache_test
} // namespace qrn
