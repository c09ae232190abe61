// Base domain and completion of bare domain names.
#include "Components/Authentication/Domains/OrvaneDomain.h"

#include <vector>

#include "Common/BuildInfo/BuildInfo.h"

const OrvaneDomain& OrvaneDomain::shared()
{
    // Built on first use from the bundle information of that moment; later changes to it do not
    // reach this instance.
    static const OrvaneDomain instance = fromBundleInfo(BuildInfo::mainBundleInfo());
    return instance;
}

OrvaneDomain OrvaneDomain::fromBundleInfo(const nlohmann::json& bundleInfo)
{
    if (bundleInfo.is_object()) {
        auto found = bundleInfo.find("OrvaneDomain");
        // The type test must come before get, which throws on a value that is not a string. A
        // number or an empty text falls through to the default.
        if (found != bundleInfo.end() && found->is_string() && !found->get<std::string>().empty())
            return OrvaneDomain(found->get<std::string>());
    }
    return OrvaneDomain(kDefaultBaseDomain);
}

OrvaneDomain::OrvaneDomain(std::string domain) : m_domain(std::move(domain)) {}

std::string OrvaneDomain::completedDomain(const std::string& text) const
{
    if (text.empty())
        return text;
    // Splits at the dots and keeps the non-empty pieces. After a trailing dot start equals
    // text.size(), which substr accepts, giving an empty piece.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t dot = text.find('.', start);
        std::string piece = text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!piece.empty())
            pieces.push_back(piece);
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    // Dots around a single piece vanish: with the base "orvane.com", ".acme." has the one piece
    // "acme" and becomes "acme.orvane.com". "a.b" has two pieces and "." has none, so both come
    // back as they are.
    if (pieces.size() == 1)
        return pieces.front() + "." + m_domain;
    return text;
}

std::string OrvaneDomain::autocompletingDomain(const std::string& text) { return shared().completedDomain(text); }
