#pragma once
// Every kind of name that one definition uses of another, with the tables
// that may hold it: the bundle check walks these over the loaded tables.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qrn::contentcheck {

// A name used by a definition: "<user> names '<name>'".
struct NameUse
{
    std::string User;
    std::string Name;
};

struct ReferenceKind
{
    std::string File;   // the source table's file
    std::string Source; // the source table's element
    std::string Field;
    std::string Kind;   // "<source element> <field>", as the failures name it
    std::string Target; // where the name must be found, as the failures name it
    std::function<void(std::vector<NameUse>&)> Uses;
    std::function<bool(std::string_view)> Resolves;
};

// The table of every reference kind of the built definition classes.
const std::vector<ReferenceKind>& ReferenceKinds();

// One line per use whose name resolves nowhere:
// "<kind>: '<user>' names '<name>', which is not among the <target>". Empty
// names mean "none" and are not checked.
std::vector<std::string> FindBrokenReferences();

} // namespace qrn::contentcheck
