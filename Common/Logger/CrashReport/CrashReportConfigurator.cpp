/*
 * Rebuilds the configuration on the crash-report queue and stores it only when it changed. Both
 * the start and the account events end in the same update, which reads all accounts afresh, so an
 * event carries no data of its own.
 */
#include "Common/Logger/CrashReport/CrashReportConfigurator.h"

CrashReportConfigurator::CrashReportConfigurator(std::shared_ptr<CrashReportAccountsSource> accounts,
                                                 std::shared_ptr<CrashReportDefaults> appGroupDefaults,
                                                 std::string deviceID, std::string gitRevision)
    : m_accounts(std::move(accounts)), m_crashReportIPC(std::move(appGroupDefaults)),
      m_syncQueue(CrashReportIPC::crashReportQueue()), m_deviceID(std::move(deviceID)),
      m_gitRevision(std::move(gitRevision))
{
    // The stored value is the baseline, so a restart with unchanged accounts writes nothing.
    m_currentConfiguration = m_crashReportIPC.configuration().value_or(CrashReportConfiguration{});
}

void CrashReportConfigurator::start()
{
    m_syncQueue->async([this] {
        m_isStarted = true;
        updateOnQueue();
    });
}

void CrashReportConfigurator::listenersDispatcherDidFireEvent(CrashReportConfiguratorEvent event)
{
    if (event == CrashReportConfiguratorEvent::other)
        return;
    m_syncQueue->async([this] { updateOnQueue(); });
}

std::string CrashReportConfigurator::domainFrom(const std::string& domainURLString)
{
    // Empty pieces are skipped: "mail.example" and ".mail.example" both give "mail", while ".."
    // has no piece and comes back whole.
    size_t start = 0;
    while (start < domainURLString.size()) {
        size_t dot = domainURLString.find('.', start);
        if (dot == std::string::npos)
            return domainURLString.substr(start);
        if (dot > start)
            return domainURLString.substr(start, dot - start);
        start = dot + 1;
    }
    return domainURLString;
}

void CrashReportConfigurator::updateOnQueue()
{
    // Events before the start are dropped; the update that start queues covers them.
    if (!m_isStarted)
        return;
    CrashReportConfiguration configuration{m_deviceID, {}, m_gitRevision};
    for (auto& account : m_accounts->uniqueAccounts()) {
        auto rate = m_accounts->crashReportSampleRateFor(account);
        configuration.accounts.push_back({account.username, domainFrom(account.domainURLString), rate.value_or(0)});
    }
    // Account order counts in this comparison, so uniqueAccounts must return a stable order.
    if (configuration == m_currentConfiguration)
        return;
    m_currentConfiguration = configuration;
    m_crashReportIPC.setConfiguration(configuration);
}
