// The texture handler's text files: the texture rules, the atlas maps, atlas
// descriptions and atlas lists. The readers take content paths only, so each
// input is written over a file of the private content copy first.
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <pugixml.hpp>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/StringRef.h"
#include "Framework/Code/Common/Graphics/TextureHandler.h"
#include "Framework/Code/Common/Graphics/TextureRules.h"
#include "Framework/Code/Common/Services/Files/FileHandler.h"
#include "fuzz/Targets/FuzzEnvironment.h"
#include "fuzz/Targets/FuzzTargets.h"

namespace qrn::fuzz {

namespace {

constexpr const char* kTextureRules = "Definitions/textures.xml";
// The atlas of kAtlasDescription, as the handler names it.
constexpr const char* kAtlasPath = "Fuzz/atlas";

// The rule a walk over the sorted list picks: of rules with the same match the
// first speaks for all, and of the fitting ones the longest wins.
const TextureRule* LongestFittingRule(const std::vector<TextureRule>& rules, std::string_view name)
{
    const TextureRule* found = nullptr;
    std::unordered_set<std::string_view> seen;
    for (const TextureRule& rule : rules) {
        if (!seen.insert(rule.match).second)
            continue;
        const bool fits = rule.exact ? name == rule.match : name.starts_with(rule.match);
        if (fits)
            found = &rule;
    }
    return found;
}

// Names around every rule's match: the match itself, one character more and less,
// a path below it and the pattern with its star.
void CheckRuleLookups(const TextureRuleTable& table)
{
    const std::vector<TextureRule>& rules = table.GetRules();
    for (const TextureRule& rule : rules) {
        const std::string& match = rule.match;
        const std::string names[] = {match, match + "x", match + "/a/b",
                                     match.empty() ? std::string() : match.substr(0, match.size() - 1), rule.pattern};
        for (const std::string& name : names) {
            if (table.Find(name) != LongestFittingRule(rules, name))
                throw std::logic_error("the rule tree and the rule list disagree on \"" + name + "\"");
        }
    }
}

// The bytes up to the first zero byte, and those after it (empty without one).
struct ZeroCut
{
    std::string_view first;
    std::string_view second;
    bool cut = false;
};

ZeroCut CutAtZero(std::string_view bytes)
{
    const std::size_t zero = bytes.find('\0');
    if (zero == std::string_view::npos)
        return {bytes, {}, false};
    return {bytes.substr(0, zero), bytes.substr(zero + 1), true};
}

// Every named line of the map text is found in its atlas and listed in each of its folders.
void CheckMapIndex(const TextureHandler& handler, std::string_view text)
{
    for (const const_string_range& range :
         SplitLines(const_string_range(text.data(), static_cast<uint32_t>(text.size())))) {
        const std::string_view line = range.view();
        if (line.empty() || line[0] == ':')
            continue;
        const std::string_view name = line.substr(0, line.find(" = "));
        std::string_view atlas;
        if (!handler.FindAtlasName(name, atlas))
            throw std::logic_error("a mapped name is in no atlas: " + std::string(name));
        for (std::size_t slash = name.find('/'); slash != std::string_view::npos; slash = name.find('/', slash + 1)) {
            const std::vector<std::string_view>* listed = handler.FindFolderNames(name.substr(0, slash));
            if (listed == nullptr || std::find(listed->begin(), listed->end(), name) == listed->end())
                throw std::logic_error("a mapped name is missing from its folder: " + std::string(name));
        }
    }
}

// The rule of the fuzzed atlas: an atlas rule with the given scale text, when there is one.
TextureRule AtlasRule(std::string_view scale, bool withScale)
{
    pugi::xml_document document;
    pugi::xml_node element = document.append_child("Rule");
    element.append_attribute("Pattern").set_value("Fuzz/*");
    element.append_attribute("Atlas").set_value("true");
    if (withScale)
        element.append_attribute("AtlasScale").set_value(std::string(scale).c_str());
    TextureRule rule;
    TextureRule::Read(element, rule);
    return rule;
}

// The pictures read into a set are the ones read into the cache.
void CheckAtlasPictures(TextureHandler& handler, const TextureSet& pictures)
{
    for (const auto& [name, picture] : pictures) {
        const fpRect& rect = picture.rect;
        if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
            !std::isfinite(rect.height))
            throw std::logic_error("an atlas picture has a rectangle out of range: " + name);
        const Texture cached = handler.LookupCached(name);
        if (!(cached.rect == rect) || cached.physical != picture.physical)
            throw std::logic_error("an atlas picture is cached unlike it is listed: " + name);
    }
}

void WriteText(const FuzzEnvironment& environment, const std::string& path, std::string_view text)
{
    environment.WriteContentFile(path, text.data(), text.size());
}

} // namespace

FuzzOutcome FuzzTextureRules(const std::uint8_t* data, std::size_t size)
{
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    static const std::string original = [] {
        std::string text;
        FileHandler::ReadText(kTextureRules, text);
        return text;
    }();
    environment.WriteContentFile(kTextureRules, data, size);
    TextureRuleTable table;
    const FuzzOutcome outcome = Refusing<AssertReleaseError>::Run([&] { LoadTextureDefinitions(table); });
    WriteText(environment, kTextureRules, original);
    if (outcome == FuzzOutcome::Accepted)
        CheckRuleLookups(table);
    return outcome;
}

FuzzOutcome FuzzAtlas(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return FuzzOutcome::Refused;
    const FuzzEnvironment& environment = FuzzEnvironment::Get();
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const ZeroCut parts = CutAtZero(body);
    // 0: the base map and a second map; 1: an atlas description, after the atlas rule's
    // scale text when there is a zero byte; 2: an atlas list and the description of the
    // atlas it may name ("atlas").
    const std::uint8_t selector = data[0] % 3;
    const std::string_view none;
    const std::string_view description = selector == 1   ? (parts.cut ? parts.second : parts.first)
                                         : selector == 2 ? parts.second
                                                         : none;
    // Each input sets every file the handler may read, so none is left from the one before.
    WriteText(environment, kAtlasMapFile, selector == 0 ? parts.first : none);
    WriteText(environment, kAtlasMapExtraFile, selector == 0 ? parts.second : none);
    WriteText(environment, kAtlasDescription, description);
    WriteText(environment, kAtlasList, selector == 2 ? parts.first : none);
    TextureHandler handler;
    if (selector == 0) {
        CheckMapIndex(handler, parts.first);
        CheckMapIndex(handler, parts.second);
        return FuzzOutcome::Accepted;
    }
    if (selector == 1) {
        const TextureRule rule = AtlasRule(parts.first, parts.cut);
        TextureSet pictures;
        handler.LoadAtlas(&pictures, kAtlasPath, rule);
        handler.LoadAtlas(nullptr, kAtlasPath, rule);
        CheckAtlasPictures(handler, pictures);
        return FuzzOutcome::Accepted;
    }
    // A list naming atlases other than the fuzzed one refers to missing files.
    return Refusing<AssertReleaseError>::Run([&] { handler.LoadAtlasList(kAtlasList); });
}

} // namespace qrn::fuzz
