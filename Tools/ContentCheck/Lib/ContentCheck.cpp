/*
 * Loads a built bundle's definition tables and content files, collects the names they define, and
 * then reports each use of a name that none of them holds. CheckBundle drives it: a BundleSession
 * points the global file handler and table registry at the bundle, the definition groups are
 * loaded, and a Checker fills its name sets in Load before CheckAll looks anything up in them.
 * Definition tables are checked through ReferenceKinds, while XML files are walked node by node
 * and CheckField picks a rule from each field's name. Sounds, languages, fonts, sprite layouts,
 * character files and the names built into the program have passes of their own. Findings gather
 * in one list in the order they are met, and an exception ends the checks but keeps what was found
 * so far.
 */
#include "Tools/ContentCheck/Lib/ContentCheck.h"

#include <pugixml.hpp>

#include <algorithm>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "Framework/Code/Common/Audio/SoundBank.h"
#include "Framework/Code/Common/Core/DefinitionTable.h"
#include "Framework/Code/Common/Effects/IrcTextureResolver.h"
#include "Framework/Code/Common/Effects/RigidCharacterDefinition.h"
#include "Framework/Code/Common/Graphics/FontInternal.h"
#include "Framework/Code/Common/Graphics/FontSet.h"
#include "Framework/Code/Common/Graphics/FontSetDefinition.h"
#include "Framework/Code/Common/Graphics/SpriteManager.h"
#include "Framework/Code/Common/Graphics/SpriteSet.h"
#include "Framework/Code/Common/Graphics/TextDefinitions.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/TextureSet.h"
#include "Framework/Code/Common/Services/AssetHandler.h"
#include "Framework/Code/Common/Services/DefinitionLoader.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LanguageDefinition.h"
#include "Framework/Code/Common/Services/LocalizationHandler.h"
#include "Framework/Code/Common/Services/Threads.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "Game/Definitions/Base/EffectDefinition.h"
#include "Game/Definitions/Battle/AnimationDefinition.h"
#include "Game/Definitions/Battle/MaterialDefinition.h"
#include "Game/Definitions/Catalogue.h"
#include "Game/Definitions/Mission/EncounterDefinition.h"
#include "Game/Definitions/Mission/WorldTextDefinition.h"
#include "Game/Persistence/AchievementDefinition.h"
#include "Tools/ContentCheck/Lib/ReferenceKinds.h"

namespace qrn::contentcheck {
namespace {

using Names = std::unordered_set<std::string>;

// What kind of bundle file is walked: definition files name other definitions through the loaded
// tables (ReferenceKinds), the others through their fields here.
enum class FileKind
{
    // CheckField stops early for this kind: its last rules, for names held in definition tables,
    // are left to CheckDefinitionReferences.
    Definitions,
    Level,
    Tileset,
    // Textures are looked for beside the file first, and fields ending in "Effect" are not taken
    // as Effect definitions.
    Particles,
    SpaceMap,
};

bool Exists(const std::string& path)
{
    return FileHandler::FileExists(FileHandler::ContentRoot, path);
}

// Keeps the closing slash, so a file name can be appended directly: "Effects/fire/a.pe" gives
// "Effects/fire/". A path without a slash gives an empty string, which still joins correctly.
std::string FolderOf(const std::string& file)
{
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

// The content paths below `folder` whose names match `pattern`, in its subfolders too when `deep`.
std::vector<std::string> List(const std::string& folder, const char* pattern, bool deep = false)
{
    std::vector<std::string> files;
    // The last argument is the depth: 1 stays in the folder itself, 0 goes down into its
    // subfolders too.
    FileHandler::ListFiles(FileHandler::ContentRoot, files, folder, pattern, deep ? 0 : 1);
    return files;
}

// False for a missing, empty or malformed file alike. load_buffer parses a copy of the bytes, so
// the document stays valid after the local buffer is released.
bool ReadXml(const std::string& file, pugi::xml_document& document)
{
    SharedBytes bytes;
    const std::size_t size = FileHandler::ReadFile(file, bytes, FileHandler::ContentRoot, false);
    return size > 0 && document.load_buffer(bytes.get(), size);
}

// The text of a node without element children, or empty.
std::string OwnText(pugi::xml_node node)
{
    // One element child is enough to make the node a container. Visit relies on this to tell a
    // field, whose text it checks, from a node it must descend into.
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element)
            return {};
    return node.text().get();
}

class Checker
{
public:
    // Public because CheckBundle adds a load error to it and returns it.
    std::vector<UnresolvedName> found;

    // Must run before CheckAll, whose rules would otherwise find the sets empty and report nearly
    // every name. The definition tables have to be loaded even earlier, since the languages and
    // fonts are read from them.
    void Load()
    {
        LoadCues();
        LoadLanguages();
        LoadFonts();
        LoadTextItems();
        LoadParticleEffects();
        LoadAtlasMap();
        LoadSpriteSets();
        LoadPatches();
    }

    // The passes only read what Load gathered, apart from the tile cache that TilesOf fills, so
    // their order decides just the order of the findings.
    void CheckAll()
    {
        CheckDefinitionReferences();
        for (const std::string& file : List("Definitions", "*.xml"))
            Walk(file, FileKind::Definitions);
        for (const std::string& file : List("Patchsets", "*.le", true))
            Walk(file, FileKind::Level);
        for (const std::string& file : List("Tilesets", "*.xml"))
            Walk(file, FileKind::Tileset);
        for (const std::string& file : List("Effects", "*.pe", true))
            Walk(file, FileKind::Particles);
        for (const std::string& file : List("SpaceMaps", "*.ge"))
            Walk(file, FileKind::SpaceMap);
        CheckSoundFiles();
        CheckLanguagesAgree();
        CheckFontFiles();
        CheckLayoutLabels();
        CheckCharacterPictures();
        CheckProgramNames();
    }

private:
    // The folder is kept without a closing slash; the later passes add "/spriteset.dat" to it to
    // name the file in a report.
    struct SpriteSetRecord
    {
        std::string folder;
        std::shared_ptr<SpriteSet> set;
    };

    Names cues_;
    SoundBanks banks_;
    std::vector<std::string> bankFiles_;
    // Filled together with keyFile_, so a key found here has a file there as well.
    std::map<std::string, Names> languageKeys_;                         // language -> keys
    std::map<std::string, std::map<std::string, std::string>> keyFile_; // language -> key -> file
    Names fonts_;
    Names textItems_;
    Names particleEffects_;
    // Atlas entry names without ".png" and without a base folder, the form TextureResolves
    // compares with.
    Names atlasEntries_;
    Names spriteNames_;
    Names patches_; // the areas of every level file
    std::vector<SpriteSetRecord> spriteSets_;
    // A cache by tileset path, filled by TilesOf the first time a tile layer names the tileset.
    std::map<std::string, Names> tilesetTiles_;
    // Created in LoadSpriteSets and kept as long as the checker, so it still exists when later
    // passes go through the sets read with it.
    std::unique_ptr<AssetHandler> assets_;

    void Report(std::string file, std::string element, std::string kind, std::string name)
    {
        found.push_back({std::move(file), std::move(element), std::move(kind), std::move(name)});
    }

    void LoadCues()
    {
        // The main bank goes in first and ListFiles adds the others behind it. All banks load into
        // the one banks_, so a cue may be defined in any of them.
        bankFiles_ = {"Audio/sounds.xml"};
        FileHandler::ListFiles(FileHandler::ContentRoot, bankFiles_, "Audio", "sounds_*.xml", 1);
        for (const std::string& bank : bankFiles_)
            LoadSoundBank(bank, banks_);
        for (const AudioCue& cue : banks_.cues)
            cues_.insert(cue.name.c_str());
    }

    // Gathers the keys of each language in the table from its main file and its additions: for a
    // language "en" these are Language/en.csv and then each Language/en_*.csv.
    void LoadLanguages()
    {
        for (std::size_t i = 0; i < LanguageDefinition::Table().size(); ++i) {
            const std::string language = LanguageDefinition::Table().At(i).File;
            std::vector<std::string> files{"Language/" + language + ".csv"};
            FileHandler::ListFiles(FileHandler::ContentRoot, files, "Language", (language + "_*.csv").c_str(), 1);
            // Makes the entry even when no line can be read. A language whose files are missing
            // thus stays in the map with no keys, and every key used is reported for it.
            Names& keys = languageKeys_[language];
            for (const std::string& file : files) {
                std::vector<std::string> lines;
                FileHandler::ReadLines(file, lines, FileHandler::ContentRoot, false);
                std::string key;
                std::string text;
                for (const std::string& line : lines) {
                    if (!LocalizationHandler::ParseLine(line, key, text))
                        continue;
                    keys.insert(key);
                    // emplace keeps the first file when a key occurs in several, so reports name
                    // the main file before an addition.
                    keyFile_[language].emplace(key, file);
                }
            }
        }
    }

    // The names of all font sets go into one set: a font passes when any set matches it, whichever
    // language uses that set.
    void LoadFonts()
    {
        const DefinitionTable<FontSetDefinition>& sets = FontSetDefinition::Table();
        for (std::size_t i = 0; i < sets.size(); ++i)
            for (const FontSetDefinition::FontMatch& match : sets.At(i).fontMatches)
                fonts_.insert(match.name.c_str());
    }

    // The pictures that text draws inline through an "{image <name>}" tag.
    void LoadTextItems()
    {
        // Without a readable file the set stays empty, and a bundle's Icon is then reported as
        // unresolved.
        pugi::xml_document document;
        if (!ReadXml("Definitions/textitems.xml", document))
            return;
        for (pugi::xml_node item : document.document_element().children("TextItem"))
            textItems_.insert(item.child_value("Name"));
    }

    // A file that cannot be read is passed over silently here, because Walk reads the same files
    // again and reports it.
    void LoadParticleEffects()
    {
        for (const std::string& file : List("Effects", "*.pe", true)) {
            pugi::xml_document document;
            if (!ReadXml(file, document))
                continue;
            for (pugi::xml_node effect : document.document_element().children("ParticleEffect"))
                particleEffects_.insert(effect.child_value("Name"));
        }
    }

    // The global atlases' entries: "<texture> = x y w h" lines under ":<atlas>" headers.
    void LoadAtlasMap()
    {
        std::vector<std::string> lines;
        FileHandler::ReadLines("Atlases/atlases.map", lines, FileHandler::ContentRoot, false);
        for (const std::string& line : lines) {
            // Takes the text before the first " = ", spaces included: "ui/button = 0 0 64 32"
            // gives "ui/button". Headers, empty lines and lines without that separator add
            // nothing.
            const std::size_t equals = line.find(" = ");
            if (!line.empty() && line[0] != ':' && equals != std::string::npos)
                atlasEntries_.insert(line.substr(0, equals));
        }
    }

    // Reads every sprite set in the bundle. The sprite names are merged for the Icon and Sprite
    // rules, while the sets themselves are kept for CheckFontFiles and CheckLayoutLabels.
    void LoadSpriteSets()
    {
        RecordMainThread();
        assets_ = std::make_unique<AssetHandler>(std::make_unique<TextureHandler>());
        for (const std::string& file : List("", "spriteset.dat", true)) {
            // Cuts the closing slash: "UI/hud/spriteset.dat" gives "UI/hud". For a file at the
            // content root the length wraps to the largest value, and substr of the empty string
            // is still empty.
            const std::string folder = FolderOf(file).substr(0, FolderOf(file).size() - 1);
            std::shared_ptr<SpriteSet> set = SpriteManager::ReadSpriteSet(folder, *assets_);
            // Reported here because no later pass reads these files again; its sprites are then
            // missing from spriteNames_, so uses of them may be reported too.
            if (set == nullptr) {
                Report(file, "sprite set '" + folder + "'", "sprite set file (readable)", folder);
                continue;
            }
            for (const SpriteDefinition& definition : set->definitions)
                spriteNames_.insert(definition.name);
            spriteSets_.push_back({folder, std::move(set)});
        }
    }

    // The areas of all levels share one set, so a SpecificPatch passes when any level has it, not
    // only the level named beside it. Unreadable files are left for Walk to report.
    void LoadPatches()
    {
        for (const std::string& file : List("Patchsets", "*.le", true)) {
            pugi::xml_document document;
            if (!ReadXml(file, document))
                continue;
            for (pugi::xml_node area : document.document_element().child("Areas").children("Area"))
                patches_.insert(area.child_value("Name"));
        }
    }

    // The returned reference stays valid as more tilesets are added, since a std::map does not
    // move its entries.
    const Names& TilesOf(const std::string& tileset)
    {
        auto it = tilesetTiles_.find(tileset);
        if (it != tilesetTiles_.end())
            return it->second;
        // The entry is made before the file is read, so an unreadable tileset is cached as empty
        // and is not tried again; each tile mapped from it is then reported.
        Names& tiles = tilesetTiles_[tileset];
        pugi::xml_document document;
        if (ReadXml(tileset, document))
            for (pugi::xml_node tile : document.document_element().child("Tiles").children("Tile"))
                tiles.insert(tile.attribute("Name").value());
        return tiles;
    }

    // Each kind lists its uses and says itself whether a name resolves. The report is built from
    // the kind's source, user, field and target, in the same shape as those of the file walk.
    void CheckDefinitionReferences()
    {
        for (const ReferenceKind& kind : ReferenceKinds()) {
            std::vector<NameUse> uses;
            kind.Uses(uses);
            for (const NameUse& use : uses)
                if (!use.Name.empty() && !kind.Resolves(use.Name))
                    Report(kind.File, kind.Source + " '" + use.User + "'", kind.Field + " (" + kind.Target + ")",
                           use.Name);
        }
    }

    // A string key must be in every language's tables.
    void CheckKey(const std::string& file, const std::string& owner, const std::string& field, const std::string& key)
    {
        // One finding for each language that lacks the key: missing from two of five languages, it
        // is reported twice. With no languages loaded nothing is reported.
        for (const auto& [language, keys] : languageKeys_)
            if (!keys.contains(key))
                Report(file, owner, field + " (string key of language '" + language + "')", key);
    }

    // Whether the registered table of `element` entries holds `name`.
    static bool TableHolds(std::string_view element, const std::string& name)
    {
        // Goes on after a table with the right element that lacks the name, so several tables may
        // share one element.
        for (const DefinitionRegistryEntry& entry : DefinitionTableBase::Registered())
            if (entry.Table->Element == element && entry.Table->Contains(name))
                return true;
        return false;
    }

    // A LootName does not say what sort of item it is, so it passes when any one of these five
    // tables holds it.
    static bool IsItem(const std::string& name)
    {
        for (const char* element : {"Loot", "Weapon", "Utility", "Treasure", "Hat"})
            if (TableHolds(element, name))
                return true;
        return false;
    }

    // Tries three places in turn. With base "Icons/" and name "sword.png" these are the file
    // "Icons/sword.png", the file "sword.png" and the atlas entry "sword". The extension is
    // stripped first so that names with and without it behave the same.
    bool TextureResolves(const std::string& base, const std::string& name) const
    {
        // Level files may separate folders with backslashes; the texture handler takes both.
        std::string key(TextureHandler::StripPngExtension(name));
        std::replace(key.begin(), key.end(), '\\', '/');
        return Exists(base + key + ".png") || Exists(key + ".png") || atlasEntries_.contains(key);
    }

    // The rules by field name; the first that matches decides. False when no rule names a kind.
    bool CheckField(const std::string& file, FileKind kind, const std::string& owner, const std::string& field,
                    const std::string& value)
    {
        // regex_match needs the whole field name to fit, so "Text" and "TitleTextId" are string
        // keys but "TextColor" is not. Being static, the patterns are compiled once rather than
        // for each field.
        static const std::regex key(R"((Locked)?Localized\w*Id|\w*(Text|String)Id|HeaderId|DescriptionId|)"
                                    R"(IntroPopupTitle|IntroPopupText|KillBannerText|Text|Title|Header)");
        static const std::regex texture(R"(Texture|\w+Texture|FlagImage|Image|AssetName)");
        // Returns true even after reporting: the result says that a rule covered the field, not
        // that the name was found.
        const auto check = [&](bool resolves, const std::string& what) {
            if (!resolves)
                Report(file, owner, field + " (" + what + ")", value);
            return true;
        };
        // Covers "Sound" itself and longer names such as "FireSound".
        if (field.ends_with("Sound"))
            return check(cues_.contains(value), "sound cue of Audio/sounds*.xml");
        if (std::regex_match(field, key)) {
            CheckKey(file, owner, field, value);
            return true;
        }
        if (std::regex_match(field, texture)) {
            // A particle file's pictures are looked for in its own folder first, then from the
            // content root and in the atlases like any other.
            const std::string base = kind == FileKind::Particles ? FolderOf(file) : std::string();
            return check(TextureResolves(base, value), "texture: picture file or atlas entry");
        }
        // Only tilesets use File for a picture; in other files the field falls through the
        // remaining rules.
        if (field == "File" && kind == FileKind::Tileset)
            return check(TextureResolves("Tiles/", value), "tile picture below Tiles/");
        // A bundle's mark is drawn inline in titles and item names, through an image tag.
        if (field == "Icon" && file == "Definitions/bundle.xml")
            return check(textItems_.contains(value), "icon: text item of Definitions/textitems.xml");
        // Must stay after the bundle.xml rule, which would otherwise never be reached and whose
        // icons are text items rather than pictures or sprites.
        if (field == "Icon")
            return check(TextureResolves("Icons/", value) || spriteNames_.contains(value), "icon: picture or sprite");
        if (field == "SpriteSet")
            return check(Exists(value + "/spriteset.dat"), "sprite set folder");
        // The space map draws its nodes from textures of its own: nothing reads a space character's
        // Sprite.
        if (field == "Sprite" && file != "Definitions/space_characters.xml")
            return check(spriteNames_.contains(value), "sprite of a sprite set");
        if (field == "Font")
            return check(fonts_.contains(value), "font of Definitions/fontsets.xml");
        // Takes the path both with and without its ".irc" extension.
        if (field == "RigidCharacter" || field == "Character")
            return check(Exists(value) || Exists(value + ".irc"), "character file");
        if (field == "SpecificPatchset")
            return check(Exists("Patchsets/" + value + ".le"), "level file Patchsets/<name>.le");
        // The folder must hold at least one level directly; levels in its subfolders do not count.
        if (field == "PatchsetGroup")
            return check(!List("Patchsets/" + value, "*.le").empty(), "level folder below Patchsets/");
        if (field == "SpecificPatch")
            return check(patches_.contains(value), "patch (Area) of Patchsets/*.le");
        if (field == "Music" || field == "Tension" || field == "Combat")
            return check(Exists("Audio/Music/" + value + ".ogg") || Exists("Audio/Music/" + value + ".wav"),
                         "music track below Audio/Music");
        // Has to come before the general "Effect" suffix rule below, which this field name also
        // fits and which would look it up in the wrong table.
        if (field == "ParticleEffect")
            return check(particleEffects_.contains(value), "particle effect of Effects/*.pe");
        // The rules above serve all kinds of file. Those below would repeat, for definition files,
        // the lookups CheckDefinitionReferences makes through the loaded tables.
        if (kind == FileKind::Definitions)
            return false;
        // Names the definition tables hold, used by the files outside them.
        if (field == "Tileset")
            return check(Exists(value), "tileset file");
        if (field == "FringeSet")
            return check(!List("Tiles/" + value, "*.png").empty(), "tile fringe folder below Tiles/");
        if (field == "Material")
            return check(TableOf<MaterialDefinition>().Contains(value), "Material definitions");
        if (field == "Encounter")
            return check(TableOf<EncounterDefinition>().Contains(value), "Encounter definitions");
        // A suffix test, so "Animation" and any longer field ending in it share the rule; the
        // Effect rule works the same way.
        if (field.ends_with("Animation"))
            return check(TableOf<AnimationDefinition>().Contains(value), "Animation definitions");
        if (field.ends_with("Effect") && kind != FileKind::Particles)
            return check(TableOf<EffectDefinition>().Contains(value), "Effect definitions");
        // A placed entity's properties.
        if (field == "Environment")
            return check(TableHolds("Environment", value), "Environment definitions");
        if (field == "Room")
            return check(TableHolds("RoomTemplate", value), "RoomTemplate definitions");
        if (field == "Weapon")
            return check(TableHolds("Weapon", value), "Weapon definitions");
        if (field == "LootName")
            return check(IsItem(value), "items");
        if (field == "WorldTextDefinition")
            return check(TableOf<WorldTextDefinition>().Contains(value), "WorldText definitions");
        return false;
    }

    // The one place where an unreadable file of the walked kinds is reported; the loaders that
    // read some of them earlier just skip it.
    void Walk(const std::string& file, FileKind kind)
    {
        pugi::xml_document document;
        if (!ReadXml(file, document)) {
            Report(file, "the file", "load error (not readable XML)", file);
            return;
        }
        Visit(file, kind, document.document_element(), document.document_element().name());
    }

    // Checks a node's attributes and its text fields, and calls itself for children that hold
    // elements. The owner is passed by value: a named node replaces it for itself and its
    // children, a nameless one keeps its parent's, so a finding names the nearest named entry.
    void Visit(const std::string& file, FileKind kind, pugi::xml_node node, std::string owner)
    {
        const std::string tag = node.name();
        const pugi::xml_node nameChild = node.child("Name");
        const pugi::xml_node valueChild = node.child("Value");
        // A <Property>/<Parameter> pair: the Name is the field.
        if (nameChild && valueChild) {
            // For example, a Name of "Room" with a Value of "bridge" is checked as field Room with
            // the value "bridge". Without this step the pair would look like an entry called
            // "Room".
            CheckField(file, kind, owner, nameChild.child_value(), OwnText(valueChild));
            // Only elements after the Value are visited, so neither half of the pair is checked a
            // second time.
            for (pugi::xml_node child = valueChild.next_sibling(); child; child = child.next_sibling())
                if (child.type() == pugi::node_element)
                    Visit(file, kind, child, owner);
            return;
        }
        // The attribute wins over a Name child, and the first child's text is the last resort for
        // direct children of the root.
        std::string name = node.attribute("Name").value();
        if (name.empty() && nameChild)
            name = OwnText(nameChild);
        // An entry of a table keyed by another field (a language by its File) goes by its first.
        if (name.empty() && node.parent().parent().type() == pugi::node_document)
            name = OwnText(node.first_child());
        if (!name.empty())
            owner = tag + " '" + name + "'";
        // Name is the entry's identity, not a reference, and an empty attribute counts as not set.
        for (pugi::xml_attribute attribute : node.attributes()) {
            const std::string_view field = attribute.name();
            if (field == "Name" || *attribute.value() == '\0')
                continue;
            // A character named by its asset name, a picture otherwise.
            if (field == "AssetName" && tag == "RigidCharacter")
                CheckField(file, kind, owner, tag, attribute.value());
            else
                CheckField(file, kind, owner, attribute.name(), attribute.value());
        }
        // A tile layer's mappings name tiles of its tileset.
        const std::string tileset = node.child_value("Tileset");
        // Both children are needed: a node that names a tileset but has no mappings is covered by
        // the Tileset rule alone.
        if (!tileset.empty() && node.child("TileMappings")) {
            const Names& tiles = TilesOf(tileset);
            for (pugi::xml_node mapping : node.child("TileMappings").children("Mapping")) {
                const std::string tile = mapping.attribute("Name").value();
                if (!tile.empty() && !tiles.contains(tile))
                    Report(file, owner, "Mapping (tile of " + tileset + ")", tile);
            }
        }
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            // A field with text of its own, perhaps with attributes of its own too.
            const std::string text = OwnText(child);
            // Empty for a container and for an element without text. Both are visited, which is
            // how the attributes of a textless element get checked.
            if (text.empty()) {
                Visit(file, kind, child, owner);
                continue;
            }
            // An asset set's folder entry loads every file below the folder.
            if (child.attribute("Folder").as_bool()) {
                if (List(text, "*", true).empty())
                    Report(file, owner, std::string(child.name()) + " (asset folder with files)", text);
                continue;
            }
            if (std::string_view(child.name()) != "Name")
                CheckField(file, kind, owner, child.name(), text);
            // A field with text is not visited itself, so its attributes have to be checked here,
            // under the parent's owner.
            for (pugi::xml_attribute attribute : child.attributes())
                if (*attribute.value() != '\0')
                    CheckField(file, kind, owner, attribute.name(), attribute.value());
        }
    }

    // A sample may be written with or without its extension: "hit" passes as "hit", "hit.wav" or
    // "hit.ogg". The banks are merged by now, so the report gives the file pattern instead of one
    // bank.
    void CheckSoundFiles()
    {
        for (const AudioCue& cue : banks_.cues)
            for (const AudioSample& sample : cue.samples) {
                const std::string path = "Audio/Sounds/" + sample.file;
                if (!Exists(path) && !Exists(path + ".wav") && !Exists(path + ".ogg"))
                    Report("Audio/sounds*.xml", std::string("Cue '") + cue.name.c_str() + "'",
                           "sample file below Audio/Sounds", sample.file);
            }
    }

    // What one language translates, every other does.
    void CheckLanguagesAgree()
    {
        // Goes through every ordered pair; a language paired with itself finds nothing. A key that
        // two languages have and a third lacks is reported twice, once from each table that has
        // it.
        for (const auto& [language, keys] : languageKeys_)
            for (const auto& [other, otherKeys] : languageKeys_)
                for (const std::string& key : otherKeys)
                    if (!keys.contains(key))
                        Report(keyFile_[other][key], "the table of '" + other + "'",
                               "string key of language '" + language + "'", key);
    }

    // Checks the two kinds of file behind drawn names: the font file of every font match, and the
    // atlas entry of every sprite.
    void CheckFontFiles()
    {
        const DefinitionTable<FontSetDefinition>& sets = FontSetDefinition::Table();
        for (std::size_t i = 0; i < sets.size(); ++i)
            for (const FontSetDefinition::FontMatch& match : sets.At(i).fontMatches)
                if (!Exists(FontFilePath(FontFileKey(match.file.c_str()))))
                    Report("Definitions/fontsets.xml", std::string("FontSet '") + sets.At(i).Name.c_str() + "'",
                           "font file below Fonts/", match.file.c_str());
        for (const SpriteSetRecord& record : spriteSets_)
            for (const SpriteDefinition& definition : record.set->definitions) {
                // Only receives the result of Find. Sprites without a texture name and sets
                // without atlases have nothing to look up and pass.
                Texture texture;
                if (!definition.textureName.empty() && record.set->atlases != nullptr &&
                    !TextureSet::Find(*record.set->atlases, definition.textureName, texture))
                    Report(record.folder + "/spriteset.dat", "sprite '" + definition.name + "'",
                           "atlas entry of the set's atlases", definition.textureName);
            }
    }

    // The labels of the sprite sets' layouts: an element named "<type>_<name>__text$<key>__font$<font>"
    // shows that string key in that font, or in the font of its "settings$" text settings.
    void CheckLayoutLabels()
    {
        MenuItemDescription description;
        for (const SpriteSetRecord& record : spriteSets_) {
            const std::string file = record.folder + "/spriteset.dat";
            // One set per file: an instance name that occurs many times in a layout is checked
            // once, but again in another sprite set.
            std::set<std::string> seen;
            for (const SpriteElement& element : record.set->elements) {
                if (!seen.insert(element.instanceName).second)
                    continue;
                // The description is reused for all elements, so the attributes of the previous
                // one must be cleared before the next name is parsed.
                description.Clear();
                // A name that does not follow the pattern carries no label and is passed over
                // without a report.
                if (!description.Parse(element.instanceName))
                    continue;
                const std::string owner = "layout element '" + element.instanceName + "'";
                // An attribute that is absent reads as empty.
                // "button_ok__text$confirm__font$title" gives the key "confirm", checked in every
                // language, and the font "title"; with no settings the last test does nothing.
                if (const std::string key = description.GetAttribute("text"); !key.empty())
                    CheckKey(file, owner, "text", key);
                if (const std::string font = description.GetAttribute("font"); !font.empty() && !fonts_.contains(font))
                    Report(file, owner, "font (font of Definitions/fontsets.xml)", font);
                if (const std::string settings = description.GetAttribute("settings");
                    !settings.empty() && TextSettingsDefinition::Find(settings) == nullptr)
                    Report(file, owner, "settings (TextSettings definitions)", settings);
            }
        }
    }

    // The pictures a character file's quads use, found beside the file as the program finds them.
    void CheckCharacterPictures()
    {
        // Stands in for the texture resolver: the reader asks it for each picture, and it notes
        // the path and hands back an empty texture, so no picture has to be loaded.
        class Recorder : public NullIrcTextureResolver
        {
        public:
            std::vector<std::string> paths;
            Texture GetTexture(const std::string& path) override
            {
                paths.push_back(path);
                return {};
            }
        };
        for (const std::string& file : List("", "*.irc", true)) {
            SharedBytes bytes;
            const std::size_t size = FileHandler::ReadFile(file, bytes, FileHandler::ContentRoot, false);
            Recorder recorder;
            RigidCharacterDefinition character;
            // A broken character file ends only its own check. The paths recorded before the
            // exception are dropped, and the loop goes on with the next file.
            try {
                character.Read(file, reinterpret_cast<const std::uint8_t*>(bytes.get()), size, recorder);
            } catch (const std::exception& error) {
                Report(file, "the file", "character file (readable): " + std::string(error.what()), file);
                continue;
            }
            for (const std::string& path : recorder.paths)
                if (!TextureResolves("", path))
                    Report(file, "the character", "picture beside the character file", path);
        }
    }

    // These names stand in code, not in a bundle file, so the reports give "the program" in place
    // of a path.
    void CheckProgramNames()
    {
        for (const std::string& cue : ProgramCues())
            if (!cues_.contains(cue))
                Report("the program", "the code", "sound cue of Audio/sounds*.xml", cue);
        for (const std::string& text : ProgramWorldTexts())
            if (!TableOf<WorldTextDefinition>().Contains(text))
                Report("the program", "the code", "world text of Definitions/worldtexts.xml", text);
    }
};

// Loads and checks; the registry and the file handler are the caller's again afterwards.
struct BundleSession
{
    // The file handler gets its root first. The registry is emptied before the two registering
    // calls, so tables from an earlier use do not mix with this bundle's, and clearing it later
    // would throw away the new ones.
    explicit BundleSession(const std::string& bundle)
    {
        FileHandler::Initialize(bundle);
        DefinitionTableBase::ResetRegistry();
        BindPersistenceTables();
        RegisterDefinitionCatalogue();
    }
    ~BundleSession()
    {
        DefinitionTableBase::ResetRegistry();
        FileHandler::Shutdown();
    }
    // A copy would reset the registry and shut the file handler down a second time when destroyed.
    BundleSession(const BundleSession&) = delete;
    BundleSession& operator=(const BundleSession&) = delete;
};

} // namespace

// Joins the parts into one line, such as: Definitions/weapons.xml: Weapon 'Laser': FireSound
// (sound cue of Audio/sounds*.xml) 'zap' is not found.
std::string Describe(const UnresolvedName& unresolved)
{
    return unresolved.File + ": " + unresolved.Element + ": " + unresolved.Kind + " '" + unresolved.Name +
           "' is not found";
}

std::vector<UnresolvedName> CheckBundle(const std::string& bundle)
{
    // Declared before the checker and so destroyed after it: the checker's sprite sets and asset
    // handler are released while the file handler still runs. It stands outside the try, so an
    // exception from its constructor reaches the caller.
    BundleSession session(bundle);
    Checker checker;
    try {
        // Loads groups 0 to 3 in rising order, and all of them before Load, which reads the
        // language and font tables.
        for (int group = 0; group <= 3; ++group)
            DefinitionLoader::LoadRegistered(group);
        checker.Load();
        checker.CheckAll();
    } catch (const std::exception& error) {
        // Becomes one more finding behind those already made, so a bundle that fails to load is
        // never returned as an empty, clean result. The passes after the failure have not run.
        checker.found.push_back({bundle, "the bundle", "load error", error.what()});
    }
    return checker.found;
}

// Cue names used from code, kept by hand: the check knows only what is listed, so a cue newly
// played by the program must be added here to be covered. The list is built on the first call and
// shared by reference afterwards.
const std::vector<std::string>& ProgramCues()
{
    static const std::vector<std::string> cues{"interaction_fail",
                                               "time_slow",
                                               "show_disable_shoot_icon",
                                               "evade_01",
                                               "action_select",
                                               "docking_impact",
                                               "generator_destroyed",
                                               "self_destruct",
                                               "tip_text",
                                               "docking_ambience",
                                               "undocking_ambience",
                                               "objective_complete",
                                               "cover_popup_activated",
                                               "cover_popup_deactivated",
                                               "crit_hit",
                                               "show_tutorial_highlight",
                                               "evac_undock",
                                               "docking_ambience_small",
                                               "undocking_ambience_small",
                                               "menu_ok",
                                               "menu_cancel",
                                               "ability_cooldown_complete",
                                               "mission_summary_show",
                                               "gain_level",
                                               "menu_select",
                                               "unlock_ability",
                                               "open_bag",
                                               "info_open",
                                               "info_next",
                                               "info_close",
                                               "sell_item",
                                               "gain_experience",
                                               "ship_move",
                                               "show_pointer"};
    return cues;
}

// The same kind of hand-kept list for world texts, looked up in the WorldText table instead of the
// sound banks.
const std::vector<std::string>& ProgramWorldTexts()
{
    static const std::vector<std::string> texts{
        "modifier_positive", "actor_name", "interact_failed", "action_performed",   "speak_important",
        "flanked",           "speak_bark", "damage_actor",    "damage_actor_bonus", "damage_none"};
    return texts;
}

} // namespace qrn::contentcheck
