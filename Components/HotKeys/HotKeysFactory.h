// The built-in configuration of the open-search action: Command+Shift+Space, and Command+Shift+F when
// the first cannot be registered.
#pragma once

#include "Components/HotKeys/HotKeyModel.h"

// Stateless.
class HotKeysFactory {
public:
    static HotKeyConfiguration makeOpenSearchHotKeyConfiguration(std::function<void()> handler);
};
