// The atlas part of the TextureHandler: the atlas map, atlas descriptions, atlas lists
// and folder sets.
#include "Framework/Code/Common/Graphics/TextureHandler.h"

#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/Path.h"
#include "Framework/Code/Common/Core/StringRef.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "Framework/Code/Common/Services/LogHandler.h"

#include <cmath>

namespace qrn {

namespace {

constexpr const char* kAtlasFolder = "Atlases/";
constexpr const char* kAtlasMapFile = "atlases.map";
constexpr uint32_t kReservedFolders = 256;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// One description line: "name = x y w h". False when the line lacks the "=" or one of
// the four integers, or the name holds a zero byte (the cache keys names as C texts).
bool ParseDescriptionLine(const std::string& line, std::string& name, int32_t (&numbers)[4])
{
    // The first "=" ends the name. One at position 0 is refused, because equals - 1 below would
    // wrap around and take the whole line as the name.
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0)
        return false;
    size_t pos = equals;
    for (int32_t& number : numbers) {
        // Each round leaves the current word and then the blanks after it. In "icon = 1 2 3 4" the
        // first round steps over "=" and stops at "1", the next steps over "1" and stops at "2".
        // Whatever follows the fourth number is ignored.
        while (pos < line.size() && !IsBlank(line[pos]))
            ++pos;
        while (pos < line.size() && IsBlank(line[pos]))
            ++pos;
        size_t digit = pos;
        if (digit < line.size() && (line[digit] == '-' || line[digit] == '+'))
            ++digit;
        if (digit >= line.size() || line[digit] < '0' || line[digit] > '9')
            return false;
        number = ParseInt(line.c_str() + pos);
    }
    // The blank of " =" is not part of the name.
    name = line.substr(0, equals - 1);
    return name.find('\0') == std::string::npos;
}

// "atlas0.png" is "atlas0"; a dot inside a folder name is not an extension.
std::string CutListedExtension(const std::string& line)
{
    // Whichever of the three comes last decides: "v1.2/atlas0" ends on the slash and stays whole.
    const size_t last = line.find_last_of("./\\");
    if (last != std::string::npos && line[last] == '.')
        return line.substr(0, last);
    return line;
}

} // namespace

// Reads the map files into two indexes: picture name to atlas, and folder to the names below it.
// The names in the folder index are views into mapFileBuffers_, so those texts must stay unchanged
// for as long as the indexes are used.
void TextureHandler::ScanTextureFiles()
{
    folderIndex_.reserve(kReservedFolders);
    const std::string base = std::string(kAtlasFolder) + kAtlasMapFile;
    std::vector<std::string> files{base};
    const std::string pattern = GetFileStem(kAtlasMapFile).str() + "_*." + GetFileExtension(kAtlasMapFile).str();
    FileHandler::ListFiles(FileHandler::ContentRoot, files, "Atlases", pattern.c_str(), 1);
    // Sized once before any view is taken: a vector that grew would move its strings, and a short
    // string keeps its characters inside itself, so views into it would dangle.
    mapFileBuffers_.assign(files.size(), std::string());
    size_t total = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SharedBytes bytes;
        const size_t size = FileHandler::ReadFile(files[i], bytes, FileHandler::ContentRoot, true);
        mapFileBuffers_[i].assign(reinterpret_cast<const char*>(bytes.get()), size);
        const std::string& text = mapFileBuffers_[i];
        const std::vector<const_string_range> lines =
            SplitLines(const_string_range(text.data(), static_cast<uint32_t>(text.size())));
        // A running total over the files. It counts blank and ":" lines too, so it may reserve
        // more room than the names need.
        total += lines.size();
        if (total > atlasIndex_.size())
            atlasIndex_.reserve(static_cast<uint32_t>(total));
        std::string_view atlas;
        for (const const_string_range& range : lines) {
            const std::string_view line = range.view();
            if (line.empty())
                continue;
            // A ":" line gives the atlas for the names after it, up to the next such line. The
            // atlas starts empty for each file, so it doesn't carry over from the file before.
            if (line[0] == ':') {
                atlas = line.substr(1);
                continue;
            }
            const size_t equals = line.find(" = ");
            const std::string_view name = equals == std::string_view::npos ? line : line.substr(0, equals);
            // A name listed again takes the later atlas, so the order of files matters. The folder
            // index gets the name a second time, which LoadFolder absorbs by writing the same key
            // twice.
            atlasIndex_[name] = atlas;
            // "ui/icons/a.png" is filed under "ui/icons" and then under "ui", so a folder also
            // lists what its subfolders hold. A slash at position 0 ends the loop, because slash -
            // 1 would wrap and start the search from the end again.
            for (size_t slash = name.rfind('/'); slash != std::string_view::npos;
                 slash = slash == 0 ? std::string_view::npos : name.rfind('/', slash - 1))
                folderIndex_[name.substr(0, slash)].push_back(name);
        }
    }
}

bool TextureHandler::FindAtlasName(std::string_view name, std::string_view& atlas) const
{
    return atlasIndex_.TryGetValue(name, atlas);
}

// Null when no mapped name lies below the folder. The folder is given without a closing slash, as
// the index keys are cut before it.
const std::vector<std::string_view>* TextureHandler::FindFolderNames(std::string_view folder) const
{
    const auto it = folderIndex_.find(folder);
    return it == folderIndex_.end() ? nullptr : &it->second;
}

// Cuts one atlas into pictures that all share its physical texture and differ in their rectangles.
// With a target they go into that set alone; with a null target they go into the shared texture
// cache. A bad line is logged and skipped, and the rest still load.
void TextureHandler::LoadAtlas(TextureSet* target, const std::string& atlasPath, const TextureRule& rule)
{
    const std::string description = atlasPath + ".txt";
    const double scale = rule.atlasScale;
    std::vector<std::string> lines;
    FileHandler::ReadLines(description, lines, FileHandler::ContentRoot, true);
    const Texture atlas = LoadTextureFile(rule, atlasPath);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty())
            continue;
        std::string name;
        int32_t numbers[4] = {};
        if (!ParseDescriptionLine(line, name, numbers)) {
            LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
                    description + ": line " + std::to_string(i + 1) + " is not \"name = x y w h\", skipped: " + line);
            continue;
        }
        // The description's numbers are multiplied by the rule's scale: "a = 10 20 30 40" at 0.5
        // gives x 5, y 10, width 15, height 20.
        const fpRect rect{static_cast<float>(numbers[0] * scale), static_cast<float>(numbers[1] * scale),
                          static_cast<float>(numbers[2] * scale), static_cast<float>(numbers[3] * scale)};
        if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
            !std::isfinite(rect.height)) {
            LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
                    description + ": line " + std::to_string(i + 1) + " is out of range at scale " +
                        std::to_string(scale) + ", skipped: " + line);
            continue;
        }
        if (target != nullptr) {
            // A name repeated within one description keeps its last rectangle. The picture carries
            // the atlas's name, not its own, so a message about a missing image names the atlas.
            Texture& picture = (*target)[name];
            picture.physical = atlas.physical;
            picture.rect = rect;
            picture.name = atlas.name;
            continue;
        }
        // The key must outlive the entry: the map's own text, or an interned copy.
        const auto indexed = atlasIndex_.find(name);
        const mapped_const_string_ref interned = mapped_const_string_ref::InternString(name);
        const std::string_view key = indexed != atlasIndex_.end() ? indexed->first : std::string_view(interned);
        // Taken for each entry and only around the store, so file reading and interning don't hold
        // up other users of the cache.
        BusyLock lock(lock_);
        textureCache_[key] = TextureCacheEntry{atlas.physical, rect, interned};
    }
}

// Reads two list forms. If the first line is exactly "atlases:", the others name atlases and the
// set is keyed by picture name. Otherwise each line is a texture file, keyed by the folder plus
// the line as written. An empty list gives an empty set, not null.
std::unique_ptr<TextureSet> TextureHandler::LoadAtlasList(const std::string& listPath)
{
    const std::string folder = GetFolderPath(PathRange(listPath)).str();
    std::vector<std::string> lines;
    FileHandler::ReadLines(listPath, lines, FileHandler::ContentRoot, true);
    auto set = std::make_unique<TextureSet>();
    const TextureRule defaultRule(rules_->GetDefaultSampling());
    // Returns a reference, so defaultRule has to live outside the lambda and for the whole method.
    auto ruleFor = [&](const std::string& path) -> const TextureRule& {
        const TextureRule* rule = FindTextureRule(*rules_, path);
        return rule != nullptr ? *rule : defaultRule;
    };
    if (!lines.empty() && lines[0] == "atlases:") {
        for (size_t i = 1; i < lines.size(); ++i) {
            // An empty line would name the folder itself as an atlas.
            if (lines[i].empty())
                continue;
            const std::string path = folder + CutListedExtension(lines[i]);
            TextureSet pictures;
            LoadAtlas(&pictures, path, ruleFor(path));
            // The first atlas of the list that names a picture keeps it.
            for (auto& entry : pictures)
                set->insert(std::move(entry));
        }
        return set;
    }
    for (const std::string& line : lines) {
        const std::string path = folder + line;
        (*set)[path] = LoadTextureFile(ruleFor(path), path);
    }
    return set;
}

std::unique_ptr<TextureSet> TextureHandler::LoadFolder(const std::string& folder, int flags)
{
    std::vector<std::string> names;
    // Loose files come first and packed names after them, so when two give the same key the packed
    // one is what the set ends with.
    FileHandler::ListFiles(FileHandler::ContentRoot, names, folder, "*.png", 0);
    if (const std::vector<std::string_view>* packed = FindFolderNames(folder))
        for (const std::string_view name : *packed)
            names.emplace_back(name);
    auto set = std::make_unique<TextureSet>();
    for (const std::string& name : names) {
        // For folder "ui" and name "ui/icons/a.png", the full name is "ui/icons/a.png", the
        // relative one "icons/a.png" and the default "a.png". Full names win when both flags are
        // set. In the default form, equal file names from different subfolders collide and the
        // last one stays.
        std::string key;
        if (flags & FolderFullNames)
            key = name;
        else if (flags & FolderRelativeNames)
            key = name.size() > folder.size() ? name.substr(folder.size() + 1) : std::string();
        else
            key = GetFileName(PathRange(name)).str();
        if (!(flags & FolderKeepExtension))
            RemoveFileExtension(key);
        (*set)[key] = GetTexture(name);
    }
    return set;
}

} // namespace qrn
