/*
 * Turns a menu tree into text lines and hands them out when a setting asks for it. DumpUiTree
 * walks the tree depth first, so a parent's line comes before those of its children. The caller is
 * expected to poll TakeUiDumpRequest, build the lines and pass them to PrintUiDump; the functions
 * share no state but the setting.
 */
#include "Framework/Code/Common/UI/UiDump.h"

#include "Framework/Code/Common/Core/Variant.h"
#include "Framework/Code/Common/Services/SettingsHandler.h"
#include "Framework/Code/Common/UI/Bar.h"
#include "Framework/Code/Common/UI/Button.h"
#include "Framework/Code/Common/UI/Indicator.h"
#include "Framework/Code/Common/UI/IndicatorBarButton.h"
#include "Framework/Code/Common/UI/Label.h"
#include "Framework/Code/Common/UI/MenuItem.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace qrn {

namespace {

// "%g" keeps six significant digits and drops trailing zeros: 70.0f gives "70", 0.5f gives "0.5".
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

void DumpItem(const MenuItem& item, const std::string& path, std::vector<std::string>& lines)
{
    // Returning before the loop over the children is what leaves out the whole subtree.
    if (item.hidden || item.culled)
        return;
    const fpRect& r = item.screenRect;
    std::string line = "ui " + path + " " + UiTypeName(item) + " " + Number(r.x) + " " + Number(r.y) + " " +
                       Number(r.width) + " " + Number(r.height);
    if (item.disabled)
        line += " disabled";
    if (item.IsFocused())
        line += " focused";
    // These casts are separate tests, not one chain, so an item gets the suffix of each class it
    // matches.
    if (const Button* button = dynamic_cast<const Button*>(&item); button != nullptr && button->toggled)
        line += " toggled";
    if (const Label* label = dynamic_cast<const Label*>(&item))
        line += " text=\"" + label->BuildText() + "\"";
    if (const Bar* bar = dynamic_cast<const Bar*>(&item))
        line += " value=" + Number(bar->GetValue());
    // The bounds are read through the indicator, so a button without one gets no prompt suffix.
    if (const auto* prompt = dynamic_cast<const IndicatorBarButton*>(&item); prompt != nullptr && prompt->indicator) {
        const fpRect glyphs = prompt->indicator->GetBounds();
        line += " prompt=\"" + prompt->actionName + "\" glyphs=" + Number(glyphs.x) + "," + Number(glyphs.y) + "," +
                Number(glyphs.width) + "," + Number(glyphs.height);
    }
    lines.push_back(std::move(line));
    for (const std::shared_ptr<MenuItem>& child : item.children)
        DumpItem(*child, path + "/" + child->name, lines);
}

} // namespace

std::string UiTypeName(const MenuItem& item)
{
    const char* mangled = typeid(item).name();
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it must be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // "qrn::Button" has its last "::" at 3, so the name starts at 5: "Button".
    const size_t scope = name.rfind("::");
    return scope == std::string::npos ? name : name.substr(scope + 2);
}

std::vector<std::string> DumpUiTree(const MenuItem& root, const std::string& rootName)
{
    std::vector<std::string> lines;
    DumpItem(root, rootName, lines);
    return lines;
}

bool TakeUiDumpRequest()
{
    SettingsHandler* settings = SettingsHandler::GetInstance();
    if (settings == nullptr || !settings->HasSetting(kDumpUiSetting) || !settings->GetBool(kDumpUiSetting))
        return false;
    // Cleared before returning, so the next call answers false until the setting is raised again.
    settings->SetValue(kDumpUiSetting, Variant(false));
    return true;
}

void PrintUiDump(const std::vector<std::string>& lines)
{
    std::string text = "ui-dump begin\n";
    for (const std::string& line : lines)
        text += line + "\n";
    text += "ui-dump end\n";
    std::fputs(text.c_str(), stdout);
    // Flushed so that a reader on a pipe gets the dump at once.
    std::fflush(stdout);
}

} // namespace qrn
