/*
 * Feeds arbitrary bytes to the readers of layout names and throws std::logic_error as soon as a
 * result breaks a rule. One description is parsed, compared with a second walk over the same
 * bytes, used to build a prompt item, then cleared and parsed again; the align and resize readers
 * get the whole name afterwards. The returned outcome only tells whether the name held "__".
 */
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/IndicatorMenuItem.h"
#include "Framework/Code/Common/UI/MenuItemDescription.h"
#include "fuzz/Targets/FuzzTargets.h"

#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qrn::fuzz {

namespace {

[[noreturn]] void Broken(const std::string& what)
{
    throw std::logic_error("layout name: " + what);
}

// What the description must hold, worked out again by a plain walk over the name.
void CheckDescription(const MenuItemDescription& description, std::string_view name, bool split)
{
    const size_t first = name.find("__");
    // Without a separator first is npos, and the substr below then takes the whole name.
    if (split != (first != std::string_view::npos))
        Broken("Parse said the wrong thing about \"__\"");
    if (description.name != name.substr(0, first))
        Broken("the item name is not the text before the first \"__\"");
    std::string joined = description.name;
    std::map<std::string, std::string> attributes;
    for (const Variant& part : description.parts) {
        const std::string text = part.ToString();
        if (text.find("__") != std::string::npos)
            Broken("a part holds \"__\"");
        joined += "__" + text;
        // Only the first "$" splits, so "a$b$c" gives key "a" and value "b$c". A repeated key
        // keeps its last value: "a$1__a$2" ends as "2".
        if (const size_t dollar = text.find('$'); dollar != std::string::npos)
            attributes[text.substr(0, dollar)] = text.substr(dollar + 1);
    }
    // "___" splits before the third underscore, so the parts put the name together again.
    if (joined != name)
        Broken("the name and its parts do not make the sprite name again");
    // Equal counts here and a match for each key below together rule out extra attributes as well
    // as missing ones.
    if (attributes.size() != description.attributes.size())
        Broken("the attributes are not those of the parts");
    for (const auto& [key, value] : attributes)
        if (description.GetAttribute(key) != value || !description.HasAttribute(key))
            Broken("attribute \"" + key + "\" is not the value of its last part");
}

} // namespace

FuzzOutcome FuzzLayoutName(const std::uint8_t* data, std::size_t size)
{
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    MenuItemDescription description;
    const bool split = description.Parse(name);
    CheckDescription(description, name, split);
    // A prompt item reads its action, text, side and scale from the name; none of them may stop
    // the layout from building.
    const auto prompt = std::make_shared<IndicatorMenuItem>(nullptr, nullptr, description, SpriteRef());
    if (prompt->indicator->action != IndicatorMenuItem::SpellAction(description.GetAttribute("action")))
        Broken("the prompt's action is not the spelled-out attribute");
    if (prompt->indicator->alignment < 0 || prompt->indicator->alignment > 8)
        Broken("the prompt's side is " + std::to_string(prompt->indicator->alignment));
    // A reused description reads the next name as a fresh one would.
    description.Clear();
    // For "ab__c$1" the size is 7 and the half starts at 3, giving "_c$1": no separator, so parts
    // left from the first parse would show in the counts.
    description.Parse(name.substr(size / 2));
    MenuItemDescription fresh;
    fresh.Parse(name.substr(size / 2));
    if (description.name != fresh.name || description.parts.size() != fresh.parts.size() ||
        description.attributes.size() != fresh.attributes.size())
        Broken("a cleared description keeps something of the name before");

    // -1 stands for no anchor: a refused name has to leave it so, and an accepted one has to set 0
    // to 8.
    int32_t anchor = -1;
    const bool aligned = ParseAlign(name, anchor);
    if (aligned != (anchor != -1) || anchor < -1 || anchor > 8)
        Broken("ParseAlign gave anchor " + std::to_string(anchor));
    int32_t stretch = 0;
    ParseResize(name, stretch);
    if (stretch < 0 || stretch > 15)
        Broken("ParseResize gave bits " + std::to_string(stretch));
    return split ? FuzzOutcome::Accepted : FuzzOutcome::Refused;
}

} // namespace qrn::fuzz
