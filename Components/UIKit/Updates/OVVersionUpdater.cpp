#include "Components/UIKit/Updates/OVVersionUpdater.h"

#include <algorithm>

#include "Common/BuildInfo/BuildInfo.h"

namespace {

std::string textOf(const nlohmann::json& info, const char* key)
{
    if (!info.is_object())
        return {};
    auto found = info.find(key);
    return found != info.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

OVVersionUpdater::OVVersionUpdater(nlohmann::json bundleInfo) : m_bundleInfo(std::move(bundleInfo)) {}

std::shared_ptr<OVVersionUpdater> OVVersionUpdater::withMainBundle()
{
    // The bundle names its version in two keys; the short version text is composed from them.
    auto info = BuildInfo::mainBundleInfo();
    if (info.is_object() && !info.contains("CFBundleShortVersionString"))
        info["CFBundleShortVersionString"] = BuildInfo::appVersion();
    return std::make_shared<OVVersionUpdater>(std::move(info));
}

const std::shared_ptr<OVVersionUpdater>& OVVersionUpdater::shared()
{
    static const auto instance = withMainBundle();
    return instance;
}

void OVVersionUpdater::setEngine(std::shared_ptr<OVVersionUpdaterEngine> engine)
{
    MutexLock lock(m_mutex);
    m_engine = std::move(engine);
}

void OVVersionUpdater::setNewVersionAvailable(bool available)
{
    MutexLock lock(m_mutex);
    m_newVersionAvailable = available;
}

void OVVersionUpdater::registerWithObserver(const std::shared_ptr<OVVersionUpdaterObserver>& observer)
{
    if (!observer)
        return;
    observer->versionUpdaterDidCheckNewVersion(*this, newVersionAvailable());
    MutexLock lock(m_mutex);
    bool known = std::any_of(m_observers.begin(), m_observers.end(),
                             [&](const auto& weak) { return weak.lock() == observer; });
    if (!known)
        m_observers.push_back(observer);
}

void OVVersionUpdater::checkForUpdates()
{
    if (auto current = engine())
        current->checkUpdates();
}

void OVVersionUpdater::notifyCheckFinishedWithVersionAvailable(bool available)
{
    setNewVersionAvailable(available);
    for (const auto& observer : liveObservers())
        observer->versionUpdaterDidCheckNewVersion(*this, available);
}

void OVVersionUpdater::notifyAbortedWithError(const std::optional<Error>& error)
{
    for (const auto& observer : liveObservers())
        observer->versionUpdaterDidAbortChecking(*this, error);
}

std::vector<std::shared_ptr<OVVersionUpdaterObserver>> OVVersionUpdater::liveObservers()
{
    MutexLock lock(m_mutex);
    std::erase_if(m_observers, [](const auto& weak) { return weak.expired(); });
    std::vector<std::shared_ptr<OVVersionUpdaterObserver>> live;
    for (const auto& weak : m_observers)
        if (auto observer = weak.lock())
            live.push_back(std::move(observer));
    return live;
}

std::string OVVersionUpdater::currentVersion() const { return currentVersionFrom(m_bundleInfo); }

std::string OVVersionUpdater::shortVersion() const { return textOf(m_bundleInfo, "CFBundleShortVersionString"); }

std::string OVVersionUpdater::currentVersionFrom(const nlohmann::json& bundleInfo)
{
    auto version = textOf(bundleInfo, "CFBundleShortVersionString");
    auto build = textOf(bundleInfo, "CFBundleVersion");
    std::string last;
    std::size_t start = 0;
    while (start <= build.size()) {
        auto end = build.find('_', start);
        if (end == std::string::npos)
            end = build.size();
        if (end > start)
            last = build.substr(start, end - start);
        start = end + 1;
    }
    return last.empty() ? version : version + "_" + last;
}

std::string OVVersionUpdater::buildType() const
{
    auto type = textOf(m_bundleInfo, "OrvaneBuildType");
    return type == "Staging" || type == "QA" ? type : std::string("Release");
}

std::shared_ptr<OVVersionUpdaterEngine> OVVersionUpdater::engine() const
{
    MutexLock lock(m_mutex);
    return m_engine;
}

bool OVVersionUpdater::newVersionAvailable() const
{
    MutexLock lock(m_mutex);
    return m_newVersionAvailable;
}
