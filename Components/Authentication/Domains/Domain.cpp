// Domain coding and address helpers.
#include "Components/Authentication/Domains/Domain.h"

std::string Domain::normalizedUrl() const { return url.find("://") != std::string::npos ? url : "https://" + url; }

std::string Domain::subdomainOnly() const { return url.substr(0, url.find('.')); }

std::string Domain::domainOnly() const
{
    size_t dot = url.find('.');
    return dot == std::string::npos ? std::string() : url.substr(dot + 1);
}

Expected<Domain> Domain::decode(const nlohmann::json& json)
{
    if (!json.is_object())
        return makeUnexpected(Error::make(kErrorDomain, 1, "A domain is not an object"));
    Domain domain;
    for (auto [key, field] : {std::pair{"workgroupDisplayName", &domain.name}, std::pair{"workgroupUrl", &domain.url},
                              std::pair{"workgroupName", &domain.workgroup}}) {
        auto found = json.find(key);
        if (found == json.end() || !found->is_string())
            return makeUnexpected(Error::make(kErrorDomain, 2, std::string("A domain has no text under \"") + key + "\""));
        *field = found->get<std::string>();
    }
    const nlohmann::json* node = &json;
    for (const char* key : {"_self", "linkedResources", "sso"}) {
        auto found = node->find(key);
        if (found == node->end() || !found->is_object())
            return domain;
        node = &*found;
    }
    auto ssoUrl = node->find("url");
    if (ssoUrl != node->end() && ssoUrl->is_string())
        domain.singleSignOnUrl = ssoUrl->get<std::string>();
    return domain;
}

Expected<std::vector<Domain>> Domain::decodeList(const nlohmann::json& json)
{
    if (!json.is_array())
        return makeUnexpected(Error::make(kErrorDomain, 3, "A domain list is not an array"));
    std::vector<Domain> domains;
    for (const auto& element : json)
        domains.push_back(TRY(decode(element)));
    return domains;
}

nlohmann::json Domain::encode() const
{
    nlohmann::json json = {{"workgroupDisplayName", name}, {"workgroupUrl", url}, {"workgroupName", workgroup}};
    if (singleSignOnUrl)
        json["_self"]["linkedResources"]["sso"]["url"] = *singleSignOnUrl;
    return json;
}
