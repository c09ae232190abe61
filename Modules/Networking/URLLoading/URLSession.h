// A URL session over one libcurl multi handle: its tasks share one connection cache (keep-alive reuse
// per host), run on the session's own thread, accept gzip, never follow redirects and use the
// configuration's proxy. Destroying the session lets running tasks finish; it cancels nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "Modules/Networking/URLLoading/URLSessionDelegate.h"
#include "Modules/Networking/URLLoading/URLSessionTask.h"

// The proxy settings of a session: host and port, which kinds of traffic use it, optional credentials.
struct ConnectionProxy {
    std::string host;
    int port = 0;
    bool httpsEnable = false;
    bool httpEnable = false;
    std::optional<std::string> username;
    std::optional<std::string> password;

    bool operator==(const ConnectionProxy&) const = default;
};

struct URLSessionConfiguration {
    enum class Kind { ephemeral, standard };
    Kind kind = Kind::standard;
    std::optional<ConnectionProxy> connectionProxy;
    // Certificates trusted besides the system's (PEM file); empty: the system's only.
    std::filesystem::path additionalTrustedCertificates;
    // The largest response body a task with a completion handler keeps in memory; a longer body ends the
    // task with URLError::dataLengthExceedsMaximum. Delegate-driven tasks stream and have no limit.
    std::size_t maximumInMemoryBodySize = kDefaultMaximumInMemoryBodySize;
    static constexpr std::size_t kDefaultMaximumInMemoryBodySize = 64 * 1024 * 1024;

    static URLSessionConfiguration ephemeral() { return {Kind::ephemeral, std::nullopt, {}}; }
    static URLSessionConfiguration defaultConfiguration() { return {Kind::standard, std::nullopt, {}}; }
};

// Thread-safe: all methods. The delegate is called on the session's thread.
class URLSession {
public:
    URLSession(URLSessionConfiguration configuration, std::shared_ptr<URLSessionDelegate> delegate);
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    // Tasks are created suspended.
    URLSessionTaskPtr dataTask(URLRequest request, URLSessionTask::DataCompletion completion);
    // Delegate-driven: bytes and completion go to the delegate.
    URLSessionTaskPtr dataTask(URLRequest request);
    URLSessionTaskPtr uploadTask(URLRequest request, std::filesystem::path file);
    URLSessionTaskPtr uploadTask(URLRequest request, Bytes data);

    // Every read of every session of the process (a GET or HEAD without body: a listing, a download, a
    // question) that runs or waits to run completes as cancelled (one on a caller's thread within about a
    // second). Tasks made later run as usual, and so do the changes (an upload, a move, a delete), whose
    // outcome in the service a cancel would leave unknown. For the end of a process whose callers must
    // not wait for a stalled service.
    static void cancelReadsInProcess();

    const URLSessionConfiguration& configuration() const { return m_configuration; }
    const std::shared_ptr<URLSessionDelegate>& delegate() const { return m_delegate; }

private:
    URLSessionTaskPtr makeTask(URLRequest request);

    // Set once in the constructor.
    const URLSessionConfiguration m_configuration;
    const std::shared_ptr<URLSessionDelegate> m_delegate;
    std::shared_ptr<URLSessionEngine> m_engine;
};
