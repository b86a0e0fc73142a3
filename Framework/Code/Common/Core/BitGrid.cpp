/*
 * Allocates and zeroes the words behind the grid; Resize drops the old bits.
 */
#include "Framework/Code/Common/Core/BitGrid.h"

#include <algorithm>

namespace qrn {

void BitGrid::Resize(int width, int height)
{
    // Rounds up: width 32 takes one word, 33 takes two.
    m_wordsPerRow = (width + 31) / 32;
    m_words.reset(new std::uint32_t[std::size_t(height) * m_wordsPerRow]);
    m_width = width;
    m_height = height;
}

void BitGrid::Clear()
{
    std::fill_n(m_words.get(), std::size_t(m_height) * m_wordsPerRow, 0u);
}

} // namespace qrn
