#include "FileSystem/Diagnostics/Alerts/OVPresentationHandler.h"

namespace daemonalerts {

OVPresentationHandler::OVPresentationHandler(Present present, std::chrono::steady_clock::duration throttleTimeInterval,
                                             Clock clock)
    : m_present(std::move(present))
    , m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
{
    if (throttleTimeInterval != std::chrono::steady_clock::duration::zero())
        m_policy.emplace(throttleTimeInterval);
}

bool OVPresentationHandler::runWithMessageProvider(const MessageProvider& message)
{
    {
        MutexLock lock(m_mutex);
        if (m_policy && !m_policy->shouldPresent(m_clock()))
            return false;
    }
    if (m_present)
        m_present(message);
    return true;
}

}  // namespace daemonalerts
