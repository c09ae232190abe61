// Receives the URLs of the application's schemes and gives each to the handler of its scheme: "orvane"
// (the single-sign-on return) and "orvanecollab" (add-on commands). On this system a URL reaches the
// application as an argument of the program (the x-scheme-handler desktop entry starts it with the URL);
// a second start forwards its URL to the running application over IPC (URLEventsCallsDelegate), and the
// first start hands its own over once the drives are reconnected. Each URL is logged without its query,
// which may carry a single-sign-on code.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "App/URLEvents/AddonURLSchemeHandler.h"
#include "App/URLEvents/URLSchemeHandlerGroup.h"
#include "Common/Logger/Logger.h"

// Owner: the application delegate; lives as long as the application. Main queue: handle().
class URLEventsListener {
public:
    static constexpr const char* kLogFileName = "url_events.log";
    static constexpr const char* kSingleSignOnScheme = "orvane";
    static constexpr const char* kAddonScheme = "orvanecollab";

    struct Collaborators {
        std::shared_ptr<SingleSignOnIPC> singleSignOnIPC;
        AddonURLSchemeHandler::Collaborators addon;
        std::shared_ptr<Logger> logger;  // the "url_events.log" logger
        // The documents of "file" URLs (the open-file manager); without it "file" URLs are refused.
        std::function<void(const std::string& path)> openFile;
    };

    // Fills the handler group with the two schemes, and "file" when openFile is given.
    explicit URLEventsListener(Collaborators collaborators);

    // One URL event: the URL's text, or none when the event carried none. A text that is not a URL is
    // ignored without a log line; otherwise "Handling url event", and "Handling url event failed" when the
    // handler refuses the URL.
    void handle(const std::optional<std::string>& urlText);

    // The text without its query and fragment.
    static std::string loggableURL(const std::string& urlText);
    // Whether the text can be read as a URL: not empty, no blank or control character.
    static bool isParsableURL(const std::string& urlText);
    // Whether a program argument is meant as a URL: a scheme ("letter, then letters, digits, '+', '-',
    // '.'") followed by ":".
    static bool looksLikeURL(const std::string& argument);
    // The "file" URL of an absolute local path: every byte but letters, digits, "-._~/" percent-encoded.
    static std::string fileURL(const std::string& path);

    const URLSchemeHandlerGroup& handler() const { return *m_handler; }

private:
    // Set once in the constructor.
    const std::shared_ptr<Logger> m_logger;
    const std::unique_ptr<URLSchemeHandlerGroup> m_handler;
};

using OVURLEventsListener = URLEventsListener;
