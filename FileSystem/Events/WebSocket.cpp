// Lock order: WebSocket::Impl::mutex only (a leaf; never held while calling out).
#include <utility>  // before the networking headers: they miss it under C++23

#include "FileSystem/Events/WebSocket.h"

#include <deque>
#include <optional>
#include <thread>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include "Platform/Dispatch/Mutex.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::size_t kMaximumMessageSize = 4 * 1024 * 1024;  // event messages are small; refuse floods
constexpr const char* kErrorDomain = "com.orvane.websocket";

// The pieces of a web-socket URL as the resolver and the handshake need them: an IPv6 host without
// its brackets, the port as decimal text and a target that starts with a slash.
struct ParsedURL {
    bool secure = false;
    std::string host;
    std::string port;
    std::string target;
};

std::optional<ParsedURL> parseURL(const std::string& url)
{
    ParsedURL parsed;
    std::string rest;
    if (url.starts_with("wss://")) {
        parsed.secure = true;
        rest = url.substr(6);
    } else if (url.starts_with("ws://")) {
        rest = url.substr(5);
    } else {
        return std::nullopt;
    }
    auto slash = rest.find('/');
    std::string authority = rest.substr(0, slash);
    parsed.target = slash == std::string::npos ? "/" : rest.substr(slash);
    if (authority.empty() || authority.find('@') != std::string::npos)
        return std::nullopt;
    // A bracketed IPv6 address has colons of its own, so the port is looked for only after the
    // closing bracket.
    if (authority.front() == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos)
            return std::nullopt;
        parsed.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':')
                return std::nullopt;
            parsed.port = authority.substr(close + 2);
        }
    } else {
        auto colon = authority.rfind(':');
        parsed.host = authority.substr(0, colon);
        if (colon != std::string::npos)
            parsed.port = authority.substr(colon + 1);
    }
    // Covers a missing port as well as a bare trailing colon.
    if (parsed.port.empty())
        parsed.port = parsed.secure ? "443" : "80";
    if (parsed.host.empty() || parsed.port.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return parsed;
}

bool isIPAddress(const std::string& host)
{
    boost::system::error_code error;
    asio::ip::make_address(host, error);
    return !error;
}

Error socketError(const std::string& what, const boost::system::error_code& code)
{
    return Error::make(kErrorDomain, code.value(), what + ": " + code.message());
}

// Lets Impl hold a plain or a TLS connection through one pointer, since the two stream types
// differ at compile time.
class Session {
public:
    virtual ~Session() = default;
    virtual void start() = 0;
    virtual void send() = 0;
    virtual void close() = 0;
    virtual void abort() = 0;
};

}  // namespace

// The state behind a WebSocket. The public commands are posted to io, whose single thread runs
// them and the stream handlers one after another, so session, sessionId and outbox need no lock.
// What other threads touch directly is either guarded by the mutex or atomic.
struct WebSocket::Impl {
    Impl(std::string url, Options options)
        : options(std::move(options)), parsed(parseURL(url)), work(asio::make_work_guard(io))
    {
        // The parameter of the same name has been moved from by now, hence the explicit this.
        if (!this->options.callbackQueue)
            this->options.callbackQueue = DispatchQueue::createSerial("com.orvane.websocket.callbacks");
        tls.set_verify_mode(asio::ssl::verify_peer);
        boost::system::error_code ignored;
        tls.set_default_verify_paths(ignored);
        if (!this->options.additionalTrustedCertificates.empty())
            tls.load_verify_file(this->options.additionalTrustedCertificates.string(), ignored);
        // Started last, because handlers use the TLS context and the options without a lock. The
        // work guard keeps run() from returning while no command is pending.
        thread = std::thread([this] { io.run(); });
    }
    ~Impl()
    {
        // The session may be touched only on the network thread, so the abort is posted. The guard
        // is dropped after that: run() then returns once the aborted handlers have finished, and
        // the join makes sure none of them outlives this object.
        asio::post(io, [this] {
            if (session)
                session->abort();
            session.reset();
        });
        work.reset();
        thread.join();
    }

    // Network thread only, from here to the end of the helpers.
    void connect();
    void disconnect();
    void write(std::string text);
    void sessionConnected(std::uint64_t id);
    void sessionEnded(std::uint64_t id, std::optional<Error> error);
    void sessionReceived(std::uint64_t id, std::string bytes, bool text);

    // Posts one delegate call to the callback queue; nothing once the socket or its delegate is gone.
    template <typename Call>
    void report(Call call)
    {
        // Locked only inside the queued call. A strong reference held on the network thread could
        // become the last one, and the destructor would then join its own thread.
        std::weak_ptr<WebSocket> weakOwner = owner;
        options.callbackQueue->async([weakOwner, call = std::move(call)] {
            auto socket = weakOwner.lock();
            if (!socket)
                return;
            // Looked up when the call runs, so a delegate set in the meantime receives reports
            // that were already queued.
            auto target = socket->delegate().lock();
            if (target)
                call(*target, *socket);
        });
    }

    // Set once before the first command.
    std::weak_ptr<WebSocket> owner;
    Options options;
    const std::optional<ParsedURL> parsed;
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_client};
    asio::executor_work_guard<asio::io_context::executor_type> work;
    std::thread thread;
    std::atomic<bool> connected{false};

    // Network thread only.
    std::shared_ptr<Session> session;
    // Raised for each new session, the first being 1. Session callbacks carry their id, and one
    // that doesn't match is ignored.
    std::uint64_t sessionId = 0;
    // Texts waiting behind the one being written; that one has already moved to the session's
    // m_current.
    std::deque<std::string> outbox;

    mutable Mutex mutex;
    std::weak_ptr<OVWebSocketDelegate> delegate GUARDED_BY(mutex);
    std::vector<std::pair<std::string, std::string>> headers GUARDED_BY(mutex);  // field, value
};

namespace {

// Runs one connection as a chain of asynchronous steps: resolve, connect, TLS handshake if Secure,
// web-socket handshake, then a read loop with writes beside it. Each pending handler holds a
// shared pointer to the session, which keeps it alive after Impl has let go of it. Failures go
// through fail() to end(), which tells Impl.
template <bool Secure>
class StreamSession final : public Session, public std::enable_shared_from_this<StreamSession<Secure>> {
public:
    using Layer = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

    StreamSession(WebSocket::Impl& impl, std::uint64_t id)
        : m_impl(impl), m_id(id), m_resolver(impl.io), m_stream(makeLayer(impl))
    {
        // A longer message makes the read fail, which ends the connection.
        m_stream.read_message_max(kMaximumMessageSize);
    }

    void start() override
    {
        auto self = this->shared_from_this();
        m_resolver.async_resolve(m_impl.parsed->host, m_impl.parsed->port,
                                 [self](boost::system::error_code error, tcp::resolver::results_type results) {
                                     if (error)
                                         return self->fail("resolving the host failed", error);
                                     self->connectTo(results);
                                 });
    }

    void send() override
    {
        // A stream allows one write at a time. With texts a and b queued, a is written while b
        // waits, and the handler of a calls send() again to take b.
        if (m_writing || !m_open || m_impl.outbox.empty())
            return;
        m_writing = true;
        // The write refers to this buffer without copying it, so the text must stay in a member
        // until the handler runs.
        m_current = std::move(m_impl.outbox.front());
        m_impl.outbox.pop_front();
        m_stream.text(true);
        auto self = this->shared_from_this();
        m_stream.async_write(asio::buffer(m_current), [self](boost::system::error_code error, std::size_t) {
            self->m_writing = false;
            if (error)
                return self->fail("writing failed", error);
            if (self->m_closeAfterWrite)
                return self->close();
            self->send();
        });
    }

    void close() override
    {
        // Before the web-socket handshake is done there is nobody to exchange close frames with,
        // so the attempt is simply dropped.
        if (!m_open) {
            abort();
            return;
        }
        // Lets the frame in flight finish; the write handler then calls close() again.
        if (m_writing) {
            m_closeAfterWrite = true;
            return;
        }
        if (m_closing)
            return;
        m_closing = true;
        auto self = this->shared_from_this();
        m_stream.async_close(websocket::close_code::normal, [self](boost::system::error_code error) {
            // The pending read reports the end; a close that failed ends the connection here.
            if (error)
                self->fail("closing failed", error);
        });
    }

    // Reports nothing itself: the pending step completes with an error, and fail() turns that into
    // an end without error because m_aborted is set. The resolver and the socket are both stopped
    // since either may be the one at work.
    void abort() override
    {
        m_aborted = true;
        m_resolver.cancel();
        boost::system::error_code ignored;
        beast::get_lowest_layer(m_stream).socket().close(ignored);
    }

private:
    static websocket::stream<Layer> makeLayer(WebSocket::Impl& impl)
    {
        if constexpr (Secure)
            return websocket::stream<Layer>(impl.io, impl.tls);
        else
            return websocket::stream<Layer>(impl.io);
    }

    void connectTo(const tcp::resolver::results_type& results)
    {
        auto self = this->shared_from_this();
        // One deadline for connecting and the TLS handshake together: with 10 seconds, a connect
        // that takes 4 leaves 6 for TLS. Resolving comes before it and isn't counted.
        beast::get_lowest_layer(m_stream).expires_after(m_impl.options.connectionTimeout);
        beast::get_lowest_layer(m_stream).async_connect(
            results, [self](boost::system::error_code error, const tcp::endpoint&) {
                if (error)
                    return self->fail("connecting failed", error);
                if constexpr (Secure)
                    self->secure();
                else
                    self->upgrade();
            });
    }

    void secure()
    {
        if constexpr (Secure) {
            const std::string& host = m_impl.parsed->host;
            SSL* ssl = m_stream.next_layer().native_handle();
            bool named = false;
            // Verifying the chain alone would accept a valid certificate issued to another host,
            // so the expected name or address is set too. Server name indication carries only DNS
            // names and is therefore left out for an IP address.
            if (isIPAddress(host)) {
                named = X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host.c_str()) == 1;
            } else {
                named = SSL_set_tlsext_host_name(ssl, host.c_str()) == 1 && SSL_set1_host(ssl, host.c_str()) == 1;
            }
            // Without the host check in place the handshake is not even begun.
            if (!named)
                return fail("preparing the host check failed",
                            boost::system::error_code(static_cast<int>(::ERR_get_error()),
                                                      asio::error::get_ssl_category()));
            auto self = this->shared_from_this();
            m_stream.next_layer().async_handshake(asio::ssl::stream_base::client,
                                                  [self](boost::system::error_code error) {
                                                      if (error)
                                                          return self->fail("TLS handshake failed", error);
                                                      self->upgrade();
                                                  });
        }
    }

    void upgrade()
    {
        // From here the web-socket layer keeps its own timers, and the TCP deadline must be off or
        // it would cut the open connection. The handshake gets a fresh full timeout.
        beast::get_lowest_layer(m_stream).expires_never();
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = m_impl.options.connectionTimeout;
        // Event connections may stay silent for long, so silence doesn't end them.
        timeouts.idle_timeout = websocket::stream_base::none();
        timeouts.keep_alive_pings = false;
        m_stream.set_option(timeouts);
        std::vector<std::pair<std::string, std::string>> headers;
        {
            // Copied because addHeader() may run on another thread. A header added later counts
            // only for the next connection.
            MutexLock lock(m_impl.mutex);
            headers = m_impl.headers;
        }
        std::string protocols;
        // Builds a comma-separated list: a and b become "a, b".
        for (const auto& protocol : m_impl.options.protocols)
            protocols += (protocols.empty() ? "" : ", ") + protocol;
        m_stream.set_option(websocket::stream_base::decorator([headers, protocols](websocket::request_type& request) {
            // set() replaces a field, so of two headers with the same name the later one is sent.
            for (const auto& [field, value] : headers)
                request.set(field, value);
            if (!protocols.empty())
                request.set(beast::http::field::sec_websocket_protocol, protocols);
        }));
        std::string host = m_impl.parsed->host;
        // Puts back the brackets parseURL() removed: ::1 with port 8443 becomes [::1]:8443.
        if (host.find(':') != std::string::npos)
            host = "[" + host + "]";
        host += ":" + m_impl.parsed->port;
        auto self = this->shared_from_this();
        m_stream.async_handshake(host, m_impl.parsed->target, [self](boost::system::error_code error) {
            if (error)
                return self->fail("web-socket handshake failed", error);
            self->m_open = true;
            // Comes before the first read, so the delegate's connect report is queued ahead of any
            // message.
            self->m_impl.sessionConnected(self->m_id);
            self->read();
            self->send();
        });
    }

    void read()
    {
        auto self = this->shared_from_this();
        m_stream.async_read(m_buffer, [self](boost::system::error_code error, std::size_t) {
            if (error) {
                // The close handshake completed, whichever side began it; this is a normal end and
                // carries no error.
                if (error == websocket::error::closed)
                    return self->end(std::nullopt);
                return self->fail("reading failed", error);
            }
            std::string bytes = beast::buffers_to_string(self->m_buffer.data());
            // Without this the next message would be appended to the one just delivered.
            self->m_buffer.consume(self->m_buffer.size());
            self->m_impl.sessionReceived(self->m_id, std::move(bytes), self->m_stream.got_text());
            self->read();
        });
    }

    void fail(const std::string& what, const boost::system::error_code& error)
    {
        // An end we asked for is no error.
        if (m_aborted || (m_closing && error == asio::error::operation_aborted))
            return end(std::nullopt);
        end(socketError(what, error));
    }

    void end(std::optional<Error> error)
    {
        // A lost connection can fail the pending read and the pending write; only the first one
        // reports the end.
        if (m_ended)
            return;
        m_ended = true;
        m_open = false;
        boost::system::error_code ignored;
        beast::get_lowest_layer(m_stream).socket().close(ignored);
        m_impl.sessionEnded(m_id, std::move(error));
    }

    WebSocket::Impl& m_impl;  // outlives the session (its destructor joins the network thread)
    const std::uint64_t m_id;
    tcp::resolver m_resolver;
    websocket::stream<Layer> m_stream;
    beast::flat_buffer m_buffer;
    std::string m_current;
    bool m_open = false;
    bool m_writing = false;
    bool m_closing = false;
    bool m_closeAfterWrite = false;
    bool m_aborted = false;
    bool m_ended = false;
};

}  // namespace

void WebSocket::Impl::connect()
{
    // Also true while a session is still closing: a connect then does nothing, as the session
    // stays until its end is reported.
    if (session)
        return;
    // A bad URL passes create() unnoticed and is reported here, at each connect.
    if (!parsed) {
        report([](OVWebSocketDelegate& target, WebSocket& socket) {
            target.websocketDidDisconnect(socket, Error::make(kErrorDomain, EINVAL, "the URL is not a web-socket URL"));
        });
        return;
    }
    ++sessionId;
    if (parsed->secure)
        session = std::make_shared<StreamSession<true>>(*this, sessionId);
    else
        session = std::make_shared<StreamSession<false>>(*this, sessionId);
    session->start();
}

void WebSocket::Impl::disconnect()
{
    // Drops the texts not yet started; the one being written still goes out.
    outbox.clear();
    if (session)
        session->close();
}

void WebSocket::Impl::write(std::string text)
{
    // Texts are not kept for a later connection.
    if (!session || !connected)
        return;
    outbox.push_back(std::move(text));
    session->send();
}

void WebSocket::Impl::sessionConnected(std::uint64_t id)
{
    if (id != sessionId)
        return;
    connected = true;
    report([](OVWebSocketDelegate& target, WebSocket& socket) { target.websocketDidConnect(socket); });
}

void WebSocket::Impl::sessionEnded(std::uint64_t id, std::optional<Error> error)
{
    if (id != sessionId)
        return;
    // State is reset before the report, so a delegate that calls connect() on hearing of the end
    // gets a new session, and no old text leaks into it.
    connected = false;
    outbox.clear();
    // The session object lives on in its own pending handlers until they have run.
    session.reset();
    report([error = std::move(error)](OVWebSocketDelegate& target, WebSocket& socket) {
        target.websocketDidDisconnect(socket, error);
    });
}

void WebSocket::Impl::sessionReceived(std::uint64_t id, std::string bytes, bool text)
{
    if (id != sessionId)
        return;
    report([bytes = std::move(bytes), text](OVWebSocketDelegate& target, WebSocket& socket) {
        if (text)
            target.websocketDidReceiveMessage(socket, bytes);
        else
            target.websocketDidReceiveData(socket, bytes);
    });
}

std::shared_ptr<WebSocket> WebSocket::create(std::string url, Options options)
{
    std::shared_ptr<WebSocket> socket(new WebSocket(std::move(url), std::move(options)));
    // Must precede any command, since report() reaches the delegate through this pointer. The
    // network thread already runs but has nothing to do yet.
    socket->m_impl->owner = socket;
    return socket;
}

// m_url is declared before m_impl and so takes its copy before the string is moved.
WebSocket::WebSocket(std::string url, Options options)
    : m_url(url), m_impl(std::make_unique<Impl>(std::move(url), std::move(options)))
{
}

// Defined here, where Impl is a complete type, as the unique_ptr needs for deletion.
WebSocket::~WebSocket() = default;

void WebSocket::setDelegate(std::weak_ptr<OVWebSocketDelegate> delegate)
{
    MutexLock lock(m_impl->mutex);
    m_impl->delegate = std::move(delegate);
}

std::weak_ptr<OVWebSocketDelegate> WebSocket::delegate() const
{
    MutexLock lock(m_impl->mutex);
    return m_impl->delegate;
}

void WebSocket::addHeader(const std::string& value, const std::string& field)
{
    MutexLock lock(m_impl->mutex);
    // The parameters come value first, but the pair is stored field first.
    m_impl->headers.emplace_back(field, value);
}

void WebSocket::connect()
{
    // The raw pointer stays valid: the destructor of Impl waits until the posted commands have
    // run.
    asio::post(m_impl->io, [impl = m_impl.get()] { impl->connect(); });
}

void WebSocket::disconnect()
{
    asio::post(m_impl->io, [impl = m_impl.get()] { impl->disconnect(); });
}

void WebSocket::writeString(std::string text)
{
    asio::post(m_impl->io, [impl = m_impl.get(), text = std::move(text)]() mutable { impl->write(std::move(text)); });
}

// A snapshot: it can change before the delegate hears of it, as reports pass through the callback
// queue.
bool WebSocket::isConnected() const { return m_impl->connected; }
