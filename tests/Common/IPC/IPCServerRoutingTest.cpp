// The server's incoming-call routing, the secret masking of its log, the default delegate and the
// named-call dispatchers.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "Common/IPC/NamedEvents/DKNamedEventsAsyncHandlersDispatcher.h"
#include "Common/IPC/NamedEvents/DKNamedEventsSyncHandlersDispatcher.h"
#include "Common/IPC/OrvaneDriveServer/ApplicationDefaultCallsDelegate.h"
#include "Common/IPC/OrvaneDriveServer/IPCLogMasking.h"
#include "Common/Logger/LogRedaction.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerIncomingCallsDispatcher.h"
#include "tests/Common/IPC/support/InProcessServer.h"

using namespace std::chrono_literals;

namespace {

// Checks how a call name finds its handler: through the prefix dispatcher, through the server in
// front of it, and through the named-event dispatchers. The routing tests register delegates that
// answer with a fixed service name, so the answer itself shows which one was reached. Calls enter
// through didReceiveCall or handleIncomingData directly, and no test here starts the server's
// sockets. Log masking and the default delegate are tested on their own. Delegates are shared
// pointers, and several checks depend on who holds the last reference.
std::shared_ptr<FunctionDelegate> namedService(std::string name)
{
    return std::make_shared<FunctionDelegate>(
        [name](const std::string& method, const nlohmann::json&, std::optional<Error>&) -> std::optional<nlohmann::json> {
            return nlohmann::json{{"service", name}, {"method", method}};
        });
}

// Sends the call with empty parameters and returns the service name from the answer, or nullopt
// when no delegate answered. A delegate reached this way must put a text under "service",
// otherwise get() throws.
std::optional<std::string> routedTo(OrvaneDriveServerIncomingCallsDispatcher& dispatcher, const std::string& method)
{
    std::optional<Error> error;
    auto result = dispatcher.didReceiveCall(method, nlohmann::json::object(), error);
    if (!result)
        return std::nullopt;
    return (*result)["service"].get<std::string>();
}

}  // namespace

TEST(IPCServerRouting, CallsGoToThePrefixServiceOrTheDefaultDelegate)
{
    // Routing needs no server here, because the test calls the dispatcher itself.
    auto dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(nullptr);
    dispatcher->setDelegate(namedService("drives"), "drives");
    dispatcher->setDelegate(namedService("upload"), "upload");
    // Held in a local because the dispatcher does not own its default delegate. The prefix
    // services above are passed as temporaries and live on only through the dispatcher.
    auto fallback = namedService("default");

    EXPECT_EQ(routedTo(*dispatcher, "open_offline_manager"), std::nullopt);  // no default delegate yet
    dispatcher->setDefaultDelegate(fallback);
    // A prefix is compared with the start of the name and needs no underscore after it, so
    // uploadAnything reaches upload. Case counts: Drives_details fits neither prefix and goes to
    // the default.
    const std::vector<std::pair<std::string, std::string>> table = {
        {"drives_details", "drives"}, {"uploadAnything", "upload"}, {"upload_didReceiveProgress", "upload"},
        {"connection_status", "default"}, {"open_offline_manager", "default"}, {"Drives_details", "default"}};
    for (const auto& [method, service] : table)
        EXPECT_EQ(routedTo(*dispatcher, method), service) << method;
    EXPECT_EQ(dispatcher->extractPrefixFromMethodName("drives_all"), "drives");

    // Once its prefix is gone, the name falls through to the default delegate instead of failing.
    dispatcher->removeDelegateForPrefix("drives");
    EXPECT_EQ(routedTo(*dispatcher, "drives_details"), "default");
    fallback.reset();  // the default delegate is not kept
    EXPECT_EQ(routedTo(*dispatcher, "drives_details"), std::nullopt);
}

// At the end the dispatcher lets every service go (each may remove itself while it ends) and the server
// gives it no more calls.
TEST(IPCServerRouting, ShutDownLetsEveryServiceGoAndDetachesFromTheServer)
{
    InProcessServer fixture([](const std::string&, const nlohmann::json&, std::optional<Error>&) -> std::optional<nlohmann::json> {
        return nlohmann::json{{"service", "fixture"}};
    });
    // This also makes the dispatcher the server's delegate: the call through handleIncomingData
    // below is answered by "drives" and not by the fixture's own handler.
    auto dispatcher = OrvaneDriveServerIncomingCallsDispatcher::dispatcherWithServer(fixture.server);
    std::weak_ptr<OrvaneDriveServerIncomingCallsDispatcher> weakDispatcher = dispatcher;
    // A service that, when it ends, asks the dispatcher again: the shut-down must not hold its lock then.
    struct SelfRemoving : FunctionDelegate {
        // Weak because the dispatcher owns this service; a strong pointer back would form a cycle
        // and neither would ever end.
        std::weak_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher;
        std::atomic<bool>* ended;
        SelfRemoving(std::weak_ptr<OrvaneDriveServerIncomingCallsDispatcher> dispatcher, std::atomic<bool>* ended)
            : FunctionDelegate([](const std::string&, const nlohmann::json&, std::optional<Error>&) {
                  return std::optional<nlohmann::json>(nlohmann::json{{"service", "drives"}});
              }),
              dispatcher(std::move(dispatcher)), ended(ended)
        {
        }
        ~SelfRemoving() override
        {
            // The test still holds the dispatcher during shutDown(), so lock() succeeds and the
            // removal really re-enters it. The flag is set last and so also shows that the
            // re-entrant call came back.
            if (auto owner = dispatcher.lock())
                owner->removeDelegateForPrefix("drives");
            *ended = true;
        }
    };
    std::atomic<bool> ended{false};
    dispatcher->setDelegate(std::make_shared<SelfRemoving>(weakDispatcher, &ended), "drives");
    auto upload = namedService("upload");
    std::weak_ptr<FunctionDelegate> weakUpload = upload;
    // Moving the pointer leaves the dispatcher as the owner, so an expired weak pointer after the
    // shut-down proves that it let the service go.
    dispatcher->setDelegate(std::move(upload), "upload");
    auto fallback = namedService("default");
    dispatcher->setDefaultDelegate(fallback);
    EXPECT_EQ(fixture.server->handleIncomingData({{"method", "drives_details"}}).value()["service"], "drives");

    dispatcher->shutDown();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(weakUpload.expired());
    // fallback is still alive here, so null means that shutDown() cleared the default delegate,
    // not that the delegate had expired.
    EXPECT_EQ(dispatcher->defaultDelegate(), nullptr);
    EXPECT_EQ(fixture.server->delegate(), nullptr);
    // Without a delegate the server gives an empty result. The dispatcher, asked directly on the
    // next line, no longer finds the upload service either.
    EXPECT_FALSE(fixture.server->handleIncomingData({{"method", "drives_details"}}));
    EXPECT_EQ(routedTo(*dispatcher, "upload_x"), std::nullopt);
}

TEST(IPCServerRouting, SecretsNeverReachTheCallLog)
{
    // The secret names vary in case and depth: one at the top, one in a nested object and one in
    // an object inside a list. The values p1, t1 and t2 are not part of any key, so finding one in
    // the text means that a value got through.
    nlohmann::json params = {{"user", "u"},
                             {"Password", "p1"},
                             {"nested", {{"accessToken", "t1"}, {"list", {{{"refresh_TOKEN", "t2"}, {"ok", 1}}}}}}};
    auto logged = IPCLogMasking::callLoggingParams("cli_add_drive", params);
    // The parameters are logged as one text, so a plain search covers all levels of nesting.
    std::string text = logged["params"].get<std::string>();
    EXPECT_EQ(text.find("p1"), std::string::npos);
    EXPECT_EQ(text.find("t1"), std::string::npos);
    EXPECT_EQ(text.find("t2"), std::string::npos);
    // These two checks keep an empty text from passing: harmless values stay readable and the mask
    // is present.
    EXPECT_NE(text.find("\"user\":\"u\""), std::string::npos);
    EXPECT_NE(text.find(LogRedaction::kMask), std::string::npos);

    // For this call name the parameters are left out altogether, although x is not a secret name,
    // while the call name is still logged.
    auto sensitive = IPCLogMasking::callLoggingParams("drives_tokenChanged", {{"x", "y"}});
    EXPECT_FALSE(sensitive.contains("params"));
    EXPECT_EQ(sensitive["callName"], "drives_tokenChanged");
}

TEST(IPCServerRouting, ServerRejectsMissingMethodsAndRunsCallsOneAtATime)
{
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> calls{0};
    InProcessServer fixture([&](const std::string& method, const nlohmann::json&, std::optional<Error>& error)
                                -> std::optional<nlohmann::json> {
        ++calls;
        // running counts the calls that are inside the handler at this moment, and mostAtOnce
        // keeps the highest count seen.
        int now = ++running;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        std::this_thread::sleep_for(5ms);  // widens the window in which a second call could overlap
        --running;
        error = Error::make("test", 1, "handler error is not sent");
        return nlohmann::json{{"method", method}};
    });
    // Null data, an object without a method, an empty method and a number as the method are
    // refused before the delegate is asked, which the call count of zero confirms.
    for (const auto& data : {nlohmann::json(), nlohmann::json::object(), nlohmann::json{{"method", ""}},
                             nlohmann::json{{"method", 3}}})
        EXPECT_FALSE(fixture.server->handleIncomingData(data)) << data;
    EXPECT_EQ(calls.load(), 0);

    std::vector<std::thread> threads;
    // The five threads compete for the server. Each call stays in the handler for 5 ms, so calls
    // that were not serialised would probably overlap and raise mostAtOnce above 1.
    for (int i = 0; i < 5; ++i)
        threads.emplace_back([&] { fixture.server->handleIncomingData({{"method", "m"}, {"params", nullptr}}); });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(calls.load(), 5);
    EXPECT_EQ(mostAtOnce.load(), 1);
}

TEST(IPCServerRouting, DefaultDelegateAnswersConnectionStatusAndNothingElse)
{
    int opened = 0;
    // The status is filled by position: true, {}, false, true come back as status,
    // offlineDriveIds, syncEnabled and interfaceEnabled in the JSON below.
    ApplicationDefaultCallsDelegate delegate([] { return ApplicationConnectionStatus{true, {}, false, true}; },
                                             [&] { ++opened; });
    std::optional<Error> error;
    auto status = delegate.didReceiveCall("connection_status", nullptr, error);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (nlohmann::json{{"status", true},
                                       {"offlineDriveIds", nlohmann::json::array()},
                                       {"syncEnabled", false},
                                       {"interfaceEnabled", true}}));
    // Opening the manager runs the callback but gives no result, just like an unknown name, and
    // neither sets the error. Only the counter tells the two apart.
    EXPECT_FALSE(delegate.didReceiveCall("open_offline_manager", nullptr, error));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(delegate.didReceiveCall("anything_else", nullptr, error));
    EXPECT_FALSE(error);
}

namespace {

// Accepts a single event name and answers with its tag through both protocols, so that two
// handlers for the same name can be told apart.
class NameHandler : public DKNamedEventsSyncHandlersProtocol, public DKNamedEventsAsyncHandlersProtocol {
public:
    NameHandler(std::string name, std::string tag) : m_name(std::move(name)), m_tag(std::move(tag)) {}
    bool canHandleEventWithName(const std::string& name) override { return name == m_name; }
    std::optional<nlohmann::json> handleEventWithName(const std::string&, const nlohmann::json&,
                                                      std::optional<Error>*) override
    {
        return nlohmann::json(m_tag);
    }
    void handleEventWithName(const std::string&, const nlohmann::json&, Success success, Failure) override
    {
        success(m_tag);
        success(m_tag + "-again");  // every call of a callback is forwarded
    }

private:
    std::string m_name;
    std::string m_tag;
};

}  // namespace

TEST(NamedEventsDispatchers, FirstAcceptingHandlerAnswersAndMissingNamesReportTheirError)
{
    DKNamedEventsSyncHandlersDispatcher sync;
    auto first = std::make_shared<NameHandler>("a", "first");
    auto second = std::make_shared<NameHandler>("a", "second");
    sync.registerHandler(first);
    sync.registerHandler(second);
    // Registered a second time on purpose: one unregisterHandler call below must be enough to
    // remove it and let second answer.
    sync.registerHandler(first);
    EXPECT_EQ(sync.dispatchEventWithName("a", nullptr), "first");
    sync.unregisterHandler(first);
    EXPECT_FALSE(sync.isHandlerRegistered(first));
    EXPECT_EQ(sync.dispatchEventWithName("a", nullptr), "second");
    std::optional<Error> error;
    EXPECT_FALSE(sync.dispatchEventWithName("b", nullptr, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain, "com.orvane.eventsHandler.namedEvents.sync.error");
    EXPECT_EQ(error->message, "Cannot find handler for eventName: b");

    auto queue = DispatchQueue::createSerial("com.orvane.test.callbacks");
    auto async = DKNamedEventsAsyncHandlersDispatcher::dispatcherWithCallbacksQueue(queue, true);
    async->registerHandler(second);
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> delivered;
    auto record = [&](std::string value) {
        EXPECT_TRUE(queue->isCurrent());
        std::lock_guard lock(mutex);
        delivered.push_back(std::move(value));
        changed.notify_all();
    };
    EXPECT_TRUE(async->dispatchEventWithName("a", nullptr, [&](const nlohmann::json& r) { record(r.get<std::string>()); },
                                             nullptr));
    // A name without a handler is reported twice, by the false return value and by the failure
    // callback, which also runs on the callbacks queue.
    EXPECT_FALSE(async->dispatchEventWithName("b", nullptr, nullptr, [&](const Error& e) { record(e.message); }));
    std::unique_lock lock(mutex);
    // Three deliveries are due: "second", "second-again" and the error for b. The wait gives up
    // the mutex so that record can append, and it must see all three before the locals that record
    // refers to go away.
    ASSERT_TRUE(changed.wait_for(lock, 10s, [&] { return delivered.size() == 3; }));
    EXPECT_NE(std::find(delivered.begin(), delivered.end(), "second-again"), delivered.end());
    EXPECT_NE(std::find(delivered.begin(), delivered.end(), "Cannot find handler for event: 'b'"), delivered.end());
}
