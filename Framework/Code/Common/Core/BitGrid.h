#pragma once
// One bit per cell, rows padded to whole 32-bit words. No bounds checks.

#include <cstdint>
#include <memory>

namespace qrn {

class BitGrid
{
public:
    // Contents are undefined until Clear.
    void Resize(int width, int height);
    void Clear();
    void SetBit(int x, int y) { m_words[Word(x, y)] |= 1u << (x % 32); }
    int GetBit(int x, int y) const { return static_cast<int>((m_words[Word(x, y)] >> (x % 32)) & 1u); }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetWordsPerRow() const { return m_wordsPerRow; }

private:
    std::size_t Word(int x, int y) const { return std::size_t(y) * m_wordsPerRow + x / 32; }

    int m_width = 0;
    int m_height = 0;
    int m_wordsPerRow = 0;
    std::unique_ptr<std::uint32_t[]> m_words;
};

} // namespace qrn
