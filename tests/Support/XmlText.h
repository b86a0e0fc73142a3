#pragma once
// XML for tests: a document parsed from text that lives as long as its holder, the bytes a file
// read hands over, and the message of what an action throws.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include <pugixml.hpp>

namespace qrn::test {

class XmlText
{
public:
    explicit XmlText(const std::string& text)
    {
        const pugi::xml_parse_result parsed = document_.load_string(text.c_str());
        EXPECT_TRUE(parsed) << parsed.description() << ": " << text;
    }

    // The first element of the text.
    pugi::xml_node Root() const { return document_.document_element(); }

private:
    pugi::xml_document document_;
};

// The text's bytes as the file layer gives them, with a terminator after the counted bytes.
inline std::shared_ptr<std::uint8_t[]> CopyBytes(const std::string& text)
{
    std::shared_ptr<std::uint8_t[]> bytes(new std::uint8_t[text.size() + 1]);
    std::memcpy(bytes.get(), text.data(), text.size());
    bytes[text.size()] = 0;
    return bytes;
}

// The message of what the action throws; "(no error)" when it throws nothing.
template <class F>
std::string ErrorOf(F&& action)
{
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "(no error)";
}

} // namespace qrn::test
