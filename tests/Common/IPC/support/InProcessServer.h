// A server transport with a real router, workers and publisher on ipc:// endpoints in a temporary folder,
// for tests in one process. The handler is a function the test gives.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServer.h"
#include "Common/IPC/OrvaneDriveServer/OrvaneDriveServerFactory.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportGenericNotification.h"
#include "Common/IPC/Transport/JSONRPC/DKIPCTransportJSONRPCRequest.h"
#include "Common/IPC/Transport/ZMQ/DKIPCTransportZMQ.h"
#include "tests/support/TemporaryFolder.h"

class FunctionDelegate : public OrvaneDriveServerDelegate {
public:
    using Function = std::function<std::optional<nlohmann::json>(const std::string&, const nlohmann::json&, std::optional<Error>&)>;
    explicit FunctionDelegate(Function function) : m_function(std::move(function)) {}
    std::optional<nlohmann::json> didReceiveCall(const std::string& method, const nlohmann::json& params,
                                                 std::optional<Error>& error) override
    {
        return m_function(method, params, error);
    }

private:
    Function m_function;
};

struct InProcessServer {
    TemporaryFolder folder;
    std::string api = "ipc://" + (folder.path() / "api").string();
    std::string notify = "ipc://" + (folder.path() / "notify").string();
    std::shared_ptr<OrvaneDriveServer> server;
    std::shared_ptr<FunctionDelegate> delegate;

    explicit InProcessServer(FunctionDelegate::Function function)
        : delegate(std::make_shared<FunctionDelegate>(std::move(function)))
    {
        server = OrvaneDriveServerFactory::serverWithTransportConfiguration(
            DKIPCTransportConfiguration::configuration(api, notify, DKIPCTransportConfiguration::server));
        server->setDelegate(delegate);
    }

    DKIPCTransportConfiguration clientConfiguration(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        auto configuration = DKIPCTransportConfiguration::configuration(api, notify, DKIPCTransportConfiguration::client);
        configuration.receiveTimeout = timeout;
        return configuration;
    }

    std::shared_ptr<DKIPCTransportZMQ> clientTransport(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        return DKIPCTransportZMQ::create(DispatchQueue::createSerial("com.orvane.test.client"), clientConfiguration(timeout),
                                         DKIPCTransportJSONRPCRequest::requestClass(),
                                         DKIPCTransportGenericNotification::notificationClass());
    }
};
