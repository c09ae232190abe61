// Readable type names for event descriptions and logs.
#include "Common/EventBus/OVEventType.h"

#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace {

std::string demangle(const char* mangled)
{
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter. "7OVEvent"
    // becomes "OVEvent"; when demangling fails the mangled name is returned, so callers get some
    // text either way.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                          &std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

}  // namespace

std::string OVEventType::nameOf(const std::type_info& type) { return demangle(type.name()); }

std::string OVEventType::name() const { return demangle(m_index.name()); }
