/*
 * Runs the attribute and child-element readers on short XML strings written in the tests. Parse
 * loads a string into a document owned by the test and hands back the first child of the root,
 * which the readers then query. The cases separate three outcomes for missing data: a fallback or
 * empty text is returned, an exception names the path, or the caller's variable stays as it was.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Game/Definitions/XmlReaders.h"

namespace qrn {
namespace {

// The returned node points into the document's memory, so the caller must keep the document alive
// while using it.
pugi::xml_node Parse(pugi::xml_document& document, const char* text) {
  EXPECT_TRUE(document.load_string(text));
  return document.document_element().first_child();
}

TEST(XmlReaders, ReadAttributeWordTakesOneWord) {
  struct Case {
    const char* item;
    const char* expected;
  };
  // The default stands in for an absent attribute only; one that is blank or holds two words gives
  // an empty string.
  const std::vector<Case> cases = {
      {"<Item/>", "default"},         {"<Item Mode='tight'/>", "tight"}, {"<Item Mode='  tight \t'/>", "tight"},
      {"<Item Mode=''/>", ""},        {"<Item Mode='   '/>", ""},        {"<Item Mode='two words'/>", ""},
  };
  for (const Case& c : cases) {
    pugi::xml_document document;
    const std::string text = std::string("<Root>") + c.item + "</Root>";
    EXPECT_EQ(XmlReadAttributeWord(Parse(document, text.c_str()), "Mode", "default"), c.expected) << c.item;
  }
}

TEST(XmlReaders, ChildTextIsEmptyWhenAbsent) {
  pugi::xml_document document;
  const pugi::xml_node item = Parse(document, "<Root><Item><A>text</A><B/></Item></Root>");
  EXPECT_STREQ(XmlChildText(item, "A"), "text");
  EXPECT_STREQ(XmlChildText(item, "B"), "");
  EXPECT_STREQ(XmlChildText(item, "C"), "");
}

TEST(XmlReaders, RequiredAttributesConvertOrNameThePath) {
  pugi::xml_document document;
  // Leading blanks are skipped and the integer ends at the first non-digit, so " -12x" reads as
  // -12.
  const pugi::xml_node item = Parse(document, "<Root><Item Count=' -12x' Ratio=' 2.5'/></Root>");
  EXPECT_EQ(XmlReadAttributeIntRequired(item, "Count"), -12);
  EXPECT_FLOAT_EQ(XmlReadAttributeFloatRequired(item, "Ratio"), 2.5f);
  const auto expectMissing = [](const std::function<void()>& read, const std::string& path) {
    try {
      read();
      ADD_FAILURE() << path;
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), "Missing attribute: " + path);
    }
  };
  expectMissing([&] { XmlReadAttributeIntRequired(item, "Size"); }, "/Root/Item/@Size");
  expectMissing([&] { XmlReadAttributeFloatRequired(item, "Weight"); }, "/Root/Item/@Weight");
}

TEST(XmlReaders, OptionalReadersKeepTheFieldWhenAbsent) {
  pugi::xml_document document;
  const pugi::xml_node item = Parse(document, "<Root><Item Flag='yes'><Count>7</Count><Empty/></Item></Root>");
  int32_t count = 3;
  ReadChildInt(item, "Count", count);
  EXPECT_EQ(count, 7);
  ReadChildInt(item, "Missing", count);
  EXPECT_EQ(count, 7);
  ReadChildInt(item, "Empty", count);  // present without text: 0
  EXPECT_EQ(count, 0);
  bool flag = true;
  ReadAttributeBool(item, "Flag", flag);  // "yes" is not a true text
  EXPECT_FALSE(flag);
  // For an empty element the string reader keeps the old value, while the name reader stores the
  // empty name.
  std::string text = "kept";
  ReadChildString(item, "Empty", text);
  EXPECT_EQ(text, "kept");
  mapped_const_string_ref name = mapped_const_string_ref::Intern("kept");
  ReadChildName(item, "Empty", name);
  EXPECT_EQ(name, mapped_const_string_ref::Intern(""));
}

}  // namespace
}  // namespace qrn
