// "preferences_changed": the user's full preferences dictionary becomes the user info's preferences
// (which also sets the log level). Every drive takes it.
#pragma once

#include <memory>
#include <string>

#include "Common/UserInfo/OVDataCipher.h"
#include "FileSystem/Lifecycle/Notifications/DKOrvaneDriveNotificationHandlerProtocol.h"

// Stateless; works on the current user info.
class DKPreferencesChangedNotificationHandler final : public DKOrvaneDriveNotificationHandlerProtocol {
public:
    // `cipher` opens the sealed values of the preferences (the proxy password); none: used as received.
    DKPreferencesChangedNotificationHandler(std::shared_ptr<const OVDataCipher> cipher, std::string cipherKey);
    Operation handleNotification(const DKIPCTransportNotificationProtocol& notification) override;

private:
    const std::shared_ptr<const OVDataCipher> m_cipher;
    const std::string m_cipherKey;
};
