// Which header names and parameter names carry secrets, and how they are masked before anything is
// logged: tokens, passwords, authorization codes, cookies and lock tokens never reach a log.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

inline constexpr std::string_view kMaskedSecret = "<masked>";

// "Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie" and any name containing "token" or
// "password" (case ignored).
bool isSecretHeaderName(const std::string& name);
// "auth_code", "authCode", or a name containing password, secret or token (case ignored).
bool isSecretParameterName(const std::string& name);
// A copy of the parameters with every secret-bearing value masked (top level and nested objects).
nlohmann::json maskSecretParameters(const nlohmann::json& parameters);
// The URL with the value of every secret-bearing query item masked.
std::string maskSecretsInURL(const std::string& url);
// Whether any query item or form item of the text (a=b&c=d) is secret-bearing.
bool formTextHasSecret(std::string_view text);
