/*
 * Holds connectivity settings that may be read and changed from different threads. Every accessor
 * locks m_mutex and copies one value in or out, so a single read is never torn. Two getter calls
 * take two separate locks, so together they may mix values from before and after an update.
 * Setters store what they are given and notify nobody; a new value is seen at the next read.
 */
#include "FileSystem/Networking/ConnectivityConfiguration.h"

long long ConnectivityConfiguration::connectionFailures() const
{
    MutexLock lock(m_mutex);
    return m_connectionFailures;
}

void ConnectivityConfiguration::setConnectionFailures(long long failures)
{
    MutexLock lock(m_mutex);
    m_connectionFailures = failures;
}

std::chrono::duration<double> ConnectivityConfiguration::connectionTimeout() const
{
    MutexLock lock(m_mutex);
    return m_connectionTimeout;
}

void ConnectivityConfiguration::setConnectionTimeout(std::chrono::duration<double> timeout)
{
    MutexLock lock(m_mutex);
    m_connectionTimeout = timeout;
}

std::chrono::duration<double> ConnectivityConfiguration::connectionInterval() const
{
    MutexLock lock(m_mutex);
    return m_connectionInterval;
}

void ConnectivityConfiguration::setConnectionInterval(std::chrono::duration<double> interval)
{
    MutexLock lock(m_mutex);
    m_connectionInterval = interval;
}

std::optional<std::string> ConnectivityConfiguration::troubleshootApiEndpoint() const
{
    MutexLock lock(m_mutex);
    // The returned copy is complete before the lock is released. Returning a reference would let
    // the caller read the string unguarded.
    return m_troubleshootApiEndpoint;
}

void ConnectivityConfiguration::setTroubleshootApiEndpoint(std::optional<std::string> value)
{
    MutexLock lock(m_mutex);
    // The caller's copy is made before the lock is taken, and only a move happens under it.
    // Passing nullopt clears the value.
    m_troubleshootApiEndpoint = std::move(value);
}

std::optional<std::string> ConnectivityConfiguration::troubleshootIP() const
{
    MutexLock lock(m_mutex);
    return m_troubleshootIP;
}

void ConnectivityConfiguration::setTroubleshootIP(std::optional<std::string> value)
{
    MutexLock lock(m_mutex);
    m_troubleshootIP = std::move(value);
}

std::optional<std::string> ConnectivityConfiguration::troubleshootPublicDomain() const
{
    MutexLock lock(m_mutex);
    return m_troubleshootPublicDomain;
}

void ConnectivityConfiguration::setTroubleshootPublicDomain(std::optional<std::string> value)
{
    MutexLock lock(m_mutex);
    m_troubleshootPublicDomain = std::move(value);
}
