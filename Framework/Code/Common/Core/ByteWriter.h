#pragma once
// Little-endian writes to a byte vector, the counterpart of ByteReader: the same field
// types in the same layout, so one field list serves a reader and a writer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qrn {

class ByteWriter
{
public:
    // errorPrefix starts the text of every error, e.g. "Invalid sprite set <folder>: ".
    ByteWriter(std::vector<uint8_t>& out, std::string errorPrefix) : out_(out), errorPrefix_(std::move(errorPrefix)) {}

    void Write(uint8_t value) { out_.push_back(value); }
    void Write(uint16_t value) { WriteLittle(value); }
    void Write(uint32_t value) { WriteLittle(value); }
    void Write(int32_t value) { WriteLittle(static_cast<uint32_t>(value)); }
    void Write(float value);
    // A 16-bit length and the bytes; a longer text is an AssertReleaseError.
    void Write(const std::string& text);
    // A count as 16 bits; a larger one is an AssertReleaseError naming what was counted.
    void WriteCount(size_t count, const std::string& what);

private:
    template <class T>
    void WriteLittle(T value)
    {
        for (size_t i = 0; i < sizeof(T); ++i)
            out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }

    std::vector<uint8_t>& out_;
    std::string errorPrefix_;
};

// Runs a record's field list (io.Field(x) per field, io.Pad() for a zero byte) over a
// writer; ByteFieldReader runs the same list over a reader.
struct ByteFieldWriter
{
    ByteWriter& writer;
    template <class T>
    void Field(const T& value)
    {
        writer.Write(value);
    }
    void Pad() { writer.Write(uint8_t{0}); }
};

} // namespace qrn
