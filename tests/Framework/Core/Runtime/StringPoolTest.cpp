/*
 * Checks how interned texts are stored and shared. The first tests build their own StringPool and
 * read its counters to pin down page packing, the split between pages and the long-text list,
 * lookup by bytes and the growth of the index. The later ones go through the static functions of
 * mapped_const_string_ref, which share one global pool across the whole process. For that reason
 * they use names of their own, and the test that needs a missing pool runs in a child process.
 */
#include "Framework/Code/Common/Core/StringPool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace qrn {
namespace {

// The tag's digits overwrite the start of the filler, so Text('a', 255, 16) is "16" followed by
// 253 letters. A length shorter than the number of digits cuts the tag, and texts could then
// coincide.
std::string Text(char fill, size_t length, int tag)
{
    std::string s(length, fill);
    // Distinct texts of one length: the tag goes into the first bytes.
    const std::string t = std::to_string(tag);
    s.replace(0, std::min(t.size(), length), t, 0, std::min(t.size(), length));
    return s;
}

TEST(StringPool, ShortTextsPackIntoPages)
{
    StringPool pool;
    EXPECT_EQ(pool.GetStats().pages, 0u);
    // Sixteen texts of 255 bytes (256 with the terminator) fill one page exactly.
    std::vector<mapped_const_string_ref> refs;
    for (int i = 0; i < 16; ++i) {
        const std::string s = Text('a', 255, i);
        refs.push_back(pool.Intern(s.data(), s.size()));
    }
    StringPool::Stats stats = pool.GetStats();
    EXPECT_EQ(stats.pages, 1u);
    // 16 * 256 = 4096, so the page is full to its last byte and still no second page is opened.
    EXPECT_EQ(stats.lastPageUsed, 4096u);
    for (int i = 1; i < 16; ++i)
        EXPECT_EQ(refs[i].c_str(), refs[i - 1].c_str() + 256) << i;

    const std::string seventeenth = Text('a', 255, 16);
    pool.Intern(seventeenth.data(), seventeenth.size());
    stats = pool.GetStats();
    EXPECT_EQ(stats.pages, 2u);
    EXPECT_EQ(stats.lastPageUsed, 256u);
    EXPECT_EQ(stats.longTexts, 0u);
    EXPECT_EQ(stats.entries, 17u);
}

TEST(StringPool, TextThatDoesNotFitOpensANewPage)
{
    StringPool pool;
    // The terminator makes each of these texts 257 bytes, so fifteen fit in a page and the
    // sixteenth does not.
    const std::string big = Text('b', 256, 1);
    for (int i = 0; i < 15; ++i) {
        const std::string s = Text('b', 256, 100 + i);
        pool.Intern(s.data(), s.size());
    }
    EXPECT_EQ(pool.GetStats().lastPageUsed, 15u * 257u); // 3855: 241 bytes left
    pool.Intern(big.data(), big.size());
    EXPECT_EQ(pool.GetStats().pages, 2u);
    EXPECT_EQ(pool.GetStats().lastPageUsed, 257u);
    // A small text still fits in the space left on the new page.
    pool.Intern("x", 1);
    // "x" and its terminator take two bytes: 257 + 2 = 259, with no padding between texts.
    EXPECT_EQ(pool.GetStats().lastPageUsed, 259u);
}

TEST(StringPool, LongTextsGoToTheList)
{
    StringPool pool;
    // These two lengths sit on either side of the limit: 256 bytes still go into a page, 257 go to
    // the list.
    const std::string t256 = Text('c', 256, 1);
    const std::string t257 = Text('c', 257, 2);
    mapped_const_string_ref paged = pool.Intern(t256.data(), t256.size());
    mapped_const_string_ref listed = pool.Intern(t257.data(), t257.size());
    StringPool::Stats stats = pool.GetStats();
    EXPECT_EQ(stats.pages, 1u);
    EXPECT_EQ(stats.lastPageUsed, 257u);
    EXPECT_EQ(stats.longTexts, 1u);
    EXPECT_EQ(paged.str(), t256);
    EXPECT_EQ(listed.str(), t257);
    // A listed text is found again like a paged one, so the second call returns the same reference
    // and adds nothing.
    EXPECT_EQ(pool.Intern(t257.data(), t257.size()), listed);
    EXPECT_EQ(pool.GetStats().longTexts, 1u);
}

TEST(StringPool, RangesAreFoundByTheirBytesOnly)
{
    StringPool pool;
    const char buffer[] = "NameSpace";
    mapped_const_string_ref name = pool.Intern("Name", 4);
    EXPECT_EQ(pool.Intern(buffer, 4), name);
    // A prefix or an extension of a stored text is another text.
    EXPECT_NE(pool.Intern(buffer, 3), name);
    EXPECT_NE(pool.Intern(buffer, 9), name);
    // The three entries are "Name", "Nam" and "NameSpace"; the repeated "Name" added none.
    EXPECT_EQ(pool.GetStats().entries, 3u);

    // Interned texts are zero-terminated even when the range was not.
    mapped_const_string_ref nam = pool.Intern(buffer, 3);
    EXPECT_STREQ(nam.c_str(), "Nam");

    // A zero byte inside a range ends the text there.
    const char withZero[] = {'N', 'a', 'm', 'e', 0, 'x'};
    // Six bytes are passed, but the text stops at the fifth, which leaves "Name".
    EXPECT_EQ(pool.Intern(withZero, sizeof withZero), name);
}

TEST(StringPool, IndexFirstGrowsAtEntry11246)
{
    StringPool pool;
    EXPECT_EQ(pool.GetStats().indexBuckets, 14057u);
    std::vector<mapped_const_string_ref> refs;
    // 14057 * 0.8 is 11245.6, so 11245 entries are the last count that the first index size holds;
    // one more moves it to 24593 buckets.
    for (int i = 0; i < 11245; ++i) {
        const std::string s = "name_" + std::to_string(i);
        refs.push_back(pool.Intern(s.data(), s.size()));
    }
    EXPECT_EQ(pool.GetStats().indexBuckets, 14057u);
    pool.Intern("one_more", 8);
    EXPECT_EQ(pool.GetStats().indexBuckets, 24593u);
    // Growth moves index entries, never the texts.
    for (int i = 0; i < 11245; i += 97) {
        const std::string s = "name_" + std::to_string(i);
        ASSERT_EQ(pool.Intern(s.data(), s.size()).c_str(), refs[i].c_str());
    }
}

TEST(Interning, EqualTextsShareOnePointer)
{
    const std::string owned = "InterningTestName";
    const std::string longer = owned + "Suffix";
    mapped_const_string_ref a = mapped_const_string_ref::Intern(owned.c_str());
    mapped_const_string_ref b = mapped_const_string_ref::InternRange(longer.data(), owned.size());
    mapped_const_string_ref c = mapped_const_string_ref::InternString(owned);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.c_str(), c.c_str());
    EXPECT_NE(a.c_str(), owned.c_str()); // a copy, not the caller's storage
    EXPECT_EQ(a.c_str()[owned.size()], 0);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == "InterningTestName");
    EXPECT_FALSE(a != b);
    EXPECT_EQ(std::hash<mapped_const_string_ref>()(a), HashCString("InterningTestName"));
}

TEST(Interning, LiteralRegistersTheCallersPointerOnlyWhenNew)
{
    // The pool keeps this very address, so the array has to be static to outlive the test.
    static const char literal[] = "InterningTestLiteral";
    EXPECT_EQ(mapped_const_string_ref::InternLiteral(literal).c_str(), literal);
    EXPECT_EQ(mapped_const_string_ref::Intern("InterningTestLiteral").c_str(), literal);

    mapped_const_string_ref copied = mapped_const_string_ref::Intern("InterningTestCopiedFirst");
    static const char late[] = "InterningTestCopiedFirst";
    // The text is already stored as a copy, so the earlier pointer is returned and the address of
    // late is not used.
    EXPECT_EQ(mapped_const_string_ref::InternLiteral(late).c_str(), copied.c_str());
}

TEST(Interning, EmptyTextIsTheSharedEmptyString)
{
    const char* empty = const_string_ref().c_str();
    EXPECT_EQ(mapped_const_string_ref::Intern("").c_str(), empty);
    EXPECT_EQ(mapped_const_string_ref::InternRange("abc", 0).c_str(), empty);
    EXPECT_EQ(mapped_const_string_ref::InternLiteral("").c_str(), empty);
    EXPECT_EQ(mapped_const_string_ref::InternString(std::string()).c_str(), empty);
    EXPECT_EQ(mapped_const_string_ref().c_str(), empty);
}

// Runs in a fresh process, so no earlier test has created the pool.
TEST(InterningDeathTest, EmptyTextDoesNotCreateThePool)
{
    // The threadsafe style runs the test binary again for the child, where a plain fork would
    // inherit a pool that earlier tests had created.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code tells the outcomes apart: 1 means an empty text created the pool, 2 means "x"
    // failed to create it, 0 is success.
    EXPECT_EXIT(
        {
            mapped_const_string_ref::Intern("");
            mapped_const_string_ref::InternRange("x", 0);
            mapped_const_string_ref::InternLiteral("");
            if (StringPool::GlobalExists())
                std::_Exit(1);
            mapped_const_string_ref::Intern("x");
            std::_Exit(StringPool::GlobalExists() ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Interning, ThreadsInterningTheSameNamesAgree)
{
    constexpr int kThreads = 4;
    constexpr int kNames = 500;
    // Each thread writes only to its own row, and the rows are sized before the threads start, so
    // results needs no lock.
    std::vector<std::vector<const char*>> results(kThreads, std::vector<const char*>(kNames));
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &results] {
            // With t = 1 the walk starts at name 131 and wraps after 499, so each thread still
            // covers all 500 names while they race to intern them in different orders.
            for (int i = 0; i < kNames; ++i) {
                // Each thread walks the names in its own order.
                const int n = (i + t * 131) % kNames;
                const std::string s = "thread_name_" + std::to_string(n);
                results[t][n] = mapped_const_string_ref::InternString(s).c_str();
            }
        });
    // The joins must come before the comparison, since they make the threads' writes visible here.
    for (auto& th : threads)
        th.join();
    for (int i = 0; i < kNames; ++i) {
        EXPECT_STREQ(results[0][i], ("thread_name_" + std::to_string(i)).c_str());
        for (int t = 1; t < kThreads; ++t)
            ASSERT_EQ(results[t][i], results[0][i]) << i;
    }
}

} // namespace
} // namespace qrn
