// Seeds of the texture rules and the atlas files: the sample rules and small files
// that reach every branch of their readers. The atlases spritec packs from the sample
// sources are added by make-seeds.sh.
#include <string>

#include "fuzz/Seeds/Seeds.h"

namespace qrn::fuzz {

namespace {

void WriteRuleSeeds(const SeedWriter& seeds)
{
    seeds.Write("texturerules", "textures.xml", ReadFileBytes(kSampleContent / "Definitions" / "textures.xml"), true);
    // Exact and prefix rules of one match, nested prefixes, every attribute and an override.
    seeds.Write("texturerules", "every-attribute",
                TextBytes("<TextureDefinitions>\n"
                          "<Rule Pattern=\"*\" TexFilter=\"nearest\" Wrap=\"repeat\"/>\n"
                          "<Rule Pattern=\"UI/*\" Atlas=\"true\" AtlasScale=\"1/2\" UseVRam=\"1\" MT=\"true\"/>\n"
                          "<Rule Pattern=\"UI/Big/*\" Atlas=\"false\" AtlasScale=\"0.5\" VRamPref=\"B\" "
                          "WrapU=\"clamp\" WrapV=\"repeat\" TexFilter=\"linear\"/>\n"
                          "<Rule Pattern=\"UI/Big/one\" VRamPref=\"A\"/>\n"
                          "<Rule Pattern=\"UI/Big/one*\" UseVRam=\"0\"/>\n"
                          "<Rule Pattern=\"UI/Big\" AtlasScale=\"0/0\"/>\n"
                          "<Override Platform=\"other\"><Rule Pattern=\"UI/*\"/></Override>\n"
                          "</TextureDefinitions>\n"),
                true);
}

void WriteAtlasSeeds(const SeedWriter& seeds)
{
    using namespace std::string_literals;
    // First byte 0: the base map, a zero byte, a second map.
    seeds.Write("atlas", "maps",
                TextBytes("\0:ui_atlas\nUI/Swatches/red = 1\nUI/Swatches/green\n\n:other\r\nloose\r\n"
                          "UI/Swatches/red\n\0:extra\nDeep/a/b/c = 2\n/lead\ntrail/\n"s),
                true);
    // First byte 1: the rule's scale, a zero byte, the description; without the zero byte
    // the whole rest is the description at scale 1.
    const std::string description = "a = 0 0 16 16\nUI/b = +1 -2 3 4\nbad line\nc = 1 2 x 4\n=0 0 1 1\nc = 5 6 7 8\n";
    seeds.Write("atlas", "description", TextBytes("\1"s + description), true);
    seeds.Write("atlas", "description-scaled", TextBytes("\1"s + "3/2\0"s + description), true);
    // First byte 2: the list, a zero byte, the description of the atlas it names.
    seeds.Write("atlas", "list-atlases", TextBytes("\2"s + "atlases:\natlas.png\n\natlas\n\0"s + description), true);
    seeds.Write("atlas", "list-files", TextBytes("\2"s + "one\nsub/two\natlas\n"s), true);
}

} // namespace

void WriteTextureSeeds(const SeedWriter& seeds)
{
    WriteRuleSeeds(seeds);
    WriteAtlasSeeds(seeds);
}

} // namespace qrn::fuzz
