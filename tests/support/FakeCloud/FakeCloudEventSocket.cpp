#include <utility>  // before the networking headers: they miss it under C++23

#include "tests/support/FakeCloud/FakeCloudEventSocket.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace fakecloud {

namespace {

class Connection {
public:
    virtual ~Connection() = default;
    virtual void start() = 0;
    virtual void send(std::string text) = 0;
    virtual void drop() = 0;
    virtual bool isOpen() const = 0;
};

}  // namespace

struct FakeCloudEventSocket::Impl {
    asio::io_context io;
    asio::ssl::context tls{asio::ssl::context::tls_server};
    bool secure = false;
    tcp::acceptor acceptor{io};
    std::thread thread;
    Callbacks callbacks;
    int port = 0;
    // Network thread only.
    std::map<std::uint64_t, std::shared_ptr<Connection>> connections;
    std::uint64_t nextConnection = 1;
    std::atomic<std::size_t> open{0};

    void accept();
};

namespace {

template <bool Secure>
class StreamConnection final : public Connection, public std::enable_shared_from_this<StreamConnection<Secure>> {
public:
    using Layer = std::conditional_t<Secure, beast::ssl_stream<beast::tcp_stream>, beast::tcp_stream>;

    StreamConnection(FakeCloudEventSocket::Impl& impl, std::uint64_t id, tcp::socket socket)
        : m_impl(impl), m_id(id), m_stream(makeStream(impl, std::move(socket)))
    {
    }

    void start() override
    {
        auto self = this->shared_from_this();
        beast::get_lowest_layer(m_stream).expires_after(std::chrono::seconds(10));
        if constexpr (Secure) {
            m_stream.next_layer().async_handshake(asio::ssl::stream_base::server, [self](boost::system::error_code error) {
                if (error)
                    return self->end();
                self->readRequest();
            });
        } else {
            readRequest();
        }
    }

    void send(std::string text) override
    {
        if (!m_open)
            return;
        m_outbox.push_back(std::move(text));
        writeNext();
    }

    void drop() override
    {
        boost::system::error_code ignored;
        beast::get_lowest_layer(m_stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(m_stream).socket().close(ignored);
    }

    bool isOpen() const override { return m_open; }

private:
    static websocket::stream<Layer> makeStream(FakeCloudEventSocket::Impl& impl, tcp::socket socket)
    {
        if constexpr (Secure)
            return websocket::stream<Layer>(std::move(socket), impl.tls);
        else
            return websocket::stream<Layer>(std::move(socket));
    }

    void readRequest()
    {
        auto self = this->shared_from_this();
        http::async_read(m_stream.next_layer(), m_buffer, m_request, [self](boost::system::error_code error, std::size_t) {
            if (error)
                return self->end();
            self->upgrade();
        });
    }

    void upgrade()
    {
        RecordedRequest recorded;
        recorded.method = std::string(m_request.method_string());
        recorded.target = std::string(m_request.target());
        recorded.path = recorded.target.substr(0, recorded.target.find('?'));
        for (const auto& field : m_request)
            recorded.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        bool accepted = websocket::is_upgrade(m_request) && recorded.path == "/event/1.0/watch/file_system";
        if (accepted && m_impl.callbacks.handshake)
            accepted = m_impl.callbacks.handshake(recorded);
        auto self = this->shared_from_this();
        if (!accepted) {
            auto response = std::make_shared<http::response<http::string_body>>(http::status::service_unavailable,
                                                                                 m_request.version());
            response->set(http::field::content_type, "text/plain");
            response->body() = "refused";
            response->prepare_payload();
            http::async_write(m_stream.next_layer(), *response,
                              [self, response](boost::system::error_code, std::size_t) { self->end(); });
            return;
        }
        beast::get_lowest_layer(m_stream).expires_never();
        m_stream.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        bool offersEvent = std::string(m_request[http::field::sec_websocket_protocol]).find("event") != std::string::npos;
        m_stream.set_option(websocket::stream_base::decorator([offersEvent](websocket::response_type& response) {
            if (offersEvent)
                response.set(http::field::sec_websocket_protocol, "event");
        }));
        m_stream.async_accept(m_request, [self](boost::system::error_code error) {
            if (error)
                return self->end();
            self->m_open = true;
            ++self->m_impl.open;
            self->read();
        });
    }

    void read()
    {
        auto self = this->shared_from_this();
        m_stream.async_read(m_frame, [self](boost::system::error_code error, std::size_t) {
            if (error)
                return self->end();
            std::string text = beast::buffers_to_string(self->m_frame.data());
            self->m_frame.consume(self->m_frame.size());
            if (self->m_impl.callbacks.message)
                for (auto& answer : self->m_impl.callbacks.message(self->m_id, text))
                    self->send(std::move(answer));
            self->read();
        });
    }

    void writeNext()
    {
        if (m_writing || m_outbox.empty() || !m_open)
            return;
        m_writing = true;
        m_current = std::move(m_outbox.front());
        m_outbox.pop_front();
        m_stream.text(true);
        auto self = this->shared_from_this();
        m_stream.async_write(asio::buffer(m_current), [self](boost::system::error_code error, std::size_t) {
            self->m_writing = false;
            if (error)
                return self->end();
            self->writeNext();
        });
    }

    void end()
    {
        if (m_ended)
            return;
        m_ended = true;
        if (m_open)
            --m_impl.open;
        m_open = false;
        drop();
        m_impl.connections.erase(m_id);
        if (m_impl.callbacks.closed)
            m_impl.callbacks.closed(m_id);
    }

    FakeCloudEventSocket::Impl& m_impl;
    const std::uint64_t m_id;
    websocket::stream<Layer> m_stream;
    beast::flat_buffer m_buffer;
    beast::flat_buffer m_frame;
    http::request<http::string_body> m_request;
    std::deque<std::string> m_outbox;
    std::string m_current;
    bool m_open = false;
    bool m_writing = false;
    bool m_ended = false;
};

}  // namespace

void FakeCloudEventSocket::Impl::accept()
{
    acceptor.async_accept([this](boost::system::error_code error, tcp::socket socket) {
        if (error == asio::error::operation_aborted || !acceptor.is_open())
            return;
        if (!error) {
            auto id = nextConnection++;
            std::shared_ptr<Connection> connection;
            if (secure)
                connection = std::make_shared<StreamConnection<true>>(*this, id, std::move(socket));
            else
                connection = std::make_shared<StreamConnection<false>>(*this, id, std::move(socket));
            connections[id] = connection;
            connection->start();
        }
        accept();
    });
}

std::unique_ptr<FakeCloudEventSocket> FakeCloudEventSocket::start(const std::filesystem::path& certificateFile,
                                                                   const std::filesystem::path& privateKeyFile,
                                                                   Callbacks callbacks)
{
    auto impl = std::make_unique<Impl>();
    impl->callbacks = std::move(callbacks);
    boost::system::error_code error;
    if (!certificateFile.empty() && !privateKeyFile.empty()) {
        impl->secure = true;
        impl->tls.use_certificate_chain_file(certificateFile.string(), error);
        if (!error)
            impl->tls.use_private_key_file(privateKeyFile.string(), asio::ssl::context::pem, error);
        if (error)
            return nullptr;
    }
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl->acceptor.open(endpoint.protocol(), error);
    if (!error)
        impl->acceptor.bind(endpoint, error);
    if (!error)
        impl->acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error)
        return nullptr;
    impl->port = impl->acceptor.local_endpoint().port();
    impl->accept();
    Impl* raw = impl.get();
    impl->thread = std::thread([raw] { raw->io.run(); });
    return std::unique_ptr<FakeCloudEventSocket>(new FakeCloudEventSocket(std::move(impl)));
}

FakeCloudEventSocket::FakeCloudEventSocket(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

FakeCloudEventSocket::~FakeCloudEventSocket()
{
    asio::post(m_impl->io, [impl = m_impl.get()] {
        boost::system::error_code ignored;
        impl->acceptor.close(ignored);
        auto connections = impl->connections;
        for (auto& [id, connection] : connections)
            connection->drop();
    });
    // Every pending operation ends with the closed sockets; then the loop runs out of work.
    m_impl->thread.join();
}

int FakeCloudEventSocket::port() const { return m_impl->port; }

void FakeCloudEventSocket::send(std::uint64_t connection, const std::string& text)
{
    asio::post(m_impl->io, [impl = m_impl.get(), connection, text] {
        auto found = impl->connections.find(connection);
        if (found != impl->connections.end())
            found->second->send(text);
    });
}

void FakeCloudEventSocket::dropConnections()
{
    asio::post(m_impl->io, [impl = m_impl.get()] {
        auto connections = impl->connections;
        for (auto& [id, connection] : connections)
            connection->drop();
    });
}

std::size_t FakeCloudEventSocket::openConnections() const { return m_impl->open; }

}  // namespace fakecloud
