// Reads the launch context for the network code.
#include "Modules/Networking/APIClient/BackendProvider/LaunchContextAdapter.h"

LaunchContextAdapter::LaunchContextAdapter(std::shared_ptr<OVLaunchContext> context)
    : m_context(context ? std::move(context) : OVLaunchContext::currentContext())
{
}

int LaunchContextAdapter::buildType() const { return m_context->buildType(); }

std::optional<bool> LaunchContextAdapter::boolPreference(const std::string& key) const
{
    // The type is checked before get<bool>(), so a value such as the text "true" or the number 1
    // counts as absent, and callers can tell "not set" from an explicit false.
    auto value = m_context->externalPreferenceValueForKey(key);
    if (!value || !value->is_boolean())
        return std::nullopt;
    return value->get<bool>();
}
