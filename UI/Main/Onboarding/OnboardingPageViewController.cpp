/*
 * Lays out one onboarding page as title, picture and text from its own copy of the page data, then
 * subscribes to the theme for the label styles. The subscription reaches the page through a shared
 * QPointer that the destructor clears, so a late theme change cannot touch a deleted page.
 */
#include "UI/Main/Onboarding/OnboardingPageViewController.h"

#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/NamedImage.h"

OnboardingPageViewController::OnboardingPageViewController(const OnboardingPage& page, std::shared_ptr<ThemeProvider> themeProvider, QWidget* parent)
    : QWidget(parent),
      m_page(page),
      m_titleLabel(new QLabel(this)),
      m_imageView(new QLabel(this)),
      m_descriptionLabel(new QLabel(this)),
      m_themeOwner(std::make_shared<QPointer<OnboardingPageViewController>>(this))
{
    AccessibilityIdentifier::set(*m_titleLabel, "OnboardingPage-Title");
    AccessibilityIdentifier::set(*m_descriptionLabel, "OnboardingPage-Description");
    AccessibilityIdentifier::set(*m_imageView, "OnboardingPage-Image");
    for (auto* label : {m_titleLabel, m_descriptionLabel}) {
        // Plain text shows characters such as < as they are instead of reading them as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // The text under its title; the space below is the page's.
    m_descriptionLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_titleLabel->setText(QString::fromStdString(m_page.title));
    m_descriptionLabel->setText(QString::fromStdString(m_page.description));
    // The page's picture between its title and its text; a page without one leaves the space empty.
    m_imageView->setAlignment(Qt::AlignCenter);
    // The height stays 200 even without a picture, so the text does not move up on such a page.
    m_imageView->setFixedHeight(kImageSize.height());
    if (!m_page.imageName.empty())
        m_imageView->setPixmap(NamedImage::icon(m_page.imageName).pixmap(kImageSize));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_titleLabel);
    layout->addSpacing(12);
    layout->addWidget(m_imageView);
    layout->addSpacing(12);
    // The stretch of 1 gives the text all the height left over, and its top alignment keeps it
    // close to the picture.
    layout->addWidget(m_descriptionLabel, 1);
    // The callback captures nothing and works only on the owner it is handed. Without a provider
    // no token is made and the labels keep their default look.
    if (themeProvider)
        m_themeToken = themeProvider->observe<QPointer<OnboardingPageViewController>>(
            m_themeOwner, [](QPointer<OnboardingPageViewController>& page, const Theme& theme) {
                if (page)
                    page->applyTheme(theme);
            });
}

OnboardingPageViewController::~OnboardingPageViewController()
{
    *m_themeOwner = nullptr;
    // The pointer is cleared before the token goes, so a callback arriving between the two steps
    // finds no page.
    m_themeToken.reset();
}

void OnboardingPageViewController::applyTheme(const Theme& theme)
{
    // Each style is optional: one the theme lacks leaves that label as it was.
    if (auto style = theme.textStyle("onboardingTitleStyle"))
        ThemeStyles::apply(*style, *m_titleLabel);
    if (auto style = theme.textStyle("onboardingDescriptionStyle"))
        ThemeStyles::apply(*style, *m_descriptionLabel);
}
