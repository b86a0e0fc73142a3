#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qrn {

struct CommandLineOption
{
    std::string name; // without the leading '-'
    int32_t argumentCount = 0;
    std::function<void(const std::vector<std::string>& arguments)> handler;
};

// The process-wide option registry and its parsers. Handlers run on the
// calling thread (the main thread in the program).
namespace CommandLine {

// A later registration of the same name replaces the earlier one.
void RegisterOption(const CommandLineOption& option);
void UnregisterOption(const std::string& name);
// Forgets every option: the end of a run.
void ClearOptions();

// Dispatches the arguments from index 1 on.
void ParseArguments(int argc, const char* const* argv);
// Splits at double quotes, trims each piece and dispatches the non-empty ones.
void ParseText(const std::string& text);
std::vector<std::string> Tokenize(const std::string& text);
// Calls each "-name" option with its following tokens; unknown tokens and
// options short of arguments are skipped.
void Dispatch(const std::vector<std::string>& tokens);
void InvokeOption(const CommandLineOption& option, const std::vector<std::string>& arguments);

} // namespace CommandLine

} // namespace qrn
