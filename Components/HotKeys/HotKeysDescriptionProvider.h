// What the home tab shows of the open-search shortcut: its display text while it is active and switched
// on, else nothing.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Components/HotKeys/HotKeysEventManager.h"

// Thread-safe: all methods (the manager is).
class HotKeysDescriptionProvider {
public:
    explicit HotKeysDescriptionProvider(std::shared_ptr<HotKeysEventManager> hotKeysEventManager)
        : m_hotKeysEventManager(std::move(hotKeysEventManager))
    {
    }

    std::optional<std::string> openSearchShortcutDescription() const
    {
        if (auto hotKey = m_hotKeysEventManager->activeOpenSearchHotKeyIfEnabled())
            return hotKey->displayText();
        return std::nullopt;
    }

private:
    // Set once in the constructor.
    const std::shared_ptr<HotKeysEventManager> m_hotKeysEventManager;
};
