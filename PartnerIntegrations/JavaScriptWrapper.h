// A private script context (JavaScriptCore) that evaluates resources of a bundle and script text. Script
// exceptions never become errors: the exception hook prints them to standard output and the evaluation or
// call yields undefined.
#pragma once

#include <memory>

#include "PartnerIntegrations/JavaScriptWrapperProtocol.h"
#include "PartnerIntegrations/ResourceBundle.h"

typedef struct _JSCContext JSCContext;

namespace partnerkit {

// Thread-safety: none; each wrapper has its own context and engine, used from one thread at a time.
class JavaScriptWrapper : public JavaScriptWrapperProtocol {
public:
    // Without a bundle, the library's own resources.
    explicit JavaScriptWrapper(std::shared_ptr<const ResourceBundle> bundle = nullptr);
    ~JavaScriptWrapper() override;
    JavaScriptWrapper(const JavaScriptWrapper&) = delete;
    JavaScriptWrapper& operator=(const JavaScriptWrapper&) = delete;

    Expected<std::unique_ptr<JavaScriptValue>> evaluateScript(const std::string& resourceName,
                                                              const std::string& resourceExtension) override;
    std::unique_ptr<JavaScriptValue> evaluateScript(const std::string& contents) override;
    std::unique_ptr<JavaScriptValue> javaScriptValue(const std::string& key) override;

private:
    // Set once in the constructor.
    std::shared_ptr<const ResourceBundle> m_bundle;
    JSCContext* m_jsContext;
};

}  // namespace partnerkit
