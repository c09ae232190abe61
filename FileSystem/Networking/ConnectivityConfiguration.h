// How the networking judges a backend's connectivity: the failures in a row that count as disconnected,
// the time-out and the period of a check, and the troubleshooting addresses that the application's
// network diagnostics use. The cloud configuration sets them; the reports of backend changes read them.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods; m_mutex guards every value.
class ConnectivityConfiguration {
public:
    // Defaults: 10 failures, a 30-second time-out, a check every 30 seconds, no troubleshooting values.
    ConnectivityConfiguration() = default;

    long long connectionFailures() const;
    void setConnectionFailures(long long failures);
    std::chrono::duration<double> connectionTimeout() const;
    void setConnectionTimeout(std::chrono::duration<double> timeout);
    std::chrono::duration<double> connectionInterval() const;
    void setConnectionInterval(std::chrono::duration<double> interval);

    std::optional<std::string> troubleshootApiEndpoint() const;
    void setTroubleshootApiEndpoint(std::optional<std::string> value);
    std::optional<std::string> troubleshootIP() const;
    void setTroubleshootIP(std::optional<std::string> value);
    std::optional<std::string> troubleshootPublicDomain() const;
    void setTroubleshootPublicDomain(std::optional<std::string> value);

private:
    mutable Mutex m_mutex;
    long long m_connectionFailures GUARDED_BY(m_mutex) = 10;
    std::chrono::duration<double> m_connectionTimeout GUARDED_BY(m_mutex) = std::chrono::seconds(30);
    std::chrono::duration<double> m_connectionInterval GUARDED_BY(m_mutex) = std::chrono::seconds(30);
    std::optional<std::string> m_troubleshootApiEndpoint GUARDED_BY(m_mutex);
    std::optional<std::string> m_troubleshootIP GUARDED_BY(m_mutex);
    std::optional<std::string> m_troubleshootPublicDomain GUARDED_BY(m_mutex);
};
