// Token items of the keychain layer.
#include "Components/Authentication/Tokens/TokenKeychain.h"
#include "Platform/Text/JsonText.h"

TokenKeychain::TokenKeychain(std::shared_ptr<KeychainBackend> keychain) : m_keychain(std::move(keychain)) {}

Status TokenKeychain::storeToken(const Token& token)
{
    nlohmann::json json = token;
    return m_keychain->store(kService, token.UUID, jsonText(json));
}

Expected<std::optional<Token>> TokenKeychain::tokenForDrive(const std::string& driveUUID)
{
    auto data = TRY(m_keychain->load(kService, driveUUID));
    if (!data)
        return std::optional<Token>();
    auto json = nlohmann::json::parse(*data, nullptr, false);
    if (!json.is_object())
        return makeUnexpected(Error::make("com.orvane.keychain.token", 1, "A stored token is damaged"));
    return std::optional<Token>(json.get<Token>());
}

Status TokenKeychain::removeTokenForDrive(const std::string& driveUUID) { return m_keychain->remove(kService, driveUUID); }

std::optional<Token> TokenKeychain::tokenFromLoginContext(const LoginContext& context)
{
    auto payload = context.authPayload();
    if (!payload || !payload->accessToken || payload->accessToken->empty())
        return std::nullopt;
    auto domain = context.domain();
    Token token;
    token.UUID = context.identifier();
    token.accessToken = *payload->accessToken;
    token.domain = context.inputDomainUrl().value_or(domain ? domain->url : std::string());
    token.refreshToken = payload->refreshToken.value_or("");
    token.userId = payload->userId;
    token.workgroupID = payload->workgroupId.value_or("");
    return token;
}
