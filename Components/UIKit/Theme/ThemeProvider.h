// Hands the one theme to every view that wants to be styled: a view registers its apply-theme handler,
// which runs at once with the current theme; the registration lives until the view's token goes, and
// the handler holds the view weakly.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Components/UIKit/Theme/Theme.h"
#include "Platform/Dispatch/Mutex.h"

// Removes its registration when released; nothing when the provider is gone.
class ThemeToken {
public:
    explicit ThemeToken(std::function<void()> block) : m_block(std::move(block)) {}
    ~ThemeToken()
    {
        if (m_block)
            m_block();
    }
    ThemeToken(const ThemeToken&) = delete;
    ThemeToken& operator=(const ThemeToken&) = delete;

private:
    std::function<void()> m_block;
};

// One shared provider. Thread-safe: all methods; handlers run on the calling thread (the main queue).
class ThemeProvider : public std::enable_shared_from_this<ThemeProvider> {
public:
    static const std::shared_ptr<ThemeProvider>& shared();
    static std::shared_ptr<ThemeProvider> create();

    // Calls handler(owner, theme) at once while the owner lives, and keeps it until the token goes.
    template <typename Owner>
    [[nodiscard]] std::unique_ptr<ThemeToken> observe(const std::shared_ptr<Owner>& owner,
                                                      std::function<void(Owner&, const Theme&)> handler)
    {
        std::weak_ptr<Owner> weakOwner = owner;
        auto block = [weakOwner, handler = std::move(handler)](const Theme& theme) {
            if (auto alive = weakOwner.lock())
                handler(*alive, theme);
        };
        return registerBlock(std::move(block));
    }
    const Theme& currentTheme() const { return m_currentTheme; }
    std::size_t observerCount() const;

private:
    ThemeProvider() = default;
    std::unique_ptr<ThemeToken> registerBlock(std::function<void(const Theme&)> block);

    // Set once in the constructor.
    const Theme m_currentTheme{};
    // Guarded by m_mutex.
    mutable Mutex m_mutex;
    std::map<std::string, std::function<void(const Theme&)>> m_observers GUARDED_BY(m_mutex);
};
