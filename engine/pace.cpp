// A pace over the monotonic clock: reading it costs far less than one step of the work.
#include "engine/pace.h"

bool Pace::Due() const { return !m_kept || std::chrono::steady_clock::now() - *m_kept >= m_period; }

void Pace::Kept() { m_kept = std::chrono::steady_clock::now(); }
