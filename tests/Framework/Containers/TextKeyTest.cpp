/*
 * Checks text handles as map keys: equal text held at different addresses must lead to the same
 * entry, both for plain references and for interned names.
 */
#include "Framework/Code/Common/Containers/HashMapRH.h"
#include "Framework/Code/Common/Containers/UnorderedMap.h"
#include "Framework/Code/Common/Core/StringPool.h"

#include <gtest/gtest.h>

#include <string>

namespace qrn {
namespace {

TEST(TextKeys, TextHandlesHashAndCompareByCharacters)
{
    HashMapRH<const_string_ref, int> map;
    char first[] = "tileset";
    char second[] = "tileset"; // same text, other address
    map.insert(const_string_ref(first), 1);
    ASSERT_TRUE(map.Contains(const_string_ref(second)));
    // The second handle counts as a duplicate although its buffer differs, so insert reports
    // false.
    EXPECT_FALSE(map.insert(const_string_ref(second), 2).second);
    EXPECT_EQ(std::hash<const_string_ref>()(first), HashCString("tileset"));
}

TEST(TextKeys, InternedNamesCompareByPointer)
{
    HashMapRH<mapped_const_string_ref, int> rh;
    unordered_map<mapped_const_string_ref, int> boostMap;
    const std::string text = "TextKeyTestName";
    const mapped_const_string_ref a = mapped_const_string_ref::InternString(text);
    rh[a] = 7;
    boostMap[a] = 8;
    const std::string buffer = text + "Suffix";
    // No terminator follows the name inside the buffer; the length alone keeps "Suffix" out of the
    // interned text.
    const mapped_const_string_ref b = mapped_const_string_ref::InternRange(buffer.data(), text.size());
    EXPECT_EQ(rh[b], 7);
    EXPECT_EQ(boostMap.at(b), 8);
    EXPECT_THROW(boostMap.at(mapped_const_string_ref::Intern("TextKeyTestOther")), std::out_of_range);
}

} // namespace
} // namespace qrn
