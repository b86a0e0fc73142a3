// Seeds of the sound bank target: the sample banks as the program reads them (the base bank
// alone, the other after it) and a small bank with every attribute and sample ranges.
#include <cstdint>

#include "fuzz/Seeds/Seeds.h"

namespace qrn::fuzz {

void WriteSoundBankSeeds(const SeedWriter& seeds)
{
    seeds.Write("soundbank", "sounds", Prefixed(0, ReadFileBytes(kSampleContent / "Audio" / "sounds.xml")), true);
    seeds.Write("soundbank", "sounds_ui", Prefixed(1, ReadFileBytes(kSampleContent / "Audio" / "sounds_ui.xml")), true);
    seeds.Write("soundbank", "every-attribute",
                Prefixed(0, TextBytes("<Bank><Groups><G><Name>g</Name><MaxSimultaneousSounds> +3"
                                      "</MaxSimultaneousSounds><SoundsAreInterruptible>t"
                                      "</SoundsAreInterruptible></G></Groups><AudioCues>"
                                      "<C Name=\"one\" Group=\"g\" Volume=\"0.5-1.0\" Pitch=\"1.2-0.8\" Dir=\"d\" "
                                      "File=\"f.ogg\"/>"
                                      "<C Name=\"many\" Group=\"g\" SampleSelectionMethod=\"shuffle\" "
                                      "Volume=\"0.5-1.0\" Dir=\"d\"><S File=\"a\" Volume=\"1.0-0.8\" Pitch=\"2\"/>"
                                      "<S File=\"b\"/><S File=\"c\"/></C>"
                                      "<C Name=\"one\" Group=\"g\" SampleSelectionMethod=\"random\"/>"
                                      "</AudioCues></Bank>")),
                true);
}

} // namespace qrn::fuzz
