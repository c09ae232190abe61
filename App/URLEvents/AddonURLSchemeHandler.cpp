/*
 * Passes an add-on command through a series of gates: decoding, the page's address, the local
 * path, the drive lookup and the mount state. A failure up to the drive lookup returns its own
 * error, and nothing has been forwarded or connected by then. From there on handle reports success
 * even when the user declines or the connection fails, since the connection may end after it has
 * returned. The static helpers hold no state, and perform is the one place that reaches the
 * forwarder.
 */
#include "App/URLEvents/AddonURLSchemeHandler.h"

#include <algorithm>
#include <cctype>

#include "Common/CloudPath/CloudPath.h"
#include "Common/Logger/Logger.h"
#include "Common/Unicode/Unicode.h"
#include "Platform/Text/Base64.h"

namespace {

constexpr std::string_view kHTTPSPrefix = "https://";
constexpr std::size_t kMaximumPortDigits = 5;

std::string asciiLowercased(std::string_view text)
{
    std::string lowered(text);
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    for (char& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// Keeps empty parts, so "a..b" split at dots gives "a", "" and "b", and an empty text gives one
// empty part. httpsHost relies on this to notice empty labels.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        auto end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// The named components of an absolute path ("/a//b/" gives a, b); none for a relative path.
std::optional<std::vector<std::string>> namedComponents(const std::string& path)
{
    if (!path.starts_with('/'))
        return std::nullopt;
    std::vector<std::string> components;
    for (auto& part : split(path, '/')) {
        if (!part.empty())
            components.push_back(std::move(part));
    }
    return components;
}

bool isSchemeHTTPS(const std::string& url)
{
    return url.size() >= kHTTPSPrefix.size() && asciiLowercased(url.substr(0, kHTTPSPrefix.size())) == kHTTPSPrefix;
}

}  // namespace

AddonURLSchemeHandler::AddonURLSchemeHandler(Collaborators collaborators) : m_collaborators(std::move(collaborators)) {}

std::optional<std::string> AddonURLSchemeHandler::httpsHost(const std::string& url)
{
    if (!isSchemeHTTPS(url))
        return std::nullopt;
    for (unsigned char c : url) {
        if (c <= ' ' || c == 0x7f || c == '\\')
            return std::nullopt;  // browsers read a backslash as a slash: no host could be trusted
    }
    std::string_view rest = std::string_view(url).substr(kHTTPSPrefix.size());
    // The authority ends at the first slash, question mark or hash, so "a.b?x=/c" gives "a.b";
    // with none of them it is the whole rest.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt;
    std::string_view host = authority;
    // An address without a colon skips this block. "a.b:443" leaves "a.b", while "a.b:" is refused
    // for its empty port. Bracketed IPv6 addresses fail either the digit test here or the label
    // test below.
    if (auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        auto port = authority.substr(colon + 1);
        if (port.empty() || port.size() > kMaximumPortDigits)
            return std::nullopt;
        for (char c : port) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return std::nullopt;
        }
        host = authority.substr(0, colon);
    }
    if (host.empty())
        return std::nullopt;
    // Empty labels refuse "a..b", ".a" and also a trailing dot as in "a.b.".
    for (const auto& label : split(host, '.')) {
        if (label.empty())
            return std::nullopt;
        for (char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
                return std::nullopt;
        }
    }
    return asciiLowercased(host);
}

// Compares whole labels, not a text suffix: for the domain "a.com", "x.a.com" reduces to "a.com"
// and matches, while "xa.com" stays as it is and does not. The host must already be lower-case, as
// httpsHost returns it, because only the domain is lowered here. A domain of three labels can
// never match.
bool AddonURLSchemeHandler::isHostInDomain(const std::string& host, const std::string& domain)
{
    auto labels = split(host, '.');
    std::size_t keep = std::min<std::size_t>(2, labels.size());
    std::string lastLabels;
    for (std::size_t index = labels.size() - keep; index < labels.size(); ++index)
        lastLabels += (lastLabels.empty() ? "" : ".") + labels[index];
    return !domain.empty() && lastLabels == asciiLowercased(domain);
}

std::optional<std::vector<std::string>> AddonURLSchemeHandler::checkedComponents(const std::string& path)
{
    // JSON text can carry a null character, at which C file functions would stop, so they would
    // see a shorter path than the one checked.
    if (path.find('\0') != std::string::npos)
        return std::nullopt;
    auto components = namedComponents(path);
    if (!components)
        return std::nullopt;
    // With "..", a path such as "/m/d/../x" would appear to lie under "/m/d" and yet lead outside
    // it. Only whole components count, so a file named "a..b" is accepted.
    for (const auto& component : *components) {
        if (component == "." || component == "..")
            return std::nullopt;
    }
    return components;
}

std::optional<std::string> AddonURLSchemeHandler::relativePath(const std::string& path, const std::string& mountPoint)
{
    // Both are absolute; an empty mount point (or the root) belongs to no drive's volume: it must not take
    // every path.
    if (!path.starts_with('/') || !mountPoint.starts_with('/') || CloudPath::isRoot(mountPoint))
        return std::nullopt;
    auto below = CloudPath::relativeComponents(path, mountPoint, [](const std::string& a, const std::string& b) {
        return Unicode::caseFolded(a) == Unicode::caseFolded(b);
    });
    if (!below)
        return std::nullopt;
    return CloudPath::withComponents(*below);
}

Status AddonURLSchemeHandler::handle(const URLComponents& url)
{
    auto bytes = Base64::decode(url.path);
    if (!bytes)
        return makeUnexpected(URLSchemeHandlerError::make(URLSchemeHandlerError::decodingBase64Failed,
                                                          "The add-on command is not base64"));
    // The last argument turns exceptions off; a syntax error then yields a discarded value.
    auto json = nlohmann::json::parse(*bytes, nullptr, false);
    if (json.is_discarded())
        return makeUnexpected(URLSchemeHandlerError::make(URLSchemeHandlerError::invalidCommand,
                                                          "Invalid add-on command: not JSON"));
    auto command = TRY(AddonCommand::decode(json));

    // The page must be the service's own, reached over https.
    if (!isSchemeHTTPS(command.url))
        return makeUnexpected(URLSchemeHandlerError::insecureURLFor(command.path, command.url));
    auto host = httpsHost(command.url);
    if (!host || !isHostInDomain(*host, m_collaborators.serviceDomain))
        return makeUnexpected(URLSchemeHandlerError::invalidDomainFor(command.path, command.url));
    if (!checkedComponents(command.path))
        return makeUnexpected(URLSchemeHandlerError::invalidLocalPath(command.path));

    std::shared_ptr<const Drive> drive;
    std::string relative;
    if (m_collaborators.drivesProvider) {
        // The first match in the provider's order wins, so if one mount point lies inside another,
        // the drive listed first takes the path.
        for (const auto& candidate : m_collaborators.drivesProvider->configuredDrives()) {
            if (!candidate)
                continue;
            if (auto found = relativePath(command.path, candidate->mountPoint)) {
                drive = candidate;
                relative = std::move(*found);
                break;
            }
        }
    }
    if (!drive)
        return makeUnexpected(URLSchemeHandlerError::noDriveForPath(command.path));

    if (drive->mountStatus) {
        perform(m_collaborators.forwarder, command, *drive, relative);
        return {};
    }
    // Consent comes before the connector is touched, and a missing confirmation collaborator
    // counts as a refusal.
    if (!m_collaborators.connectionConfirmation ||
        !m_collaborators.connectionConfirmation->confirmConnection(*drive, command.url)) {
        Logger::sharedLogger()->info("Add-on command dropped: the drive was not connected",
                                     {{"driveName", drive->driveName}});
        return {};
    }
    if (!m_collaborators.driveConnector)
        return {};
    // Everything the completion needs is captured by value, without this, because it may run after
    // handle has returned and its locals, or the handler itself, are gone.
    m_collaborators.driveConnector->connect(
        *drive, [forwarder = m_collaborators.forwarder, command, connected = *drive, relative](bool success) {
            if (success)
                perform(forwarder, command, connected, relative);
            else
                Logger::sharedLogger()->info("Add-on command dropped: the drive could not be connected",
                                             {{"driveName", connected.driveName}});
        });
    return {};
}

void AddonURLSchemeHandler::perform(const std::shared_ptr<DKAddonCommandsForwarder>& forwarder,
                                    const AddonCommand& command, const Drive& drive, const std::string& relative)
{
    if (!forwarder)
        return;
    // The service knows the file by its cloud path, so the part below the mount point is placed
    // under the drive's cloud start path.
    auto cloud = CloudPath::join(drive.cloudStartPath, relative);
    // Every type other than startCollaboration goes out as an identification, so a new command
    // type needs its own branch here.
    if (command.cmd == AddonCommandType::startCollaboration)
        forwarder->startCollaboration(cloud, drive.driveUUID, command.url);
    else
        forwarder->identification(cloud, drive.driveUUID, command.url);
}
