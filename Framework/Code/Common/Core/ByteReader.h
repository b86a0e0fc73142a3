#pragma once
// Little-endian reads over bytes in memory. A read past the end marks the reader failed;
// from then on every read delivers nothing and leaves its target as it was.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace qrn {

class ByteReader
{
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Failed() const { return failed_; }
    size_t Remaining() const { return failed_ ? 0 : size_ - position_; }
    size_t Position() const { return position_; }

    void Skip(size_t count)
    {
        if (Take(count) == nullptr)
            return;
    }
    void Read(uint8_t& value) { ReadRaw(&value, 1); }
    void Read(uint16_t& value) { ReadLittle(value); }
    void Read(uint32_t& value) { ReadLittle(value); }
    void Read(int32_t& value)
    {
        uint32_t bits = 0;
        if (ReadLittle(bits))
            value = static_cast<int32_t>(bits);
    }
    void Read(float& value)
    {
        uint32_t bits = 0;
        if (ReadLittle(bits))
            std::memcpy(&value, &bits, sizeof value);
    }
    // A 16-bit length and that many bytes.
    void Read(std::string& value)
    {
        uint16_t length = 0;
        if (!ReadLittle(length))
            return;
        if (const uint8_t* bytes = Take(length))
            value.assign(reinterpret_cast<const char*>(bytes), length);
    }
    // A 16-bit length and that many bytes. Unlike Read, a cut text keeps its length in
    // zero bytes, and a failed reader gives an empty text.
    void ReadString(std::string& text)
    {
        uint16_t length = 0;
        if (!ReadLittle(length)) {
            text.clear();
            return;
        }
        text.assign(length, '\0');
        if (const uint8_t* bytes = Take(length); bytes != nullptr && length != 0)
            std::memcpy(text.data(), bytes, length);
    }
    std::string ReadStringValue()
    {
        std::string text;
        ReadString(text);
        return text;
    }
    // count bytes in one piece: all of them or none.
    bool ReadRaw(void* out, size_t count)
    {
        const uint8_t* bytes = Take(count);
        if (bytes == nullptr)
            return false;
        if (count != 0)
            std::memcpy(out, bytes, count);
        return true;
    }

private:
    template <class T>
    bool ReadLittle(T& value)
    {
        const uint8_t* bytes = Take(sizeof(T));
        if (bytes == nullptr)
            return false;
        T result = 0;
        for (size_t i = 0; i < sizeof(T); ++i)
            result = static_cast<T>(result | (static_cast<T>(bytes[i]) << (8 * i)));
        value = result;
        return true;
    }
    const uint8_t* Take(size_t count)
    {
        if (failed_ || count > size_ - position_) {
            failed_ = true;
            return nullptr;
        }
        const uint8_t* at = data_ + position_;
        position_ += count;
        return at;
    }

    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    bool failed_ = false;
};

// Runs a record's field list (io.Field(x) per field, io.Pad() for a skipped byte) over a
// reader; ByteFieldWriter (ByteWriter.h) runs the same list over a writer.
struct ByteFieldReader
{
    ByteReader& reader;
    template <class T>
    void Field(T& value)
    {
        reader.Read(value);
    }
    void Pad() { reader.Skip(1); }
};

} // namespace qrn
