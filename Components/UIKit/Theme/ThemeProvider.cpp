#include "Components/UIKit/Theme/ThemeProvider.h"

#include "Platform/Identifiers/UUIDString.h"

const std::shared_ptr<ThemeProvider>& ThemeProvider::shared()
{
    static const std::shared_ptr<ThemeProvider> provider = create();
    return provider;
}

std::shared_ptr<ThemeProvider> ThemeProvider::create() { return std::shared_ptr<ThemeProvider>(new ThemeProvider()); }

std::unique_ptr<ThemeToken> ThemeProvider::registerBlock(std::function<void(const Theme&)> block)
{
    auto key = makeUUIDString();
    {
        MutexLock lock(m_mutex);
        m_observers[key] = block;
    }
    block(m_currentTheme);  // styled at once, outside the lock
    std::weak_ptr<ThemeProvider> weakSelf = weak_from_this();
    return std::make_unique<ThemeToken>([weakSelf, key] {
        if (auto self = weakSelf.lock()) {
            MutexLock lock(self->m_mutex);
            self->m_observers.erase(key);
        }
    });
}

std::size_t ThemeProvider::observerCount() const
{
    MutexLock lock(m_mutex);
    return m_observers.size();
}
