// The contact-support form's model: the issue description and the phone number as typed, and one send:
// the sync engine prepares its logs, then the support-log pipeline packs and uploads them and mails the
// message; the user is told the outcome by one alert.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "Components/UIKit/Main/AlertCenter.h"
#include "Components/UIKit/Main/DialogCenter.h"

class OVUILogLevelUpdater;
class OVSupportLogsProviderProtocol;

// Queue: main. Owned by its form (shared so that the pipeline's completion can hold it weakly).
class ContactSupportViewModel : public std::enable_shared_from_this<ContactSupportViewModel> {
public:
    struct Collaborators {
        std::shared_ptr<OVSupportLogsProviderProtocol> supportLogProvider;
        std::shared_ptr<AlertCenter> alertCenter;
        std::shared_ptr<DialogCenter> dialogCenter;
        std::function<bool()> isInterfaceEnabled;  // the connection monitor's answer; empty: always up
        std::shared_ptr<OVUILogLevelUpdater> logLevelUpdater;  // prepares the sync engine's logs
    };

    static std::shared_ptr<ContactSupportViewModel> create(Collaborators collaborators);
    explicit ContactSupportViewModel(Collaborators collaborators);

    // Sends the message; completion(true) once it was sent, (false) after the error alert. Not called
    // when the model is released while the logs are being prepared.
    void send(std::function<void(bool sent)> completion);

    std::string phone;
    std::string message;

    const std::shared_ptr<DialogCenter>& dialogCenter() const { return m_collaborators.dialogCenter; }

private:
    // Set once in the constructor.
    const Collaborators m_collaborators;
};
