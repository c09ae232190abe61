#include "Components/Alerts/ThrottledPresentationPolicy.h"

bool ThrottledPresentationPolicy::shouldPresent(std::chrono::steady_clock::time_point now)
{
    if (m_lastShownDate && now - *m_lastShownDate <= m_throttleTimeInterval)
        return false;
    m_lastShownDate = now;
    return true;
}
