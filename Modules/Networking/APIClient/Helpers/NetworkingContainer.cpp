/*
 * Hands out one session per slot, building it under the mutex from the slot's configuration,
 * delegate and current proxy, then reusing it. A proxy change swaps every slot for a new session
 * that copies the old one's configuration and delegate, with only the proxy replaced. Callers keep
 * shared ownership of what they received, so they must ask again to get a session that uses the
 * new proxy.
 */
#include "Modules/Networking/APIClient/Helpers/NetworkingContainer.h"

NetworkingContainer::NetworkingContainer(std::shared_ptr<URLSessionDelegate> metadataSessionDelegate,
                                         std::shared_ptr<URLSessionDelegate> downloadSessionDelegate,
                                         std::shared_ptr<URLSessionDelegate> uploadSessionDelegate,
                                         std::filesystem::path additionalTrustedCertificates,
                                         SessionFactory sessionFactory)
    : m_delegates{std::move(metadataSessionDelegate), std::move(downloadSessionDelegate),
                  std::move(uploadSessionDelegate)},
      m_additionalTrustedCertificates(std::move(additionalTrustedCertificates)),
      m_sessionFactory(std::move(sessionFactory))
{
}

NetworkingContainer::SessionFactory NetworkingContainer::defaultSessionFactory()
{
    return [](URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate) {
        return std::make_shared<URLSession>(std::move(configuration), std::move(delegate));
    };
}

std::shared_ptr<URLSession> NetworkingContainer::sessionLocked(Slot slot)
{
    // A reference into the array, so the assignment below fills the slot for later calls. The Slot
    // values index both m_sessions and m_delegates, whose orders must match.
    auto& session = m_sessions[static_cast<int>(slot)];
    if (!session) {
        URLSessionConfiguration configuration = slot == Slot::metadata ? URLSessionConfiguration::ephemeral()
                                                                       : URLSessionConfiguration::defaultConfiguration();
        configuration.additionalTrustedCertificates = m_additionalTrustedCertificates;
        if (m_proxy)
            configuration.connectionProxy = connectionProxyDictionary(*m_proxy);
        // Runs with m_mutex held, so a factory must not call back into this container.
        session = m_sessionFactory(std::move(configuration), m_delegates[static_cast<int>(slot)]);
    }
    return session;
}

std::shared_ptr<URLSession> NetworkingContainer::metadataSession()
{
    MutexLock lock(m_mutex);
    return sessionLocked(Slot::metadata);
}

std::shared_ptr<URLSession> NetworkingContainer::downloadSession()
{
    MutexLock lock(m_mutex);
    return sessionLocked(Slot::download);
}

std::shared_ptr<URLSession> NetworkingContainer::uploadSession()
{
    MutexLock lock(m_mutex);
    return sessionLocked(Slot::upload);
}

std::optional<NetworkingProxy> NetworkingContainer::proxy() const
{
    MutexLock lock(m_mutex);
    return m_proxy;
}

void NetworkingContainer::update(const std::optional<NetworkingProxy>& proxy)
{
    // Declared before the lock's scope so that it outlives the lock.
    std::shared_ptr<URLSession> replaced[3];
    {
        MutexLock lock(m_mutex);
        if (m_proxy == proxy)
            return;
        m_proxy = proxy;
        for (Slot slot : {Slot::metadata, Slot::download, Slot::upload}) {
            // A slot not used so far gets its session made here, so there is always a
            // configuration to copy and all three exist after an update.
            auto old = sessionLocked(slot);
            URLSessionConfiguration configuration = old->configuration();
            // Without a proxy this writes nullopt, which clears the entry copied from the old
            // session.
            configuration.connectionProxy =
                proxy ? std::optional<ConnectionProxy>(connectionProxyDictionary(*proxy)) : std::nullopt;
            m_sessions[static_cast<int>(slot)] = m_sessionFactory(std::move(configuration), old->delegate());
            replaced[static_cast<int>(slot)] = std::move(old);
        }
    }
    // The old sessions are released here, outside the lock; their running transfers finish on their own.
}
