// What the integrations filter needs of a script context; JavaScriptWrapper is the engine-backed one.
#pragma once

#include <memory>
#include <string>

#include "PartnerIntegrations/JavaScriptValue.h"
#include "Platform/Error.h"

namespace partnerkit {

class JavaScriptWrapperProtocol {
public:
    virtual ~JavaScriptWrapperProtocol() = default;
    // Evaluates a script resource; noSuchScript / readingScriptFailure when it cannot be had. A null
    // pointer when the engine gives no value.
    virtual Expected<std::unique_ptr<JavaScriptValue>> evaluateScript(const std::string& resourceName,
                                                                      const std::string& resourceExtension) = 0;
    virtual std::unique_ptr<JavaScriptValue> evaluateScript(const std::string& contents) = 0;
    // The global of that name (the undefined value for a name never defined).
    virtual std::unique_ptr<JavaScriptValue> javaScriptValue(const std::string& key) = 0;
};

}  // namespace partnerkit
