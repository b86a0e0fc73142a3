// The authoring tool's descriptions: what they describe reaches the game's reader unchanged, in
// every chunk layout, and the reader's verdicts come back as the tool reports them.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Tools/IrcBuild/Lib/IrcDescriptionXml.h"
#include "Tools/IrcBuild/Lib/IrcDump.h"

namespace qrn {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

std::string FileText(const fs::path& path)
{
    // Binary mode keeps the bytes as they are on disk, with no line-end translation.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every description the build turns into content, and the tests' own.
std::vector<fs::path> AllDescriptions()
{
    // Directory iteration has no fixed order, so callers must not depend on which description
    // comes first. A root that does not exist throws.
    std::vector<fs::path> found;
    for (const fs::path& root : {fs::path(QRN_SOURCE_DIR) / "Content/Sources/Characters",
                                 fs::path(QRN_SOURCE_DIR) / "tests/Tools/IrcBuild/Descriptions"})
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.path().extension() == ".xml")
                found.push_back(entry.path());
    return found;
}

IrcDescription Describe(const fs::path& path)
{
    return IrcBuild::ParseDescription(FileText(path), path.string());
}

IrcBuild::ReadResult ReadBack(const Bytes& bytes)
{
    // The fixed name shows up in front of some reader messages, and CheckReportsTheReadersVerdict
    // expects it there.
    return IrcBuild::ReadCharacterBytes(bytes.data(), bytes.size(), "character.irc");
}

TEST(IrcBuild, EveryDescriptionReadsBackAsItsCanonicalForm)
{
    const std::vector<fs::path> descriptions = AllDescriptions();
    // Guards against a wrong source directory, where a loop over nothing would pass.
    ASSERT_GE(descriptions.size(), 3u);
    for (const fs::path& path : descriptions) {
        SCOPED_TRACE(path.string());
        const IrcDescription description = Describe(path);
        // The description is written to bytes, read by the game's reader and dumped as text. That
        // text is compared with a direct print of the same description, so the spelling and layout
        // of the XML source do not matter.
        const IrcBuild::ReadResult read = ReadBack(IrcWriter::Write(description));
        ASSERT_TRUE(read.loaded) << read.message;
        EXPECT_EQ(read.dump, IrcBuild::PrintDescription(description));
    }
}

TEST(IrcBuild, EveryChunkLayoutReadsTheSame)
{
    for (const fs::path& path : AllDescriptions()) {
        SCOPED_TRACE(path.string());
        IrcDescription description = Describe(path);
        // Printed before any version is changed, as the reference for the full format.
        const std::string canonical = IrcBuild::PrintDescription(description);
        for (std::uint8_t qua : {0, 1})
            for (std::uint8_t act : {0, 1, 2, 3, 4}) {
                // Ten layouts per description, two QUA versions by five ACT versions. Both fields
                // are set on every pass, so nothing carries over from the pass before.
                description.format.quaVersion = qua;
                description.format.actVersion = act;
                // Markers exist from ACT 4 on only.
                IrcDescription expected = description;
                // Only the expected copy loses its markers. The description given to the writer
                // keeps them, so the older layouts are tested with markers present in their input.
                if (act < 4)
                    for (IrcDescription::Animation& animation : expected.animations)
                        for (IrcDescription::Frame& frame : animation.frames)
                            frame.marker.clear();
                const IrcBuild::ReadResult read = ReadBack(IrcWriter::Write(description));
                ASSERT_TRUE(read.loaded) << read.message;
                EXPECT_EQ(read.dump, IrcBuild::PrintDescription(expected)) << "QUA " << int(qua) << " ACT " << int(act);
                // At ACT 4 nothing is lost, so the dump must equal the text printed at the start
                // for both QUA versions; the version numbers may leave no trace in it.
                if (act == 4)
                    EXPECT_EQ(read.dump, canonical);
            }
    }
}

// Names of the textures a read asked for, in order.
class TextureNames : public NullIrcTextureResolver
{
public:
    Texture GetTexture(const std::string& path) override
    {
        // Records every request, repeats included, and returns an empty texture, so no image files
        // are needed.
        names.push_back(path);
        return {};
    }
    std::vector<std::string> names;
};

TEST(IrcBuild, ReadingThenWritingGivesTheSameBytes)
{
    for (const fs::path& path : AllDescriptions())
        for (std::uint8_t act : {1, 4}) {
            // The ACT version is part of the trace because each description runs twice, with 1 and
            // with 4.
            SCOPED_TRACE(path.string() + " ACT " + std::to_string(act));
            IrcDescription description = Describe(path);
            description.format.actVersion = act;
            const Bytes bytes = IrcWriter::Write(description);
            RigidCharacterDefinition definition;
            TextureNames textures;
            // The read has to come before DescribeCharacter, since it is what fills the texture
            // names passed there.
            definition.Read("character.irc", bytes.data(), bytes.size(), textures);
            ASSERT_EQ(definition.GetState(), AssetLoaded);
            // The act passed here must be the version the bytes were written with, or the second
            // writing would use another layout. Comparing bytes is stricter than comparing dumps:
            // it also covers chunk order and encoding.
            EXPECT_EQ(IrcWriter::Write(DescribeCharacter(definition, textures.names, 1, act)), bytes);
        }
}

TEST(IrcBuild, KeysRunLinearlyBetweenFramesAndHoldOutside)
{
    // Arm rests at y = 7 and its keys give no y, so that value must hold in every frame. The first
    // key leaves out sx, which then counts as 1.
    const IrcDescription d = IrcBuild::ParseDescription(R"(
        <Character frameRate="10">
          <Texture name="t.png"/>
          <Bone name="Root"/><Bone name="Arm" parent="Root" y="7"/>
          <Quad name="q" bone="Arm" texture="t.png"/>
          <Empty name="e" bone="Root"/>
          <Animation name="a" frames="12">
            <Key bone="Arm" frame="2" x="0" degrees="0"/>
            <Key bone="Arm" frame="6" x="40" degrees="90" sx="3"/>
            <Hide name="e" from="3" to="4"/>
            <Marker frame="11" name="end"/>
          </Animation>
        </Character>)",
                                                        "inline");
    ASSERT_EQ(d.animations.size(), 1u);
    const std::vector<IrcDescription::Frame>& frames = d.animations[0].frames;
    ASSERT_EQ(frames.size(), 12u);
    struct Case
    {
        std::size_t frame;
        fpMatrix43 expected;
    };
    // Frame 4 is halfway between the keys at 2 and 6: x runs from 0 to 40 and gives 20, degrees
    // from 0 to 90 give 45, and sx from 1 to 3 gives 2. Frame 0 takes the first key's pose and
    // frame 11 the last key's, with no extrapolation.
    for (const Case& c : {Case{0, MakeIrcTransform(0, 7, 0, 0)}, Case{2, MakeIrcTransform(0, 7, 0, 0)},
                          Case{4, MakeIrcTransform(20, 7, 0, 45, 2, 1)}, Case{6, MakeIrcTransform(40, 7, 0, 90, 3, 1)},
                          Case{11, MakeIrcTransform(40, 7, 0, 90, 3, 1)}}) {
        // Bones keep the order of their declaration, so index 1 is Arm.
        const fpMatrix43& got = frames[c.frame].bones[1];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(got.m[r][k], c.expected.m[r][k], 1e-5f) << "frame " << c.frame;
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(got.t[k], c.expected.t[k], 1e-5f) << "frame " << c.frame;
    }
    for (std::size_t f = 0; f < frames.size(); ++f) {
        // One flag per shape in declaration order, the quad and then the empty. The hidden span
        // includes both its ends, frames 3 and 4.
        EXPECT_EQ(frames[f].hidden, (std::vector<bool>{false, f == 3 || f == 4})) << f;
        // Frames count from 0, so 11 is the last of the 12 and the highest a marker may name.
        EXPECT_EQ(frames[f].marker, f == 11 ? "end" : "") << f;
    }
}

TEST(IrcBuild, DescriptionErrorsNameTheirElement)
{
    struct Case
    {
        const char* xml;
        // A part of the message that must occur, not the whole text, so the wording around it can
        // change.
        const char* mentions;
    };
    // Each text breaks one rule, among them a second bone without a parent, a reference to an
    // undeclared bone, and a marker on frame 2 of an animation that has only frames 0 and 1. The
    // last is cut-off XML, where only the source name is looked for.
    const Case cases[] = {
        {"<Sprite/>", "<Character>"},
        {"<Character frameRate=\"300\"/>", "frameRate"},
        {"<Character frameRate=\"30\"><Bone name=\"A\"/><Bone name=\"B\"/></Character>", "parent"},
        {"<Character frameRate=\"30\"><Bone name=\"A\"/><Quad name=\"q\" bone=\"Z\" texture=\"t\"/></Character>",
         "names nothing known: Z"},
        {"<Character frameRate=\"30\"><Texture name=\"t\"/><Bone name=\"A\"/>"
         "<Quad name=\"q\" bone=\"A\" texture=\"t\" x=\"ten\"/></Character>",
         "\"x\" is not a number"},
        {"<Character frameRate=\"30\"><Bone name=\"A\"/><Animation name=\"a\" frames=\"2\">"
         "<Marker frame=\"2\" name=\"m\"/></Animation></Character>",
         "past the animation's end"},
        {"<Character frameRate=\"30\"><Format><Chunk tag=\"ZZZ\" version=\"0\" bytes=\"0g\"/></Format></Character>",
         "hexadecimal"},
        {"<Character", "inline"},
    };
    for (const Case& c : cases) {
        try {
            IrcBuild::ParseDescription(c.xml, "inline");
            // Reached only if the bad text was accepted; the loop still goes on to the remaining
            // cases.
            ADD_FAILURE() << "accepted: " << c.xml;
        } catch (const IrcBuild::DescriptionError& error) {
            EXPECT_NE(std::string(error.what()).find(c.mentions), std::string::npos) << error.what();
        }
    }
}

TEST(IrcBuild, FormatElementSetsVersionsOrderAndExtraChunks)
{
    // The order lists the extra chunk's tag along with the standard ones and differs from the
    // usual sequence on purpose of the check: TEX comes before HEA.
    const IrcDescription d = IrcBuild::ParseDescription(R"(
        <Character frameRate="30">
          <Format qua="0" act="1" order="TEX HEA QUA BON ACT ZZZ" shapeChunks="1 2">
            <Chunk tag="ZZZ" version="3" bytes="01 ff"/>
          </Format>
          <Texture name="t.png"/><Bone name="Root"/><Quad name="q" bone="Root" texture="t.png"/>
          <Animation name="a" frames="1"/>
        </Character>)",
                                                        "inline");
    EXPECT_EQ(d.format.quaVersion, 0);
    EXPECT_EQ(d.format.actVersion, 1);
    EXPECT_EQ(d.format.order, (std::vector<std::string>{"TEX", "HEA", "QUA", "BON", "ACT", "ZZZ"}));
    EXPECT_EQ(d.format.shapeChunks, (std::vector<std::uint32_t>{1, 2}));
    ASSERT_EQ(d.format.extra.size(), 1u);
    EXPECT_EQ(d.format.extra[0].version, 3);
    EXPECT_EQ(d.format.extra[0].payload, (Bytes{0x01, 0xff}));
    // The unknown chunk sits last, where the order puts it, and the reader skips it.
    const Bytes bytes = IrcWriter::Write(d);
    // Keeps the iterator arithmetic below inside the buffer.
    ASSERT_GE(bytes.size(), 10u);
    // The chunk takes ten bytes: three of tag, two of payload and five between them. Its tag
    // therefore starts ten bytes before the end of the file.
    EXPECT_EQ(std::string(bytes.end() - 10, bytes.end() - 7), "ZZZ");
    EXPECT_TRUE(ReadBack(bytes).loaded);
}

TEST(IrcBuild, CheckReportsTheReadersVerdict)
{
    const IrcDescription small = Describe(fs::path(QRN_SOURCE_DIR) / "tests/Tools/IrcBuild/Descriptions/test_arm.xml");
    // Both faulty files start with the complete valid description and get one more chunk at the
    // end, so the added chunk alone causes the failure.
    IrcWriter overrun;
    overrun.AddDescription(small);
    overrun.AddChunk("SHA", 0, {9, 0});
    IrcWriter duplicate;
    duplicate.AddDescription(small);
    // The description has already written its bones, so a second BON chunk is a duplicate even
    // with an empty payload.
    duplicate.AddChunk("BON", 0, {});
    struct Case
    {
        Bytes bytes;
        bool loaded;
        const char* message;
    };
    // The duplicate comes back with the reader's own message, while the overrun and the empty
    // input come back with just the state number.
    const Case cases[] = {
        {IrcWriter::Write(small), true, "loaded"},
        {overrun.Bytes(), false, "failed (state 3)"},
        {duplicate.Bytes(), false, "character.irc: Duplicate chunk."},
        {{}, false, "failed (state 3)"},
    };
    for (const Case& c : cases) {
        const IrcBuild::ReadResult read = ReadBack(c.bytes);
        EXPECT_EQ(read.loaded, c.loaded);
        EXPECT_EQ(read.message, c.message);
        // A dump exists exactly when the read succeeded; a failed read must not return a partial
        // one.
        EXPECT_EQ(read.dump.empty(), !c.loaded);
    }
}

} // namespace

} // namespace qrn
