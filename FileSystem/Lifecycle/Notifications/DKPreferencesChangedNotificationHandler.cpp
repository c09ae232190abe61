/*
 * Builds a new preferences object from the received dictionary and hands it to the current user
 * info, within the call.
 */
#include "FileSystem/Lifecycle/Notifications/DKPreferencesChangedNotificationHandler.h"

#include "Common/UserInfo/DKUserPreferences.h"
#include "Common/UserInfo/DKUserPreferencesInMemoryStorage.h"
#include "Common/UserInfo/OrvaneUserInfo.h"

DKPreferencesChangedNotificationHandler::DKPreferencesChangedNotificationHandler(std::shared_ptr<const OVDataCipher> cipher,
                                                                                 std::string cipherKey)
    : m_cipher(std::move(cipher)), m_cipherKey(std::move(cipherKey))
{
}

DKOrvaneDriveNotificationHandlerProtocol::Operation DKPreferencesChangedNotificationHandler::handleNotification(
    const DKIPCTransportNotificationProtocol& notification)
{
    const auto& params = notification.params();
    // Null, an array or a plain value is ignored, which leaves the present preferences in place.
    if (!params.is_object())
        return {};
    // Built from these params alone, with nothing merged from the earlier preferences here, so the
    // sender must pass the full dictionary.
    OrvaneUserInfo::getCurrentUser()->updatePreferences(std::make_shared<DKUserPreferences>(
        std::make_shared<DKUserPreferencesInMemoryStorage>(params), m_cipher, m_cipherKey));
    return {};
}
