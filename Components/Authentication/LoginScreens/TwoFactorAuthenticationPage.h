// The port of the two-factor screen's embedded web page: the one place that knows the web engine. The
// view model hands it the verification request and the page's address changes come back to the view
// model, so the two-factor flow is tested without a web engine.
#pragma once

#include <optional>
#include <string>

#include "Modules/Networking/URLLoading/URLRequest.h"

// Queue: main.
class TwoFactorAuthenticationPage {
public:
    virtual ~TwoFactorAuthenticationPage() = default;
    // Loads the request; the script, when given, runs in the main frame once the document has loaded.
    virtual void load(const URLRequest& request, const std::optional<std::string>& documentEndScript) = 0;
};
