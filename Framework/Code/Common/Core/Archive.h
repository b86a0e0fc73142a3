#pragma once
// Binary archives: the one byte encoding of every saved type.
// Varints are unsigned LEB128; raw values are little-endian as they lie in memory.

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qrn {

class mapped_const_string_ref;

class OutputArchive
{
public:
    explicit OutputArchive(std::uint32_t initialCapacity);
    ~OutputArchive();
    OutputArchive(const OutputArchive&) = delete;
    OutputArchive& operator=(const OutputArchive&) = delete;

    // Sets the capacity to exactly newCapacity, keeping the content that fits.
    void Grow(std::uint32_t newCapacity);

    std::uint8_t* GetData() { return m_storage; }
    const std::uint8_t* GetData() const { return m_storage; }
    std::uint32_t GetLength() const { return m_length; }
    std::uint32_t GetCapacity() const { return m_capacity; }

    void WriteByte(std::uint8_t b) { Append(&b, 1); }
    void WriteBool(bool b) { WriteByte(b ? 1 : 0); }
    void WriteVarUInt(std::uint32_t v);
    void WriteBytes(const void* bytes, std::uint32_t count) { Append(bytes, count); }

    template <class T>
    void WriteRaw4(const T& v)
    {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
        Append(&v, 4);
    }
    template <class T>
    void WriteRaw8(const T& v)
    {
        static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>);
        Append(&v, 8);
    }
    void WriteRaw8(std::uint32_t first, std::uint32_t second);
    // Four 4-byte values (a rectangle, a colour) as one block.
    template <class T>
    void WriteRaw16(const T& v)
    {
        static_assert(sizeof(T) == 16 && std::is_trivially_copyable_v<T>);
        Append(&v, 16);
    }

    void WriteString(const std::string& s);
    void WriteCString(const char* s);

    template <class T>
    void WriteRaw4Array(const std::vector<T>& values)
    {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
        WriteVarUInt(static_cast<std::uint32_t>(values.size()));
        if (!values.empty())
            Append(values.data(), static_cast<std::uint32_t>(values.size() * 4));
    }
    // The caller writes the count first.
    void WriteStringArray(std::size_t count, const std::string* strings);

    // Hash sets and maps are written in the order of their keys (text keys by their bytes), so the
    // same content always gives the same bytes whatever the table's iteration order.
    template <class Set>
    void WriteStringSet(const Set& set)
    {
        WriteVarUInt(static_cast<std::uint32_t>(set.size()));
        for (const void* s : InKeyOrder(set))
            WriteString(*static_cast<const typename Set::value_type*>(s));
    }
    template <class Set>
    void WriteRaw4Set(const Set& set)
    {
        WriteVarUInt(static_cast<std::uint32_t>(set.size()));
        for (const void* v : InKeyOrder(set))
            WriteRaw4(*static_cast<const typename Set::value_type*>(v));
    }
    template <class Set>
    void WriteInternedStringSet(const Set& set)
    {
        WriteVarUInt(static_cast<std::uint32_t>(set.size()));
        for (const void* s : InKeyOrder(set))
            WriteCString(CStringOf(*static_cast<const typename Set::value_type*>(s)));
    }
    // Count, then writeEntry(archive, key, value) per entry in key order.
    template <class Map, class WriteEntry>
    void WriteMap(const Map& map, WriteEntry&& writeEntry)
    {
        WriteVarUInt(static_cast<std::uint32_t>(map.size()));
        for (const void* entry : InKeyOrder(map)) {
            const auto& [key, value] = *static_cast<const typename Map::value_type*>(entry);
            writeEntry(*this, key, value);
        }
    }

    // The entries of a set or map, as pointers, ordered by their keys.
    template <class Container>
    static std::vector<const void*> InKeyOrder(const Container& items)
    {
        using Entry = typename Container::value_type;
        std::vector<const void*> order;
        order.reserve(items.size());
        for (const Entry& entry : items)
            order.push_back(&entry);
        SortEntries(order, [](const void* a, const void* b) {
            return KeyLess(KeyOf(*static_cast<const Entry*>(a)), KeyOf(*static_cast<const Entry*>(b)));
        });
        return order;
    }

    // Shared pointers whose sharing survives the round trip; the object is
    // written by write(archive, object).
    template <class T, class WriteFn>
    void WriteSmartObject(const std::shared_ptr<T>& p, WriteFn&& write)
    {
        if (!p) {
            WriteByte(0);
            return;
        }
        if (p.use_count() == 1) {
            WriteByte(1);
            write(*this, *p);
            return;
        }
        std::uint32_t& id = m_ids[static_cast<const void*>(p.get())];
        if (id != 0) {
            WriteByte(3);
            WriteVarUInt(id);
            return;
        }
        // Numbered before the payload, so the payload may refer back to it.
        id = static_cast<std::uint32_t>(m_ids.size());
        WriteByte(2);
        WriteVarUInt(id);
        write(*this, *p);
    }
    template <class T>
    void WriteSmartObject(const std::shared_ptr<T>& p)
    {
        WriteSmartObject(p, [](OutputArchive& ar, const T& obj) { obj.Write(ar); });
    }

private:
    static void SortEntries(std::vector<const void*>& entries, bool (*less)(const void*, const void*));
    template <class Key, class Value>
    static const Key& KeyOf(const std::pair<const Key, Value>& entry)
    {
        return entry.first;
    }
    template <class Key, class Value>
    static const Key& KeyOf(const std::pair<Key, Value>& entry)
    {
        return entry.first;
    }
    template <class Key>
    static const Key& KeyOf(const Key& key)
    {
        return key;
    }
    template <class Key>
    static bool KeyLess(const Key& a, const Key& b)
    {
        if constexpr (requires { a.c_str(); })
            return std::strcmp(a.c_str(), b.c_str()) < 0;
        else if constexpr (requires { a.value < b.value; })
            return a.value < b.value; // ids
        else
            return a < b;
    }

    static const char* CStringOf(const char* s) { return s; }
    template <class S>
    static auto CStringOf(const S& s) -> decltype(s.c_str())
    {
        return s.c_str();
    }

    void Append(const void* bytes, std::uint32_t count)
    {
        const std::uint64_t need = std::uint64_t(m_length) + count;
        if (need > m_capacity)
            GrowFor(need);
        if (count != 0)
            std::memcpy(m_storage + m_length, bytes, count);
        m_length = static_cast<std::uint32_t>(need);
    }
    void GrowFor(std::uint64_t need);

    std::uint8_t* m_storage = nullptr;
    std::uint32_t m_capacity = 0;
    std::uint32_t m_length = 0;
    std::unordered_map<const void*, std::uint32_t> m_ids;
};

class InputArchive
{
public:
    class CorruptData : public std::runtime_error
    {
    public:
        explicit CorruptData(const char* text) : std::runtime_error(text) {}
    };

    // Reads length bytes at data; owner keeps them alive.
    InputArchive(std::shared_ptr<const void> owner, const void* data, std::uint32_t length);
    template <class T>
    InputArchive(const std::shared_ptr<T[]>& bytes, std::uint32_t length)
        : InputArchive(std::shared_ptr<const void>(bytes, bytes.get()), bytes.get(), length)
    {
        static_assert(sizeof(T) == 1);
    }
    explicit InputArchive(std::vector<std::uint8_t> bytes);

    std::uint32_t GetPosition() const { return m_position; }
    std::uint32_t GetLength() const { return m_length; }
    std::uint32_t GetRemaining() const { return m_length - m_position; }
    // Moves the cursor; a position beyond the end fails as a read past it would.
    void SetPosition(std::uint32_t position)
    {
        Check(position <= m_length, "Unexpected end of stream");
        m_position = position;
    }
    bool HasFailed() const { return m_failed; }

    std::uint8_t ReadByte();
    void ReadBytes(std::uint32_t count, void* destination);
    std::uint32_t ReadVarUInt();
    // Fails when the stored version is above the supported one passed in.
    void ReadVersion(std::uint32_t& version);
    bool ReadBool();
    template <class E>
    void ReadEnumByte(E& value)
    {
        static_assert(sizeof(E) == 4);
        value = static_cast<E>(ReadByte());
    }
    template <class T>
    void ReadRaw4(T& value)
    {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
        ReadBytes(4, &value);
    }
    template <class T>
    void ReadRaw8(T& value)
    {
        static_assert(sizeof(T) == 8 && std::is_trivially_copyable_v<T>);
        ReadBytes(8, &value);
    }
    template <class T>
    void ReadRaw16(T& value)
    {
        static_assert(sizeof(T) == 16 && std::is_trivially_copyable_v<T>);
        ReadBytes(16, &value);
    }
    void ReadRaw4Array(std::uint32_t count, void* destination);
    // Count, then the elements in one block.
    template <class T>
    void ReadRaw4Array(std::vector<T>& values)
    {
        static_assert(sizeof(T) == 4 && std::is_trivially_copyable_v<T>);
        const std::uint32_t n = ReadVarUInt();
        CheckCount(n, 4);
        values.assign(n, T{});
        ReadRaw4Array(n, values.data());
    }

    std::string ReadString();
    mapped_const_string_ref ReadInternedString();
    void ReadStringArray(std::uint32_t count, std::string* strings);
    // Count, then the strings.
    void ReadStringArray(std::vector<std::string>& strings);

    template <class Set>
    void ReadStringSet(Set& set)
    {
        ReadSet(set, 1, [](InputArchive& ar) { return ar.ReadString(); });
    }
    template <class Set>
    void ReadRaw4Set(Set& set)
    {
        ReadSet(set, 4, [](InputArchive& ar) {
            typename Set::value_type v;
            ar.ReadRaw4(v);
            return v;
        });
    }
    template <class Set>
    void ReadInternedStringSet(Set& set)
    {
        ReadSet(set, 1, [](auto& ar) { return typename Set::value_type(ar.ReadInternedString()); });
    }
    // Count, then readElement(archive) per element; a repeated one is corrupt.
    template <class Set, class ReadElement>
    void ReadSet(Set& set, std::uint32_t minBytesEach, ReadElement&& readElement)
    {
        const std::uint32_t n = ReadVarUInt();
        CheckCount(n, minBytesEach);
        set.clear();
        set.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            Check(set.insert(readElement(*this)).second, "Duplicate value in set");
    }
    // Count, then readEntry(archive) -> (key, value) pair per entry.
    template <class Map, class ReadEntry>
    void ReadMap(Map& map, std::uint32_t minBytesEach, ReadEntry&& readEntry)
    {
        const std::uint32_t n = ReadVarUInt();
        CheckCount(n, minBytesEach);
        map.clear();
        map.reserve(n);
        for (std::uint32_t i = 0; i < n; ++i)
            Check(map.insert(readEntry(*this)).second, "Duplicate key in map");
    }

    // read(archive, object) fills a default-made object.
    template <class T, class ReadFn>
    void ReadSmartObject(std::shared_ptr<T>& p, ReadFn&& read)
    {
        const std::uint8_t tag = ReadByte();
        Check(tag <= 3, "Invalid smart object type");
        if (tag == 0) {
            p.reset();
            return;
        }
        if (tag == 1) {
            p = std::make_shared<T>();
            read(*this, *p);
            return;
        }
        const std::uint32_t id = ReadVarUInt();
        Check(id != 0, "Null id");
        if (tag == 2) {
            Check(std::uint64_t(id) == m_objects.size() + 1, "Out of sequence id for smart object");
            p = std::make_shared<T>();
            // Registered before its payload, as the writer numbers it, so
            // objects first met inside the payload take the following ids.
            const std::size_t index = m_objects.size();
            m_objects.push_back({p, &typeid(T), true});
            read(*this, *p);
            m_objects[index].reading = false;
            return;
        }
        Check(id <= m_objects.size(), "Id out of range for smart object");
        const SharedObject& entry = m_objects[id - 1];
        // An object cannot own itself: that cycle would never be freed.
        Check(!entry.reading, "Id out of range for smart object");
        // A back-reference to an object of another type is corrupt data.
        Check(*entry.type == typeid(T), "Invalid smart object type");
        p = std::static_pointer_cast<T>(entry.object);
    }
    template <class T>
    void ReadSmartObject(std::shared_ptr<T>& p)
    {
        ReadSmartObject(p, [](InputArchive& ar, T& obj) { obj.Read(ar); });
    }

    void Check(bool condition, const char* text)
    {
        if (!condition)
            Fail(text);
    }
    // A stored count must fit the bytes left, each element taking at least
    // minBytesEach; checked before anything is allocated.
    void CheckCount(std::uint64_t count, std::uint64_t minBytesEach);
    [[noreturn]] static void Fail(const char* text);

private:
    struct SharedObject
    {
        std::shared_ptr<void> object;
        const std::type_info* type;
        bool reading;
    };

    std::shared_ptr<const void> m_owner;
    const std::uint8_t* m_data;
    std::uint32_t m_length;
    std::uint32_t m_position = 0;
    bool m_failed = false;
    std::vector<SharedObject> m_objects;
};

} // namespace qrn
