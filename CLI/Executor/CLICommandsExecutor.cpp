#include "CLI/Executor/CLICommandsExecutor.h"

#include <condition_variable>
#include <ctime>
#include <mutex>

#include "CLI/Executor/CLICommandError.h"
#include "Common/Logger/DKLogger.h"

namespace {

// The slots of one execution, shared with the callbacks (which may outlive the wait).
struct ExecutionSlots {
    std::mutex mutex;
    std::condition_variable signalled;
    bool done = false;
    std::optional<CommandPayload> result;
    std::optional<Error> error;

    // The first signal ends the wait; later outcomes are not looked at.
    void finish(std::optional<CommandPayload> payload, std::optional<Error> failure)
    {
        {
            std::lock_guard lock(mutex);
            if (done)
                return;
            result = std::move(payload);
            error = std::move(failure);
            done = true;
        }
        signalled.notify_all();
    }

    void finishWith(Expected<CommandPayload> outcome)
    {
        if (outcome)
            finish(std::move(*outcome), std::nullopt);
        else
            finish(std::nullopt, std::move(outcome.error()));
    }

    Expected<CommandPayload> wait()
    {
        std::unique_lock lock(mutex);
        signalled.wait(lock, [&] { return done; });
        if (result && !error)
            return *result;
        if (error && !result)
            return makeUnexpected(CLICommandError::executionFailed(*error));
        return makeUnexpected(CLICommandError::unknownIssue());
    }
};

std::string launchDateText(const std::optional<std::chrono::system_clock::time_point>& date)
{
    if (!date)
        return "nil";
    std::time_t seconds = std::chrono::system_clock::to_time_t(*date);
    std::tm utc {};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

}  // namespace

CLICommandsExecutor::CLICommandsExecutor(std::shared_ptr<CLIClient> client,
                                         std::shared_ptr<const RunningApplicationsProviding> runningApplications)
    : m_client(std::move(client)), m_runningApplications(std::move(runningApplications))
{
}

Status CLICommandsExecutor::ensureApplicationIsRunning() const
{
    auto applications = m_runningApplications->runningApplications(RunningApplicationsProvider::kApplicationBundleIdentifier);
    nlohmann::json instances = nlohmann::json::array();
    for (const auto& application : applications)
        instances.push_back("pid: " + std::to_string(application.pid) + ", launched: " +
                            launchDateText(application.launchDate) +
                            ", finishedLaunching: " + (application.finishedLaunching ? "true" : "false"));
    DKLogDebug("CLI found running OrvaneConnect instances", (nlohmann::json{{"instances", instances}}));
    if (applications.empty())
        return makeUnexpected(CLICommandError::orvaneConnectNotRunning());
    return {};
}

Status CLICommandsExecutor::connectIfNeeded()
{
    if (m_client->isConnected())
        return {};
    auto connected = m_client->connect();
    if (connected)
        return {};
    DKLogError("CLI unable to connect", (nlohmann::json{{"error", errorMessage(connected.error())}}));
    return makeUnexpected(CLICommandError::unableToConnect(connected.error()));
}

Error CLICommandsExecutor::convertedCallFailure(const Error& error)
{
    if (error.userInfo.is_object()) {
        auto text = error.userInfo.find("error");
        if (text != error.userInfo.end() && text->is_string())
            return CLICommandError::applicationError(text->get<std::string>());
    }
    return error;
}

Expected<CommandPayload> CLICommandsExecutor::execute(const CLICommand& command)
{
    if (auto running = ensureApplicationIsRunning(); !running)
        return makeUnexpected(running.error());
    if (auto connected = connectIfNeeded(); !connected)
        return makeUnexpected(connected.error());

    auto slots = std::make_shared<ExecutionSlots>();
    auto parser = command.resultParser;
    auto onFailure = [slots](const Error& error) { slots->finish(std::nullopt, convertedCallFailure(error)); };

    if (!command.awaitsNotification()) {
        m_client->call(
            command.method, command.params,
            [slots, parser](const nlohmann::json& reply) {
                slots->finishWith(parser(reply.is_null() ? nlohmann::json::object() : reply));
            },
            onFailure);
        return slots->wait();
    }

    // The handler is in place before the call goes out: the application may publish the status before
    // it replies.
    const std::string identifier = command.commandIdentifier;
    m_client->registerNotificationHandler(
        [slots, parser, identifier](const nlohmann::json& params) {
            auto received = params.find("commandIdentifier");
            if (received == params.end() || !received->is_string()) {
                slots->finish(std::nullopt, CLICommandError::commandIdentifierMissing());
                return;
            }
            if (received->get<std::string>() != identifier)
                return;  // another call's status
            slots->finishWith(parser(params));
        },
        *command.awaitedNotificationName);
    nlohmann::json params = command.params.is_object() ? command.params : nlohmann::json::object();
    params["commandIdentifier"] = identifier;
    m_client->call(command.method, params, [](const nlohmann::json&) {}, onFailure);
    return slots->wait();
}
