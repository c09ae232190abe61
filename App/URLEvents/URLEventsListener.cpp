/*
 * Checks the text of a URL event, logs it and sends the parsed URL to the handler of its scheme.
 * The constructor builds a fixed table of handlers from the collaborators; handle() then drops
 * unusable text, writes a log line without query or fragment, and passes the URL to the group. The
 * static helpers need no listener, so program arguments and local paths can be examined before one
 * exists.
 */
#include "App/URLEvents/URLEventsListener.h"

#include <cctype>

#include "App/URLEvents/FileURLSchemeHandler.h"
#include "App/URLEvents/SingleSignOnSchemeHandler.h"

namespace {

constexpr const char* kLogFile = "Components/URLEvents/URLEventsListener";
constexpr const char* kLogFunction = "handle(event:)";

std::map<std::string, std::shared_ptr<URLSchemeHandler>> makeHandlers(const URLEventsListener::Collaborators& parts)
{
    std::map<std::string, std::shared_ptr<URLSchemeHandler>> handlers;
    // Without a sign-on channel the scheme keeps its entry, and its handler gets null in place of
    // the channel's handler.
    handlers[URLEventsListener::kSingleSignOnScheme] = std::make_shared<SingleSignOnSchemeHandler>(
        parts.singleSignOnIPC ? std::make_shared<SingleSignOnURLSchemeHandler>(parts.singleSignOnIPC) : nullptr);
    handlers[URLEventsListener::kAddonScheme] = std::make_shared<AddonURLSchemeHandler>(parts.addon);
    // Without openFile the table has no "file" entry, so the group ignores such URLs and reports
    // success.
    if (parts.openFile)
        handlers[FileURLSchemeHandler::kScheme] = std::make_shared<FileURLSchemeHandler>(parts.openFile);
    return handlers;
}

}  // namespace

URLEventsListener::URLEventsListener(Collaborators collaborators)
    : m_logger(collaborators.logger ? collaborators.logger : Logger::sharedLogger()),
      m_handler(std::make_unique<URLSchemeHandlerGroup>(makeHandlers(collaborators)))
{
}

std::string URLEventsListener::loggableURL(const std::string& urlText)
{
    return urlText.substr(0, urlText.find_first_of("?#"));
}

bool URLEventsListener::isParsableURL(const std::string& urlText)
{
    if (urlText.empty())
        return false;
    // The bytes are unsigned so that UTF-8 bytes above 0x7f pass; as negative chars they would
    // count as control characters.
    for (unsigned char c : urlText) {
        if (c <= ' ' || c == 0x7f)
            return false;
    }
    return true;
}

bool URLEventsListener::looksLikeURL(const std::string& argument)
{
    auto colon = argument.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(argument[0])))
        return false;
    for (std::size_t index = 1; index < colon; ++index) {
        char c = argument[index];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

std::string URLEventsListener::fileURL(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
            url.push_back(static_cast<char>(c));
        } else {
            // A blank (0x20) becomes "%20"; "%", "?" and "#" are encoded too, so none of them can
            // start an escape, query or fragment.
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 0xF]);
        }
    }
    return url;
}

void URLEventsListener::handle(const std::optional<std::string>& urlText)
{
    if (!urlText || !isParsableURL(*urlText))
        return;
    auto url = URLComponents::parse(*urlText);
    m_logger->log("Handling url event", LoggingLevel::info, {{"url", loggableURL(*urlText)}, {"scheme", url.scheme}},
                  kLogFile, kLogFunction, __LINE__);
    // A scheme without a handler also counts as handled, so only the first log line appears for
    // it.
    auto handled = m_handler->handle(url);
    if (!handled) {
        m_logger->log("Handling url event failed", LoggingLevel::error,
                      {{"error", handled.error().localizedDescription()}, {"scheme", url.scheme}}, kLogFile,
                      kLogFunction, __LINE__);
    }
}
