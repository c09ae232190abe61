/*
 * Shows a title over a container that holds one page at a time and styles the title from the
 * theme. Configuring stores the theme provider and the size; theme observation begins once the
 * widget is visible, whichever of configuring and showing comes last. The observer reaches the
 * widget through a shared guarded pointer, which the destructor clears before it drops the
 * subscription.
 */
#include "UI/Settings/Advanced/AdvancedContainerViewController.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

AdvancedContainerViewController::AdvancedContainerViewController(QWidget* parent)
    : QWidget(parent),
      m_titleLabel(new QLabel(this)),
      m_containerView(new QWidget(this)),
      m_themeOwner(std::make_shared<QPointer<AdvancedContainerViewController>>(this))
{
    AccessibilityIdentifier::set(*this, "AdvancedContainerView");
    m_titleLabel->setText(QString::fromStdString(AdvancedStrings::title()));
    AccessibilityIdentifier::set(*m_titleLabel, "AdvancedContainerView-Title");
    AccessibilityIdentifier::set(*m_containerView, "AdvancedContainerView-Container");
    QFont font = m_titleLabel->font();
    font.setPointSize(font.pointSize() + 4);
    font.setBold(true);
    m_titleLabel->setFont(font);
    auto* containerLayout = new QVBoxLayout(m_containerView);
    containerLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 12, 0, 0);
    layout->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    layout->addWidget(m_containerView, 1);
}

AdvancedContainerViewController::~AdvancedContainerViewController()
{
    *m_themeOwner = nullptr;
    m_themeToken.reset();
}

void AdvancedContainerViewController::configure(std::shared_ptr<ThemeProvider> themeProvider, int width, int height)
{
    // The old subscription goes first: observeTheme() returns early while a token exists, so a new
    // provider would otherwise not be observed.
    m_themeToken.reset();
    m_themeProvider = std::move(themeProvider);
    // At most that high: the window's alert line below may take some of the height.
    setFixedWidth(width);
    setMaximumHeight(height);
    resize(width, height);
    // A hidden widget waits for showEvent(), which makes the same call.
    if (isVisible())
        observeTheme();
}

void AdvancedContainerViewController::embed(QWidget* page)
{
    if (m_contentViewController == page)
        return;
    // The previous page is only taken out of the layout and hidden. It stays a child of the
    // container, and the guarded pointer reads null if it was deleted meanwhile, which skips this
    // step.
    if (m_contentViewController) {
        m_containerView->layout()->removeWidget(m_contentViewController);
        m_contentViewController->hide();
    }
    m_contentViewController = page;
    if (!page)
        return;
    page->setParent(m_containerView);
    m_containerView->layout()->addWidget(page);
    page->show();
}

void AdvancedContainerViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    observeTheme();
}

void AdvancedContainerViewController::observeTheme()
{
    // Every showing comes through here, so the token keeps repeated showings from subscribing
    // again.
    if (m_themeToken || !m_themeProvider)
        return;
    m_themeToken = m_themeProvider->observe<QPointer<AdvancedContainerViewController>>(
        m_themeOwner, [](QPointer<AdvancedContainerViewController>& container, const Theme& theme) {
            if (container)
                container->applyTheme(theme);
        });
}

void AdvancedContainerViewController::applyTheme(const Theme& theme)
{
    if (auto style = theme.textStyle("advancedTitleLabelStyle"))
        ThemeStyles::apply(*style, *m_titleLabel);
}
