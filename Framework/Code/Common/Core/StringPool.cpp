/*
 * Maps each distinct text to one pointer, so that handles can be compared by address. The static
 * functions of mapped_const_string_ref answer empty input themselves and pass the rest to the
 * global pool. There Intern looks the text up in a hash index and, when it is new, stores it in a
 * page or the long-text list and adds its pointer. The index and the storage share one lock.
 */
#include "Framework/Code/Common/Core/StringPool.h"

#include "Framework/Code/Common/Containers/HashSetRH.h"
#include "Framework/Code/Common/Core/BusyLock.h"

#include <atomic>
#include <cstring>
#include <list>
#include <vector>

namespace qrn {

namespace {

struct TextHash
{
    uint32_t operator()(const char* text) const { return HashCString(text); }
};

struct TextEqual
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};

// A stored text equals a range when its bytes match and it ends right after
// them; the loop stops at the stored terminator, so it never reads past it.
struct RangeEqual
{
    bool operator()(const char* stored, const const_string_range& range) const
    {
        for (uint32_t i = 0; i < range.length(); ++i)
            if (stored[i] != range[i])
                return false;
        return stored[range.length()] == 0;
    }
};

std::atomic<bool> g_globalCreated{false};

} // namespace

struct StringPool::Impl
{
    // Growing the page vector moves only these owners; the character arrays stay in place, so
    // pointers into them remain valid.
    struct Page
    {
        uint32_t used;
        std::unique_ptr<char[]> memory;
    };

    BusyCriticalSection lock;
    HashSetRH<const char*, TextHash, TextEqual> index{14057, 0.8f};
    std::vector<Page> pages;
    // List nodes never relocate, so c_str() of an older entry stays valid as new ones are added.
    std::list<std::string> longTexts;

    const char* Store(const char* text, uint32_t length)
    {
        if (length > kMaxPagedLength) {
            longTexts.emplace_back(text, length);
            return longTexts.back().c_str();
        }
        // The added 1 is the terminator: with 4000 bytes used, 95 characters fill the page
        // exactly, while 96 open a new one.
        if (pages.empty() || pages.back().used + length + 1 > kPageSize)
            pages.push_back(Page{0, std::make_unique<char[]>(kPageSize)});
        Page& page = pages.back();
        char* stored = page.memory.get() + page.used;
        std::memcpy(stored, text, length);
        stored[length] = 0;
        page.used += length + 1;
        return stored;
    }
};

StringPool::StringPool() : impl_(std::make_unique<Impl>()) {}
StringPool::~StringPool() = default;

mapped_const_string_ref StringPool::Intern(const char* text, size_t length, bool literal)
{
    // Interned texts are zero-terminated, so a range holding a zero byte
    // stands for the text before it; otherwise the index would hash a
    // stored text differently from the range it was found by.
    if (const void* zero = std::memchr(text, 0, length))
        length = static_cast<const char*>(zero) - text;
    if (length == 0)
        return mapped_const_string_ref();

    const const_string_range range(text, static_cast<uint32_t>(length));
    // Held from lookup to insert, so two threads bringing the same new text cannot both add it.
    BusyLock lock(impl_->lock);
    // Searching by range needs no terminated copy, but HashRange must agree with HashCString,
    // which hashes the stored texts.
    auto it = impl_->index.find_as(range, HashRange(text, length), RangeEqual());
    if (it != impl_->index.end())
        return mapped_const_string_ref(*it);
    // An existing entry has won above, so a literal's own pointer is kept only when its text is
    // new.
    const char* stored = literal ? text : impl_->Store(text, range.length());
    impl_->index.insert(stored);
    return mapped_const_string_ref(stored);
}

StringPool::Stats StringPool::GetStats() const
{
    BusyLock lock(impl_->lock);
    Stats stats{};
    stats.entries = impl_->index.size();
    stats.pages = static_cast<uint32_t>(impl_->pages.size());
    stats.lastPageUsed = impl_->pages.empty() ? 0 : impl_->pages.back().used;
    stats.longTexts = static_cast<uint32_t>(impl_->longTexts.size());
    stats.indexBuckets = impl_->index.bucket_count();
    return stats;
}

StringPool& StringPool::Global()
{
    // Never destroyed: static destructors may still compare interned names.
    static StringPool* const pool = [] {
        StringPool* created = new StringPool();
        g_globalCreated.store(true);
        return created;
    }();
    return *pool;
}

// Lets a caller ask without creating the pool, as Global() would.
bool StringPool::GlobalExists()
{
    return g_globalCreated.load();
}

mapped_const_string_ref mapped_const_string_ref::Intern(const char* text)
{
    if (text == nullptr || *text == 0)
        return mapped_const_string_ref();
    return StringPool::Global().Intern(text, std::strlen(text));
}

mapped_const_string_ref mapped_const_string_ref::InternRange(const char* text, size_t length)
{
    // Returns before text is touched, so a null pointer with length 0 is accepted.
    if (length == 0)
        return mapped_const_string_ref();
    return StringPool::Global().Intern(text, length);
}

mapped_const_string_ref mapped_const_string_ref::InternLiteral(const char* text)
{
    if (text == nullptr || *text == 0)
        return mapped_const_string_ref();
    return StringPool::Global().Intern(text, std::strlen(text), true);
}

} // namespace qrn
