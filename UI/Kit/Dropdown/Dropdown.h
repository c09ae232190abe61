// The one selector control of the windows, over items of one type: a face showing the current choice
// and a list of the choices, opened by a click on the face. The dropdown records the chosen item, tells
// face and list, and tells the screen when the user chose.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Dropdown/DropdownBase.h"
#include "UI/Kit/Dropdown/DropdownFace.h"

// Main queue only. Item: the list's item type; the face's item type must be constructible from it.
template <typename Item>
class Dropdown final : public DropdownBase {
public:
    // Takes over the face and the list (QWidgets adopting DropdownFace and DropdownList).
    template <typename Face, typename List>
    Dropdown(Face* face, List* list, std::shared_ptr<ThemeProvider> themeProvider, QWidget* parent = nullptr)
        : DropdownBase(face, list, parent), m_themeProvider(std::move(themeProvider))
    {
        using FaceItem = std::decay_t<decltype(faceItemOf(face))>;
        m_updateFace = [face](const Item& item) { face->update(FaceItem(item)); };
        m_applyTheme = [face](const Theme& theme) { face->applyTheme(theme); };
        m_setFaceEnabled = [face](bool enabled) { face->setFaceEnabled(enabled); };
        m_setFaceAccessibility = [face](const std::string& identifier) { face->setAccessibility(identifier); };
        m_updateList = [list](const Item& item) { list->update(item); };
        m_setListAccessibility = [list](const std::string& identifier) { list->setAccessibility(identifier); };
        list->setItemChooser([weakSelf = QPointer<Dropdown>(this)](const Item& item) {
            if (weakSelf)
                weakSelf->choose(item, Notify::yes);
        });
        if (m_themeProvider)
            m_applyTheme(m_themeProvider->currentTheme());
    }

    enum class Notify { no, yes };
    // Makes the item the current choice (unless shouldChooseItem refuses it) and closes the list; with
    // Notify::yes the screen is told. Screens show their stored choice with Notify::no.
    void choose(const Item& item, Notify notify)
    {
        if (!m_shouldChooseItem(item)) {
            collapse();
            return;
        }
        m_chosenItem = item;
        m_updateFace(item);
        m_updateList(item);
        collapse();
        if (notify == Notify::yes && m_onChosenItem)
            m_onChosenItem(item);
    }

    const std::optional<Item>& chosenItem() const { return m_chosenItem; }
    void setOnChosenItem(std::function<void(const Item&)> onChosen) { m_onChosenItem = std::move(onChosen); }
    void setShouldChooseItem(std::function<bool(const Item&)> shouldChoose) { m_shouldChooseItem = std::move(shouldChoose); }
    void setFaceAccessibility(const std::string& identifier) { m_setFaceAccessibility(identifier); }
    void setListAccessibility(const std::string& identifier) { m_setListAccessibility(identifier); }

protected:
    void faceEnabledChanged(bool enabled) override
    {
        m_setFaceEnabled(enabled);
        if (m_themeProvider)
            m_applyTheme(m_themeProvider->currentTheme());
    }

private:
    template <typename FaceItem>
    static FaceItem faceItemOf(DropdownFace<FaceItem>*);

    // Set once in the constructor.
    const std::shared_ptr<ThemeProvider> m_themeProvider;
    std::function<void(const Item&)> m_updateFace;
    std::function<void(const Theme&)> m_applyTheme;
    std::function<void(bool)> m_setFaceEnabled;
    std::function<void(const std::string&)> m_setFaceAccessibility;
    std::function<void(const Item&)> m_updateList;
    std::function<void(const std::string&)> m_setListAccessibility;
    // Main queue only.
    std::optional<Item> m_chosenItem;
    std::function<void(const Item&)> m_onChosenItem;
    std::function<bool(const Item&)> m_shouldChooseItem = [](const Item&) { return true; };
};
