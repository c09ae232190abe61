// The User-Agent and authorization header values of the service's requests.
#include "Common/UserInfo/HttpHeader.h"

#include <sys/utsname.h>

#include <cctype>
#include <cstdlib>
#include <fstream>


// Gathers facts about the build and the machine once, then formats them into request header
// values. A source that gives nothing leaves its field empty or absent, except the architecture,
// which falls back to the 32bit label. The User-Agent is built from these fields alone, while the
// authorization text depends only on its argument.
HttpHeader::HttpHeader()
{
#ifdef ORVANE_APPLICATION_VERSION
    m_applicationVersion = ORVANE_APPLICATION_VERSION;
#endif
    std::ifstream release("/etc/os-release");
    for (std::string line; std::getline(release, line);) {
        if (line.starts_with("VERSION_ID=")) {
            // The key with its equals sign is 11 characters long, so VERSION_ID="22.04" ends up as
            // 22.04.
            m_osxVersion = line.substr(11);
            std::erase(m_osxVersion, '"');
        }
    }
    utsname name{};
    m_osxArchitecture = architectureLabel(uname(&name) == 0 ? name.machine : "");
    if (const char* lang = std::getenv("LANG"); lang && *lang) {
        std::string locale = lang;
        // en_US.UTF-8 becomes en_US; C.UTF-8 becomes C, which the next check drops, leaving the
        // locale absent.
        locale = locale.substr(0, locale.find_first_of(".@"));
        if (!locale.empty() && locale != "C" && locale != "POSIX")
            m_locale = locale;
    }
}

HttpHeader::HttpHeader(std::string applicationVersion, std::string osxVersion, std::string osxArchitecture,
                       std::optional<std::string> locale)
    : m_applicationVersion(std::move(applicationVersion)), m_osxVersion(std::move(osxVersion)),
      m_osxArchitecture(std::move(osxArchitecture)), m_locale(std::move(locale))
{
}

std::string HttpHeader::architectureLabel(const std::string& machine)
{
    if (machine == "x86_64")
        return "64bit (Intel)";
    if (machine == "arm64" || machine == "aarch64")
        return "64bit (ARM)";
    return "32bit";
}

std::string HttpHeader::httpHeaderWithDSSupport(bool dsSupport) const
{
    std::string second = m_applicationVersion;
    if (dsSupport) {
        long long leading = 0;
        size_t i = 0;
        // Digits count up to the first other character: "3.2" gives 3, so the second field becomes
        // 167236, while "167300.1" gives 167300 and keeps the full version text. The bound ends
        // the loop before the number could overflow.
        while (i < m_applicationVersion.size() && std::isdigit(static_cast<unsigned char>(m_applicationVersion[i])) &&
               leading < 1'000'000'000)
            leading = leading * 10 + (m_applicationVersion[i++] - '0');
        if (leading <= 167235)
            second = "167236";
    }
    return "Orvane/" + m_applicationVersion + " (OVD; " + second + "; " + m_locale.value_or("") + "; Mac; " +
           m_osxVersion + "; " + m_osxArchitecture + ")";
}

std::string HttpHeader::authHeaderWithToken(const std::optional<std::string>& accessToken)
{
    return "OAUTH oauth_token=" + accessToken.value_or(std::string()) + ",oauth_version=2.0";
}
