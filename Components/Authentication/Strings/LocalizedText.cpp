// Lookup installation and one-argument formatting of localized texts.
#include "Components/Authentication/Strings/LocalizedText.h"

#include <map>
#include <mutex>
#include "Platform/Dispatch/Mutex.h"

namespace {
Mutex g_mutex;
LocalizedText::Lookup g_lookup GUARDED_BY(g_mutex);  // installed by the process; empty: English defaults
Mutex g_keptMutex;
std::map<std::pair<std::string, std::string>, std::string> g_kept GUARDED_BY(g_keptMutex);  // (table, key) -> kept text
}  // namespace

std::string LocalizedText::kept(const std::string& table, const std::string& key, const std::string& englishDefault)
{
    {
        MutexLock lock(g_keptMutex);
        auto found = g_kept.find({table, key});
        if (found != g_kept.end())
            return found->second;
    }
    std::string text = lookup(table, key, englishDefault);
    MutexLock lock(g_keptMutex);
    return g_kept.try_emplace({table, key}, std::move(text)).first->second;
}

void LocalizedText::setLookup(Lookup lookup)
{
    MutexLock lock(g_mutex);
    g_lookup = std::move(lookup);
}

std::string LocalizedText::lookup(const std::string& table, const std::string& key, const std::string& englishDefault)
{
    Lookup lookup;
    {
        MutexLock lock(g_mutex);
        lookup = g_lookup;
    }
    // Called outside the lock: the lookup is the process's code.
    return lookup ? lookup(table, key, englishDefault) : englishDefault;
}

std::string LocalizedText::format(const std::string& format, const std::string& argument)
{
    for (const std::string placeholder : {"%1$@", "%@"}) {
        size_t position = format.find(placeholder);
        if (position != std::string::npos)
            return format.substr(0, position) + argument + format.substr(position + placeholder.size());
    }
    return format;
}
