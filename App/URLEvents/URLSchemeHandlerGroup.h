// Gives each URL to the handler registered for its scheme; URLs without a scheme or of another scheme
// are ignored without an error.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "App/URLEvents/URLSchemeHandler.h"

// Owner: the URL events listener. The table is filled at construction and fixed afterwards. Main queue.
class URLSchemeHandlerGroup final : public URLSchemeHandler {
public:
    explicit URLSchemeHandlerGroup(std::map<std::string, std::shared_ptr<URLSchemeHandler>> handlers);

    // The scheme is looked up by exact text; the handler's error passes through.
    Status handle(const URLComponents& url) override;

    const std::map<std::string, std::shared_ptr<URLSchemeHandler>>& handlers() const { return m_handlers; }

private:
    // Set once in the constructor.
    const std::map<std::string, std::shared_ptr<URLSchemeHandler>> m_handlers;
};
