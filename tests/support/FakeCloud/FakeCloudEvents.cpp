// The fake cloud's event service: the event socket's callbacks and the test hooks that post events.
#include <algorithm>

#include "tests/support/FakeCloud/FakeCloudState.h"

namespace fakecloud {

namespace {

// Keeps posted events and subscriptions under the state's mutex and passes notices of events to
// the socket's clients. A handshake is recorded and then admitted or refused, a "subscribe" frame
// enters its connection in subscribedConnections, and closing removes it. postEvent builds an
// object for postRawEvent, which records it through recordEventLocked and sends the subscribers
// just its id; the event itself stays in `events`. Receivers are picked under the mutex and frames
// sent after it is released. The recording callbacks signal `changed`, on which the wait methods
// sleep.
std::string parentFolder(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

}  // namespace

void FakeCloud::State::startEventSocket()
{
    FakeCloudEventSocket::Callbacks callbacks;
    callbacks.handshake = [this](const RecordedRequest& request) {
        // Copied under the lock because the hold below can last up to 60 seconds and must not keep
        // the mutex: the test needs it meanwhile.
        bool held = false;
        {
            std::lock_guard lock(mutex);
            requests.push_back(request);
            ++eventHandshakes;
            held = eventHandshakesHeld;
            changed.notify_all();
        }
        if (held && !holdUntilReleased(request, std::chrono::seconds(60)))
            return false;
        // Read after the hold, so a refusal set while the handshake was held still applies to it.
        std::lock_guard lock(mutex);
        return !eventSocketRefused;
    };
    callbacks.message = [this](std::uint64_t connection, const std::string& text) {
        std::vector<std::string> answers;
        auto message = nlohmann::json::parse(text, nullptr, false);
        std::lock_guard lock(mutex);
        // Recorded before the checks below, so tests also see refused and malformed frames; text
        // that is not JSON is kept as a JSON string.
        eventSubscriptions.push_back(message.is_discarded() ? nlohmann::json(text) : message);
        changed.notify_all();
        if (!message.is_object() || message.value("eventRequestType", "") != "subscribe")
            return answers;
        auto token = message.value("oauthToken", "");
        if (options.requireAuthorization && !accessTokens.contains(token)) {
            answers.push_back(nlohmann::json{{"errorCode", 401}, {"message", "unauthorized"}}.dump());
            return answers;
        }
        // No value means events of every folder; an empty set, from an empty list, matches no
        // folder.
        std::optional<std::set<std::string>> folders;
        if (message.contains("eventFolderList") && message["eventFolderList"].is_array()) {
            folders.emplace();
            for (const auto& folder : message["eventFolderList"])
                if (folder.is_string())
                    folders->insert(folder.get<std::string>());
        }
        // A second "subscribe" on the same connection replaces its folders, it does not add to
        // them.
        subscribedConnections[connection] = std::move(folders);
        return answers;
    };
    callbacks.closed = [this](std::uint64_t connection) {
        std::lock_guard lock(mutex);
        subscribedConnections.erase(connection);
        changed.notify_all();
    };
    eventSocket = FakeCloudEventSocket::start(tls ? options.certificateFile : std::filesystem::path(),
                                              tls ? options.privateKeyFile : std::filesystem::path(),
                                              std::move(callbacks));
}

// Needs the mutex held. Sets `id` from the counter, stores a copy of the event and returns the
// connections to notify. An event for "/docs/a.txt" reaches subscribers of "/docs" and those
// without a folder list, not subscribers of "/". An event without a target path counts as one in
// "/".
std::vector<std::uint64_t> FakeCloud::State::recordEventLocked(nlohmann::json& event, std::int64_t& id)
{
    std::vector<std::uint64_t> receivers;
    id = nextEventId++;
    // An "eventId" the test put in stays in the stored event, while `id`, which is sent and
    // returned, is still the counter's.
    if (event.is_object() && !event.contains("eventId"))
        event["eventId"] = id;
    std::string folder = "/";
    if (event.is_object() && event.contains("targetFilePath") && event["targetFilePath"].is_string())
        folder = parentFolder(event["targetFilePath"].get<std::string>());
    events.emplace_back(id, event);
    for (const auto& [connection, folders] : subscribedConnections)
        if (!folders || folders->contains(folder))
            receivers.push_back(connection);
    return receivers;
}

std::int64_t FakeCloud::postEvent(const CloudEvent& event)
{
    nlohmann::json object = nlohmann::json::object();
    // Empty fields are left out of the object instead of being sent as empty strings.
    for (const auto& [key, value] : {std::pair{"action", &event.action}, std::pair{"actionSource", &event.actionSource},
                                     std::pair{"syncClientId", &event.syncClientId},
                                     std::pair{"targetFilePath", &event.targetFilePath}})
        if (!value->empty())
            object[key] = *value;
    if (event.userId)
        object["userId"] = *event.userId;
    return postRawEvent(std::move(object));
}

std::int64_t FakeCloud::postRawEvent(nlohmann::json event)
{
    std::vector<std::uint64_t> receivers;
    std::int64_t id = 0;
    {
        std::lock_guard lock(m_state->mutex);
        m_state->rescanLocked();
        receivers = m_state->recordEventLocked(event, id);
    }
    // Sent without the mutex, which the socket's callbacks take on the network thread. A receiver
    // that closed in between is skipped by send.
    if (m_state->eventSocket)
        for (auto connection : receivers)
            m_state->eventSocket->send(connection, nlohmann::json{{"eventId", id}}.dump());
    return id;
}

std::vector<nlohmann::json> FakeCloud::postedEvents() const
{
    std::lock_guard lock(m_state->mutex);
    std::vector<nlohmann::json> events;
    for (const auto& [id, event] : m_state->events)
        events.push_back(event);
    return events;
}

void FakeCloud::sendEventFrame(const std::string& text)
{
    std::vector<std::uint64_t> receivers;
    {
        std::lock_guard lock(m_state->mutex);
        for (const auto& [connection, folders] : m_state->subscribedConnections)
            receivers.push_back(connection);
    }
    if (m_state->eventSocket)
        for (auto connection : receivers)
            m_state->eventSocket->send(connection, text);
}

void FakeCloud::dropEventConnections()
{
    if (m_state->eventSocket)
        m_state->eventSocket->dropConnections();
}

void FakeCloud::setEventSocketRefused(bool refused)
{
    std::lock_guard lock(m_state->mutex);
    m_state->eventSocketRefused = refused;
}

void FakeCloud::setEventHandshakesHeld(bool held)
{
    std::lock_guard lock(m_state->mutex);
    m_state->eventHandshakesHeld = held;
}

void FakeCloud::setEventRefreshInterval(std::optional<double> seconds)
{
    std::lock_guard lock(m_state->mutex);
    m_state->eventRefreshInterval = seconds;
}

int FakeCloud::eventSocketPort() const { return m_state->eventSocket ? m_state->eventSocket->port() : 0; }

std::size_t FakeCloud::openEventConnections() const
{
    return m_state->eventSocket ? m_state->eventSocket->openConnections() : 0;
}

std::size_t FakeCloud::eventHandshakeCount() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->eventHandshakes;
}

bool FakeCloud::waitForEventHandshakes(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_state->mutex);
    // The predicate is tested before sleeping, so handshakes that came earlier count too.
    return m_state->changed.wait_for(lock, timeout, [&] { return m_state->eventHandshakes >= count; });
}

std::vector<nlohmann::json> FakeCloud::eventSubscriptions() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->eventSubscriptions;
}

bool FakeCloud::waitForEventSubscriptions(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_state->mutex);
    return m_state->changed.wait_for(lock, timeout, [&] { return m_state->eventSubscriptions.size() >= count; });
}

}  // namespace fakecloud
