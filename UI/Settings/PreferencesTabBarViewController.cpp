/*
 * Shows one settings page at a time under a centred row of tab buttons. setPages() takes the list,
 * rebuilds the buttons and hands the items to the model; a press goes to the model, whose callback
 * runs show() to switch button and page. Pages, buttons and model items share one order, so a
 * single index serves all three. Pages that leave the list are parked as hidden children, not
 * deleted.
 */
#include "UI/Settings/PreferencesTabBarViewController.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

// The tabs' frame; their colours and fonts come from the theme.
constexpr const char* kTabButtonFrame = "QToolButton { border: none; padding: 4px 8px 6px 8px; background: transparent; }";

}  // namespace

PreferencesTabBarButton::PreferencesTabBarButton(const QString& title, QWidget* parent) : QToolButton(parent)
{
    setText(title);
    // A press on a tab leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(kTabButtonFrame);
    restyle(false);
}

void PreferencesTabBarButton::setOn(bool on)
{
    m_on = on;
    restyle(on);
}

// Qt sends the second press of a double click here, and the default handling would treat it as
// another press; accepting it keeps pressed from firing twice.
void PreferencesTabBarButton::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void PreferencesTabBarButton::restyle(bool selected)
{
    const auto& theme = ThemeProvider::shared()->currentTheme();
    ThemeStyles::apply(*theme.tabButtonStyle("preferencesTabBarButtonStyle"), *this, selected);
}

void PreferencesTabBarButton::enterEvent(QEnterEvent* event)
{
    QToolButton::enterEvent(event);
    // Hovering borrows the selected look without touching m_on, so a tab that is on needs no
    // change on enter or leave.
    if (!isOn())
        restyle(true);
}

void PreferencesTabBarButton::leaveEvent(QEvent* event)
{
    QToolButton::leaveEvent(event);
    if (!isOn())
        restyle(false);
}

PreferencesTabBarViewController::PreferencesTabBarViewController(QWidget* parent)
    : QWidget(parent),
      m_tabsStack(new QHBoxLayout),
      m_container(new QStackedWidget(this)),
      m_model([this](std::size_t index, PreferencesTabBarItem&) { show(index); })
{
    AccessibilityIdentifier::set(*this, "PreferencesTabBarViewController");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(0);
    m_tabsStack->setContentsMargins(8, 0, 8, 0);
    m_tabsStack->setSpacing(2);
    layout->addLayout(m_tabsStack);
    layout->addWidget(m_container, 1);
}

PreferencesTabBarViewController::~PreferencesTabBarViewController() = default;

std::string PreferencesTabBarViewController::tabTooltip()
{
    return localizedString("Widget", "com.orvane.widget.tooltips.settings", "Settings");
}

void PreferencesTabBarViewController::setPages(std::vector<SettingsPage> pages)
{
    // Must run before m_pages is replaced, since currentWidget() indexes the old list. The page on
    // screen is spared: with A and B listed and B shown, a new list of A and C leaves B in the
    // container until show() moves to another page.
    for (const auto& old : m_pages) {
        bool kept = std::any_of(pages.begin(), pages.end(), [&](const SettingsPage& page) { return page.widget == old.widget; });
        if (!kept && old.widget != currentWidget())
            park(old.widget);
    }
    m_pages = std::move(pages);
    std::vector<PreferencesTabBarItem*> items;
    for (const auto& page : m_pages) {
        items.push_back(page.item);
        // A page kept from the former list is still in the container and is not added twice.
        if (m_container->indexOf(page.widget) < 0)
            m_container->addWidget(page.widget);
    }

    for (auto* button : m_buttons) {
        // Deleted later (the list may change from inside a click); its name is free at once.
        button->setObjectName(QString());
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    // Deleting a layout item frees the stretch or the button's wrapper, not the button.
    while (m_tabsStack->count() > 0)
        delete m_tabsStack->takeAt(0);
    // This stretch and the equal one after the buttons keep the row centred.
    m_tabsStack->addStretch(1);
    for (std::size_t index = 0; index < m_pages.size(); ++index) {
        auto* button = new PreferencesTabBarButton(QString::fromStdString(m_pages[index].item->tabTitle()), this);
        AccessibilityIdentifier::set(*button, AccessibilityIdentifier::make(kOwner, "Tab-" + std::to_string(index)));
        // On the press, not on the release.
        connect(button, &QToolButton::pressed, this, [this, index] { didTapOnPage(index); });
        m_tabsStack->addWidget(button);
        m_buttons.push_back(button);
    }
    m_tabsStack->addStretch(1);
    // The model comes last, because its callback reads m_pages and m_buttons.
    m_model.setPages(std::move(items));
    m_model.reloadTabs();
}

void PreferencesTabBarViewController::setFlowDelegate(std::weak_ptr<PreferencesTabBarFlowControllerProtocol> flowDelegate)
{
    m_flowDelegate = std::move(flowDelegate);
    // If the flow is already gone, no pages are loaded.
    if (auto flow = m_flowDelegate.lock())
        flow->loadTabs(*this);
}

void PreferencesTabBarViewController::didTapOnPage(std::size_t index) { m_model.didTapOnPage(index); }

QWidget* PreferencesTabBarViewController::currentWidget() const
{
    auto index = m_model.currentIndex();
    return index ? m_pages[*index].widget : nullptr;
}

void PreferencesTabBarViewController::show(std::size_t index)
{
    for (std::size_t at = 0; at < m_buttons.size(); ++at)
        m_buttons[at]->setOn(at == index);
    auto* widget = m_pages[index].widget;
    // Taken before the switch, after which the container would name the new page.
    auto* previous = m_container->currentWidget();
    m_container->setCurrentWidget(widget);
    // A page that left the list stayed while it was shown; it leaves the page area now.
    if (previous && previous != widget &&
        std::none_of(m_pages.begin(), m_pages.end(), [&](const SettingsPage& page) { return page.widget == previous; }))
        park(previous);
}

void PreferencesTabBarViewController::park(QWidget* page)
{
    // Removal from the stack leaves the page a child of the container, so it is given to this
    // view, which then owns it; a later setPages() can add it again.
    m_container->removeWidget(page);
    page->setParent(this);
    page->hide();
}
