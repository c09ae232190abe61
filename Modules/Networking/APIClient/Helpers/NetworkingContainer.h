// The three URL sessions of one backend (metadata: ephemeral; download and upload: default), each made
// on first use and all three rebuilt when the proxy changes. Transfers running on a replaced session
// finish there; new ones go to the new session.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "Modules/Networking/APIClient/Helpers/NetworkingProxy.h"
#include "Modules/Networking/URLLoading/URLSession.h"
#include "Platform/Dispatch/Mutex.h"

// Thread-safe: all methods (sessions and proxy guarded by m_mutex; a session is made under the lock,
// which calls out to nothing but the factory).
class NetworkingContainer {
public:
    using SessionFactory = std::function<std::shared_ptr<URLSession>(URLSessionConfiguration,
                                                                      std::shared_ptr<URLSessionDelegate>)>;

    // additionalTrustedCertificates: a PEM file trusted besides the system's (tests); empty for none.
    NetworkingContainer(std::shared_ptr<URLSessionDelegate> metadataSessionDelegate,
                        std::shared_ptr<URLSessionDelegate> downloadSessionDelegate,
                        std::shared_ptr<URLSessionDelegate> uploadSessionDelegate,
                        std::filesystem::path additionalTrustedCertificates = {},
                        SessionFactory sessionFactory = defaultSessionFactory());

    std::shared_ptr<URLSession> metadataSession();
    std::shared_ptr<URLSession> downloadSession();
    std::shared_ptr<URLSession> uploadSession();
    std::optional<NetworkingProxy> proxy() const;
    // Does nothing when the proxy equals the one in force (both absent included).
    void update(const std::optional<NetworkingProxy>& proxy);

    static SessionFactory defaultSessionFactory();

private:
    enum class Slot { metadata = 0, download = 1, upload = 2 };
    std::shared_ptr<URLSession> sessionLocked(Slot slot) REQUIRES(m_mutex);

    // Set once in the constructor.
    const std::shared_ptr<URLSessionDelegate> m_delegates[3];
    const std::filesystem::path m_additionalTrustedCertificates;
    const SessionFactory m_sessionFactory;

    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::shared_ptr<URLSession> m_sessions[3] GUARDED_BY(m_mutex);
    std::optional<NetworkingProxy> m_proxy GUARDED_BY(m_mutex);
};
