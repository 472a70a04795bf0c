// A pace for something done between the steps of a long operation: due once its period has
// passed since it was last kept, and before it was ever kept.
#pragma once

#include <chrono>
#include <optional>

class Pace {
public:
    explicit Pace(std::chrono::milliseconds period) : m_period(period) {}

    bool Due() const;
    // The period starts again from now.
    void Kept();

private:
    std::chrono::steady_clock::duration m_period;
    std::optional<std::chrono::steady_clock::time_point> m_kept;
};
