#include "Components/Authentication/TestHarness/LoginScenario.h"

#include <algorithm>


namespace {

Error keyError(int code, const std::string& key, const char* what)
{
    return Error::make(LoginScenario::kErrorDomain, code, "\"" + key + "\" " + what);
}

Expected<bool> requiredBoolean(const nlohmann::json& json, const std::string& key)
{
    auto found = json.find(key);
    if (found == json.end())
        return makeUnexpected(keyError(1, key, "is missing"));
    if (!found->is_boolean())
        return makeUnexpected(keyError(2, key, "is not a boolean"));
    return found->get<bool>();
}

}  // namespace

Expected<LoginScenario> LoginScenario::decode(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(Error::make(kErrorDomain, 2, "The login scenario is not a JSON object"));
    LoginScenario scenario;
    auto domains = json.find("domainsWithUserbase");
    if (domains == json.end())
        return makeUnexpected(keyError(1, "domainsWithUserbase", "is missing"));
    if (!domains->is_object())
        return makeUnexpected(keyError(2, "domainsWithUserbase", "is not an object"));
    for (const auto& [domain, users] : domains->items()) {
        if (!users.is_array())
            return makeUnexpected(keyError(2, "domainsWithUserbase", "holds a domain without a list of user names"));
        std::vector<std::string> names;
        for (const auto& name : users) {
            if (!name.is_string())
                return makeUnexpected(keyError(2, "domainsWithUserbase", "holds a user name that is not a text"));
            names.push_back(name.get<std::string>());
        }
        scenario.domainsWithUserbase.emplace_back(domain, std::move(names));
    }
    for (auto [key, field] : {std::pair{"forgotPasswordShouldSucceed", &LoginScenario::forgotPasswordShouldSucceed},
                              std::pair{"shouldUseSSO", &LoginScenario::shouldUseSSO},
                              std::pair{"serviceAccount", &LoginScenario::serviceAccount},
                              std::pair{"accountLocked", &LoginScenario::accountLocked},
                              std::pair{"malformedResponses", &LoginScenario::malformedResponses},
                              std::pair{"isReauthentication", &LoginScenario::isReauthentication}}) {
        auto value = requiredBoolean(json, key);
        if (!value)
            return makeUnexpected(value.error());
        scenario.*field = *value;
    }
    if (auto payload = json.find("associatedPayload"); payload != json.end()) {
        auto decoded = payload->is_object() ? AuthPayload::decode(*payload)
                                            : Expected<AuthPayload>(makeUnexpected(keyError(2, "associatedPayload", "is not an object")));
        if (!decoded)
            return makeUnexpected(keyError(2, "associatedPayload", "is not a token payload"));
        scenario.associatedPayload = *decoded;
    }
    if (auto code = json.find("associatedAuthCode"); code != json.end()) {
        if (!code->is_string())
            return makeUnexpected(keyError(2, "associatedAuthCode", "is not a text"));
        scenario.associatedAuthCode = code->get<std::string>();
    }
    if (auto steps = json.find("steps"); steps != json.end()) {
        if (!steps->is_array() || !std::all_of(steps->begin(), steps->end(), [](const auto& step) { return step.is_string(); }))
            return makeUnexpected(keyError(2, "steps", "is not a list of texts"));
        scenario.steps = steps->get<std::vector<std::string>>();
    }
    if (auto domain = json.find("twoFactorDomain"); domain != json.end()) {
        if (!domain->is_string())
            return makeUnexpected(keyError(2, "twoFactorDomain", "is not a text"));
        scenario.twoFactorDomain = domain->get<std::string>();
    }
    return scenario;
}

nlohmann::ordered_json LoginScenario::encode() const
{
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["domainsWithUserbase"] = nlohmann::ordered_json::object();
    for (const auto& [domain, users] : domainsWithUserbase)
        json["domainsWithUserbase"][domain] = users;
    json["forgotPasswordShouldSucceed"] = forgotPasswordShouldSucceed;
    json["shouldUseSSO"] = shouldUseSSO;
    json["serviceAccount"] = serviceAccount;
    json["accountLocked"] = accountLocked;
    if (associatedPayload)
        json["associatedPayload"] = nlohmann::ordered_json::parse(associatedPayload->encode().dump());
    if (associatedAuthCode)
        json["associatedAuthCode"] = *associatedAuthCode;
    json["malformedResponses"] = malformedResponses;
    json["isReauthentication"] = isReauthentication;
    if (steps)
        json["steps"] = *steps;
    if (twoFactorDomain)
        json["twoFactorDomain"] = *twoFactorDomain;
    return json;
}

const std::shared_ptr<const LoginScenario>& LoginScenario::defaultScenario()
{
    static const std::shared_ptr<const LoginScenario> scenario = [] {
        auto made = std::make_shared<LoginScenario>();
        made->associatedAuthCode = "plain-mock-permit";
        made->associatedPayload = AuthPayload{.accessToken = "plain-mock-voucher"};
        return std::shared_ptr<const LoginScenario>(std::move(made));
    }();
    return scenario;
}

std::vector<std::string> LoginScenario::domainsListing(const std::string& username) const
{
    std::vector<std::string> domains;
    for (const auto& [url, users] : domainsWithUserbase)
        if (std::find(users.begin(), users.end(), username) != users.end())
            domains.push_back(url);
    return domains;
}

bool LoginScenario::knowsDomain(const std::string& url) const
{
    return std::any_of(domainsWithUserbase.begin(), domainsWithUserbase.end(), [&](const auto& entry) { return entry.first == url; });
}

Domain LoginScenario::answeredDomain(const std::string& name, const std::string& url) const
{
    return Domain{.name = name, .url = url, .workgroup = name, .singleSignOnUrl = shouldUseSSO ? std::optional<std::string>(url) : std::nullopt};
}
