// Test program: a client process. It reads the ports file in the folder given as its argument, connects,
// prints "ready", then runs "call <method> <params json>" lines from its standard input and prints
// "ok <method> <result>" or "fail <method> <message>"; every notification prints
// "notification <name> <params>".
#include <cstdio>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "Common/IPC/OrvaneDriveClient/OrvaneDriveClientFactory.h"
#include "Common/IPC/OrvaneDriveIPCConfiguration.h"

namespace {

std::mutex outputMutex;

void printLine(const std::string& line)
{
    std::lock_guard lock(outputMutex);
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

class PrintingDelegate : public OrvaneDriveClientDelegate {
public:
    void orvaneDriveClientDidReceiveNotification(OrvaneDriveClient&,
                                                 const std::shared_ptr<DKIPCTransportNotificationProtocol>& notification) override
    {
        printLine("notification " + notification->name().value_or("") + " " + notification->params().dump());
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    std::ifstream portsFile(std::string(argv[1]) + "/" + OrvaneDriveIPCConfiguration::kPortsFileName);
    auto ports = nlohmann::json::parse(portsFile, nullptr, false);
    if (!ports.is_object() || !ports.contains("api") || !ports.contains("notifications"))
        return 3;
    auto configuration = DKIPCTransportConfiguration::configuration(ports["api"], ports["notifications"],
                                                                    DKIPCTransportConfiguration::client);
    configuration.receiveTimeout = std::chrono::seconds(10);
    auto client = OrvaneDriveClientFactory::clientWithTransportConfiguration(configuration);
    auto delegate = std::make_shared<PrintingDelegate>();
    client->setDelegate(delegate);
    if (!client->connect())
        return 4;
    printLine("ready");
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string command, method, paramsText;
        words >> command >> method;
        std::getline(words, paramsText);
        if (command != "call")
            continue;
        auto params = nlohmann::json::parse(paramsText, nullptr, false);
        client->callMethod(
            method, params.is_discarded() ? std::nullopt : std::optional<nlohmann::json>(params),
            [method](const nlohmann::json& result) { printLine("ok " + method + " " + result.dump()); },
            [method](const Error& error) { printLine("fail " + method + " " + error.message); });
    }
    return 0;
}
