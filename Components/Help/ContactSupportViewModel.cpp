#include "Components/Help/ContactSupportViewModel.h"

#include "Common/Logger/Logger.h"
#include "Components/Help/ContactSupportStrings.h"
#include "Components/Strings/GenericStrings.h"
#include "Components/SupportLogs/Pipeline/OVSupportLogsProviderProtocol.h"
#include "Components/UserPreferences/OVUILogLevelUpdater.h"
#include "Platform/Dispatch/DispatchQueue.h"

std::shared_ptr<ContactSupportViewModel> ContactSupportViewModel::create(Collaborators collaborators)
{
    return std::make_shared<ContactSupportViewModel>(std::move(collaborators));
}

ContactSupportViewModel::ContactSupportViewModel(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

void ContactSupportViewModel::send(std::function<void(bool sent)> completion)
{
    const auto& alerts = m_collaborators.alertCenter;
    if (m_collaborators.isInterfaceEnabled && !m_collaborators.isInterfaceEnabled()) {
        alerts->show({GenericStrings::noConnection(), Alert::Kind::error, Alert::kDefaultTimeout});
        completion(false);
        return;
    }
    if (message.empty()) {
        alerts->show({ContactSupportStrings::noDescription(), Alert::Kind::error, Alert::kDefaultTimeout});
        completion(false);
        return;
    }
    m_collaborators.dialogCenter->showProgress(ContactSupportStrings::sending());
    std::weak_ptr<ContactSupportViewModel> weakSelf = weak_from_this();
    auto dialogs = m_collaborators.dialogCenter;
    auto provider = m_collaborators.supportLogProvider;
    auto shared = std::make_shared<std::function<void(bool)>>(std::move(completion));
    auto afterLogs = [weakSelf, dialogs, provider, shared](bool prepared, std::optional<Error> error) {
        auto self = weakSelf.lock();
        if (!self) {
            DispatchQueue::main()->async([dialogs] { dialogs->dismissProgress(); });
            return;
        }
        if (!prepared)
            Logger::sharedLogger()->warning("Contact support: the sync engine did not prepare its logs: {error}",
                                            {{"error", error ? error->description() : std::string("no reason")}});
        const std::string text = self->message;
        const std::string contact = self->phone;
        self.reset();
        provider->sendWithMessage(text, contact, [weakSelf, dialogs, shared](std::optional<Error> error) {
            DispatchQueue::main()->async([weakSelf, dialogs, shared, error] {
                dialogs->dismissProgress();
                if (auto self = weakSelf.lock()) {
                    if (error) {
                        Logger::sharedLogger()->error("Contact support: sending failed: {error}", {{"error", error->description()}});
                        self->m_collaborators.alertCenter->show({ContactSupportStrings::unableToContact(), Alert::Kind::error, Alert::kDefaultTimeout});
                    } else {
                        self->m_collaborators.alertCenter->show({ContactSupportStrings::sent(), Alert::Kind::info, Alert::kDefaultTimeout});
                    }
                }
                (*shared)(!error);
            });
        });
    };
    if (m_collaborators.logLevelUpdater)
        m_collaborators.logLevelUpdater->prepareLogs(afterLogs);
    else
        afterLogs(false, std::nullopt);
}
