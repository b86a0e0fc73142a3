#pragma once
// Per-name texture rules ("Definitions/textures.xml"): whether a texture lives in an
// atlas and how it is sampled. The longest fitting pattern wins; a tree keyed by chunks
// of the rules' patterns finds it with one hash lookup per chunk.

#include "Framework/Code/Common/Graphics/PhysicalTexture.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

namespace qrn {

enum TextureRuleFlags : uint32_t
{
    TextureRuleUseVRam = 0x8,
    TextureRuleVRamPrefA = 0x20,
    TextureRuleVRamPrefB = 0x40,
    TextureRuleMT = 0x100,
};

struct TextureRule
{
    TextureRule() = default;
    // A rule that starts from the table's default sampling.
    explicit TextureRule(const TextureSampling& defaultSampling) : sampling(defaultSampling) {}

    // Fills the rule from one "Rule" element.
    static void Read(pugi::xml_node element, TextureRule& rule);

    std::string pattern;
    // The pattern without its trailing "*".
    std::string match;
    TextureSampling sampling;
    // Read so that rule files carrying them load; nothing uses them.
    uint32_t flags = 0;
    // True: the whole name must equal match; false: the name must begin with it.
    bool exact = false;
    bool atlas = false;
    // Factor on the pixel coordinates of atlas descriptions.
    float atlasScale = 1.0f;
};

// Sets the masked bits when the attribute holds a true boolean, clears them when it
// holds anything else, and leaves the word alone when the attribute is absent.
void ReadFlagAttribute(pugi::xml_node element, const char* name, uint32_t mask, uint32_t& flags);
// 1 for "repeat"; "clamp" and every other word give 0.
int32_t ParseWrapMode(std::string_view text);

// A node at depth d stands for the first d characters of a name.
struct TextureRuleNode
{
    // Fills the node from rules sorted by match length, shortest first; every rule ends
    // at the node whose depth is its match length.
    void Build(uint32_t depth, const std::vector<const TextureRule*>& rules);
    // The rule for the rest of a name, or null.
    const TextureRule* Find(std::string_view rest) const;

    // Keys point into the rules' match strings.
    std::unordered_map<std::string_view, std::unique_ptr<TextureRuleNode>> children;
    // Length of the chunk that selects a child; 0 when no longer rule passes through.
    uint32_t chunkLength = 0;
    const TextureRule* rule = nullptr;
    bool exact = false;
};

// The rule list and the tree over it, and the sampling every rule starts from (the
// game's choice at start-up). The tree points into the list, so the table is neither
// copied nor moved.
class TextureRuleTable
{
public:
    TextureRuleTable() = default;
    explicit TextureRuleTable(const TextureSampling& defaultSampling) : defaultSampling_(defaultSampling) {}
    TextureRuleTable(const TextureRuleTable&) = delete;
    TextureRuleTable& operator=(const TextureRuleTable&) = delete;

    // Takes the rules in document order, sorts them by match length (stable) and
    // builds the tree.
    void Build(std::vector<TextureRule> rules);
    // The rule whose match is the longest beginning of the name (an exact rule only
    // when it is the whole name), or null.
    const TextureRule* Find(std::string_view name) const { return root_.Find(name); }
    const std::vector<TextureRule>& GetRules() const { return rules_; }
    const TextureSampling& GetDefaultSampling() const { return defaultSampling_; }

private:
    TextureSampling defaultSampling_;
    std::vector<TextureRule> rules_;
    TextureRuleNode root_;
};

// Reads "Definitions/textures.xml" into the table; every rule starts from the table's
// default sampling. Any failure becomes an
// AssertReleaseError naming the file and the reason.
void LoadTextureDefinitions(TextureRuleTable& table);

inline const TextureRule* FindTextureRule(const TextureRuleTable& table, std::string_view name)
{
    return table.Find(name);
}

} // namespace qrn
