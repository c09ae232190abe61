/*
 * Stands in front of another delegate and times its calls: each measured method takes a marker,
 * forwards the call and hands marker and name to the profiler. The profiler later calls back with
 * the collected events, which are written to the system log and the debug log before it is reset.
 * Objects have to come from `create`, since the constructor alone leaves the profiler unset.
 */
#include "FileSystem/Volume/VFS/DKFuseTimeProfiler.h"

#include <syslog.h>

#include "Common/Logger/DKLogger.h"

// Works in two steps because the profiler's callback needs a pointer to the proxy, which must
// therefore exist before its profiler does.
std::shared_ptr<DKFuseTimeProfiler> DKFuseTimeProfiler::create(std::shared_ptr<DKFuseDelegateProtocol> originalDelegate,
                                                               SystemLog systemLog)
{
    std::shared_ptr<DKFuseTimeProfiler> proxy(new DKFuseTimeProfiler(std::move(originalDelegate), std::move(systemLog)));
    std::weak_ptr<DKFuseTimeProfiler> weakProxy = proxy;
    // The callback holds the proxy weakly: a shared pointer would make a cycle of proxy, profiler
    // and callback, and none of them would ever be freed.
    proxy->m_profiler = DKTimeProfiler::profilerWithCallbackTimeout(
        kCallbackTimeout,
        [weakProxy](const DKTimeProfiler::Events& events) {
            // Locking fails once the proxy is gone, so a late callback does nothing; when it
            // succeeds, `self` keeps the proxy alive until the report is written.
            if (auto self = weakProxy.lock())
                self->timeProfilerCallback(events);
        },
        DispatchQueue::global());
    return proxy;
}

// Leaves `m_profiler` for `create` to set. No measured method may run before that, as they all use
// it without a check.
DKFuseTimeProfiler::DKFuseTimeProfiler(std::shared_ptr<DKFuseDelegateProtocol> originalDelegate, SystemLog systemLog)
    : DKFuseForwardingDelegate(std::move(originalDelegate)), m_systemLog(std::move(systemLog))
{
}

// Runs on the global dispatch queue given in `create`, not on the thread of a file-system call.
void DKFuseTimeProfiler::timeProfilerCallback(const DKTimeProfiler::Events& events)
{
    std::string list = "(";
    // The separator goes before every event but the first: events "a" and "b" give "(a, b)", and
    // no events give "()".
    for (std::size_t index = 0; index < events.size(); ++index)
        list += (index ? ", " : "") + events[index]->description();
    list += ")";
    std::string line = "Profiler callback: " + list;
    // A sink given to `create` replaces syslog rather than adding to it. For syslog the line is an
    // argument of "%s", so a percent sign in a description is printed and not read as a format.
    if (m_systemLog)
        m_systemLog(line);
    else
        ::syslog(LOG_INFO, "%s", line.c_str());
    DKLogDebug("timeProfiler callback:", nlohmann::json::object());
    for (const auto& event : events)
        DKLogDebug(event->description(), nlohmann::json::object());
    // Comes last, after both logs have read `events`.
    m_profiler->reset();
}

// The return type is deduced from the body, so this definition has to stay above the methods that
// use it.
template <typename Call>
auto DKFuseTimeProfiler::measured(const char* name, Call&& call)
{
    // The marker is a local variable, so calls running at once on several threads each keep their
    // own start.
    std::uint64_t marker = DKTimeProfiler::marker();
    // A void call has no result to store, and `auto result = call()` would not compile for it; `if
    // constexpr` drops that branch for releaseFileAtPath.
    if constexpr (std::is_void_v<decltype(call())>) {
        call();
        m_profiler->collectMarker(marker, name);
    } else {
        // The result is held until the marker is collected, so the time covers the whole forwarded
        // call. An error is a normal result here, so failed calls are measured too.
        auto result = call();
        m_profiler->collectMarker(marker, name);
        return result;
    }
}

// Measured.

Expected<DKFuseDelegateProtocol::UserData> DKFuseTimeProfiler::openFileAtPath(const std::string& path, int mode)
{
    // Capturing by reference is fine here and below: the lambda runs inside `measured`, before the
    // arguments go out of scope.
    return measured("openFileAtPath", [&] { return m_forwarded->openFileAtPath(path, mode); });
}

void DKFuseTimeProfiler::releaseFileAtPath(const std::string& path, const UserData& userData)
{
    measured("releaseFileAtPath", [&] { m_forwarded->releaseFileAtPath(path, userData); });
}

Expected<std::size_t> DKFuseTimeProfiler::readFileAtPath(const std::string& path, const UserData& userData,
                                                         char* buffer, std::size_t size, off_t offset)
{
    return measured("readFileAtPath",
                    [&] { return m_forwarded->readFileAtPath(path, userData, buffer, size, offset); });
}

Expected<std::size_t> DKFuseTimeProfiler::writeFileAtPath(const std::string& path, const UserData& userData,
                                                          const char* buffer, std::size_t size, off_t offset)
{
    return measured("writeFileAtPath",
                    [&] { return m_forwarded->writeFileAtPath(path, userData, buffer, size, offset); });
}

Expected<std::vector<std::string>> DKFuseTimeProfiler::contentsOfDirectoryAtPath(const std::string& path)
{
    return measured("contentsOfDirectoryAtPath", [&] { return m_forwarded->contentsOfDirectoryAtPath(path); });
}

// The routing layers' listing: measured as the listing it is.
std::vector<std::string> DKFuseTimeProfiler::contentsAndErrorOfDirectoryAtPath(const std::string& path,
                                                                            std::optional<Error>& error)
{
    // Shares its event name with contentsOfDirectoryAtPath, so the events do not tell which of the
    // two was called. `error` is captured by reference and reaches the caller as the forwarded
    // delegate set it.
    return measured("contentsOfDirectoryAtPath", [&] { return m_forwarded->contentsAndErrorOfDirectoryAtPath(path, error); });
}

Status DKFuseTimeProfiler::setAttributes(const FuseSetAttributes& attributes, const std::string& path,
                                         const UserData& userData)
{
    return measured("setAttributes", [&] { return m_forwarded->setAttributes(attributes, path, userData); });
}

Expected<FuseItemAttributes> DKFuseTimeProfiler::attributesOfItemAtPath(const std::string& path,
                                                                        const UserData& userData)
{
    // The event holds the method's name but not the path, so calls for different items look alike
    // in the report.
    return measured("attributesOfItemAtPath",
                    [&] { return m_forwarded->attributesOfItemAtPath(path, userData); });
}

Expected<FuseVolumeAttributes> DKFuseTimeProfiler::attributesOfFileSystemForPath(const std::string& path)
{
    return measured("attributesOfFileSystemForPath",
                    [&] { return m_forwarded->attributesOfFileSystemForPath(path); });
}

Expected<std::vector<std::string>> DKFuseTimeProfiler::extendedAttributesOfItemAtPath(const std::string& path)
{
    return measured("extendedAttributesOfItemAtPath",
                    [&] { return m_forwarded->extendedAttributesOfItemAtPath(path); });
}

Expected<std::string> DKFuseTimeProfiler::valueOfExtendedAttribute(const std::string& name, const std::string& path,
                                                                   std::uint32_t position)
{
    return measured("valueOfExtendedAttribute",
                    [&] { return m_forwarded->valueOfExtendedAttribute(name, path, position); });
}

Status DKFuseTimeProfiler::setExtendedAttribute(const std::string& name, const std::string& path,
                                                const std::string& value, std::uint32_t position,
                                                FuseXattrOptions options)
{
    // The name given to `measured` is typed by hand: when a method is renamed or copied, its
    // string must be changed with it.
    return measured("setExtendedAttribute",
                    [&] { return m_forwarded->setExtendedAttribute(name, path, value, position, options); });
}

Status DKFuseTimeProfiler::removeExtendedAttribute(const std::string& name, const std::string& path)
{
    return measured("removeExtendedAttribute", [&] { return m_forwarded->removeExtendedAttribute(name, path); });
}
