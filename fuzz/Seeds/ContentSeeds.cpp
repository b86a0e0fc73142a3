// Seeds and dictionaries taken from the sample content and the catalogue.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Game/Definitions/Catalogue.h"
#include "fuzz/Seeds/Seeds.h"

namespace qrn::fuzz {

namespace {

namespace fs = std::filesystem;

const fs::path& kContent = kSampleContent;

// The source of a catalogue line's file: the scrambled file's is its XML.
fs::path SourceOf(const CatalogueEntry& line)
{
    // A ".dat" name is mapped to the ".xml" beside it, so "a.dat" gives "a.xml". A file with
    // another extension keeps its name.
    fs::path path = kContent / line.file;
    if (path.extension() == ".dat")
        path.replace_extension(".xml");
    return path;
}

// The element that names a definition: an attribute for "@Name", else a child.
std::string Definition(const CatalogueEntry& line, const std::string& name, const std::string& inside)
{
    // The inside text starts within the start tag, so it must hold the '>' that closes it. With
    // the key "@Id" and the inside " Abstract=\"true\">" the result is an element E of the form <E
    // Id="fuzz_base" Abstract="true"></E>.
    const std::string_view key = line.key;
    if (!key.empty() && key.front() == '@') {
        return "<" + std::string(line.element) + " " + std::string(key.substr(1)) + "=\"" + name + "\"" + inside +
               "</" + line.element + ">";
    }
    // The name becomes a child, so it has to go right after the first '>', which ends the start
    // tag. With the key "Id" and the inside "><Template>fuzz_base</Template>" the cut is 0, and
    // the Id child lands between the start tag and the Template child.
    const std::size_t cut = inside.find('>');
    return "<" + std::string(line.element) + inside.substr(0, cut + 1) + "<" + std::string(key) + ">" + name + "</" +
           std::string(key) + ">" + inside.substr(cut + 1) + "</" + line.element + ">";
}

// A small document per line: an abstract template, a definition made from
// it and an override of that one.
std::string SmallDocument(const CatalogueEntry& line)
{
    return "<" + std::string(line.rootElement) + ">" + Definition(line, "fuzz_base", " Abstract=\"true\">") +
           Definition(line, "fuzz_made", "><Template>fuzz_base</Template>") +
           Definition(line, "fuzz_made", " Override=\"true\">") + "</" + line.rootElement + ">";
}

// Writes up to two seeds per catalogue line: the sample file, if there is one, and a small made-up
// document that is there even without a sample file.
void WriteDefinitionSeeds(const SeedWriter& seeds)
{
    const std::span<const CatalogueEntry* const> lines = DefinitionTargetLines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const CatalogueEntry& line = *lines[i];
        // The first byte of a seed is the index of its line in DefinitionTargetLines, so a change
        // in that order changes what older seeds mean. One byte tells 256 lines apart; index 256
        // would become 0 again.
        const auto selector = static_cast<std::uint8_t>(i);
        const fs::path source = SourceOf(line);
        // The sample files all load, so their seeds must be read to the end.
        if (fs::exists(source))
            seeds.Write("definitions", line.className, Prefixed(selector, ReadFileBytes(source)), true);
        // Passed with false, so the target need not accept this document, unlike the sample file's
        // seed.
        seeds.Write("definitions", std::string(line.className) + "-small",
                    Prefixed(selector, TextBytes(SmallDocument(line))), false);
    }
}

void WriteTextSeeds(const SeedWriter& seeds)
{
    seeds.Write("dat", "achievements", ReadFileBytes(kContent / "Definitions" / "achievements.xml"), true);
    seeds.Write("strings", "en", ReadFileBytes(kContent / "Language" / "en.csv"), true);
    // Packs the edge cases of the table into a few lines: a comment, both kinds of line end, a
    // backslash followed by a letter as two characters, an empty line, broken placeholders and a
    // second line for the key "hello".
    seeds.Write("strings", "small",
                TextBytes("# key\ttext\tnote\nhello\tHello %1%, %2%!\tgreeting\r\nescaped\tline\\none\\ttab\n\n"
                          "broken\t%3 %\nhello\tsecond wins not\n"),
                true);
    // The leading 0 marks a declaration file; the stored values are written to the same target
    // with a leading 1.
    for (const char* file : {"settings.xml", "settings_game.xml"})
        seeds.Write("settings", file, Prefixed(0, ReadFileBytes(kContent / "Definitions" / file)), true);
    using namespace std::string_literals;
    // Where a text has two parts, a zero byte parts them. The s suffix keeps what follows that
    // byte, while a string made from a plain literal would end there. The version pairs are 1.2
    // with 1.2, 1.3 with 1.1 and 2.0 with 1.9, and the last text has one part only.
    const std::pair<const char*, std::string> configs[] = {
        {"user-current", "version = 1.2\r\nvolume = 5\r\nname = pilot\r\n\0version = 1.2\nvolume = 7\n"s},
        {"user-older-minor", "version = 1.3\nvolume = 5\nname = pilot\n\0version = 1.1\nvolume = 9\nextra = 1\n"s},
        {"user-older-major", "version = 2.0\nvolume = 5\n\0version = 1.9\nvolume = 9\n"s},
        {"user-only", "version = 1.0\nkey = value = more\n = empty key\nplain line\n"s},
    };
    for (const auto& [name, text] : configs)
        seeds.Write("config", name, TextBytes(text), true);
    // The mapping lines bind no action, so the target counts them as refused.
    seeds.Write("controls", "default_controls.cfg", ReadFileBytes(kContent / "Config" / "default_controls.cfg"), true);
    // Unlike the file above, this one is not required to be accepted.
    seeds.Write("controls", "default_gamepads.cfg", ReadFileBytes(kContent / "Config" / "default_gamepads.cfg"), false);
    // Holds an empty item between two commas, key names in mixed case, one key bound twice on a
    // line, a sensitivity with two values and a line that is commented out.
    seeds.Write("controls", "edges",
                TextBytes("menu_accept = Key.Return, Gamepad.A,, key.space\nmove_left = Gamepad.AnalogueLeftX\n"
                          "Sensitivity:Gamepad.AnalogueLeftY = 0.25, 1\nSensitivity:Gamepad.AnalogueLeftX = 0.25\n"
                          "#menu_cancel = Key.Escape\nfire = KEY.F, key.f\n"),
                true);
    seeds.Write("credits", "en", ReadFileBytes(kContent / "Language" / "credits.en"), true);
    // The values after $c try the number reader: one too large for 64 bits, a negative one, one
    // that is no number and one that is absent. The unknown code $z and a "\r\n" line end come
    // last.
    seeds.Write("credits", "columns",
                TextBytes("$f body_medium $c 3 $a e One\nTwo\nThree\n$c 99999999999999999999 Wide\n$c -4 $a nw Narrow\n"
                          "$c x Kept\n$p desktop $f header_medium Here\n$p console Gone\n$c\n$z 1 Unknown\r\n"),
                true);
    seeds.Write("credits", "missing-font", TextBytes("$f no_such_font Text\n"), false);
}

// One dictionary line per entry, in libFuzzer's quoted form.
void WriteDictionary(const fs::path& path, const std::set<std::string>& entries)
{
    // Binary mode keeps "\n" as one byte on every platform, and trunc drops the dictionary of an
    // earlier run.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The set is sorted and holds no duplicates, so equal entries give an equal file.
    for (const std::string& entry : entries) {
        if (entry.empty())
            continue;
        out << '"';
        for (const unsigned char c : entry) {
            // Printable ASCII is written as it is, except the quote and the backslash, which have
            // a meaning of their own inside the quoted form.
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                out << c;
            } else {
                // Room for a backslash, an x, two hex digits and the terminator: a quote becomes
                // \x22. The loop variable must stay unsigned, since a negative char would be
                // widened and printed with more than two digits.
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
                out << escaped;
            }
        }
        out << "\"\n";
    }
    // A stream that could not be opened stays failed through the loop, so one check at the end is
    // enough. The exception ends the program with exit code 1.
    if (!out)
        throw std::runtime_error("Could not write " + path.string());
}

// Element names as tags, attribute names as the start of an assignment.
void AddXmlNames(pugi::xml_node node, std::set<std::string>& entries)
{
    for (pugi::xml_node child : node.children()) {
        // Text and comments have no tag name to offer, so only elements are taken and walked into.
        if (child.type() != pugi::node_element)
            continue;
        entries.insert("<" + std::string(child.name()) + ">");
        entries.insert("</" + std::string(child.name()) + ">");
        for (pugi::xml_attribute attribute : child.attributes())
            entries.insert(" " + std::string(attribute.name()) + "=\"");
        AddXmlNames(child, entries);
    }
}

void AddXmlFile(const fs::path& path, std::set<std::string>& entries)
{
    pugi::xml_document document;
    // A file that does not load adds nothing and raises no error. WriteDictionaries relies on this
    // when it hands over every regular file of a folder, whatever its extension.
    if (document.load_file(path.c_str()))
        AddXmlNames(document, entries);
}

// Each XML dictionary starts as a copy of this set. The values carry their quotes, so an entry
// replaces a whole attribute value.
const std::set<std::string> kXmlSyntax = {
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
    "<!--",
    "-->",
    "<![CDATA[",
    "]]>",
    "&amp;",
    "&#x41;",
    "&lt;",
    "\"true\"",
    "\"false\"",
    "\"1\"",
    "\"0\"",
    "/>",
};

// Names a save refers to: every loaded definition's, as text and as an
// archive string (one length byte, then the text).
std::set<std::string> DefinitionNames()
{
    std::set<std::string> names;
    for (const DefinitionRegistryEntry& entry : DefinitionTableBase::Registered()) {
        for (const std::shared_ptr<DefinitionBase>& definition : entry.Table->Definitions) {
            const std::string name = definition->Name.str();
            names.insert(name);
            // Only a length below 128 is written as the single byte, so "crate" is also listed as
            // the byte 5 and its text. A longer name is listed as text alone.
            if (name.size() < 0x80)
                names.insert(std::string(1, static_cast<char>(name.size())) + name);
        }
    }
    return names;
}

} // namespace

void WriteContentSeeds(const SeedWriter& seeds)
{
    WriteDefinitionSeeds(seeds);
    WriteTextSeeds(seeds);
}

// The definitions must be loaded before this runs, because DefinitionNames reads the registered
// tables. The program sees to that by calling FuzzEnvironment::Get first. A missing content folder
// makes the directory iterators throw.
void WriteDictionaries(const fs::path& folder)
{
    fs::create_directories(folder);
    std::set<std::string> definitions = kXmlSyntax;
    for (const CatalogueEntry& line : DefinitionCatalogue()) {
        for (const char* name : {line.rootElement, line.element}) {
            definitions.insert("<" + std::string(name) + ">");
            definitions.insert("</" + std::string(name) + ">");
        }
        const std::string_view key = line.key;
        // Follows the same rule as Definition: "@Name" is an attribute and gives the start of its
        // assignment, another key gives a start tag.
        if (!key.empty() && key.front() == '@')
            definitions.insert(" " + std::string(key.substr(1)) + "=\"");
        else
            definitions.insert("<" + std::string(key) + ">");
    }
    for (const char* word : {"<Template>", " Abstract=\"", " Override=\""})
        definitions.insert(word);
    // Looks at the top folder only; subfolders are not entered.
    for (const fs::directory_entry& file : fs::directory_iterator(kContent / "Definitions")) {
        if (file.path().extension() == ".xml")
            AddXmlFile(file.path(), definitions);
    }
    const std::set<std::string> names = DefinitionNames();
    // A copy, so that dat.dict below is written from the set without the names.
    std::set<std::string> withNames = definitions;
    for (const std::string& name : names) {
        // Drops the archive form of names shorter than 32 bytes, whose length byte is a control
        // character that XML text cannot use. The cast keeps names that start with a byte above
        // 0x7F, which a signed char would show as negative.
        if (name.empty() || static_cast<unsigned char>(name.front()) >= 0x20)
            withNames.insert(name);
    }
    WriteDictionary(folder / "definitions.dict", withNames);
    WriteDictionary(folder / "dat.dict", definitions);

    std::set<std::string> settings = kXmlSyntax;
    for (const char* file : {"settings.xml", "settings_game.xml"})
        AddXmlFile(kContent / "Definitions" / file, settings);
    for (const char* word : {"\"int\"", "\"float\"", "\"bool\"", "\"string\"", "\"vec2\"", "\"vec3\"", "\"temporary\"",
                             "\"persistent\"", "\"permanent\"", "\"profile\"", "\"internal\"", "\"public\""})
        settings.insert(word);
    WriteDictionary(folder / "settings.dict", settings);

    std::set<std::string> textureRules = kXmlSyntax;
    AddXmlFile(kContent / "Definitions" / "textures.xml", textureRules);
    // "<Rule" and "<Override" are left open, so that attributes can follow them.
    for (const char* word : {"<Rule", "<Override", " Pattern=\"", " Atlas=\"", " AtlasScale=\"", " TexFilter=\"",
                             " Wrap=\"", " WrapU=\"", " WrapV=\"", " UseVRam=\"", " MT=\"", " VRamPref=\"",
                             " Platform=\"", "\"linear\"", "\"nearest\"", "\"repeat\"", "\"clamp\"", "*\"", "/"})
        textureRules.insert(word);
    WriteDictionary(folder / "texturerules.dict", textureRules);

    for (const char* target : {"save", "records", "progress", "tilemap"})
        WriteDictionary(folder / (std::string(target) + ".dict"), names);

    // The tileset and patch files' own words.
    for (const char* kind : {"tileset", "patchset", "level"}) {
        std::set<std::string> words = kXmlSyntax;
        // Only "tileset" reads the Tilesets folder; "patchset" and "level" both draw on Patchsets.
        // The std::string is needed because == on two char pointers would compare addresses.
        const fs::path source = kContent / (std::string(kind) == "tileset" ? "Tilesets" : "Patchsets");
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(source)) {
            if (file.is_regular_file())
                AddXmlFile(file.path(), words);
        }
        WriteDictionary(folder / (std::string(kind) + ".dict"), words);
    }
    std::set<std::string> encounterWords = kXmlSyntax;
    AddXmlFile(kContent / "Definitions" / "encounters.xml", encounterWords);
    WriteDictionary(folder / "encounter.dict", encounterWords);
}

} // namespace qrn::fuzz
