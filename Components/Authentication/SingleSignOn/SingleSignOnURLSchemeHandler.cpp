// Parsing of return URLs and the single-sign-on code hand-over.
#include "Components/Authentication/SingleSignOn/SingleSignOnURLSchemeHandler.h"

#include "Common/Logger/Logger.h"

namespace {
std::string percentDecoded(const std::string& text, bool plusIsSpace)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            result.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else if (c == '+' && plusIsSpace) {
            result.push_back(' ');
        } else {
            result.push_back(c);
        }
    }
    return result;
}
}  // namespace

URLComponents URLComponents::parse(const std::string& url)
{
    URLComponents components;
    std::string rest = url;
    if (size_t fragment = rest.find('#'); fragment != std::string::npos)
        rest.erase(fragment);
    if (size_t colon = rest.find(':'); colon != std::string::npos && rest.find_first_of("/?") > colon) {
        components.scheme = rest.substr(0, colon);
        rest = rest.substr(colon + 1);
    }
    std::string query;
    if (size_t question = rest.find('?'); question != std::string::npos) {
        query = rest.substr(question + 1);
        rest.erase(question);
    }
    if (rest.starts_with("//")) {
        size_t slash = rest.find('/', 2);
        components.host = rest.substr(2, slash == std::string::npos ? std::string::npos : slash - 2);
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    components.path = percentDecoded(rest, false);
    size_t start = 0;
    while (!query.empty() && start <= query.size()) {
        size_t amp = query.find('&', start);
        std::string item = query.substr(start, amp == std::string::npos ? std::string::npos : amp - start);
        size_t equals = item.find('=');
        if (equals == std::string::npos)
            components.queryItems.emplace_back(percentDecoded(item, true), std::nullopt);
        else
            components.queryItems.emplace_back(percentDecoded(item.substr(0, equals), true),
                                               percentDecoded(item.substr(equals + 1), true));
        if (amp == std::string::npos)
            break;
        start = amp + 1;
    }
    return components;
}

std::optional<std::optional<std::string>> URLComponents::queryItem(const std::string& name) const
{
    for (const auto& [itemName, value] : queryItems)
        if (itemName == name)
            return value;
    return std::nullopt;
}

SingleSignOnURLSchemeHandler::SingleSignOnURLSchemeHandler(std::shared_ptr<SingleSignOnIPC> singleSignOnIPC)
    : m_singleSignOnIPC(std::move(singleSignOnIPC))
{
}

std::expected<void, URLSchemeHandlerFailureReason> SingleSignOnURLSchemeHandler::handle(const URLComponents& url)
{
    if (url.path != kPath)
        return std::unexpected(URLSchemeHandlerFailureReason{URLSchemeHandlerFailureReason::Kind::invalidURL, url.path});
    auto code = url.queryItem("authentication_code");
    if (!code || !*code)
        return std::unexpected(URLSchemeHandlerFailureReason{URLSchemeHandlerFailureReason::Kind::noAuthCode, {}});
    // The code is a credential: keep it only for a login that waits on single sign-on, and only for
    // that login's transaction when the return names one.
    auto pending = m_singleSignOnIPC->pendingTransaction();
    if (!pending) {
        Logger::sharedLogger()->warning("Single sign-on code dropped: no login waits for it");
        return {};
    }
    auto transaction = url.queryItem("transactionId");
    if (transaction && (!*transaction || **transaction != *pending)) {
        Logger::sharedLogger()->warning("Single sign-on code dropped: it belongs to another login");
        return {};
    }
    if (auto stored = m_singleSignOnIPC->setSingleSignOnCode(**code); !stored)
        Logger::sharedLogger()->error("Single sign-on code not stored", asLoggingParams(stored.error()));
    return {};
}
