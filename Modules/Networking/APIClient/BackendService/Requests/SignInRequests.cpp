#include "Modules/Networking/APIClient/BackendService/Requests/SignInRequests.h"

#include "Modules/Networking/APIClient/BackendService/Requests/RequestFields.h"
#include "Platform/Text/Base64.h"

GenerateAuthCodeRequest::GenerateAuthCodeRequest(const std::string& username, const std::string& password,
                                                 const std::string& deviceId)
    : BaseRequest("GenerateAuthCodeRequest",
                  requestFields("/orvaneoauth/1.0/authenticate", HTTPMethod::post, ParameterEncoding::url,
                                nlohmann::json{{"device_id", deviceId}},
                                {{"Authorization", "Basic " + Base64::encode(username + ":" + password)}}))
{
}

AccessTokenRequest::AccessTokenRequest(const std::string& authCode)
    : BaseRequest("AccessTokenRequest",
                  requestFields("/orvaneoauth/1.0/token", HTTPMethod::post, ParameterEncoding::urlBody,
                                nlohmann::json{{"auth_code", authCode}},
                                {{"Content-Type", "application/x-www-form-urlencoded"}}))
{
}

AssociatedDomainsRequest::AssociatedDomainsRequest(const std::string& deviceId, const std::string& email)
    : BaseRequest("AssociatedDomainsRequest",
                  requestFields("/userDomainsList.do", HTTPMethod::get, ParameterEncoding::url,
                                nlohmann::json{{"email", email}, {"deviceId", deviceId}}, {{"Accept", "application/json"}}))
{
}

ValidateUsernameRequest::ValidateUsernameRequest(const std::string& deviceId, const std::string& username)
    : BaseRequest("ValidateUsernameRequest",
                  requestFields("/rest/public/1.0/users/" + username + "/domaininfo", HTTPMethod::get,
                                ParameterEncoding::url, nlohmann::json{{"deviceId", deviceId}}, {}, {}, true,
                                "/rest/public/1.0/users/" + escapedSegment(username) + "/domaininfo"))
{
}

SingleSignOnRequest::SingleSignOnRequest(const std::string& deviceId, bool useCustomProtocol,
                                         const std::string& transactionId)
    : BaseRequest("SingleSignOnRequest",
                  requestFields("/samlrequest/outlook", HTTPMethod::get, ParameterEncoding::url,
                                nlohmann::json{{"deviceId", deviceId},
                                               {"useCustomProtocol", useCustomProtocol ? "true" : "false"},
                                               {"transactionId", transactionId}}))
{
}

TwoFactorAuthenticationRequest::TwoFactorAuthenticationRequest(const std::string& authCode)
    : BaseRequest("TwoFactorAuthenticationRequest",
                  requestFields("/tslv", HTTPMethod::post, ParameterEncoding::url,
                                nlohmann::json{{"deviceType", "MOB"}, {"authCode", authCode}}))
{
}

CheckTrustedIpRequest::CheckTrustedIpRequest(const std::string& authCode)
    : BaseRequest("CheckTrustedIpRequest",
                  requestFields("/rest/public/2.0/tfa/preAuth", HTTPMethod::post, ParameterEncoding::json,
                                nlohmann::json{{"authCode", authCode}}, {{"Content-Type", "application/json"}}))
{
}

ForgotPasswordRequest::ForgotPasswordRequest(const std::string& userIdentity)
    : BaseRequest("ForgotPasswordRequest",
                  requestFields("/resetpassword/generateForgotPasswordEmail", HTTPMethod::post, ParameterEncoding::url,
                                nlohmann::json{{"userIdentity", userIdentity}}))
{
}

RevokeTokenRequest::RevokeTokenRequest(const std::string& userId, const std::string& deviceId)
    : BaseRequest("RevokeTokenRequest",
                  requestFields("/rest/public/1.0/devices/user/" + userId + "/device/" + deviceId, HTTPMethod::delete_,
                                ParameterEncoding::url, std::nullopt, {}, {}, true,
                                "/rest/public/1.0/devices/user/" + escapedSegment(userId) + "/device/" +
                                    escapedSegment(deviceId)))
{
}

FetchUserInfoRequest::FetchUserInfoRequest()
    : BaseRequest("FetchUserInfoRequest",
                  requestFields("/rest/public/v1/userinfo", HTTPMethod::get, ParameterEncoding::url, std::nullopt, {},
                                {}, false))
{
}

FetchWorkgroupRequest::FetchWorkgroupRequest()
    : BaseRequest("FetchWorkgroupRequest",
                  requestFields("/rest/public/1.0/env-pub", HTTPMethod::get, ParameterEncoding::url, std::nullopt, {},
                                {}, false))
{
}
