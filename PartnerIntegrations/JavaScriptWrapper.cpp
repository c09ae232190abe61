#include "PartnerIntegrations/JavaScriptWrapper.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include <jsc/jsc.h>

#include "Common/Logger/LogRedaction.h"
#include "PartnerIntegrations/JavaScriptErrors.h"

namespace partnerkit {

namespace {

// Prints the exception as one quoted, escaped line and leaves it handled, so the evaluation or call that
// raised it completes with undefined.
void printException(JSCContext*, JSCException* exception, gpointer)
{
    char* raw = jsc_exception_to_string(exception);
    if (!raw)
        return;
    // A script may throw with its arguments in the message: secrets in it are masked like in every log.
    std::string text = LogRedaction::redactText(raw);
    g_free(raw);
    std::string line = "\"[JS RUNTIME EXCEPTION] ";
    for (char c : text) {
        switch (c) {
        case '"': line += "\\\""; break;
        case '\\': line += "\\\\"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        case '\t': line += "\\t"; break;
        default: line += c;
        }
    }
    line += "\"\n";
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

std::unique_ptr<JavaScriptValue> adopt(JSCValue* value)
{
    if (!value)
        return nullptr;
    auto wrapped = std::make_unique<JavaScriptValue>(value);
    g_object_unref(value);
    return wrapped;
}

}  // namespace

JavaScriptWrapper::JavaScriptWrapper(std::shared_ptr<const ResourceBundle> bundle)
    : m_bundle(bundle ? std::move(bundle) : ResourceBundle::partnerKitBundle())
    , m_jsContext(jsc_context_new())  // a context in a virtual machine of its own
{
    jsc_context_push_exception_handler(m_jsContext, printException, nullptr, nullptr);
}

JavaScriptWrapper::~JavaScriptWrapper()
{
    g_object_unref(m_jsContext);
}

Expected<std::unique_ptr<JavaScriptValue>> JavaScriptWrapper::evaluateScript(const std::string& resourceName,
                                                                            const std::string& resourceExtension)
{
    auto path = m_bundle->pathForResource(resourceName, resourceExtension);
    if (!path)
        return makeUnexpected(JavaScriptWrapperError::makeNoSuchScript(resourceName + "." + resourceExtension));
    std::ifstream file(*path, std::ios::binary);
    std::ostringstream contents;
    if (!file || !(contents << file.rdbuf()))
        return makeUnexpected(
            JavaScriptWrapperError::makeReadingScriptFailure("The file " + path->filename().string() + " couldn't be read"));
    return evaluateScript(contents.str());
}

std::unique_ptr<JavaScriptValue> JavaScriptWrapper::evaluateScript(const std::string& contents)
{
    return adopt(jsc_context_evaluate(m_jsContext, contents.data(), static_cast<gssize>(contents.size())));
}

std::unique_ptr<JavaScriptValue> JavaScriptWrapper::javaScriptValue(const std::string& key)
{
    return adopt(jsc_context_get_value(m_jsContext, key.c_str()));
}

}  // namespace partnerkit
