// A hot key: one shortcut of an action, shared between the manager's lists; registering it writes its
// registration into this very object. A CustomHotKey is one built from keys the user set.
#pragma once

#include <optional>

#include "Components/HotKeys/HotKeyModel.h"
#include "Platform/HotKeys/HotKeyRegistrar.h"

// Interface. The fixed fields are read from any thread; eventHotKey is read and written only on the
// manager's queue.
class HotKey {
public:
    virtual ~HotKey() = default;

    virtual int id() const = 0;
    virtual const std::string& name() const = 0;
    virtual const KeyCombo& keyCombo() const = 0;
    virtual KeyCode keyCode() const = 0;
    virtual const std::function<void()>& handler() const = 0;
    // "Command+Shift(⇧)+Space": the form of the hot-key log and the home tab.
    virtual std::string displayText() const = 0;
    virtual std::optional<HotKeyRegistrar::Registration> eventHotKey() const = 0;
    virtual void setEventHotKey(std::optional<HotKeyRegistrar::Registration> registration) = 0;
    virtual bool isCustom() const { return false; }

    // ["Command", "Shift", "SPACE"]: the stored form.
    std::vector<std::string> keyList() const;
    // "Command+Shift+Space": the form listed to the command-line tool.
    std::string shortcutText() const;
};

class BaseHotKey : public HotKey {
public:
    BaseHotKey(int id, std::string name, std::shared_ptr<const KeyCombo> keyCombo, KeyCode keyCode,
               std::function<void()> handler);

    int id() const override { return m_id; }
    const std::string& name() const override { return m_name; }
    const KeyCombo& keyCombo() const override { return *m_keyCombo; }
    KeyCode keyCode() const override { return m_keyCode; }
    const std::function<void()>& handler() const override { return m_handler; }
    std::string displayText() const override;
    std::optional<HotKeyRegistrar::Registration> eventHotKey() const override { return m_eventHotKey; }
    void setEventHotKey(std::optional<HotKeyRegistrar::Registration> registration) override { m_eventHotKey = registration; }

    const std::shared_ptr<const KeyCombo>& sharedKeyCombo() const { return m_keyCombo; }

private:
    // Set once in the constructor.
    const int m_id;
    const std::string m_name;
    const std::shared_ptr<const KeyCombo> m_keyCombo;
    const KeyCode m_keyCode;
    const std::function<void()> m_handler;

    // On the manager's queue.
    std::optional<HotKeyRegistrar::Registration> m_eventHotKey;
};

class CustomHotKey final : public BaseHotKey {
public:
    using BaseHotKey::BaseHotKey;
    bool isCustom() const override { return true; }
};
