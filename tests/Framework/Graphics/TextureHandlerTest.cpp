/*
 * Runs TextureHandler against real files in a temporary content directory and checks which image
 * and rectangle a name resolves to, how often an image is decoded and what is logged. A test
 * writes its images, descriptions and lists first. Start then adds the rules and the base map,
 * initializes the file layer and builds the handler, in that order. Sharing is judged by comparing
 * the physical pointers of two textures, and caching by GetFileLoadCount together with
 * FindTexture, which looks without loading. Parsing errors are read back through LogLines, and
 * asynchronous results through a queue the test empties by hand.
 */
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/PngImage.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"
#include "Framework/Code/Common/Services/WorkQueue.h"

#include "tests/Framework/Engine/Services/ServicesTestSupport.h"
#include "tests/Support/TextureContent.h"
#include "tests/Support/XmlText.h"

#include <gtest/gtest.h>

#include <boost/format.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace qrn {
namespace {

using test::ErrorOf;

// The catch-all has no atlas, yet UI and Half names are still served from atlases, so it does not
// override the narrower rules after it. Half also scales its descriptions: 10 20 32 16 becomes 5
// 10 16 8. The rule for Particles/Sparks/packed sends a single name to an atlas while its
// neighbours in the folder are loose files.
const char* kRules = R"(<TextureDefinitions>
    <Rule Pattern="*"/>
    <Rule Pattern="UI/*" Atlas="1"/>
    <Rule Pattern="Half/*" Atlas="1" AtlasScale="1/2"/>
    <Rule Pattern="Sets/*"/>
    <Rule Pattern="Particles/Sparks/packed" Atlas="1"/>
    <Rule Pattern="Plain/*"/>
</TextureDefinitions>)";

// Four bytes per pixel, all with the same value, so images made here differ only in size. That is
// why the tests tell files apart by width or rectangle. Widening to size_t before multiplying
// keeps the product out of 32-bit arithmetic.
std::string Png(uint32_t width, uint32_t height)
{
    const std::vector<uint8_t> samples(size_t(width) * height * 4, 200);
    const std::vector<uint8_t> png = EncodePngImage(samples.data(), width, height, {});
    return std::string(png.begin(), png.end());
}

// The handler is held by pointer so that each test decides when it is built, after its content is
// written, and TearDown decides when it goes. Tests that need a different setup build a local
// handler instead.
class TextureHandlerTest : public ::testing::Test
{
protected:
    // The handler goes first, while the work queues and the file layer it was used with still
    // exist. This runs before the members are destroyed, so the content directory is still there
    // too. It also runs after tests that never created queues or initialized the file layer.
    void TearDown() override
    {
        handler_.reset();
        DestroyWorkQueues();
        FileHandler::Shutdown();
    }
    void Write(const std::string& path, const std::string& bytes)
    {
        test::WriteContentFile(env_.ContentDir(), path, bytes);
    }
    // The map is written even when empty, because the constructor fails without
    // Atlases/atlases.map. Both definition files are overwritten here, so a test that needs its
    // own rules cannot use this method. Content that the constructor reads, such as further map
    // files, must be written before the call. The reference is valid until TearDown.
    TextureHandler& Start(const std::string& map = "")
    {
        Write("Definitions/textures.xml", kRules);
        Write("Atlases/atlases.map", map);
        FileHandler::Initialize(env_.ContentDir());
        handler_ = std::make_unique<TextureHandler>();
        return *handler_;
    }

    TempEnvironment env_;
    std::unique_ptr<TextureHandler> handler_;
};

// Exactly one trailing extension is removed, so a doubled one keeps its first half. The dot is
// part of the match: "png" stays whole, while ".png" leaves an empty name.
TEST_F(TextureHandlerTest, PngExtensionInAnyCaseIsStripped)
{
    const std::pair<const char*, const char*> cases[] = {
        {"UI/icon.png", "UI/icon"},
        {"UI/icon.PNG", "UI/icon"},
        {"UI/icon.pNg", "UI/icon"},
        {"UI/icon", "UI/icon"},
        {"UI/icon.png.png", "UI/icon.png"},
        {".png", ""},
        {"png", "png"},
        {"UI/icon.jpg", "UI/icon.jpg"},
    };
    for (const auto& [name, stripped] : cases)
        EXPECT_EQ(TextureHandler::StripPngExtension(name), stripped) << name;
}

TEST_F(TextureHandlerTest, OneTexturePerNameWhateverTheExtension)
{
    Write("Plain/icon.png", Png(4, 2));
    // The differing sizes show which file was read. Asking for "Plain/icon.png.png" strips one
    // extension and leaves the name "Plain/icon.png", whose file on disk is this one.
    Write("Plain/icon.png.png", Png(2, 2));
    TextureHandler& handler = Start();
    const Texture a = handler.GetTexture("Plain/icon.png");
    ASSERT_TRUE(a.physical);
    EXPECT_EQ(a.physical->width, 4.0f);
    EXPECT_EQ(a.rect, fpRect(0, 0, 4, 2));
    EXPECT_EQ(std::string(a.name.c_str()), "Plain/icon");
    for (const char* name : {"Plain/icon.PNG", "Plain/icon"})
        EXPECT_EQ(handler.GetTexture(name).physical, a.physical) << name;
    // A second request decodes nothing.
    EXPECT_EQ(handler.GetFileLoadCount(), 1u);
    EXPECT_EQ(handler.GetCachedCount(), 1u);
    EXPECT_EQ(handler.FindTexture("Plain/icon").physical, a.physical);

    const Texture doubled = handler.GetTexture("Plain/icon.png.png");
    ASSERT_TRUE(doubled.physical);
    EXPECT_NE(doubled.physical, a.physical);
    EXPECT_EQ(doubled.physical->name, "Plain/icon.png");
    // LookupCached takes the name as it stands, while FindTexture strips the extension first. The
    // same string therefore reaches the 2x2 texture here and the 4x2 one on the next line.
    EXPECT_EQ(handler.LookupCached("Plain/icon.png").physical, doubled.physical);
    EXPECT_EQ(handler.FindTexture("Plain/icon.png").physical, a.physical);
}

// Under a rule without an atlas a missing file still yields a usable texture, so a null check does
// not reveal the failure. Names that need an atlas, or match no rule, give an empty texture
// instead.
TEST_F(TextureHandlerTest, MissingFileGivesThePlaceholderCachedLikeAnyTexture)
{
    TextureHandler& handler = Start();
    const Texture missing = handler.GetTexture("Plain/nothing");
    ASSERT_TRUE(missing.physical);
    EXPECT_EQ(missing.physical->width, 16.0f);
    EXPECT_EQ(missing.physical->channels, 4);
    EXPECT_EQ(handler.GetTexture("Plain/nothing").physical, missing.physical);
}

TEST_F(TextureHandlerTest, EmptyForNamesNoRuleOrAtlasServes)
{
    Write("UI/loose.png", Png(2, 2));
    // These rules replace the shared ones because a catch-all would match "Other/thing" as well.
    // The handler below is a local, so it is destroyed before TearDown shuts the file layer down.
    Write("Definitions/textures.xml", R"(<R><Rule Pattern="UI/*" Atlas="1"/></R>)");
    Write("Atlases/atlases.map", "");
    FileHandler::Initialize(env_.ContentDir());
    TextureHandler handler;
    // An atlas rule's name that no map lists, though its file exists.
    EXPECT_FALSE(handler.GetTexture("UI/loose").physical);
    // No rule at all.
    EXPECT_FALSE(handler.GetTexture("Other/thing").physical);
    EXPECT_EQ(handler.GetFileLoadCount(), 0u);
}

TEST_F(TextureHandlerTest, FindTextureNeverLoads)
{
    Write("Plain/icon.png", Png(2, 2));
    TextureHandler& handler = Start();
    const Texture found = handler.FindTexture("Plain/icon");
    EXPECT_FALSE(found.physical);
    // The default rectangle shows that there is no cache entry at all; an entry whose image was
    // unloaded would still carry its old rectangle.
    EXPECT_EQ(found.rect, fpRect());
    EXPECT_EQ(handler.GetFileLoadCount(), 0u);
}

TEST_F(TextureHandlerTest, ReleaseUnloadsOnlyTheLastOutsideHandle)
{
    Write("Plain/icon.png", Png(2, 2));
    TextureHandler& handler = Start();
    Texture first = handler.GetTexture("Plain/icon");
    // The copy shares the image, so the holders are now the two handles and the handler's own
    // cache. ReleaseTexture acts only when the handle passed in and the cache are the last two.
    Texture second = first;
    // Three holders: nothing happens.
    handler.ReleaseTexture(first);
    EXPECT_TRUE(first.physical);
    EXPECT_EQ(handler.GetCachedCount(), 1u);
    // Assigning an empty texture drops this copy's share. The weak pointer taken next adds no
    // holder, so it can watch the image go without keeping it alive.
    second = Texture{};
    // Two holders: the handle is emptied and the texture unloaded.
    std::weak_ptr<PhysicalTexture> weak = first.physical;
    handler.ReleaseTexture(first);
    EXPECT_FALSE(first.physical);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(handler.GetCachedCount(), 0u);
    // The cache entry outlives the texture until a flush, and then goes.
    const Texture stale = handler.FindTexture("Plain/icon");
    // The entry has lost its image but kept its rectangle and name. The rectangle is what
    // separates this state from a flushed entry, since both have no physical texture.
    EXPECT_FALSE(stale.physical);
    EXPECT_EQ(stale.rect, fpRect(0, 0, 2, 2));
    EXPECT_EQ(std::string(stale.name.c_str()), "Plain/icon");
    handler.FlushUnused();
    EXPECT_EQ(handler.FindTexture("Plain/icon").rect, fpRect());
    // An empty handle is left alone.
    Texture empty;
    handler.ReleaseTexture(empty);
    EXPECT_FALSE(empty.physical);
}

TEST_F(TextureHandlerTest, FlushDropsUnheldTexturesAndTheyLoadAgain)
{
    Write("Plain/a.png", Png(2, 2));
    Write("Plain/b.png", Png(2, 2));
    TextureHandler& handler = Start();
    const Texture held = handler.GetTexture("Plain/a");
    // The result is discarded, so after this statement only the cache holds b and the flush may
    // drop it. The held copy of a protects that one.
    handler.GetTexture("Plain/b");
    handler.FlushUnused();
    EXPECT_EQ(handler.GetCachedCount(), 1u);
    EXPECT_EQ(handler.FindTexture("Plain/a").physical, held.physical);
    EXPECT_FALSE(handler.FindTexture("Plain/b").physical);
    EXPECT_EQ(handler.FindTexture("Plain/b").rect, fpRect());
    EXPECT_TRUE(handler.GetTexture("Plain/b").physical);
    // Three decodes: a, b, and b again after the flush. The FindTexture calls in between add
    // nothing.
    EXPECT_EQ(handler.GetFileLoadCount(), 3u);
}

// Records what is posted without running it.
class RecordingQueue : public IWorkQueue
{
public:
    // Called from the worker thread while the test thread polls Count, so both take the lock.
    void Post(const WorkItem& item) override
    {
        std::lock_guard<std::mutex> guard(lock);
        items.push_back(item);
    }
    bool IsBusy() override { return false; }
    size_t Count()
    {
        std::lock_guard<std::mutex> guard(lock);
        return items.size();
    }
    std::mutex lock;
    // The test reads this without the lock only after Count has shown the last expected item, when
    // no further post is due.
    std::vector<WorkItem> items;
};

TEST_F(TextureHandlerTest, AsyncLoadCallsBackThroughTheResultQueue)
{
    Write("Plain/a.png", Png(2, 2));
    Write("Plain/b.png", Png(3, 3));
    TextureHandler& handler = Start();
    CreateWorkQueues();
    RecordingQueue results;
    // With an empty callback nothing is posted to the result queue, so the single item awaited
    // below can only belong to b.
    handler.LoadTextureAsync("Plain/a", {}, results);
    Texture delivered;
    handler.LoadTextureAsync(
        "Plain/b", [&](const Texture& t) { delivered = t; }, results);
    // The deadline only bounds a failing run; the loop ends as soon as the item is posted.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (results.Count() < 1 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The worker runs jobs in order: when b is done, a is too.
    ASSERT_EQ(results.Count(), 1u);
    EXPECT_TRUE(handler.FindTexture("Plain/a").physical);
    EXPECT_FALSE(delivered.physical);
    // Running the item by hand on the test thread is what invokes the callback. Until then the
    // image may be loaded, but the caller has not been told.
    results.items[0]();
    ASSERT_TRUE(delivered.physical);
    EXPECT_EQ(delivered.physical->width, 3.0f);
    EXPECT_EQ(results.Count(), 1u);
}

// Start is avoided because it would write the map. The rules are supplied so that the map is the
// only file absent.
TEST_F(TextureHandlerTest, MissingBaseMapStopsTheConstructor)
{
    Write("Definitions/textures.xml", kRules);
    FileHandler::Initialize(env_.ContentDir());
    EXPECT_EQ(ErrorOf([] { TextureHandler handler; }), "File missing in bundle: Atlases/atlases.map");
}

TEST_F(TextureHandlerTest, MapFilesIndexNamesByAtlasAndFolder)
{
    // This second map is read along with the base one. Its mixed line endings check that a
    // carriage return does not become part of an atlas or picture name.
    Write("Atlases/atlases_more.map", ":second\r\nUI/Icons/gear = 1 1 1 1\r\nA/b/c\n");
    // A line starting with a colon names the atlas for the lines after it, and a lone colon sets
    // it back to none. "before" and "nameless" are therefore listed with an empty atlas name.
    // Anything from " = " on is cut off, so the gear line is indexed as "UI/Icons/gear".
    TextureHandler& handler = Start("before\n:ui_atlas\nUI/Icons/gear = 0 0 32 32\n\nUI/Icons/star\n"
                                    "/rooted\n:\nnameless\n");
    struct Case
    {
        const char* name;
        bool listed;
        const char* atlas;
    };
    const Case cases[] = {
        {"UI/Icons/gear", true, "second"}, // the later file wins
        {"UI/Icons/star", true, "ui_atlas"},
        {"before", true, ""},
        {"nameless", true, ""},
        {"/rooted", true, "ui_atlas"},
        {"A/b/c", true, "second"},
        {"UI/Icons/gear = 0 0 32 32", false, ""},
        {"UI/Icons", false, ""},
    };
    for (const Case& c : cases) {
        // The starting value lets a listed name with an empty atlas be told from an output that
        // was never written. For unlisted names only the return value is checked.
        std::string_view atlas = "unchanged";
        EXPECT_EQ(handler.FindAtlasName(c.name, atlas), c.listed) << c.name;
        if (c.listed) {
            EXPECT_EQ(atlas, c.atlas) << c.name;
        }
    }
    // A name is filed under each of its parent folders, so "A/b/c" appears in both "A/b" and "A".
    // The lists keep reading order and duplicates, which is why gear, present in both maps, shows
    // up twice. "/rooted" belongs to the empty folder.
    const std::pair<const char*, std::vector<std::string_view>> folders[] = {
        {"UI/Icons", {"UI/Icons/gear", "UI/Icons/star", "UI/Icons/gear"}},
        {"UI", {"UI/Icons/gear", "UI/Icons/star", "UI/Icons/gear"}},
        {"", {"/rooted"}},
        {"A/b", {"A/b/c"}},
        {"A", {"A/b/c"}},
    };
    for (const auto& [folder, names] : folders) {
        const std::vector<std::string_view>* found = handler.FindFolderNames(folder);
        ASSERT_NE(found, nullptr) << folder;
        EXPECT_EQ(*found, names) << folder;
    }
    // A name without a slash belongs to no folder, not even the empty one, and an unknown folder
    // gives null rather than an empty list.
    EXPECT_EQ(handler.FindFolderNames("before"), nullptr);
}

// Collects log lines for as long as it lives. The listener captures this object's address, so an
// instance must stay where it was built. The lines are declared before the log handler and so are
// destroyed after it. Tests create it after Start, to leave out what startup may log.
class LogLines
{
public:
    LogLines()
    {
        id_ = log_.AddListener(
            boost::format("%1%"), [this](const std::string& line, LogHandler::LevelType) { lines.push_back(line); }, 0,
            LogHandler::LevelDebug);
    }
    std::vector<std::string> lines;

private:
    LogHandler log_;
    int32_t id_ = 0;
};

TEST_F(TextureHandlerTest, DescriptionLinesBecomeScaledRectangles)
{
    Write("Atlases/half.png", Png(64, 64));
    Write("Atlases/half.txt", "Half/gear = 10 20 32 16\n\nHalf/more = 1 2 3 4 5 6\nHalf/bad\nHalf/short = 1 2 3\n"
                              "Half/word = 1 2 x 4\nHalf/late = 2 2 2 2\n");
    TextureHandler& handler = Start(":half\nHalf/gear\nHalf/more\nHalf/bad\nHalf/short\n");
    LogLines log;
    TextureSet set;
    // The rule is passed by hand, so the scale comes from here and not from the rules file. With
    // 0.5, the rectangle 1 2 3 4 becomes 0.5 1 1.5 2.
    TextureRule scaled;
    scaled.atlasScale = 0.5f;
    handler.LoadAtlas(&set, "Atlases/half", scaled);
    std::vector<std::string> names;
    for (const auto& entry : set)
        names.push_back(entry.first);
    std::sort(names.begin(), names.end());
    // Checking the names first matters, because the subscripts below would insert an empty entry
    // for a name that is absent.
    EXPECT_EQ(names, (std::vector<std::string>{"Half/gear", "Half/late", "Half/more"}));
    EXPECT_EQ(set["Half/gear"].rect, fpRect(5, 10, 16, 8));
    EXPECT_EQ(set["Half/more"].rect, fpRect(0.5f, 1, 1.5f, 2));
    ASSERT_TRUE(set["Half/gear"].physical);
    EXPECT_EQ(set["Half/gear"].physical->name, "Atlases/half");
    // Lines without "=" or four integers are skipped, each logged with file and line.
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_NE(log.lines[0].find("Atlases/half.txt: line 4 "), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("Atlases/half.txt: line 5 "), std::string::npos) << log.lines[1];
    EXPECT_NE(log.lines[2].find("Atlases/half.txt: line 6 "), std::string::npos) << log.lines[2];
}

TEST_F(TextureHandlerTest, DescriptionNameWithAZeroByteIsSkippedNotCachedUnderItsStart)
{
    using namespace std::string_literals;
    Write("Atlases/zero.png", Png(16, 16));
    // The s suffix keeps the zero byte and everything after it. As a plain C string the content
    // would end at "Z/a".
    Write("Atlases/zero.txt", "Z/a\0b = 1 2 3 4\nZ/c = 5 6 7 8\n"s);
    TextureHandler& handler = Start();
    LogLines log;
    TextureSet set;
    const TextureRule rule;
    handler.LoadAtlas(&set, "Atlases/zero", rule);
    // With no set given, the pictures go into the handler's own cache, where FindTexture sees
    // them. Both destinations have to reject the name, so both are tried.
    handler.LoadAtlas(nullptr, "Atlases/zero", rule);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set["Z/c"].rect, fpRect(5, 6, 7, 8));
    EXPECT_EQ(handler.FindTexture("Z/c").rect, fpRect(5, 6, 7, 8));
    EXPECT_FALSE(handler.FindTexture("Z/a").physical);
    // One line per call: the description is parsed again on the second load, even when the image
    // is not decoded again.
    ASSERT_EQ(log.lines.size(), 2u);
    for (const std::string& line : log.lines)
        EXPECT_NE(line.find("Atlases/zero.txt: line 1 "), std::string::npos) << line;
}

TEST_F(TextureHandlerTest, RectangleBeyondFloatRangeAtTheScaleIsSkipped)
{
    Write("Atlases/huge.png", Png(16, 16));
    // The limit applies after scaling. 2000000000 times 1e30 is 2e39, above the float maximum of
    // about 3.4e38, and the negative width fails the same way. "H/near" stays in range, and its
    // negative height is accepted as it is.
    Write("Atlases/huge.txt", "H/far = 2000000000 0 1 1\nH/wide = 0 0 -2000000000 1\nH/near = 1 0 1 -1\n");
    TextureHandler& handler = Start();
    LogLines log;
    TextureSet set;
    TextureRule huge;
    huge.atlasScale = 1e30f;
    handler.LoadAtlas(&set, "Atlases/huge", huge);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set["H/near"].rect, fpRect(1e30f, 0, 1e30f, -1e30f));
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("Atlases/huge.txt: line 1 is out of range"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("Atlases/huge.txt: line 2 is out of range"), std::string::npos) << log.lines[1];
}

TEST_F(TextureHandlerTest, AtlasNamesComeOutOfTheirAtlas)
{
    Write("Atlases/ui.png", Png(64, 32));
    Write("Atlases/ui.txt", "UI/gear = 0 0 32 32\nUI/star = 32 0 32 32\nUI/unlisted = 1 1 2 2\n");
    Write("Atlases/half.png", Png(64, 64));
    Write("Atlases/half.txt", "Half/gear = 10 20 32 16\n");
    TextureHandler& handler = Start(":ui\nUI/gear\nUI/star\n:half\nHalf/gear\n");
    const Texture gear = handler.GetTexture("UI/gear.png");
    ASSERT_TRUE(gear.physical);
    EXPECT_EQ(gear.physical->name, "Atlases/ui");
    EXPECT_EQ(gear.rect, fpRect(0, 0, 32, 32));
    EXPECT_EQ(std::string(gear.name.c_str()), "UI/gear");
    // The whole atlas came in with it.
    const Texture star = handler.FindTexture("UI/star");
    EXPECT_EQ(star.physical, gear.physical);
    EXPECT_EQ(star.rect, fpRect(32, 0, 32, 32));
    // A picture the map lacks is cached under its own name.
    EXPECT_EQ(handler.FindTexture("UI/unlisted").rect, fpRect(1, 1, 2, 2));
    // One decode has served gear, star and the unlisted picture, since the first request brought
    // in the whole description.
    EXPECT_EQ(handler.GetFileLoadCount(), 1u);
    // The asked name's rule scales the description.
    EXPECT_EQ(handler.GetTexture("Half/gear").rect, fpRect(5, 10, 16, 8));
    // Listed by the map, absent from the description.
    EXPECT_FALSE(handler.GetTexture("UI/absent").physical);
}

TEST_F(TextureHandlerTest, ANameItsAtlasLacksIsLoggedOnceAndReadsNothingAgain)
{
    Write("Atlases/ui.png", Png(64, 32));
    Write("Atlases/ui.txt", "UI/gear = 0 0 32 32\n");
    TextureHandler& handler = Start(":ui\nUI/gear\nUI/absent\n");
    LogLines log;
    EXPECT_FALSE(handler.GetTexture("UI/absent").physical);
    // The image was decoded even though the picture turned out to be absent, because the atlas is
    // loaded as a whole.
    EXPECT_EQ(handler.GetFileLoadCount(), 1u);
    // Asked again, neither the description nor the image is read: without the description
    // on disk the file layer would fail.
    std::filesystem::remove(env_.ContentDir() + "/Atlases/ui.txt");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(handler.GetTexture("UI/absent.png").physical);
    EXPECT_EQ(handler.GetFileLoadCount(), 1u);
    // The repeats ask with the extension and still add no line, so the absence is remembered under
    // the stripped name.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("Atlases/ui.txt: no picture \"UI/absent\""), std::string::npos) << log.lines[0];
    // The atlas's own pictures came in with the first request.
    EXPECT_EQ(handler.GetTexture("UI/gear").rect, fpRect(0, 0, 32, 32));
}

TEST_F(TextureHandlerTest, AnAtlasImageStillLoadedIsNotDecodedAgain)
{
    Write("Atlases/ui.png", Png(64, 32));
    Write("Atlases/ui.txt", "UI/gear = 0 0 32 32\nUI/star = 32 0 32 32\n");
    TextureHandler& handler = Start();
    // A default rule leaves the rectangles unscaled. The three loads below go to two separate sets
    // and to the cache, and all must end up sharing one image.
    const TextureRule rule;
    TextureSet first;
    TextureSet second;
    handler.LoadAtlas(&first, "Atlases/ui", rule);
    handler.LoadAtlas(&second, "Atlases/ui", rule);
    handler.LoadAtlas(nullptr, "Atlases/ui", rule);
    EXPECT_EQ(handler.GetFileLoadCount(), 1u);
    ASSERT_TRUE(first["UI/star"].physical);
    EXPECT_EQ(second["UI/star"].physical, first["UI/star"].physical);
    EXPECT_EQ(handler.FindTexture("UI/star").physical, first["UI/star"].physical);
}

TEST_F(TextureHandlerTest, AtlasListsLoadTheirAtlasesFirstNamingWins)
{
    Write("Sets/a/atlas0.png", Png(32, 32));
    Write("Sets/a/atlas0.txt", "both = 0 0 8 8\nzero = 8 0 8 8\n");
    Write("Sets/a/atlas1.png", Png(16, 16));
    Write("Sets/a/atlas1.txt", "both = 4 4 4 4\none = 0 0 4 4\n");
    // The first line must be exactly "atlases:" for the rest to be read as atlases. Their names
    // are relative to the list's folder, may carry the extension or not, and blank lines are
    // skipped. Both atlases name "both", and the earlier one, atlas0, keeps it.
    Write("Sets/a/atlas.lst", "atlases:\natlas0.png\n\natlas1\n");
    // The space after the colon makes this an ordinary texture line, so a file with that odd name
    // is written below to match it.
    Write("Sets/b/atlas.lst", "atlases: \npic.png\n");
    Write("Sets/b/atlases: ", Png(2, 2));
    TextureHandler& handler = Start();
    const std::unique_ptr<TextureSet> set = handler.LoadAtlasList("Sets/a/atlas.lst");
    ASSERT_EQ(set->size(), 3u);
    EXPECT_EQ(set->at("both").rect, fpRect(0, 0, 8, 8));
    EXPECT_EQ(set->at("both").physical->name, "Sets/a/atlas0");
    EXPECT_EQ(set->at("one").physical->name, "Sets/a/atlas1");
    EXPECT_EQ(set->at("zero").rect, fpRect(8, 0, 8, 8));
    // The pictures go into the set only; the atlas images are cached under their names.
    EXPECT_FALSE(handler.FindTexture("both").physical);
    EXPECT_TRUE(handler.FindTexture("Sets/a/atlas1").physical);

    // Not exactly "atlases:": every line is a texture name.
    const std::unique_ptr<TextureSet> names = handler.LoadAtlasList("Sets/b/atlas.lst");
    std::vector<std::string> keys;
    for (const auto& entry : *names)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    // Plain lists key their textures by folder plus the line as written, extension included,
    // whereas atlas lists use the bare picture names from the descriptions.
    EXPECT_EQ(keys, (std::vector<std::string>{"Sets/b/atlases: ", "Sets/b/pic.png"}));
    EXPECT_EQ(ErrorOf([&] { handler.LoadAtlasList("Sets/none/atlas.lst"); }),
              "File missing in bundle: Sets/none/atlas.lst");
}

TEST_F(TextureHandlerTest, FolderSetsKeyTheirNamesAsFlagsAsk)
{
    Write("Particles/spark.png", Png(2, 2));
    Write("Particles/Sparks/big.png", Png(2, 2));
    Write("Atlases/fx.png", Png(8, 8));
    Write("Atlases/fx.txt", "Particles/Sparks/packed = 0 0 4 4\n");
    // "packed" has no file of its own and is known only through the map, so LoadFolder has to
    // combine the files on disk with the names the map lists for the folder.
    TextureHandler& handler = Start(":fx\nParticles/Sparks/packed\n");
    struct Case
    {
        int flags;
        std::vector<std::string> keys;
    };
    // 0x1 keys by the full name, 0x4 by the name relative to the loaded folder, and neither by the
    // last part alone. 0x2 adds the extension, but only for loose files, so "packed" never gets
    // one. The expected keys are in byte order, where "Sparks" sorts before "spark".
    const Case cases[] = {
        {0x1, {"Particles/Sparks/big", "Particles/Sparks/packed", "Particles/spark"}},
        {0x1 | 0x2, {"Particles/Sparks/big.png", "Particles/Sparks/packed", "Particles/spark.png"}},
        {0x4, {"Sparks/big", "Sparks/packed", "spark"}},
        {0x4 | 0x2, {"Sparks/big.png", "Sparks/packed", "spark.png"}},
        {0, {"big", "packed", "spark"}},
        {0x2, {"big.png", "packed", "spark.png"}},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<TextureSet> set = handler.LoadFolder("Particles", c.flags);
        std::vector<std::string> keys;
        for (const auto& [key, texture] : *set) {
            keys.push_back(key);
            EXPECT_TRUE(texture.physical) << key;
        }
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, c.keys) << c.flags;
    }
    const std::unique_ptr<TextureSet> set = handler.LoadFolder("Particles", 0);
    // The rectangle is the one from the description, not the whole 8x8 image, so the picture did
    // come out of its atlas.
    EXPECT_EQ(set->at("packed").rect, fpRect(0, 0, 4, 4));
}

TEST_F(TextureHandlerTest, TextureSetFindCopiesOnlyWhatItHolds)
{
    TextureSet set;
    Texture out;
    // A recognizable value, so that a failed lookup which cleared or overwrote the output would be
    // noticed.
    out.rect = fpRect(1, 2, 3, 4);
    EXPECT_FALSE(TextureSet::Find(set, "a", out));
    EXPECT_EQ(out.rect, fpRect(1, 2, 3, 4));
    set["a"].rect = fpRect(5, 6, 7, 8);
    EXPECT_FALSE(TextureSet::Find(set, "b", out));
    // The entry has a rectangle but no image and still counts as found: success depends on the key
    // being present, not on a loaded texture.
    EXPECT_TRUE(TextureSet::Find(set, "a", out));
    EXPECT_EQ(out.rect, fpRect(5, 6, 7, 8));
}

} // namespace
} // namespace qrn
