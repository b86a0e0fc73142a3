/*
 * Reads texture rules from XML and builds a prefix tree that picks the longest fitting one for a
 * name. LoadTextureDefinitions parses the elements into a list, then TextureRuleTable::Build sorts
 * it by match length and hands pointers to the root node, which splits the rules recursively. A
 * lookup descends one chunk at a time and falls back to the rule of a shallower node when the
 * deeper ones give none. Nodes keep pointers and views into the list, so it must not change once
 * the tree stands.
 */
#include "Framework/Code/Common/Graphics/TextureRules.h"

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Services/Files/XmlFileInput.h"
#include "Framework/Code/Common/Services/LogHandler.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace qrn {

namespace {

constexpr const char* kRulesFile = "Definitions/textures.xml";

// "a/b" is a divided by b; a single number is itself. A scale that would make every
// picture vanish or explode is 1.
float ParseAtlasScale(const char* text, const std::string& pattern)
{
    const char* cursor = text;
    while (IsParseSpace(*cursor))
        ++cursor;
    const float first = static_cast<float>(ParseDouble(cursor));
    SkipNumberSeparator(cursor);
    double scale = first;
    if (*cursor != 0) {
        const float second = static_cast<float>(ParseDouble(cursor));
        // With "1/2" this gives 0.5. With "1/0" it gives infinity, which the check below turns
        // into 1, as it does 0 and not-a-number.
        scale = static_cast<double>(first) / static_cast<double>(second);
    }
    const float result = static_cast<float>(scale);
    if (result == 0.0f || !std::isfinite(result)) {
        LogLine(LogCategory::Graphics, LogHandler::LevelWarning,
                std::string(kRulesFile) + ": rule " + pattern + ": AtlasScale \"" + text + "\" is not usable, 1 taken");
        return 1.0f;
    }
    return result;
}

} // namespace

void ReadFlagAttribute(pugi::xml_node element, const char* name, uint32_t mask, uint32_t& flags)
{
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        return;
    if (ParseBool(attribute.value()))
        flags |= mask;
    else
        flags &= ~mask;
}

int32_t ParseWrapMode(std::string_view text)
{
    return text == "repeat" ? 1 : 0;
}

void TextureRule::Read(pugi::xml_node element, TextureRule& rule)
{
    rule.pattern = element.attribute("Pattern").value();
    rule.match = rule.pattern;
    // A lone "*" leaves an empty match, which begins every name, so such a rule serves as the
    // fallback. A missing Pattern reads as empty and exact, and fits only the empty name.
    if (!rule.match.empty() && rule.match.back() == '*') {
        rule.exact = false;
        rule.match.pop_back();
    } else {
        rule.exact = true;
    }
    if (const pugi::xml_attribute atlas = element.attribute("Atlas"))
        rule.atlas = ParseBool(atlas.value());
    ReadFlagAttribute(element, "UseVRam", TextureRuleUseVRam, rule.flags);
    ReadFlagAttribute(element, "MT", TextureRuleMT, rule.flags);
    if (const pugi::xml_attribute pref = element.attribute("VRamPref")) {
        // Both bits go first, so an unknown word leaves neither set, whereas an absent attribute
        // changes nothing.
        rule.flags &= ~(TextureRuleVRamPrefA | TextureRuleVRamPrefB);
        const std::string_view value = pref.value();
        if (value == "A")
            rule.flags |= TextureRuleVRamPrefA;
        else if (value == "B")
            rule.flags |= TextureRuleVRamPrefB;
    }
    if (const pugi::xml_attribute scale = element.attribute("AtlasScale"))
        rule.atlasScale = ParseAtlasScale(scale.value(), rule.pattern);
    if (const pugi::xml_attribute filter = element.attribute("TexFilter")) {
        const std::string_view value = filter.value();
        if (value == "linear")
            rule.sampling.filter = 1;
        else if (value == "nearest")
            rule.sampling.filter = 0;
    }
    if (rule.atlas) {
        // Atlas neighbours would bleed into a repeating picture.
        rule.sampling.wrapU = 0;
        rule.sampling.wrapV = 0;
        // Leaving here means the wrap attributes of an atlas rule are ignored.
        return;
    }
    if (const pugi::xml_attribute wrap = element.attribute("Wrap")) {
        rule.sampling.wrapU = ParseWrapMode(wrap.value());
        rule.sampling.wrapV = rule.sampling.wrapU;
    }
    // Read after Wrap so that one axis can differ: Wrap "repeat" with WrapV "clamp" gives 1 for U
    // and 0 for V.
    if (const pugi::xml_attribute wrap = element.attribute("WrapU"))
        rule.sampling.wrapU = ParseWrapMode(wrap.value());
    if (const pugi::xml_attribute wrap = element.attribute("WrapV"))
        rule.sampling.wrapV = ParseWrapMode(wrap.value());
}

void TextureRuleNode::Build(uint32_t depth, const std::vector<const TextureRule*>& rules)
{
    size_t i = 0;
    if (!rules.empty() && rules[0]->match.size() == depth) {
        rule = rules[0];
        exact = rules[0]->exact;
        i = 1;
    }
    // Later rules of the same match are shadowed by the first; a chunk of length 0 would
    // hide every longer rule behind an empty key.
    while (i < rules.size() && rules[i]->match.size() == depth)
        ++i;
    if (i == rules.size())
        return;
    // The shortest remaining match sets the chunk, so no later one is too short for it. Rules
    // "ab*", "xyz*" and "abcd*" give the root a chunk of 2 with children "ab" and "xy". Node "ab"
    // holds its own rule and a chunk of 2 leading to "cd"; node "xy" has no rule and a chunk of 1
    // leading to "z".
    chunkLength = static_cast<uint32_t>(rules[i]->match.size()) - depth;
    // Groups keep the sorted order; the map of groups is only a staging area.
    std::vector<std::string_view> order;
    std::unordered_map<std::string_view, std::vector<const TextureRule*>> groups;
    for (; i < rules.size(); ++i) {
        const std::string_view key = std::string_view(rules[i]->match).substr(depth, chunkLength);
        auto [it, added] = groups.try_emplace(key);
        if (added)
            order.push_back(key);
        it->second.push_back(rules[i]);
    }
    for (const std::string_view key : order) {
        std::unique_ptr<TextureRuleNode>& child = children[key];
        if (!child)
            child = std::make_unique<TextureRuleNode>();
        child->Build(depth + chunkLength, groups[key]);
    }
}

const TextureRule* TextureRuleNode::Find(std::string_view rest) const
{
    if (chunkLength != 0 && rest.size() >= chunkLength && !children.empty()) {
        const auto it = children.find(rest.substr(0, chunkLength));
        if (it != children.end()) {
            if (const TextureRule* found = it->second->Find(rest.substr(chunkLength)))
                return found;
        }
    }
    // The name goes on past an exact rule, so null sends the calling node back to its own rule.
    // With exact "abcd" and "ab*", the name "abcde" reaches "abcd" with "e" left over and ends up
    // with "ab*".
    if (exact && !rest.empty())
        return nullptr;
    return rule;
}

void TextureRuleTable::Build(std::vector<TextureRule> rules)
{
    rules_ = std::move(rules);
    // Old nodes point into the former list, so they are dropped even when the new list is empty.
    root_ = TextureRuleNode();
    if (rules_.empty())
        return;
    // Stable: of two rules with the same pattern the earlier one in the file is found.
    std::stable_sort(rules_.begin(), rules_.end(),
                     [](const TextureRule& a, const TextureRule& b) { return a.match.size() < b.match.size(); });
    // Pointers are taken only after the sort, which moves the rules about in the vector.
    std::vector<const TextureRule*> sorted;
    sorted.reserve(rules_.size());
    for (const TextureRule& rule : rules_)
        sorted.push_back(&rule);
    root_.Build(0, sorted);
}

void LoadTextureDefinitions(TextureRuleTable& table)
{
    try {
        Xml::FileDocument document(kRulesFile, FileHandler::ContentRoot);
        std::vector<TextureRule> rules;
        for (pugi::xml_node child : document.Root().children()) {
            const std::string_view name = child.name();
            if (name == "Rule") {
                rules.emplace_back(table.GetDefaultSampling());
                TextureRule::Read(child, rules.back());
            } else if (name == "Override") {
                // Platform overrides apply to other platforms only.
                static_cast<void>(child.attribute("Platform").value());
            }
        }
        // The table is built only after the whole file has been parsed, so an error in reading
        // leaves its former rules in place.
        table.Build(std::move(rules));
    } catch (const std::exception& error) {
        ThrowAssertReleaseError(
            std::string("Could not load TextureDefinitions from file Definition/textures.xml, reason: ") +
            error.what());
    }
}

} // namespace qrn
