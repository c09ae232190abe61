// The executor over a scripted client whose callbacks run on another thread, as the IPC client's do:
// plain replies, call failures, and the wait for the status notification with the command's identifier.
#include <gtest/gtest.h>

#include <thread>

#include "CLI/Commands/CLIRequestRecords.h"
#include "CLI/Executor/CLICommandError.h"
#include "CLI/Executor/CLICommandsExecutor.h"

using json = nlohmann::json;

namespace {

// Answers each call from a script on its own thread; notifications go to the registered handlers.
class ScriptedClient : public CLIClient {
public:
    // Given the call's params, what happens: a reply, a failure, and notifications (name, params) that
    // are delivered before the reply.
    struct Answer {
        // A failure takes precedence over a reply. With neither set, no callback runs at all.
        std::optional<json> reply;
        std::optional<Error> failure;
        // Delivered in this order; a name without a registered handler is skipped.
        std::vector<std::pair<std::string, json>> notifications;
    };
    // Runs on the thread that calls call(), before the worker starts, so a script may read the
    // test's local variables without a lock.
    std::function<Answer(const json& params)> script;
    // Counts the attempts, the failed ones included.
    int connects = 0;
    bool connected = false;
    std::optional<Error> connectError;
    std::vector<json> sent;

    // The workers use m_handlers through this, so they have to end before the members are
    // destroyed. A thread that is still joinable when destroyed would also terminate the process.
    ~ScriptedClient() override
    {
        for (auto& thread : m_threads)
            thread.join();
    }

    bool isConnected() const override { return connected; }
    // With connectError set the client stays unconnected, so a later command would try to connect
    // again.
    Status connect() override
    {
        ++connects;
        if (connectError)
            return makeUnexpected(*connectError);
        connected = true;
        return {};
    }
    // Records the params and obtains the answer at once; only the delivery moves to a new thread.
    // The caller therefore has to wait for a callback to learn the outcome.
    void call(const std::string& method, const json& params, Success success, Failure failure) override
    {
        sent.push_back(params);
        Answer answer = script(params);
        // The answer and both callbacks are captured by value because they are locals and
        // parameters of call(), which can return before the worker has used them.
        m_threads.emplace_back([this, answer, success, failure] {
            for (const auto& [name, notification] : answer.notifications)
                if (auto handler = m_handlers.find(name); handler != m_handlers.end())
                    handler->second(notification);
            if (answer.failure)
                failure(*answer.failure);
            else if (answer.reply)
                success(*answer.reply);
        });
    }
    void registerNotificationHandler(NotificationHandler handler, const std::string& name) override
    {
        // A second registration under the same name replaces the first, so a repeated command gets
        // its notifications through its own handler.
        m_handlers[name] = std::move(handler);
    }

private:
    std::map<std::string, NotificationHandler> m_handlers;
    std::vector<std::thread> m_threads;
};

// Reports a fixed number of identical applications whatever identifier is asked for, so a test
// controls just how many are running.
class Applications : public RunningApplicationsProviding {
public:
    explicit Applications(size_t count) : m_count(count) {}
    std::vector<RunningApplication> runningApplications(const std::string&) const override
    {
        return std::vector<RunningApplication>(m_count, RunningApplication{42, std::nullopt, false});
    }

private:
    size_t m_count;
};

// Builds the failure of a call that did get an answer: the reply object travels inside the error,
// where the executor can find the application's own "error" text.
Error replyFailure(json reply)
{
    return Error{"NSItemProviderErrorDomain", -1, "The IPC call did not succeed.", std::move(reply)};
}

}  // namespace

// The executor first looks for a running application, then connects if the client is not connected
// yet, and only then sends the command. Each stage that fails ends the command with its own
// message.
TEST(CLICommandsExecutor, RefusesWithoutApplicationAndConnectsOnce)
{
    auto client = std::make_shared<ScriptedClient>();
    client->script = [](const json&) { return ScriptedClient::Answer{json{{"status", "ok"}}, {}, {}}; };
    // Shares the client with the executor below, so anything this one did to it would show in the
    // counts.
    CLICommandsExecutor none(client, std::make_shared<Applications>(0));
    auto refused = none.execute(CLIRequestRecords::enableProxy(true));
    ASSERT_FALSE(refused);
    EXPECT_EQ(errorMessage(refused.error()),
              "OrvaneConnect is not running. It needs to be launched explicitly before using any commands.");
    EXPECT_TRUE(client->sent.empty());

    // Still launching counts as running; two instances pass too.
    CLICommandsExecutor executor(client, std::make_shared<Applications>(2));
    ASSERT_TRUE(executor.execute(CLIRequestRecords::enableProxy(true)));
    ASSERT_TRUE(executor.execute(CLIRequestRecords::enableProxy(false)));
    // One connection for three commands: the refused one never reached the client, and the second
    // accepted one found it connected already.
    EXPECT_EQ(client->connects, 1);

    // No script is set here. Calling the empty function would throw, so the test also relies on a
    // failed connection ending the command before anything is sent.
    auto unreachable = std::make_shared<ScriptedClient>();
    unreachable->connectError = Error::make("com.orvane.ipc.client.error", -1, "Transport run error");
    CLICommandsExecutor failing(unreachable, std::make_shared<Applications>(1));
    auto notConnected = failing.execute(CLIRequestRecords::listDrives());
    ASSERT_FALSE(notConnected);
    EXPECT_EQ(errorMessage(notConnected.error()), "Unable to connect due to error: Transport run error");
}

// For a command without an awaited notification the reply itself decides. The parser's result is
// returned, and each kind of failure is brought down to one message.
TEST(CLICommandsExecutor, PlainCallsTurnFailuresIntoTheApplicationsWords)
{
    auto client = std::make_shared<ScriptedClient>();
    CLICommandsExecutor executor(client, std::make_shared<Applications>(1));
    // Exactly one of status and message is set; the failure branch below reads message without
    // checking it.
    struct Case {
        const char* what;
        ScriptedClient::Answer answer;
        std::optional<std::string> status;
        std::optional<std::string> message;
    };
    // The text under "error" in a failed reply replaces the general message of the call, but only
    // if it is text: the number 5 leaves the general message in place. A null reply is still a
    // successful call, which the parser then rejects. An empty "error" counts as an error even
    // beside a valid status.
    const std::vector<Case> cases{
        {"status", {json{{"status", "ok"}}, {}, {}}, "ok", std::nullopt},
        {"error text in the failed reply", {std::nullopt, replyFailure({{"error", "No such drive"}, {"status", "x"}}), {}},
         std::nullopt, "No such drive"},
        {"error number in the failed reply",
         {std::nullopt, Error::make("NSItemProviderErrorDomain", -1, "The IPC call did not succeed.", {{"error", 5}}), {}},
         std::nullopt, "The IPC call did not succeed."},
        {"no reply object", {json(nullptr), {}, {}}, std::nullopt, "Unexpected response received"},
        {"empty error beside status", {json{{"error", ""}, {"status", "ok"}}, {}, {}}, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        // Holding c by reference is enough, since the script runs inside execute() and so within
        // this turn of the loop.
        client->script = [&](const json&) { return c.answer; };
        auto outcome = executor.execute(CLIRequestRecords::enableProxy(true));
        if (c.status) {
            ASSERT_TRUE(outcome) << c.what;
            EXPECT_EQ(outcome->value, *c.status) << c.what;
        } else {
            ASSERT_FALSE(outcome) << c.what;
            EXPECT_EQ(errorMessage(outcome.error()), *c.message) << c.what;
            // A reply that arrives but cannot be used has the same case as a call that failed.
            EXPECT_EQ(CLICommandError::caseOf(outcome.error()), CLICommandError::executionFailedCase) << c.what;
        }
    }
}

// For these commands the reply only confirms the queueing. The result comes from the first
// notification of the awaited name that carries the command's identifier.
TEST(CLICommandsExecutor, WaitsForTheStatusThatCarriesItsIdentifier)
{
    auto client = std::make_shared<ScriptedClient>();
    CLICommandsExecutor executor(client, std::make_shared<Applications>(1));
    // Kept in a variable because the identifier is made together with the record, and the sent
    // params are compared with it below.
    auto command = CLIRequestRecords::connectDrive("Work");
    // The script returns the identifier it finds in the params. The first notification has the
    // right name but a foreign identifier, the second another name; both must be passed over, and
    // the third ends the wait.
    client->script = [](const json& params) {
        std::string id = params.value("commandIdentifier", "");
        return ScriptedClient::Answer{json{{"status", "Command queued"}}, {},
                                      {{"cli_drive_connection_status", {{"commandIdentifier", "OTHER"}, {"status", "No"}}},
                                       {"cli_drive_removal_status", {{"status", "unrelated"}}},
                                       {"cli_drive_connection_status", {{"commandIdentifier", id}, {"status", "Connected"}}}}};
    };
    auto connected = executor.execute(command);
    ASSERT_TRUE(connected) << errorMessage(connected.error());
    // The text comes from the notification, not from the reply's "Command queued".
    EXPECT_EQ(connected->value, "Connected");
    // The identifier is sent along with the command's own parameters, so that the application can
    // repeat it in the status.
    EXPECT_EQ(client->sent.back(), (json{{"driveName", "Work"}, {"commandIdentifier", command.commandIdentifier}}));

    // A status without an identifier cannot be matched to any command. It ends the wait with an
    // error instead of being passed over like one with a foreign identifier.
    client->script = [](const json& params) {
        return ScriptedClient::Answer{json{{"status", "Command queued"}}, {},
                                      {{"cli_drive_connection_status", {{"status", "Connected"}}}}};
    };
    auto missing = executor.execute(CLIRequestRecords::connectDrive("Work"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(errorMessage(missing.error()), "Missing command identifier in notification payload");

    // A matching notification may carry an "error" instead of a status; its text then becomes the
    // command's failure.
    client->script = [](const json& params) {
        std::string id = params.value("commandIdentifier", "");
        return ScriptedClient::Answer{json{{"status", "Command queued"}}, {},
                                      {{"cli_drive_connection_status", {{"commandIdentifier", id}, {"error", "Offline"}}}}};
    };
    auto failed = executor.execute(CLIRequestRecords::connectDrive("Work"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(errorMessage(failed.error()), "Offline");

    // A reply with an error text ends the wait at once as a failed call.
    client->script = [](const json&) {
        return ScriptedClient::Answer{std::nullopt, replyFailure({{"error", "Drive not found"}}), {}};
    };
    // No notification follows here, so an executor that went on waiting for one after the failed
    // call would not return with this message.
    auto refused = executor.execute(CLIRequestRecords::connectDrive("Nope"));
    ASSERT_FALSE(refused);
    EXPECT_EQ(errorMessage(refused.error()), "Drive not found");
}
