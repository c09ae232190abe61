/*
 * Connects the crash-report code to the shared user defaults and to one serial queue per process.
 * The configuration travels through a single defaults key, while a crash request goes to an
 * observer kept under a mutex.
 */
#include "Common/Logger/CrashReport/CrashReportIPC.h"

#include "Common/Constants/OVUserDefaultsKeys.h"

bool CrashReportIPC::acceptsSimulatedCrash()
{
#if defined(ORVANE_RELEASE_BUILD)
    return false;
#else
    return true;
#endif
}

DispatchQueuePtr CrashReportIPC::crashReportQueue()
{
    // Never deleted, so the queue stays usable while other static objects are destroyed at exit.
    static auto* queue = new DispatchQueuePtr(DispatchQueue::createSerial("com.orvane.crashreport.sync"));
    return *queue;
}

const std::string& CrashReportIPC::simulateCrashNotificationName()
{
    static const std::string name = kSimulateCrashNotificationName;
    return name;
}

CrashReportIPC::CrashReportIPC(std::shared_ptr<CrashReportDefaults> defaults) : m_defaults(std::move(defaults)) {}

std::optional<CrashReportConfiguration> CrashReportIPC::configuration() const
{
    auto stored = m_defaults->objectForKey(OVUserDefaultsKeys::crashReportConfigurationKey);
    // An absent value and a malformed one both read as none.
    if (!stored || !stored->is_object())
        return std::nullopt;
    return CrashReportConfiguration::fromDictionary(*stored);
}

void CrashReportIPC::setConfiguration(const std::optional<CrashReportConfiguration>& configuration)
{
    // None removes the key, so readers then get none too.
    if (!configuration)
        m_defaults->removeObjectForKey(OVUserDefaultsKeys::crashReportConfigurationKey);
    else
        m_defaults->setObject(OVUserDefaultsKeys::crashReportConfigurationKey, configuration->toDictionary());
}

void CrashReportIPC::setCrashObserver(std::function<void()> observer)
{
    MutexLock lock(m_mutex);
    m_crashObserver = std::move(observer);
}

void CrashReportIPC::didRequestCrash()
{
    std::function<void()> observer;
    {
        // Copied under the lock and called outside it, so the observer may itself call
        // setCrashObserver.
        MutexLock lock(m_mutex);
        observer = m_crashObserver;
    }
    if (observer)
        observer();
}

void CrashReportIPC::perform(std::function<void()> work) { crashReportQueue()->async(std::move(work)); }
