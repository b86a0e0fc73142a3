/*
 * Encodes values into a growing byte buffer and decodes them from a bounded one. Writes end in
 * Append, which calls GrowFor and Grow when the buffer is full; most reads go through ReadBytes,
 * which moves a cursor that never passes the length. Plain values carry no type mark, so a reader
 * must ask for them in the order they were written. Corrupt input ends in Fail, which throws
 * CorruptData.
 */
#include "Framework/Code/Common/Core/Archive.h"

#include "Framework/Code/Common/Core/StringPool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace qrn {

namespace {

// Can be caught as std::bad_alloc, with a text that does not depend on the standard library.
struct ArchiveBadAlloc : std::bad_alloc
{
    const char* what() const noexcept override { return "bad allocation"; }
};

} // namespace

OutputArchive::OutputArchive(std::uint32_t initialCapacity) : m_ids(11)
{
    m_ids.max_load_factor(1.0f);
    Grow(initialCapacity);
}

OutputArchive::~OutputArchive()
{
    std::free(m_storage);
}

void OutputArchive::Grow(std::uint32_t newCapacity)
{
    // Handled apart because realloc with size zero differs between C libraries.
    if (newCapacity == 0) {
        std::free(m_storage);
        m_storage = nullptr;
        m_capacity = 0;
        m_length = 0;
        return;
    }
    void* grown = std::realloc(m_storage, newCapacity);
    // A failed realloc leaves the old block alive, and m_storage still owns it, so the content is
    // kept.
    if (grown == nullptr)
        throw ArchiveBadAlloc();
    m_storage = static_cast<std::uint8_t*>(grown);
    m_capacity = newCapacity;
    // Shrinking below the content cuts off its tail.
    m_length = std::min(m_length, newCapacity);
}

void OutputArchive::GrowFor(std::uint64_t need)
{
    // Grows by about half to keep repeated appends cheap: capacity 100 with need 101 gives 150. At
    // capacity 0 or 1 the product is 0, so need decides.
    const std::uint64_t grown = std::max<std::uint64_t>(need, (std::uint64_t(m_capacity) / 2) * 3);
    if (need > 0xFFFFFFFFu)
        throw ArchiveBadAlloc();
    // The growth step may pass 32 bits even when need does not, so it is capped.
    Grow(static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, 0xFFFFFFFFu)));
}

void OutputArchive::WriteVarUInt(std::uint32_t v)
{
    std::uint8_t bytes[5];
    std::uint32_t n = 0;
    // Low seven bits go first, with 0x80 meaning more follow: 300 becomes 0xAC 0x02. 32 bits take
    // at most five bytes.
    while (v > 127) {
        bytes[n++] = static_cast<std::uint8_t>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    bytes[n++] = static_cast<std::uint8_t>(v);
    Append(bytes, n);
}

void OutputArchive::WriteRaw8(std::uint32_t first, std::uint32_t second)
{
    const std::uint32_t words[2] = {first, second};
    Append(words, 8);
}

void OutputArchive::WriteString(const std::string& s)
{
    WriteVarUInt(static_cast<std::uint32_t>(s.size()));
    Append(s.data(), static_cast<std::uint32_t>(s.size()));
}

void OutputArchive::SortEntries(std::vector<const void*>& entries, bool (*less)(const void*, const void*))
{
    // Entries come as untyped pointers, so this one sort serves every container type; less must
    // cast them back.
    std::sort(entries.begin(), entries.end(), less);
}

void OutputArchive::WriteCString(const char* s)
{
    // Same layout as WriteString: length, then bytes without the terminator.
    const std::uint32_t n = static_cast<std::uint32_t>(std::strlen(s));
    WriteVarUInt(n);
    Append(s, n);
}

void OutputArchive::WriteStringArray(std::size_t count, const std::string* strings)
{
    for (std::size_t i = 0; i < count; ++i)
        WriteString(strings[i]);
}

InputArchive::InputArchive(std::shared_ptr<const void> owner, const void* data, std::uint32_t length)
    : m_owner(std::move(owner)), m_data(static_cast<const std::uint8_t*>(data)), m_length(length)
{}

InputArchive::InputArchive(std::vector<std::uint8_t> bytes) : InputArchive(nullptr, nullptr, 0)
{
    // The vector moves to its shared owner first, so m_data points into the buffer that m_owner
    // keeps alive.
    auto owned = std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
    m_data = owned->data();
    m_length = static_cast<std::uint32_t>(owned->size());
    m_owner = std::move(owned);
}

void InputArchive::Fail(const char* text)
{
    throw CorruptData(text);
}

void InputArchive::CheckCount(std::uint64_t count, std::uint64_t minBytesEach)
{
    // The 64-bit product cannot wrap for a 32-bit count and element size.
    if (count * minBytesEach > GetRemaining())
        Fail("Size invalid or out of range");
}

void InputArchive::ReadBytes(std::uint32_t count, void* destination)
{
    // Sticky: once a read ran past the end, every later one fails too.
    if (m_failed || m_length - m_position < count) {
        m_failed = true;
        Fail("Unexpected end of stream");
    }
    // An empty read may come with a null destination, which memcpy must not be given.
    if (count != 0)
        std::memcpy(destination, m_data + m_position, count);
    m_position += count;
}

std::uint8_t InputArchive::ReadByte()
{
    std::uint8_t b;
    ReadBytes(1, &b);
    return b;
}

std::uint32_t InputArchive::ReadVarUInt()
{
    std::uint8_t b = ReadByte();
    std::uint32_t value = b & 0x7F;
    std::uint32_t shift = 7;
    // Undoes WriteVarUInt: 0xAC gives 44, then 0x02 shifted by 7 adds 256, making 300.
    while (b & 0x80) {
        b = ReadByte();
        // Only the fifth byte can lose bits: it must be below 0x10.
        if (shift >= 32 || ((std::uint32_t(b) << shift) >> shift) != b)
            Fail("Size invalid or out of range");
        value |= std::uint32_t(b & 0x7F) << shift;
        shift += 7;
    }
    return value;
}

void InputArchive::ReadVersion(std::uint32_t& version)
{
    const std::uint32_t stored = ReadVarUInt();
    Check(stored <= version, "Invalid version");
    // Goes in as the newest supported version and comes out as the stored one, so the caller can
    // handle older layouts.
    version = stored;
}

bool InputArchive::ReadBool()
{
    const std::uint8_t b = ReadByte();
    Check(b <= 1, "Invalid bool value");
    return b == 1;
}

void InputArchive::ReadRaw4Array(std::uint32_t count, void* destination)
{
    CheckCount(count, 4);
    // CheckCount has shown that count * 4 fits the remaining bytes, so this 32-bit product cannot
    // wrap.
    ReadBytes(count * 4, destination);
}

std::string InputArchive::ReadString()
{
    const std::uint32_t n = ReadVarUInt();
    CheckCount(n, 1);
    std::string s(n, '\0');
    ReadBytes(n, s.data());
    Check(s.find('\0') == std::string::npos, "String containing null");
    return s;
}

mapped_const_string_ref InputArchive::ReadInternedString()
{
    const std::uint32_t n = ReadVarUInt();
    // The text is scanned and interned straight from the buffer, so the bounds check must come
    // before memchr.
    Check(n <= GetRemaining(), "Invalid string value");
    const char* bytes = reinterpret_cast<const char*>(m_data + m_position);
    Check(n == 0 || std::memchr(bytes, 0, n) == nullptr, "String containing null");
    m_position += n;
    return mapped_const_string_ref::InternRange(bytes, n);
}

void InputArchive::ReadStringArray(std::uint32_t count, std::string* strings)
{
    for (std::uint32_t i = 0; i < count; ++i)
        strings[i] = ReadString();
}

void InputArchive::ReadStringArray(std::vector<std::string>& strings)
{
    const std::uint32_t n = ReadVarUInt();
    // Even an empty string takes one byte, its length, hence the minimum of 1.
    CheckCount(n, 1);
    strings.assign(n, std::string());
    ReadStringArray(n, strings.data());
}

} // namespace qrn
