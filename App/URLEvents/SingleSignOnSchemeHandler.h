// The "orvane" scheme: the single-sign-on return, handled by the authentication side's handler, whose
// failures become the URL-scheme handlers' errors.
#pragma once

#include <memory>

#include "App/URLEvents/URLSchemeHandler.h"

// Thread-safe (the wrapped handler is).
class SingleSignOnSchemeHandler final : public URLSchemeHandler {
public:
    // handler: none when the single sign-on channel could not be opened (every return is then refused).
    explicit SingleSignOnSchemeHandler(std::shared_ptr<SingleSignOnURLSchemeHandler> handler);

    Status handle(const URLComponents& url) override;

private:
    // Set once in the constructor.
    const std::shared_ptr<SingleSignOnURLSchemeHandler> m_handler;
};
