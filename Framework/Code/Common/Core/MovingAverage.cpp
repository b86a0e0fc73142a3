#include "Framework/Code/Common/Core/MovingAverage.h"

#include <algorithm>

namespace qrn {

MovingAverage::MovingAverage(int capacity)
    : m_values(new float[std::max(capacity, 1)]), m_capacity(std::max(capacity, 1))
{
    Reset();
}

void MovingAverage::Reset()
{
    std::fill_n(m_values.get(), m_capacity, 0.0f);
    m_count = 0;
    m_sum = 0.0f;
    m_position = 0;
}

void MovingAverage::Push(float sample)
{
    m_sum = (m_sum - m_values[m_position]) + sample;
    m_values[m_position] = sample;
    ++m_position;
    m_count = std::max(m_count, m_position);
    if (m_position == m_capacity) {
        // Once per lap the running sum is rebuilt to drop the gathered float error.
        m_position = 0;
        float sum = 0.0f;
        for (int i = 0; i < m_capacity; ++i)
            sum += m_values[i];
        m_sum = sum;
    }
}

} // namespace qrn
