/*
 * Turns one ParticleEffect element, and recursively its children, into a definition, and samples
 * the values it holds. Read first sorts the element's parameters into a table in the read context,
 * indexed by setting; ParameterReader then copies them into fields, leaving most defaults alone
 * where a parameter is absent. Curves and colour keys are parsed from text through scratch lists
 * in the same context. Since the whole tree shares that context, a node must finish its own
 * parameters before it reads a child. SampleVarying and SampleColorKeys work on the finished data.
 */
#include "Framework/Code/Common/Effects/ParticleEffectDefinition.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "Framework/Code/Common/Core/AssertReleaseError.h"
#include "Framework/Code/Common/Core/ContentWarning.h"
#include "Framework/Code/Common/Core/Parse.h"
#include "Framework/Code/Common/Core/Random.h"
#include "Framework/Code/Common/Core/Xml.h"

namespace qrn {

namespace {

// The settings a definition reads, each beside its name in the file.
enum class ParticleSetting : std::uint8_t
{
    Texture,
    QualityLevel,
    TextureAnchorY,
    TextureAnchorX,
    TextureCellsY,
    TextureCellsX,
    TextureFrameTime,
    SortMode,
    EmitterLife,
    EmitterLoop,
    EmitterCount,
    EmitterDirection,
    EmitterRange,
    EmitterInitialSpeed,
    EmitterSpawnDelay,
    EmitterSpawnRate,
    EmitterOffsetX,
    EmitterOffsetY,
    EmitterInitialRotation,
    EmitterInitialRotationSpeed,
    EmitterInitialScale,
    ParticleInfinite,
    ParticleOrientToVelocity,
    ParticleRelativeToParent,
    ParticleColor,
    ParticleGravityScale,
    ParticleAccelerationX,
    ParticleAccelerationY,
    ParticleAccelerationAngular,
    ParticleAirResistance,
    ParticleTurn,
    ParticleScale,
    ParticleScaleX,
    ParticleScaleY,
    ParticleTurbulenceStrength,
    ParticleTurbulenceScale,
    ParticleTurbulenceSpeed,
    ParticleLife,
    BlendMode,
};

// Must stay in the order of ParticleSetting: a position here is the enum value, the slot
// SettingSlot returns and the index into the context's parameter table. A setting added to one
// list needs the same place in the other.
constexpr std::array<std::string_view, kParticleSettingCount> kSettingNames = {
    "Texture",
    "QualityLevel",
    "TextureAnchorY",
    "TextureAnchorX",
    "TextureCellsY",
    "TextureCellsX",
    "TextureFrameTime",
    "SortMode",
    "EmitterLife",
    "EmitterLoop",
    "EmitterCount",
    "EmitterDirection",
    "EmitterRange",
    "EmitterInitialSpeed",
    "EmitterSpawnDelay",
    "EmitterSpawnRate",
    "EmitterOffsetX",
    "EmitterOffsetY",
    "EmitterInitialRotation",
    "EmitterInitialRotationSpeed",
    "EmitterInitialScale",
    "ParticleInfinite",
    "ParticleOrientToVelocity",
    "ParticleRelativeToParent",
    "ParticleColor",
    "ParticleGravityScale",
    "ParticleAccelerationX",
    "ParticleAccelerationY",
    "ParticleAccelerationAngular",
    "ParticleAirResistance",
    "ParticleTurn",
    "ParticleScale",
    "ParticleScaleX",
    "ParticleScaleY",
    "ParticleTurbulenceStrength",
    "ParticleTurbulenceScale",
    "ParticleTurbulenceSpeed",
    "ParticleLife",
    "BlendMode",
};
// Longest number or colour text read; longer tokens are cut.
constexpr std::size_t kMaxTokenLength = 63;
constexpr int kFullByte = 255;

// Particle file BlendMode numbers.
constexpr std::int32_t kFileBlendOpaque = 0;
constexpr std::int32_t kFileBlendAlpha = 1;
constexpr std::int32_t kFileBlendAdditive = 3;

// The view points into the document's own text, so it must not outlive the document. A null node
// gives empty text.
std::string_view TextOf(pugi::xml_node node)
{
    return node.text().get();
}

// The slot of a setting's name, or the count for a name the reader does not know. Every
// parameter of a file is looked up once, so this is an open-addressed table built on first use.
std::size_t SettingSlot(std::string_view name)
{
    constexpr std::size_t kBuckets = 128;
    // At most half the buckets are filled, which keeps probe runs short and guarantees the empty
    // bucket that ends a search for an unknown name.
    static_assert(kBuckets >= 2 * kParticleSettingCount);
    // 32-bit FNV-1a. Going through uint8_t makes the result independent of whether char is signed.
    // Building and lookup must use the same function.
    constexpr auto hash = [](std::string_view text) {
        std::uint32_t h = 2166136261u;
        for (const char c : text)
            h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
        return static_cast<std::size_t>(h) % kBuckets;
    };
    static const std::array<std::uint8_t, kBuckets> table = [&hash] {
        std::array<std::uint8_t, kBuckets> slots{};
        // The setting count itself marks an empty bucket, so it has to fit in a byte along with
        // the slots.
        slots.fill(static_cast<std::uint8_t>(kParticleSettingCount));
        for (std::size_t i = 0; i < kParticleSettingCount; ++i) {
            std::size_t b = hash(kSettingNames[i]);
            // On a collision the name moves to the next free bucket, wrapping at the end; the
            // lookup below follows the same path.
            while (slots[b] != kParticleSettingCount)
                b = (b + 1) % kBuckets;
            slots[b] = static_cast<std::uint8_t>(i);
        }
        return slots;
    }();
    for (std::size_t b = hash(name);; b = (b + 1) % kBuckets) {
        const std::size_t slot = table[b];
        // An empty bucket proves the name absent, as nothing is ever removed from the table. The
        // value returned is then the count, which callers must test before indexing.
        if (slot == kParticleSettingCount || kSettingNames[slot] == name)
            return slot;
    }
}

// A token copied and terminated, for the parsers that read up to a zero.
struct TokenBuffer
{
    explicit TokenBuffer(std::string_view text)
    {
        // Leaves room for the terminator: a text of 70 characters keeps its first 63, and the zero
        // goes into the last of the 64 places.
        const std::size_t n = std::min(text.size(), kMaxTokenLength);
        std::memcpy(chars, text.data(), n);
        chars[n] = '\0';
    }
    char chars[kMaxTokenLength + 1];
};

float ReadDecimal(std::string_view text)
{
    // The temporary buffer lives until the end of this full expression, so the pointer is valid
    // for the whole parse.
    return ParseFloat(TokenBuffer(text).chars);
}

class ParameterReader
{
public:
    // Reads whatever the context's table holds at the time of a call, so it serves one definition
    // only until a child's Read refills that table.
    explicit ParameterReader(ParticleReadContext& context) : context_(context) {}

    const ParticleParameterNodes& Find(ParticleSetting setting) const
    {
        // A setting the file did not give has null nodes here, which the readers below take as
        // "keep the default".
        return context_.parameters[static_cast<std::size_t>(setting)];
    }
    // The value of a present parameter; "Missing node: " when it has none.
    static pugi::xml_node RequiredValue(const ParticleParameterNodes& nodes)
    {
        return nodes.value ? nodes.value : XmlGetChildRequired(nodes.parameter, "Value");
    }

    // Stores a name without its extension. A dot counts only when no slash or backslash follows
    // it: "fx/smoke.png" becomes "fx/smoke", while "fx.v2/smoke" stays whole. Unlike the numeric
    // readers, this one empties the output when the parameter is absent.
    void Text(ParticleSetting name, std::string& out) const
    {
        const std::string_view text = TextOf(Find(name).value);
        const std::size_t cut = text.find_last_of("./\\");
        out.assign(cut != std::string_view::npos && text[cut] == '.' ? text.substr(0, cut) : text);
    }

    void Int(ParticleSetting name, std::int32_t& out) const
    {
        // A parameter that is present but has no Value is treated as absent here and in Float and
        // Flag, whereas Count and Curve throw for it.
        if (pugi::xml_node value = Find(name).value)
            out = ParseInt(value.text().get());
    }

    void Float(ParticleSetting name, float& out) const
    {
        // The current field value is passed as the fallback, so a NaN or infinity leaves the
        // default standing.
        if (pugi::xml_node value = Find(name).value)
            out = Finite(name, ParseFloat(value.text().get()), out);
    }

    void Flag(ParticleSetting name, bool& out) const
    {
        if (pugi::xml_node value = Find(name).value)
            out = ParseBool(value.text().get());
    }

    void Count(ParticleSetting name, std::int32_t& count, std::int32_t& spread) const
    {
        const ParticleParameterNodes& nodes = Find(name);
        if (!nodes.parameter)
            return;
        count = ParseInt(RequiredValue(nodes).text().get());
        for (pugi::xml_node sub : nodes.list.children("Parameter")) {
            pugi::xml_node value = sub.child("Value");
            // The first "Random" entry that has a Value sets the spread; one without a Value is
            // passed over and the search goes on.
            if (value && std::strcmp(sub.child("Name").text().get(), "Random") == 0) {
                spread = ParseInt(value.text().get());
                break;
            }
        }
    }

    // Fills value, spread and the two graphs of one parameter. Inside this class the method's name
    // hides the class Curve, which is why the helpers below write qrn::Curve.
    void Curve(ParticleSetting name, ParticleParameter& out) const
    {
        const ParticleParameterNodes& nodes = Find(name);
        if (!nodes.parameter)
            return;
        out.value = Finite(name, ParseFloat(RequiredValue(nodes).text().get()), out.value);
        // One walk over the sub-parameters; the first of each name counts.
        pugi::xml_node random, emitterGraph, particleGraph;
        for (pugi::xml_node sub : nodes.list.children("Parameter")) {
            pugi::xml_node nameNode = sub.child("Name");
            if (!nameNode)
                continue;
            const std::string_view subName = TextOf(nameNode);
            pugi::xml_node* slot = subName == "Random"          ? &random
                                   : subName == "GraphEmitter"  ? &emitterGraph
                                   : subName == "GraphParticle" ? &particleGraph
                                                                : nullptr;
            // A pugi node tests false while it is null, so a slot already filled is not replaced
            // by a later entry of the same name.
            if (slot != nullptr && !*slot)
                *slot = sub;
        }
        if (random)
            out.random = Finite(name, ParseFloat(random.child("Value").text().get()), 0.0f);
        // A graph entry must have a Value or the read throws. A Value with no usable key gives a
        // null curve, which SampleVarying skips like a graph that was never given.
        if (emitterGraph)
            out.graphEmitter =
                FiniteCurve(name, ParseParticleCurve(TextOf(XmlGetChildRequired(emitterGraph, "Value")), context_));
        if (particleGraph)
            out.graphParticle =
                FiniteCurve(name, ParseParticleCurve(TextOf(XmlGetChildRequired(particleGraph, "Value")), context_));
    }

    // A spawn rate above kMaxParticleSpawnRate (its value and random spread together) is cut to
    // it, so that one number cannot fill the particle pools.
    static void BoundSpawnRate(ParticleParameter& rate)
    {
        // The absolute values are added because the largest magnitude a sample can reach before
        // its graphs is the value plus the full spread.
        if (std::fabs(rate.value) + std::fabs(rate.random) <= kMaxParticleSpawnRate)
            return;
        WarnContent("\"EmitterSpawnRate\" above " + std::to_string(static_cast<int>(kMaxParticleSpawnRate)) +
                    " per second is cut to it");
        // The value is cut first and keeps priority; the spread gets only the room that is left.
        // With a value of 0.75 and a spread of 0.5 times the limit, the value stays and the spread
        // shrinks to 0.25 times the limit.
        rate.value = std::clamp(rate.value, -kMaxParticleSpawnRate, kMaxParticleSpawnRate);
        rate.random = std::clamp(rate.random, -kMaxParticleSpawnRate, kMaxParticleSpawnRate);
        // The clamp above keeps the remaining room from going below 0, and copysign restores the
        // sign that fabs took away.
        rate.random =
            std::copysign(std::min(std::fabs(rate.random), kMaxParticleSpawnRate - std::fabs(rate.value)), rate.random);
    }

private:
    // A value that is not a finite number (NaN, infinity) gives the fallback, with a warning.
    static float Finite(ParticleSetting name, float value, float fallback)
    {
        if (std::isfinite(value))
            return value;
        WarnContent("\"" + std::string(kSettingNames[static_cast<std::size_t>(name)]) +
                    "\" is not a finite number; its default is used");
        return fallback;
    }
    // A graph with a key that is not a finite number is dropped, with a warning.
    static std::shared_ptr<const qrn::Curve> FiniteCurve(ParticleSetting name, std::shared_ptr<const qrn::Curve> curve)
    {
        // A null curve means the text held no usable key, so there is nothing to check or warn
        // about.
        if (!curve)
            return curve;
        for (const CurvePoint& p : curve->GetPoints()) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.inX) || !std::isfinite(p.inY) ||
                !std::isfinite(p.outX) || !std::isfinite(p.outY)) {
                WarnContent("\"" + std::string(kSettingNames[static_cast<std::size_t>(name)]) +
                            "\" has a graph key that is not a finite number; the graph is dropped");
                // The parameter then behaves as if it had no graph: its value and spread stay in
                // use.
                return nullptr;
            }
        }
        return curve;
    }

    ParticleReadContext& context_;
};

// Multiplies the colour channels by their alpha, in place, so it must run just once per key list.
// With clearAlpha the stored alpha becomes 0: in a blend of source plus destination times one
// minus alpha, the background then stays whole and the colour is added to it.
void Premultiply(std::vector<ParticleColorKey>& keys, bool clearAlpha)
{
    for (ParticleColorKey& key : keys) {
        const int a = key.color.a();
        // The product is formed in int, so 255 * 255 does not overflow, and the division rounds
        // down: channel 200 at alpha 128 gives 25600 / 255 = 100.
        const auto scale = [a](std::uint8_t c) { return static_cast<std::uint8_t>(c * a / kFullByte); };
        key.color = PackedColor(scale(key.color.r()), scale(key.color.g()), scale(key.color.b()),
                                clearAlpha ? std::uint8_t(0) : key.color.a());
    }
}

// Keeps the nesting level for the length of one Read.
class NestingGuard
{
public:
    explicit NestingGuard(ParticleReadContext& context) : context_(context)
    {
        // Counts the definitions open at once, the current one included, so exactly
        // kMaxParticleNesting levels pass. The limit keeps a deeply nested file from exhausting
        // the stack through Read's recursion.
        if (++context_.depth > kMaxParticleNesting)
            ThrowAssertReleaseError("Particle effect nesting too deep in " + context_.fileName);
    }
    ~NestingGuard() { --context_.depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    ParticleReadContext& context_;
};

} // namespace

// Computes (value + spread) * emitter graph at e * particle graph at a. With value 10, random 2
// and u = 0.75 the spread is -2 + 4 * 0.75 = 1, giving 11; an emitter graph at 0.5 makes that 5.5.
float ParticleParameter::SampleVarying(const ParticleParameter& parameter, float e, float a, Random& random)
{
    float v = parameter.value;
    // Without a spread no number is drawn, so giving a parameter a spread also shifts the draws of
    // everything sampled after it from the same generator.
    if (parameter.random != 0.0f) {
        const float u = random.NextFloat();
        v = v + (-parameter.random + (parameter.random - (-parameter.random)) * u);
    }
    if (parameter.graphEmitter)
        v *= parameter.graphEmitter->Evaluate(e);
    if (parameter.graphParticle)
        v *= parameter.graphParticle->Evaluate(a);
    return v;
}

const std::vector<ParticleColorKey>& DefaultParticleGradient()
{
    // White that fades out over the range. ParseParticleColors returns it by value, so Premultiply
    // changes a definition's copy and not this shared list.
    static const std::vector<ParticleColorKey> gradient = {{0.0f, PackedColor(255, 255, 255, 255)},
                                                           {1.0f, PackedColor(255, 255, 255, 0)}};
    return gradient;
}

PackedColor SampleColorKeys(const std::vector<ParticleColorKey>& keys, float t)
{
    // Guards front() and back() below, which need at least one key.
    if (keys.empty())
        return PackedColor::White();
    // Written so that NaN takes the first key instead of reaching the search.
    if (keys.size() == 1 || !(t > keys.front().time))
        return keys.front().color;
    if (t > keys.back().time)
        return keys.back().color;
    // The checks above leave only times after the first key and not after the last, so with rising
    // keys i is between 1 and n - 1 and keys[i - 1] exists. For keys at 0, 0.5 and 1 and t = 0.6,
    // i is 2 and f is 0.1 / 0.5 = 0.2.
    const std::size_t i = FindKeySegment(keys, t, [](const ParticleColorKey& k) { return k.time; });
    const ParticleColorKey& p = keys[i - 1];
    const ParticleColorKey& q = keys[i];
    const float span = q.time - p.time;
    // The test keeps a zero or negative span out of the division; the colour of the earlier key is
    // used then.
    const float f = span > 0.0f ? (t - p.time) / span : 0.0f;
    return PackedColor::Lerp(p.color, q.color, f);
}

// Reads keys separated by semicolons, with fields separated by colons: "0:1;1:0" gives two plain
// keys that fall from 1 to 0. Returns null when no key is usable. The keys are stored in text
// order, unsorted, so the text must already have rising x for the curve search to work.
std::shared_ptr<const Curve> ParseParticleCurve(std::string_view text, ParticleReadContext& context)
{
    context.points.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
        // The last key needs no semicolon; without one it runs to the end of the text, and start =
        // end + 1 then ends the loop.
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view key = text.substr(start, end - start);
        context.tokens.clear();
        std::size_t from = 0;
        while (true) {
            const std::size_t colon = key.find(':', from);
            context.tokens.push_back(key.substr(from, colon == std::string_view::npos ? key.npos : colon - from));
            if (colon == std::string_view::npos)
                break;
            from = colon + 1;
        }
        // Two fields are x and y; six add the handle before and the handle after the key, each as
        // x and y. A key with another number of fields is skipped without an error, and the rest
        // of the curve still counts.
        if (!key.empty() && (context.tokens.size() == 2 || context.tokens.size() == 6)) {
            CurvePoint point;
            point.x = ReadDecimal(context.tokens[0]);
            point.y = ReadDecimal(context.tokens[1]);
            if (context.tokens.size() == 6) {
                point.kind = CurvePointKind::Handles;
                point.inX = ReadDecimal(context.tokens[2]);
                point.inY = ReadDecimal(context.tokens[3]);
                point.outX = ReadDecimal(context.tokens[4]);
                point.outY = ReadDecimal(context.tokens[5]);
            }
            context.points.push_back(point);
        }
        start = end + 1;
    }
    if (context.points.empty())
        return nullptr;
    // Copies the scratch list rather than moving it, so the context keeps its storage for the next
    // curve.
    return std::make_shared<const Curve>(context.points);
}

// Takes keys of the form time:colour separated by semicolons. A missing parameter or a text
// without one usable key gives the default gradient, so the result is never empty; a parameter
// without a Value throws.
std::vector<ParticleColorKey> ParseParticleColors(ParticleReadContext& context, std::string_view name)
{
    const std::size_t slot = SettingSlot(name);
    // The slot is tested first because an unknown name yields the count, which must not be used as
    // an index.
    if (slot >= kParticleSettingCount || !context.parameters[slot].parameter)
        return DefaultParticleGradient();
    const ParticleParameterNodes& nodes = context.parameters[slot];
    const std::string_view text = TextOf(nodes.value ? nodes.value : XmlGetChildRequired(nodes.parameter, "Value"));
    context.colors.clear();
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view key = text.substr(start, end - start);
        // Moved on before the colon test, so that skipping a key without a colon cannot repeat it
        // forever.
        start = end + 1;
        const std::size_t colon = key.find(':');
        if (colon == std::string_view::npos)
            continue;
        std::string_view time = key.substr(0, colon);
        // Allows blanks between the time and its colon, as in "0.5 : ...".
        while (!time.empty() && (time.back() == ' ' || time.back() == '\t'))
            time.remove_suffix(1);
        ParticleColorKey entry;
        entry.time = ReadDecimal(time);
        // Only the first colon separates; everything after it, up to the token limit, goes to the
        // colour parser.
        entry.color = ParseColorBytes(TokenBuffer(key.substr(colon + 1)).chars);
        context.colors.push_back(entry);
    }
    if (context.colors.empty())
        return DefaultParticleGradient();
    return context.colors;
}

// Fills a freshly built definition: fields without a parameter mostly keep what they held before,
// and isGroup is only ever set, not cleared. A missing Declaration throws.
void ParticleEffectDefinition::Read(pugi::xml_node element, ParticleReadContext& context)
{
    const NestingGuard nesting(context);
    if (pugi::xml_node nameNode = element.child("Name"))
        name = mapped_const_string_ref::Intern(nameNode.text().get());
    // Opened after the name is read, since its label carries that name.
    const ContentScope scope(context.fileName, "particle effect '" + std::string(name.c_str()) + "'");
    if (std::strcmp(XmlGetChildRequired(element, "Declaration").text().get(), "Group") == 0)
        isGroup = true;

    // Names the reader does not know are passed over; of a name given twice the last counts.
    context.parameters.fill(ParticleParameterNodes());
    for (pugi::xml_node parameter : element.child("Parameters").children("Parameter")) {
        // One walk over the parameter's elements; the first of each name counts.
        ParticleParameterNodes nodes;
        nodes.parameter = parameter;
        pugi::xml_node nameNode;
        for (pugi::xml_node part = parameter.first_child(); part; part = part.next_sibling()) {
            const char* partName = part.name();
            pugi::xml_node* found = std::strcmp(partName, "Name") == 0         ? &nameNode
                                    : std::strcmp(partName, "Value") == 0      ? &nodes.value
                                    : std::strcmp(partName, "Parameters") == 0 ? &nodes.list
                                                                               : nullptr;
            // The null test keeps the first element of each name, while the assignment to the
            // context's table below lets a later parameter replace an earlier one as a whole.
            if (found != nullptr && !*found)
                *found = part;
        }
        const std::size_t slot = SettingSlot(TextOf(nameNode));
        if (slot < kParticleSettingCount)
            context.parameters[slot] = nodes;
    }

    const ParameterReader p(context);
    // A file without a BlendMode is thus read as alpha blended, unlike one with an unknown number,
    // which ends up opaque.
    std::int32_t fileBlendMode = kFileBlendAlpha;
    p.Text(ParticleSetting::Texture, texture);
    p.Int(ParticleSetting::QualityLevel, qualityLevel);
    p.Float(ParticleSetting::TextureAnchorY, textureAnchorY);
    p.Float(ParticleSetting::TextureAnchorX, textureAnchorX);
    p.Int(ParticleSetting::TextureCellsY, textureCellsY);
    p.Int(ParticleSetting::TextureCellsX, textureCellsX);
    p.Float(ParticleSetting::TextureFrameTime, textureFrameTime);
    p.Int(ParticleSetting::SortMode, sortMode);
    p.Float(ParticleSetting::EmitterLife, emitterLife);
    p.Int(ParticleSetting::EmitterLoop, emitterLoop);
    p.Count(ParticleSetting::EmitterCount, emitterCount, emitterCountRandom);
    p.Curve(ParticleSetting::EmitterDirection, emitterDirection);
    p.Curve(ParticleSetting::EmitterRange, emitterRange);
    p.Curve(ParticleSetting::EmitterInitialSpeed, emitterInitialSpeed);
    p.Curve(ParticleSetting::EmitterSpawnDelay, emitterSpawnDelay);
    p.Curve(ParticleSetting::EmitterSpawnRate, emitterSpawnRate);
    // Has to follow the read of the spawn rate, as it corrects the value and spread just stored.
    ParameterReader::BoundSpawnRate(emitterSpawnRate);
    p.Curve(ParticleSetting::EmitterOffsetX, emitterOffsetX);
    p.Curve(ParticleSetting::EmitterOffsetY, emitterOffsetY);
    p.Curve(ParticleSetting::EmitterInitialRotation, emitterInitialRotation);
    p.Curve(ParticleSetting::EmitterInitialRotationSpeed, emitterInitialRotationSpeed);
    p.Curve(ParticleSetting::EmitterInitialScale, emitterInitialScale);
    p.Flag(ParticleSetting::ParticleInfinite, particleInfinite);
    p.Flag(ParticleSetting::ParticleOrientToVelocity, particleOrientToVelocity);
    p.Flag(ParticleSetting::ParticleRelativeToParent, particleRelativeToParent);
    // Must be read before the blend mode switch, which rewrites these keys in place.
    particleColor = ParseParticleColors(context, "ParticleColor");
    p.Curve(ParticleSetting::ParticleGravityScale, particleGravityScale);
    p.Curve(ParticleSetting::ParticleAccelerationX, particleAccelerationX);
    p.Curve(ParticleSetting::ParticleAccelerationY, particleAccelerationY);
    p.Curve(ParticleSetting::ParticleAccelerationAngular, particleAccelerationAngular);
    p.Curve(ParticleSetting::ParticleAirResistance, particleAirResistance);
    p.Curve(ParticleSetting::ParticleTurn, particleTurn);
    p.Curve(ParticleSetting::ParticleScale, particleScale);
    p.Curve(ParticleSetting::ParticleScaleX, particleScaleX);
    p.Curve(ParticleSetting::ParticleScaleY, particleScaleY);
    p.Curve(ParticleSetting::ParticleTurbulenceStrength, particleTurbulenceStrength);
    p.Curve(ParticleSetting::ParticleTurbulenceScale, particleTurbulenceScale);
    p.Curve(ParticleSetting::ParticleTurbulenceSpeed, particleTurbulenceSpeed);
    p.Curve(ParticleSetting::ParticleLife, particleLife);
    p.Int(ParticleSetting::BlendMode, fileBlendMode);

    switch (fileBlendMode) {
    case kFileBlendAlpha:
        blendMode = ParticleBlendMode::Alpha;
        // Alpha keeps its value here, so the keys hold premultiplied colour together with the
        // coverage it was scaled by.
        Premultiply(particleColor, false);
        break;
    case kFileBlendAdditive:
        blendMode = ParticleBlendMode::Additive;
        Premultiply(particleColor, true);
        break;
    case kFileBlendOpaque:
    // Numbers not listed, such as 2, are drawn opaque too, and their colour keys stay as they were
    // read.
    default:
        blendMode = ParticleBlendMode::Opaque;
        break;
    }

    // Comes last because each child's Read clears and refills context.parameters; from here on the
    // reader above no longer sees this node's settings.
    pugi::xml_node list = element.child("Children");
    if (!list)
        return;
    // Counts nodes of every kind, so it is an upper bound for the ParticleEffect elements, and no
    // child already read has to move while the list grows.
    children.reserve(static_cast<std::size_t>(std::distance(list.begin(), list.end())));
    for (pugi::xml_node child : list.children("ParticleEffect")) {
        // The child is created in its final place and then read there, so its finished subtree is
        // not copied.
        children.emplace_back();
        children.back().Read(child, context);
    }
}

} // namespace qrn
