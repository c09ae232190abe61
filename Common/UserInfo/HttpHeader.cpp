// The authorization header value.
#include "Common/UserInfo/HttpHeader.h"

std::string HttpHeader::authHeaderWithToken(const std::optional<std::string>& accessToken)
{
    return "OAUTH oauth_token=" + accessToken.value_or(std::string()) + ",oauth_version=2.0";
}
