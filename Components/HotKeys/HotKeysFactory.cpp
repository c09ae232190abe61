#include "Components/HotKeys/HotKeysFactory.h"

HotKeyConfiguration HotKeysFactory::makeOpenSearchHotKeyConfiguration(std::function<void()> handler)
{
    return HotKeyConfiguration{Signature::openSearch,
                               std::move(handler),
                               {{HotKeyID::openSearchPrimaryHotKey, KeyCombo::commandShift(), KeyCode::SPACE},
                                {HotKeyID::openSearchSecondaryHotKey, KeyCombo::commandShift(), KeyCode::F}}};
}
