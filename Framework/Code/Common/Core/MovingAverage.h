#pragma once
// Mean of the last N float samples: a ring plus a running sum.

#include <memory>

namespace qrn {

class MovingAverage
{
public:
    // capacity must be at least 1. Copies share the ring.
    explicit MovingAverage(int capacity);

    void Reset();
    void Push(float sample);
    // sum / count, or 0 before the first sample.
    float GetMean() const { return m_count > 0 ? m_sum / static_cast<float>(m_count) : 0.0f; }

    int GetCapacity() const { return m_capacity; }
    int GetCount() const { return m_count; }
    float GetSum() const { return m_sum; }
    int GetPosition() const { return m_position; }
    float GetSlot(int i) const { return m_values[i]; }

private:
    std::shared_ptr<float[]> m_values;
    int m_capacity;
    int m_count = 0;
    float m_sum = 0.0f;
    int m_position = 0;
};

} // namespace qrn
