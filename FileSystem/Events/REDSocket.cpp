/*
 * Adds to a web socket the account data and the JSON subscription message: the message is built
 * from a copy of the account and the folder list, serialized strictly, and written to the socket
 * if that succeeds.
 */
#include "FileSystem/Events/REDSocket.h"

#include "Common/Logger/DKLogger.h"

REDSocket::REDSocket(std::shared_ptr<WebSocket> socket, REDAccount account)
    : m_socket(std::move(socket)), m_account(std::move(account))
{
}

void REDSocket::setAccount(REDAccount account)
{
    MutexLock lock(m_mutex);
    m_account = std::move(account);
}

REDAccount REDSocket::account() const
{
    MutexLock lock(m_mutex);
    return m_account;
}

nlohmann::json REDSocket::subscriptionMessage(const REDAccount& account,
                                              const std::optional<std::vector<std::string>>& paths)
{
    // The folder list is converted with parentheses because braces would nest it in a further
    // array: /A and /B give ["/A","/B"].
    return nlohmann::json{{"workgroupName", account.actualDomain},
                          {"oauthToken", account.accessToken},
                          {"oauthVersion", "2.0"},
                          {"eventRequestType", "subscribe"},
                          {"excludeSubfoldersChanges", "true"},
                          {"includedSameDeviceActionSources", nlohmann::json::array({"OVD_SYNC"})},
                          {"eventFolderList", paths ? nlohmann::json(*paths) : nlohmann::json("")}};
}

void REDSocket::writeSubscriptionMessage(const std::optional<std::vector<std::string>>& paths)
{
    // Folder names are bytes: a name that is not UTF-8 cannot be sent, and the message is dropped.
    auto logged = paths ? nlohmann::json(*paths) : nlohmann::json("");
    std::string text;
    try {
        text = subscriptionMessage(account(), paths).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        DKLogError("Failed to serialize RED subscription request.",
                   (nlohmann::json{{"paths", logged.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}}));
        return;
    }
    // Just the folders are logged, as the message holds the access token. They passed the strict
    // dump above, so they are valid UTF-8 here.
    DKLogDebug("Subscribing to paths on RED socket.", (nlohmann::json{{"paths", logged}}));
    m_socket->writeString(std::move(text));
}
