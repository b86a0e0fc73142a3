// The character file reader: structural errors, overruns, and what a well-formed file fills in.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "Framework/Code/Common/Core/ByteReader.h"
#include "Framework/Code/Common/Core/ByteWriter.h"
#include "Framework/Code/Common/Effects/IrcReader.h"
#include "tests/Framework/Effects/Characters/CharacterFixtures.h"
#include "tests/Support/ContentWarnings.h"

namespace qrn {

namespace {

using Bytes = std::vector<std::uint8_t>;
using Definition = RigidCharacterDefinition;

// Feeds character files built in memory to RigidCharacterDefinition::Read and checks what it
// throws, warns about and stores. A test changes an IrcDescription, or replaces or appends raw
// chunks, lets IrcWriter make the bytes and passes them through test::ReadCharacter, which turns
// an exception into its text. Two kinds of failure are kept apart: faults in the chunk structure
// throw, while data that overruns or points at nothing only warns. Both leave the definition in
// AssetMissing with its tables empty. An empty text from ReadCharacter is therefore no proof of a
// load, so state or tables are looked at too.
const char* const kHeader = "Truncated/corrupted (could not read chunk header).";
const char* const kTooLarge = "Truncated/corrupted (chunk size larger than remainder of file).";
const char* const kTag = "Corrupted (unexpected chunk tag).";
const char* const kVersion = "Unsupported chunk version.";
const char* const kDuplicate = "Duplicate chunk.";
const char* const kOrder = "Chunk is missing dependent chunk, or chunks are in wrong order.";
const char* const kMissing = "Missing required chunk.";

// An empty order leaves the writer's default order. A tag that is not in a given order is not
// written at all, which is how the cases with a missing chunk are made.
IrcDescription WithFormat(std::uint8_t qua, std::uint8_t act, std::vector<std::string> order = {})
{
    IrcDescription d = test::SmallCharacter();
    d.format.quaVersion = qua;
    d.format.actVersion = act;
    d.format.order = std::move(order);
    return d;
}

// The small character's chunks, then one changed by the callback.
Bytes Edited(const std::function<void(IrcWriter&)>& edit, const IrcDescription& d = test::SmallCharacter())
{
    // The edit runs after the whole character was added, so a chunk it adds lands at the end of
    // the file, and OverrideSize can reach the chunks already there.
    IrcWriter writer;
    writer.AddDescription(d);
    edit(writer);
    return writer.Bytes();
}

// The ByteWriter fills the local vector through a reference, so the vector is returned only after
// the callback is done.
Bytes Payload(const std::function<void(ByteWriter&)>& fill)
{
    Bytes bytes;
    ByteWriter out(bytes, "test: ");
    fill(out);
    return bytes;
}

// The small character with one chunk's header and payload replaced.
Bytes Replaced(const std::string& tag, std::uint8_t version, Bytes payload)
{
    IrcDescription d = test::SmallCharacter();
    d.format.extra = {{tag, version, std::move(payload)}};
    return IrcWriter::Write(d);
}

// One frame of the small character in the packed layout: both keys 0, nothing hidden, and a marker
// of markerLength bytes to follow.
void WriteZeroFrame(ByteWriter& out, std::uint16_t markerLength)
{
    // A packed key is two 16-bit indexes, translation then matrix. With two bones, three hidden
    // bytes (two quads and one empty) and the marker length, a frame takes 8 + 3 + 2 = 13 bytes
    // before its marker text.
    for (int key = 0; key < 2; ++key) {
        out.Write(std::uint16_t{0});
        out.Write(std::uint16_t{0});
    }
    for (int bit = 0; bit < 3; ++bit)
        out.Write(std::uint8_t{0});
    // Only the length is written here. The caller adds the text, or too little of it.
    out.Write(markerLength);
}

// The chunk of the small character's default order with this tag.
std::size_t ChunkIndex(const std::string& tag)
{
    // Must match the order IrcWriter uses by default, with IRC at 0 and TEX at 1. An unknown tag
    // gives 9, one past the last chunk.
    const std::vector<std::string> order = {"IRC", "TEX", "HEA", "TRA", "QUA", "EMP", "BON", "SHA", "ACT"};
    return static_cast<std::size_t>(std::find(order.begin(), order.end(), tag) - order.begin());
}

struct ErrorCase
{
    const char* name;
    Bytes bytes;
    // The message without the file's path, which the test puts in front.
    const char* text;
};

TEST(IrcReader, StructuralErrorsThrowTheirTextAndLeaveTheDefinitionFailed)
{
    const Bytes small = IrcWriter::Write(test::SmallCharacter());
    // The five bytes added below are fewer than the eight of a chunk header, so they must be
    // reported as a cut header and not taken for the end of the file.
    Bytes trailing = small;
    trailing.insert(trailing.end(), {'E', 'X', 'T', 0, 0});
    // The size 0xFFFFFFF8 checks the comparison itself. The payload of TEX starts at offset 16,
    // and 16 + 0xFFFFFFF8 wraps round to 8 in 32 bits, so a check on such a sum would let the
    // chunk through.
    const std::vector<ErrorCase> cases = {
        {"fewer than 8 bytes", {'I', 'R', 'C', 0, 0, 0, 0}, kHeader},
        {"bytes after the last chunk", trailing, kHeader},
        {"size past the end", Edited([](IrcWriter& w) { w.OverrideSize(ChunkIndex("TEX"), 0xFFFFFFF8u); }), kTooLarge},
        {"size one past the end", Edited([](IrcWriter& w) { w.OverrideSize(ChunkIndex("ACT"), 0x7FFFFFFFu); }),
         kTooLarge},
        {"first chunk not IRC",
         [] {
             // With false the writer does not put the IRC chunk in front, so the file opens with
             // the description's own first chunk.
             IrcWriter w(false);
             w.AddDescription(test::SmallCharacter());
             return w.Bytes();
         }(),
         kTag},
        {"IRC of version 1",
         [] {
             IrcWriter w(false);
             // The tag is the expected one, so only the version can be refused.
             w.AddChunk("IRC", 1, {});
             w.AddDescription(test::SmallCharacter());
             return w.Bytes();
         }(),
         kVersion},
        {"HEA of version 1", Replaced("HEA", 1, {30}), kVersion},
        {"QUA of version 2", Replaced("QUA", 2, {0, 0}), kVersion},
        {"ACT of version 5", Replaced("ACT", 5, {0, 0}), kVersion},
        {"second TEX", Edited([](IrcWriter& w) {
             // A count of zero is a complete TEX payload, which leaves the repetition as the only
             // fault.
             w.AddChunk("TEX", 0, {0, 0});
         }),
         kDuplicate},
        {"second BON", Edited([](IrcWriter& w) {
             // A BON chunk without bones would fail with a mere warning if it were read, so the
             // duplicate has to be noticed before the payload is looked at.
             w.AddChunk("BON", 0, {0, 0});
         }),
         kDuplicate},
        {"QUA before TEX", IrcWriter::Write(WithFormat(1, 4, {"HEA", "TRA", "QUA", "TEX", "EMP", "BON", "ACT"})),
         kOrder},
        {"ACT before BON", IrcWriter::Write(WithFormat(1, 4, {"TEX", "HEA", "TRA", "QUA", "EMP", "ACT", "BON"})),
         kOrder},
        {"ACT before HEA", IrcWriter::Write(WithFormat(1, 1, {"TEX", "QUA", "BON", "ACT", "HEA"})), kOrder},
        {"ACT v2 without EMP", IrcWriter::Write(WithFormat(1, 2, {"TEX", "HEA", "QUA", "BON", "ACT"})), kOrder},
        {"ACT v3 without TRA", IrcWriter::Write(WithFormat(1, 3, {"TEX", "HEA", "QUA", "EMP", "BON", "ACT"})), kOrder},
        {"only IRC", IrcWriter().Bytes(), kMissing},
        {"no ACT", IrcWriter::Write(WithFormat(1, 4, {"TEX", "HEA", "TRA", "QUA", "EMP", "BON"})), kMissing},
        {"no HEA", IrcWriter::Write(WithFormat(1, 1, {"TEX", "QUA", "BON"})), kMissing},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        Definition definition;
        // Taken after the file's bytes were built, so the difference covers the reading and the
        // few strings made by the checks.
        const std::size_t before = test::RequestedBytes();
        // The error names the file it came from.
        EXPECT_EQ(test::ReadCharacter(definition, c.bytes), std::string("Characters/Test/small.irc: ") + c.text);
        EXPECT_LT(test::RequestedBytes() - before, test::kReadAllocationLimitBytes);
        // Not left loading, nor half-filled.
        EXPECT_EQ(definition.GetState(), AssetMissing);
        // In cases such as the second BON the tables were already filled when the error came, so
        // they have to be emptied on the way out.
        EXPECT_TRUE(definition.bones.empty());
        EXPECT_TRUE(definition.quads.empty());
    }
}

// A file whose chunk headers are in order but whose contents are not, or which has no bytes at
// all. There is no text field, as the expected warning depends only on whether the file is empty.
struct OverrunCase
{
    const char* name;
    Bytes bytes;
};

TEST(IrcReader, OverrunsAndBrokenIndexesFailWithoutThrowing)
{
    IrcDescription orphan = test::SmallCharacter();
    // Arm names itself as its parent. Only the first bone may do that: the others need a parent
    // with a lower index, so that parents come before their children.
    orphan.bones[1].parent = 1;
    IrcDescription forward = test::SmallCharacter();
    // The third bone makes parent index 2 exist, so the fault is that it comes after its child and
    // not that it is out of range.
    forward.bones.push_back({"Late", 0});
    forward.bones[1].parent = 2;
    IrcDescription strayBone = test::SmallCharacter();
    strayBone.quads[1].bone = 7;
    IrcDescription strayTexture = test::SmallCharacter();
    // There are two textures, so 2 is the first index that names none. The empty's bone below sits
    // on the same edge.
    strayTexture.quads[0].texture = 2;
    IrcDescription strayEmpty = test::SmallCharacter();
    strayEmpty.empties[0].bone = 2;
    IrcDescription strayShape = test::SmallCharacter();
    strayShape.shapes[0].bone = 9;

    // Replaced writes each payload with its true size, so the header checks pass and the fault has
    // to be found inside the payload. In the last case both TRA tables are empty, and then even
    // the key (0, 0) points at nothing.
    const std::vector<OverrunCase> cases = {
        {"empty file", {}},
        {"TEX count past the end", Replaced("TEX", 0, Payload([](ByteWriter& o) {
                                                // Five names are announced and one follows.
                                                o.Write(std::uint16_t{5});
                                                o.Write(std::string("body.png"));
                                            }))},
        {"TEX name cut by its chunk's end", Replaced("TEX", 0, Payload([](ByteWriter& o) {
                                                         o.Write(std::uint16_t{1});
                                                         // The name claims 40 bytes and its chunk holds one.
                                                         // More chunks follow in the file, so the limit has
                                                         // to be the chunk's end and not the file's.
                                                         o.Write(std::uint16_t{40});
                                                         o.Write(std::uint8_t{'a'});
                                                     }))},
        {"BON without bones", Replaced("BON", 0, {0, 0})},
        {"ACT frame count past the end", Replaced("ACT", 4, Payload([](ByteWriter& o) {
                                                      o.Write(std::uint16_t{1});
                                                      o.Write(std::string("huge"));
                                                      // Announces 65,535 frames with no bytes behind them.
                                                      o.Write(std::uint16_t{0xFFFF});
                                                  }))},
        // Two frames of two keys, three hidden bytes and a marker length fit; the marker text of
        // the first does not, or leaves too little for the second frame.
        {"ACT marker text past the end", Replaced("ACT", 4, Payload([](ByteWriter& o) {
                                                      o.Write(std::uint16_t{1});
                                                      o.Write(std::string("m"));
                                                      o.Write(std::uint16_t{2});
                                                      // The frames take 13 + 15 = 28 bytes, enough for two
                                                      // frames without markers (26), so a check on the
                                                      // frame count alone passes. The marker asks for 50
                                                      // bytes where 15 are left.
                                                      WriteZeroFrame(o, 50);
                                                      for (int i = 0; i < 15; ++i)
                                                          o.Write(std::uint8_t{'a'});
                                                  }))},
        {"ACT marker leaving the next frame cut", Replaced("ACT", 4, Payload([](ByteWriter& o) {
                                                               o.Write(std::uint16_t{1});
                                                               o.Write(std::string("m"));
                                                               o.Write(std::uint16_t{2});
                                                               // The marker's 5 bytes are there, but the 8 after
                                                               // them are too few for the 13 of the second frame.
                                                               // The total is exactly 26, so only a check made
                                                               // after each marker finds the gap.
                                                               WriteZeroFrame(o, 5);
                                                               for (int i = 0; i < 5 + 8; ++i)
                                                                   o.Write(std::uint8_t{'a'});
                                                           }))},
        {"TRA tables past the end", Replaced("TRA", 0, {0xFF, 0xFF, 0xFF, 0xFF})},
        {"SHA points past the end", Replaced("SHA", 0, Payload([](ByteWriter& o) {
                                                 o.Write(std::uint16_t{1});
                                                 o.Write(std::string("s"));
                                                 o.Write(std::uint16_t{0});
                                                 // The shape announces 1,000 points and the chunk
                                                 // ends here.
                                                 o.Write(std::uint16_t{1000});
                                             }))},
        {"EMP properties past the end", Replaced("EMP", 0, Payload([](ByteWriter& o) {
                                                     o.Write(std::uint16_t{1});
                                                     o.Write(std::uint16_t{0});
                                                     o.Write(std::string("e"));
                                                     // These twelve floats are the empty's whole
                                                     // transform, so the payload is sound up to the
                                                     // property count, which announces 200 pairs that do
                                                     // not follow.
                                                     for (int i = 0; i < 12; ++i)
                                                         o.Write(0.0f);
                                                     o.Write(std::uint8_t{200});
                                                 }))},
        {"parent not below the bone", IrcWriter::Write(orphan)},
        {"parent after the bone", IrcWriter::Write(forward)},
        {"quad bone past the bones", IrcWriter::Write(strayBone)},
        {"quad texture past the textures", IrcWriter::Write(strayTexture)},
        {"empty bone past the bones", IrcWriter::Write(strayEmpty)},
        {"shape bone past the bones", IrcWriter::Write(strayShape)},
        {"key past the translations", Replaced("TRA", 0, {0, 0, 0, 0})},
    };
    for (const OverrunCase& c : cases) {
        SCOPED_TRACE(c.name);
        Definition definition;
        // Made anew for each case. The same text is expected in nearly all of them, so the rule of
        // saying it once must start over with a new capture.
        test::WarningCapture warnings;
        const std::size_t before = test::RequestedBytes();
        EXPECT_EQ(test::ReadCharacter(definition, c.bytes), "");
        // Said once, naming the file.
        EXPECT_EQ(test::ReadCharacter(definition, c.bytes), "");
        // Holds for both reads together: the second one fails too but adds no line.
        EXPECT_EQ(warnings.Said(),
                  std::vector<std::string>{c.bytes.empty()
                                               ? "Characters/Test/small.irc: character: the file is empty; the "
                                                 "character is left out"
                                               : "Characters/Test/small.irc: character: its data runs past its end or "
                                                 "points at nothing; the character is left out"});
        // Bounds the two reads together, since the count was taken before the first.
        EXPECT_LT(test::RequestedBytes() - before, test::kReadAllocationLimitBytes);
        EXPECT_EQ(definition.GetState(), AssetMissing);
        EXPECT_TRUE(definition.bones.empty());
        EXPECT_TRUE(definition.frames.empty());
        EXPECT_TRUE(definition.boneKeys.empty());
        EXPECT_TRUE(definition.textures.empty());
        // The name lookup must be emptied with the bones, or it would give an index into an empty
        // table.
        EXPECT_EQ(Definition::Find(definition.boneIndex, "Root"), Definition::kNotFound);
    }
}

TEST(IrcReader, AnOverrunKeepsTheFrameRateReadBeforeIt)
{
    // HEA comes first and is whole. TEX then announces three names (bytes 3, 0) and has none, so
    // the load fails after the rate was stored.
    IrcWriter cut;
    cut.AddChunk("HEA", 0, {12});
    cut.AddChunk("TEX", 0, {3, 0});
    Definition definition;
    EXPECT_EQ(test::ReadCharacter(definition, cut.Bytes()), "");
    EXPECT_EQ(definition.GetState(), AssetMissing);
    // Emptying the definition covers the tables and not the rate, so a failed definition still
    // reports 12 here.
    EXPECT_EQ(definition.frameRate, 12.0f);
}

TEST(IrcReader, ReadsTheTablesOfAWellFormedFile)
{
    Definition definition;
    ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(test::SmallCharacter())), "");
    ASSERT_EQ(definition.GetState(), AssetLoaded);
    EXPECT_EQ(definition.frameRate, 30.0f);
    ASSERT_EQ(definition.bones.size(), 2u);
    EXPECT_EQ(definition.bones[1].parent, 0u);
    EXPECT_EQ(Definition::Find(definition.boneIndex, "Arm"), 1u);
    // Lookup minds upper and lower case: the bone is "Arm", while "arm" is a quad and a shape.
    EXPECT_EQ(Definition::Find(definition.boneIndex, "arm"), Definition::kNotFound);
    ASSERT_EQ(definition.quads.size(), 2u);
    EXPECT_EQ(Definition::Find(definition.quadIndex, std::string("arm")), 1u);
    EXPECT_EQ(definition.quads[1].transform.t[0], 40.0f);
    ASSERT_EQ(definition.empties.size(), 1u);
    ASSERT_EQ(definition.empties[0].properties.size(), 1u);
    EXPECT_EQ(definition.empties[0].properties[0].first, "Particle");
    EXPECT_EQ(definition.empties[0].properties[0].second, "muzzle_flash");

    const std::uint32_t swing = Definition::Find(definition.animationIndex, "swing");
    ASSERT_NE(swing, Definition::kNotFound);
    const Definition::Animation& animation = definition.animations[swing];
    EXPECT_EQ(animation.frameCount, 31u);
    // The duration counts the steps between frames: (31 - 1) / 30 = 1 second. The single frame of
    // "still" has no step and lasts 0.
    EXPECT_FLOAT_EQ(animation.duration, 1.0f);
    EXPECT_EQ(definition.animations[1].duration, 0.0f);
    // Frame 30 turns Arm by 90 degrees: its x axis points along y.
    const Definition::Frame& last = definition.frames[animation.firstFrame + 30];
    // A frame's keys lie side by side in bone order from firstBoneKey, so + 1 is Arm.
    const fpMatrix43 arm = definition.GetKeyTransform(definition.boneKeys[last.firstBoneKey + 1]);
    EXPECT_NEAR(arm.m[0][0], 0.0f, 1e-6f);
    EXPECT_NEAR(arm.m[0][1], 1.0f, 1e-6f);
    EXPECT_EQ(definition.frames[animation.firstFrame + 15].marker, "halfway");
    EXPECT_EQ(definition.frames[animation.firstFrame + 14].marker, "");

    // Hidden in 10-20 only; frames alike share one set.
    const auto hidden = [&](std::uint32_t frame, std::size_t bit) {
        // The bits run through the quads first and then the empties: 0 is the body, 1 the arm and
        // 2 the Muzzle.
        return definition.visibilitySets[definition.frames[animation.firstFrame + frame].visibilitySet][bit];
    };
    EXPECT_FALSE(hidden(9, 1));
    EXPECT_TRUE(hidden(10, 1));
    EXPECT_TRUE(hidden(20, 1));
    EXPECT_FALSE(hidden(21, 1));
    EXPECT_EQ(definition.frames[animation.firstFrame + 10].visibilitySet,
              definition.frames[animation.firstFrame + 20].visibilitySet);
    // The 32 frames need only three sets: nothing hidden, the arm hidden, and the Muzzle hidden in
    // "still".
    EXPECT_EQ(definition.visibilitySets.size(), 3u);
    EXPECT_TRUE(definition.visibilitySets[definition.frames[definition.animations[1].firstFrame].visibilitySet][2]);
}

TEST(IrcReader, FrameDurationsFollowTheFrameRate)
{
    struct Case
    {
        std::uint8_t rate;
        std::size_t frames;
        float seconds;
    };
    // Seconds are (frames - 1) / rate, so 31 frames at 60 give 30 / 60 = 0.5 and 49 at 24 give 48
    // / 24 = 2.
    for (const Case& c : {Case{30, 31, 1.0f}, Case{30, 1, 0.0f}, Case{60, 31, 0.5f}, Case{24, 49, 2.0f}}) {
        IrcDescription d = test::SmallCharacter();
        d.frameRate = c.rate;
        d.animations.resize(1);
        // Growing to 49 adds frames without bones or hidden flags, so this case relies on the
        // writer to fill in what a frame leaves out.
        d.animations[0].frames.resize(c.frames);
        Definition definition;
        ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(d)), "");
        EXPECT_FLOAT_EQ(definition.animations[0].duration, c.seconds) << int(c.rate) << " " << c.frames;
    }
}

TEST(IrcReader, AcceptsOlderLayoutsAndSkipsWhatItDoesNotKnow)
{
    // ACT of version 1 needs no EMP, and its sets gain clear bits for empties read after it.
    IrcDescription late = WithFormat(0, 1, {"TEX", "HEA", "QUA", "BON", "ACT", "EMP"});
    // Neither the tag nor its version 7 is known to the reader, which has to step over the chunk
    // by its size without complaint.
    late.format.extra = {{"ZZZ", 7, {1, 2, 3}}};
    Definition definition;
    ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(late)), "");
    ASSERT_EQ(definition.GetState(), AssetLoaded);
    ASSERT_EQ(definition.empties.size(), 1u);
    // Two quads and one empty make three bits, though only the two quads were known when ACT was
    // read.
    for (const Definition::VisibilitySet set : definition.visibilitySets)
        EXPECT_EQ(set.size(), 3u);

    // A chunk longer than its payload needs is skipped to its end.
    IrcDescription padded = test::SmallCharacter();
    // HEA needs one byte, the rate 25. The three after it belong to the chunk and are passed over.
    padded.format.extra = {{"HEA", 0, {25, 0xAA, 0xBB, 0xCC}}};
    Definition padDefinition;
    ASSERT_EQ(test::ReadCharacter(padDefinition, IrcWriter::Write(padded)), "");
    EXPECT_EQ(padDefinition.frameRate, 25.0f);
    // ACT is found only if reading went on at the end HEA's header gives, and not right after the
    // rate.
    EXPECT_EQ(padDefinition.animations.size(), 2u);
}

TEST(IrcReader, ShapeChunksAppendAndQuadsLinkByName)
{
    IrcDescription d = test::SmallCharacter();
    // The names cover the ways to find a shape: the whole name, the part before a "." and the part
    // before the first "_". The last quad matches nothing.
    d.quads = {{"arm_upper", 1, 0, {}},
               {"gun.001", 1, 0, {}},
               {"body", 0, 0, {}},
               {"leg_left.002", 0, 0, {}},
               {"plain", 0, 0, {}}};
    d.empties.clear();
    d.shapes = {{"arm", 1, {}}, {"gun", 1, {}}, {"body", 0, {}}, {"leg", 0, {}}, {"spare", 0, {}}};
    // The flags were made for two quads and one empty. With five quads and no empties they would
    // no longer fit, so they are dropped.
    for (IrcDescription::Animation& animation : d.animations)
        for (IrcDescription::Frame& frame : animation.frames)
            frame.hidden.clear();
    // Splits the five shapes into chunks of 2 and 3. A second SHA chunk is not a duplicate: its
    // shapes are numbered on from the first, so "body" is 2.
    d.format.shapeChunks = {2, 3};
    Definition definition;
    ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(d)), "");
    ASSERT_EQ(definition.shapes.size(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Definition::Find(definition.shapeIndex, definition.shapes[i].name.c_str()), i);
    EXPECT_EQ(definition.quads[0].shape, 0); // arm_upper -> arm
    EXPECT_EQ(definition.quads[1].shape, 1); // gun.001 -> gun
    EXPECT_EQ(definition.quads[2].shape, 2);
    EXPECT_EQ(definition.quads[3].shape, 3); // leg_left.002 -> leg (before the first "_")
    // No shape fits the name, which is a valid result and no error.
    EXPECT_EQ(definition.quads[4].shape, -1);
    // A shape is standalone when no quad links to it: "arm" has the quad arm_upper, "spare" has
    // none.
    EXPECT_EQ(definition.shapes[0].standalone, 0u);
    EXPECT_EQ(definition.shapes[4].standalone, 1u);

    // The whole name wins over its parts.
    d.shapes.push_back({"arm_upper", 1, {}});
    Definition exact;
    ASSERT_EQ(test::ReadCharacter(exact, IrcWriter::Write(d)), "");
    // The shape "arm" is still there at 0, so this result shows that the whole name is tried
    // before the shorter one.
    EXPECT_EQ(exact.quads[0].shape, 5);
}

TEST(IrcReader, ALaterDuplicateNameOwnsTheIndex)
{
    IrcDescription d = test::SmallCharacter();
    // The vector allows an own element to be appended, even when it has to grow. The copy of
    // "still" is then renamed, so animations 0 and 2 share a name.
    d.animations.push_back(d.animations[1]);
    d.animations.back().name = "swing";
    Definition definition;
    ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(d)), "");
    // The earlier animation is kept and can be reached by index, only no longer by name.
    EXPECT_EQ(definition.animations.size(), 3u);
    EXPECT_EQ(Definition::Find(definition.animationIndex, "swing"), 2u);
}

TEST(IrcReader, QuadTransformsOfBothVersionsAndTheAtlasScale)
{
    IrcDescription d = test::SmallCharacter();
    // The three offsets differ and the quad is turned, so a mixed-up row or a lost component would
    // show in the comparison.
    d.quads[1].transform = MakeIrcTransform(40, 3, 2, 30, 2, 3);
    const fpMatrix43 given = d.quads[1].transform;
    // The loop leaves version 1 in the description, so the scaled read below uses that layout.
    for (std::uint8_t version : {std::uint8_t{0}, std::uint8_t{1}}) {
        d.format.quaVersion = version;
        Definition definition;
        ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(d)), "");
        const fpMatrix43& read = definition.quads[1].transform;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(read.m[r][c], given.m[r][c]) << int(version);
        EXPECT_EQ(read.t[1], 3.0f);
    }
    ScaledIrcTextureResolver half(0.5f);
    Definition scaled;
    ASSERT_EQ(test::ReadCharacter(scaled, IrcWriter::Write(d), half), "");
    // The scale 0.5 doubles the first two rows as 1 / 0.5. The third row and the position are not
    // touched.
    const fpMatrix43& read = scaled.quads[1].transform;
    for (int c = 0; c < 3; ++c) {
        EXPECT_FLOAT_EQ(read.m[0][c], 2.0f * given.m[0][c]);
        EXPECT_FLOAT_EQ(read.m[1][c], 2.0f * given.m[1][c]);
        EXPECT_EQ(read.m[2][c], given.m[2][c]);
        EXPECT_EQ(read.t[c], given.t[c]);
    }
}

TEST(IrcReader, TextureNamesAreTakenFromTheCharactersFolder)
{
    // Notes the paths in the order they are asked for and hands back empty textures, so no
    // pictures are needed.
    class Recording : public NullIrcTextureResolver
    {
    public:
        Texture GetTexture(const std::string& path) override
        {
            asked.push_back(path);
            return {};
        }
        std::vector<std::string> asked;
    };
    IrcDescription d = test::SmallCharacter();
    // The second name steps out of the folder and has a "." in it. Both are to be resolved before
    // the resolver sees the path.
    d.textures = {"body.png", "../Shared/./arm.png"};
    struct Case
    {
        const char* path;
        std::vector<std::string> expected;
    };
    // Backslashes in the character's path come out as slashes. In the last case there is no folder
    // to step out of, so the ".." simply falls away and "Shared/arm.png" remains.
    for (const Case& c :
         {Case{"Characters/Test/small.irc", {"Characters/Test/body.png", "Characters/Shared/arm.png"}},
          Case{"Characters\\Test\\small.irc", {"Characters/Test/body.png", "Characters/Shared/arm.png"}},
          Case{"small.irc", {"body.png", "Shared/arm.png"}}}) {
        Recording resolver;
        Definition definition;
        ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(d), resolver, c.path), "");
        // Compares the whole list, so a name asked for twice or in another order fails too.
        EXPECT_EQ(resolver.asked, c.expected) << c.path;
        EXPECT_EQ(definition.textures.size(), 2u);
    }
}

TEST(IrcReader, ChunkHeadersReportTheirEnd)
{
    IrcWriter writer;
    writer.AddChunk("TEX", 0, {0, 0, 9});
    const Bytes bytes = writer.Bytes();
    ByteReader reader(bytes.data(), bytes.size());
    IrcChunkHeader header;
    IrcReader::ReadChunkHeader(reader, header);
    EXPECT_EQ(header.Tag(), "IRC");
    // The IRC chunk has no payload, so its end is that of its own eight-byte header.
    EXPECT_EQ(header.end, 8u);
    // ReadChunkHeader leaves the reader at the payload, so the caller has to pass over that before
    // the next header. For IRC this is zero bytes.
    reader.Skip(header.size);
    IrcReader::ReadChunkHeader(reader, header);
    EXPECT_EQ(header.Tag(), "TEX");
    EXPECT_EQ(header.size, 3u);
    // The end is an offset from the start of the file: 8 + 8 + 3 = 19.
    EXPECT_EQ(header.end, bytes.size());
}

TEST(IrcReader, ATransformTableAfterWholeTransformKeysLeavesThemTheirEntries)
{
    // ACT of version 1 holds whole transforms, for which the reader makes its own table entries.
    // TRA comes last here, when those entries already exist.
    IrcDescription d = WithFormat(1, 1, {"TEX", "HEA", "QUA", "EMP", "BON", "ACT", "TRA"});
    d.format.extra = {{"TRA", 0, Payload([](ByteWriter& o) {
                           o.Write(std::uint16_t{1});
                           o.Write(std::uint16_t{1});
                           // One translation of 3 floats and one matrix of 9. The value -1 sets
                           // them apart from the poses of the small character.
                           for (int i = 0; i < 12; ++i)
                               o.Write(-1.0f);
                       })}};
    Definition definition;
    ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(d)), "");
    ASSERT_EQ(definition.GetState(), AssetLoaded);
    // There are 32 frames of 2 bones and so 64 keys. The one entry from TRA makes 65, and being
    // last it shifts none of the others.
    EXPECT_EQ(definition.translations.size(), definition.boneKeys.size() + 1);
    EXPECT_EQ(definition.translations.back().x, -1.0f);
    const Definition::Animation& swing = definition.animations[0];
    const Definition::Frame& last = definition.frames[swing.firstFrame + 30];
    const fpMatrix43 arm = definition.GetKeyTransform(definition.boneKeys[last.firstBoneKey + 1]);
    // Still the 90 degree turn of the last frame. A table that replaced the entries instead of
    // adding to them would give another value.
    EXPECT_NEAR(arm.m[0][1], 1.0f, 1e-6f);
}

TEST(IrcReader, ATransformTableBeforeWholeTransformKeysKeepsItsEntries)
{
    // Two translations and one matrix come first; every whole-transform key gets entries after them.
    IrcDescription d = WithFormat(1, 1, {"TEX", "HEA", "TRA", "QUA", "EMP", "BON", "ACT"});
    d.format.extra = {{"TRA", 0, Payload([](ByteWriter& o) {
                           o.Write(std::uint16_t{2});
                           o.Write(std::uint16_t{1});
                           // Two translations of 3 floats, then one matrix of 9.
                           for (int i = 0; i < 6 + 9; ++i)
                               o.Write(-1.0f);
                       })}};
    Definition definition;
    ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(d)), "");
    ASSERT_EQ(definition.GetState(), AssetLoaded);
    // 64 keys and the 2 table entries make 66 translations, and with the 1 table matrix there are
    // 65 matrices.
    EXPECT_EQ(definition.translations.size(), definition.boneKeys.size() + 2);
    EXPECT_EQ(definition.matrices.size(), definition.boneKeys.size() + 1);
    // The two indexes start at different offsets, as the tables had 2 and 1 entries before the
    // first key.
    EXPECT_EQ(definition.boneKeys.front().translation, 2u);
    EXPECT_EQ(definition.boneKeys.front().matrix, 1u);
    EXPECT_EQ(definition.boneKeys.back().translation, definition.translations.size() - 1);
    EXPECT_EQ(definition.boneKeys.back().matrix, definition.matrices.size() - 1);
    // The poses read back as written, in every animation.
    const IrcDescription reference = test::SmallCharacter();
    for (std::size_t a = 0; a < reference.animations.size(); ++a) {
        const Definition::Animation& animation = definition.animations[a];
        ASSERT_EQ(animation.frameCount, reference.animations[a].frames.size());
        for (std::uint32_t f = 0; f < animation.frameCount; ++f) {
            const Definition::Frame& frame = definition.frames[animation.firstFrame + f];
            for (std::size_t b = 0; b < definition.bones.size(); ++b) {
                const fpMatrix43 got = definition.GetKeyTransform(definition.boneKeys[frame.firstBoneKey + b]);
                const fpMatrix43& want = reference.animations[a].frames[f].bones[b];
                // Arm turns a little further in each frame of "swing", so a key that reached
                // another frame's matrix would show here. The next check would catch the -1 of the
                // table.
                EXPECT_EQ(got.m[0][1], want.m[0][1]) << a << " " << f << " " << b;
                EXPECT_EQ(got.t[0], want.t[0]) << a << " " << f << " " << b;
            }
        }
    }
}

TEST(IrcReader, SetsFoundFromBitsAndFromFileBytesAgree)
{
    Definition definition;
    ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(test::SmallCharacter())), "");
    const std::size_t stored = definition.visibilitySets.size();
    // Frame 10 is the first in which the arm is hidden, so its set has only bit 1.
    const std::uint32_t armHidden = definition.frames[definition.animations[0].firstFrame + 10].visibilitySet;
    EXPECT_EQ(definition.FindOrAddVisibilitySet(std::vector<bool>{false, true, false}), armHidden);
    // In the file's bytes any value but 0 means hidden, so 7 must find the same set as the bit
    // true.
    const std::uint8_t bytes[] = {0, 7, 0};
    EXPECT_EQ(definition.FindOrAddVisibilitySet(bytes, 3), armHidden);
    // Neither lookup added a set.
    EXPECT_EQ(definition.visibilitySets.size(), stored);
    // The same bits in a longer set, and new bits, are new sets.
    EXPECT_EQ(definition.FindOrAddVisibilitySet(std::vector<bool>{false, true, false, false}), stored);
    const std::uint8_t fresh[] = {1, 1, 1};
    // The longer set before it took index stored, so this one is appended at stored + 1.
    EXPECT_EQ(definition.FindOrAddVisibilitySet(fresh, 3), stored + 1);
    EXPECT_EQ(definition.visibilitySets.back().ToBools(), (std::vector<bool>{true, true, true}));
    // A set added from bytes must be found from bits as well, so both forms have to share one way
    // of comparing.
    EXPECT_EQ(definition.FindOrAddVisibilitySet(std::vector<bool>{true, true, true}), stored + 1);
}

TEST(IrcReader, KeyIndexesPastSixteenBitsReachTheirOwnFrames)
{
    // 40 bones x 1,800 frames: the last frames' keys lie far past 65,536.
    IrcDescription d = test::SmallCharacter();
    d.bones.clear();
    // Makes a chain in which each bone hangs on the one before, which keeps parents below their
    // children. The root names itself.
    for (std::uint32_t b = 0; b < 40; ++b)
        d.bones.push_back({"Bone" + std::to_string(b), b == 0 ? 0 : b - 1});
    d.animations.clear();
    for (int a = 0; a < 3; ++a) {
        IrcDescription::Animation& animation = d.animations.emplace_back();
        animation.name = "a" + std::to_string(a);
        for (int f = 0; f < 600; ++f) {
            IrcDescription::Frame& frame = animation.frames.emplace_back();
            frame.bones.assign(40, fpMatrix43{});
            // Only the last bone moves, and its x tells which frame it belongs to: animation 2,
            // frame 599 gives 2599.
            frame.bones[39] = MakeIrcTransform(static_cast<float>(a * 1000 + f), 0, 0, 0);
        }
    }
    // Version 1 stores whole transforms and version 4 packed indexes, so both ways of filling the
    // keys are covered.
    for (std::uint8_t act : {std::uint8_t{1}, std::uint8_t{4}}) {
        d.format.actVersion = act;
        Definition definition;
        ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(d)), "") << int(act);
        ASSERT_EQ(definition.GetState(), AssetLoaded);
        const Definition::Animation& last = definition.animations[2];
        const Definition::Frame& frame = definition.frames[last.firstFrame + 599];
        // The last of the 1,800 frames starts at key 1,799 x 40 = 71,960. Cut to 16 bits that
        // would be 6,424, a key of another frame.
        EXPECT_GT(frame.firstBoneKey, 0xFFFFu);
        EXPECT_EQ(definition.GetKeyTransform(definition.boneKeys[frame.firstBoneKey + 39]).t[0], 2599.0f);
        // Whole-transform keys have an entry each, so here the translation index passes 16 bits
        // too. A packed index is itself 16 bits wide in the file.
        if (act == 1)
            EXPECT_GT(definition.boneKeys[frame.firstBoneKey + 39].translation, 0xFFFFu);
    }
}

// The small character with bones bones and one animation of one frame whose packed keys are all
// (0, 0) but bone odd's, which is (translation, matrix); "TRA" holds the given table sizes.
Bytes OddPackedKey(std::uint32_t bones, std::uint32_t odd, std::uint16_t translation, std::uint16_t matrix,
                   std::uint16_t translations, std::uint16_t matrices)
{
    IrcDescription d = test::SmallCharacter();
    d.bones.clear();
    for (std::uint32_t b = 0; b < bones; ++b)
        d.bones.push_back({"Bone" + std::to_string(b), b == 0 ? 0 : b - 1});
    d.format.actVersion = 4;
    // One byte for each quad and empty must follow the keys, or the payload would be cut short and
    // fail for another reason than the odd key.
    const std::size_t hiddenBits = d.quads.size() + d.empties.size();
    // Float i of the tables is i; built in one piece, as the tables are large.
    Bytes tables = Payload([&](ByteWriter& o) {
        o.Write(translations);
        o.Write(matrices);
    });
    // The 3u and 9u keep the products unsigned: 40,000 matrices make 360,000 floats.
    std::vector<float> floats(translations * 3u + matrices * 9u);
    for (std::size_t i = 0; i < floats.size(); ++i)
        floats[i] = static_cast<float>(i);
    // The two counts take the first four bytes, and the floats are copied in behind them.
    const std::size_t counts = tables.size();
    tables.resize(counts + floats.size() * sizeof(float));
    std::memcpy(tables.data() + counts, floats.data(), floats.size() * sizeof(float));
    d.format.extra = {{"TRA", 0, std::move(tables)}, {"ACT", 4, Payload([&](ByteWriter& o) {
                                                          o.Write(std::uint16_t{1});
                                                          o.Write(std::string("a"));
                                                          o.Write(std::uint16_t{1});
                                                          for (std::uint32_t b = 0; b < bones; ++b) {
                                                              // Index 0 is valid in both tables as long as neither
                                                              // is empty, so the odd key alone decides whether the
                                                              // file loads.
                                                              o.Write(b == odd ? translation : std::uint16_t{0});
                                                              o.Write(b == odd ? matrix : std::uint16_t{0});
                                                          }
                                                          for (std::size_t i = 0; i < hiddenBits; ++i)
                                                              o.Write(std::uint8_t{0});
                                                          o.Write(std::string());
                                                      })}};
    return IrcWriter::Write(d);
}

TEST(IrcReader, EveryPackedKeyIsCheckedAgainstItsOwnTable)
{
    // Tables past 32,768 entries (an index there is no negative number) beside small ones, and the
    // odd key at every place: fewer bones than a group of four, a group and one more, two groups,
    // one group and one more, and four groups with a group and two more after them (there every
    // third place, which still puts one in each load).
    constexpr std::uint16_t kMany = 40000;
    constexpr std::uint16_t kFew = 3;
    for (std::uint32_t bones : {2u, 5u, 13u, 22u}) {
        // With 22 bones the odd key goes to 0, 3, 6 and so on up to 21; with fewer it visits each
        // bone.
        for (std::uint32_t odd = 0; odd<bones; odd += bones> 13 ? 3 : 1) {
            struct Case
            {
                // The first pair is the odd key and the second pair the table sizes. The key loads
                // when each index is below its own table's size.
                std::uint16_t translation, matrix, translations, matrices;
                bool loads;
            };
            // Failing keys are wrong in one half only, so a check of one index against the other's
            // table would be seen. Read as signed 16-bit numbers, 39,999 would be -25,537 and
            // 0xFFFF would be -1, which is below any size; hence the last case with two large
            // tables.
            const Case cases[] = {
                {kMany - 1, kFew - 1, kMany, kFew, true},
                {kMany, 0, kMany, kFew, false},
                {0, kFew, kMany, kFew, false},
                {kFew - 1, kMany - 1, kFew, kMany, true},
                {kFew, 0, kFew, kMany, false},
                {0, kMany, kFew, kMany, false},
                {0xFFFF, 0, kMany, kMany, false},
            };
            for (const Case& c : cases) {
                SCOPED_TRACE(::testing::Message()
                             << bones << " bones, odd key " << odd << ": (" << c.translation << ", " << c.matrix
                             << ") of (" << c.translations << ", " << c.matrices << ")");
                Definition definition;
                ASSERT_EQ(test::ReadCharacter(definition, OddPackedKey(bones, odd, c.translation, c.matrix,
                                                                       c.translations, c.matrices)),
                          "");
                // Both outcomes return an empty text, so the state alone tells them apart.
                ASSERT_EQ(definition.GetState(), c.loads ? AssetLoaded : AssetMissing);
                if (!c.loads)
                    continue;
                ASSERT_EQ(definition.boneKeys.size(), bones);
                for (std::uint32_t b = 0; b < bones; ++b) {
                    // The neighbours of the odd key must stay 0, which shows that the halves were
                    // not mixed up or shifted between bones.
                    EXPECT_EQ(definition.boneKeys[b].translation, b == odd ? c.translation : 0u) << b;
                    EXPECT_EQ(definition.boneKeys[b].matrix, b == odd ? c.matrix : 0u) << b;
                }
                // The key reaches the entries it names: entry i of a table starts at float 3i or 9i.
                const fpMatrix43 pose = definition.GetKeyTransform(definition.boneKeys[odd]);
                EXPECT_EQ(pose.t[0], static_cast<float>(c.translation * 3u));
                // The matrices lie behind the translations: with 40,000 of those, matrix 2 starts
                // at 40,000 x 3 + 2 x 9 = 120,018. The values stay below 2^24, so a float holds
                // them exactly.
                EXPECT_EQ(pose.m[0][0], static_cast<float>(c.translations * 3u + c.matrix * 9u));
            }
        }
    }
}

TEST(IrcReader, WholeTransformKeysEachNameTheirOwnEntries)
{
    // Odd and even bone counts, in every whole-transform layout: key k of the file names entry k.
    for (std::uint32_t bones : {2u, 3u, 5u}) {
        IrcDescription d = test::SmallCharacter();
        d.bones.clear();
        for (std::uint32_t b = 0; b < bones; ++b)
            d.bones.push_back({"Bone" + std::to_string(b), b == 0 ? 0 : b - 1});
        for (IrcDescription::Animation& animation : d.animations)
            for (std::size_t f = 0; f < animation.frames.size(); ++f) {
                // The frames were made for two bones, so they are brought to the new count before
                // each pose is set.
                animation.frames[f].bones.resize(bones);
                for (std::uint32_t b = 0; b < bones; ++b)
                    animation.frames[f].bones[b] =
                        MakeIrcTransform(static_cast<float>(f * 10 + b), 0, 0, static_cast<float>(b * 5 + f));
            }
        // These layouts store a whole transform for each bone, in contrast to the indexes of
        // version 4.
        for (std::uint8_t act : {std::uint8_t{0}, std::uint8_t{1}, std::uint8_t{2}}) {
            SCOPED_TRACE(::testing::Message() << bones << " bones, layout " << int(act));
            d.format.actVersion = act;
            Definition definition;
            ASSERT_EQ(test::ReadCharacter(definition, IrcWriter::Write(d)), "");
            ASSERT_EQ(definition.GetState(), AssetLoaded);
            for (std::size_t a = 0; a < d.animations.size(); ++a) {
                const Definition::Animation& animation = definition.animations[a];
                for (std::uint32_t f = 0; f < animation.frameCount; ++f) {
                    const Definition::Frame& frame = definition.frames[animation.firstFrame + f];
                    for (std::uint32_t b = 0; b < bones; ++b) {
                        const Definition::BoneKey& key = definition.boneKeys[frame.firstBoneKey + b];
                        // Nothing comes before these entries, so a key's index in both tables is
                        // its own place in boneKeys. With a filled TRA table in front it would be
                        // shifted.
                        EXPECT_EQ(key.translation, frame.firstBoneKey + b);
                        EXPECT_EQ(key.matrix, frame.firstBoneKey + b);
                        const fpMatrix43 got = definition.GetKeyTransform(key);
                        const fpMatrix43& want = d.animations[a].frames[f].bones[b];
                        // The position is f * 10 + b, which differs for each bone and frame of an
                        // animation: frame 3, bone 2 gives 32 with a turn of 2 * 5 + 3 = 13
                        // degrees.
                        EXPECT_EQ(got.t[0], want.t[0]) << a << " " << f << " " << b;
                        EXPECT_EQ(got.m[0][1], want.m[0][1]) << a << " " << f << " " << b;
                    }
                }
            }
        }
    }
}

} // namespace

} // namespace qrn
