#include "UI/Main/About/AboutViewController.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/UIKit/Theme/ThemeProvider.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

// The links' frame: no border or background, only the title the theme styles.
constexpr const char* kLinkFrame = "QPushButton { border: none; background: transparent; padding: 0px; }";

QLabel* makeLabel(QWidget* parent, const std::string& identifier)
{
    auto* label = new QLabel(parent);
    AccessibilityIdentifier::set(*label, identifier);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton* makeLink(QWidget* parent, const std::string& identifier, const std::string& text)
{
    auto* button = new QPushButton(QString::fromStdString(text), parent);
    AccessibilityIdentifier::set(*button, identifier);
    button->setStyleSheet(kLinkFrame);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

}  // namespace

AboutViewController::AboutViewController(QWidget* parent)
    : QWidget(parent), m_themeOwner(std::make_shared<QPointer<AboutViewController>>(this))
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    m_titleLabel = makeLabel(this, "AboutView-Title");
    m_titleLabel->setText(QString::fromStdString(AboutViewModel::title()));
    layout->addWidget(m_titleLabel);
    // The version text (ending in " -") and the update button share one centred line; without an update
    // the button takes no width.
    auto* versionLine = new QHBoxLayout;
    versionLine->setSpacing(4);
    versionLine->addStretch(1);
    m_versionLabel = makeLabel(this, "AboutView-Version");
    versionLine->addWidget(m_versionLabel);
    m_updateButton = makeLink(this, "AboutView-UpdateButton", AboutViewModel::updateButtonText());
    m_updateButton->setVisible(false);
    versionLine->addWidget(m_updateButton);
    versionLine->addStretch(1);
    layout->addLayout(versionLine);
    layout->addStretch(1);
    m_copyrightLabel = makeLabel(this, "AboutView-Copyright");
    layout->addWidget(m_copyrightLabel);
    m_acknowledgmentsButton = makeLink(this, "AboutView-AcknowledgmentsButton", AboutViewModel::acknowledgmentsButtonText());
    layout->addWidget(m_acknowledgmentsButton, 0, Qt::AlignHCenter);

    connect(m_acknowledgmentsButton, &QPushButton::clicked, this, [this] {
        if (m_viewModel)
            m_viewModel->openHelpArticle();
    });
}

AboutViewController::~AboutViewController()
{
    *m_themeOwner = nullptr;
    m_themeToken.reset();
}

void AboutViewController::configure(std::shared_ptr<AboutViewModel> viewModel, std::shared_ptr<ThemeProvider> themeProvider)
{
    m_viewModel = std::move(viewModel);
    m_themeToken.reset();
    m_themeProvider = std::move(themeProvider);
    if (m_themeProvider)
        m_themeToken = m_themeProvider->observe<QPointer<AboutViewController>>(
            m_themeOwner, [](QPointer<AboutViewController>& about, const Theme& theme) {
                if (about)
                    about->applyTheme(theme);
            });
    updateContents();
    if (!m_viewModel)
        return;
    QPointer<AboutViewController> weakSelf(this);
    // The updater reports on its own queue; the window reads it again on the main queue.
    m_viewModel->setVersionBlock([weakSelf](bool) {
        DispatchQueue::main()->async([weakSelf] {
            if (weakSelf)
                weakSelf->updateContents();
        });
    });
}

void AboutViewController::applyTheme(const Theme& theme)
{
    if (auto style = theme.textStyle("aboutHeaderTitleStyle"))
        ThemeStyles::apply(*style, *m_titleLabel);
    if (auto style = theme.textStyle("aboutVersionLabelStyle"))
        ThemeStyles::apply(*style, *m_versionLabel);
    if (auto style = theme.textStyle("aboutCopyrightLabelStyle"))
        ThemeStyles::apply(*style, *m_copyrightLabel);
    if (auto style = theme.buttonTitleStyle("linkButtonStyle")) {
        ThemeStyles::apply(*style, *m_updateButton);
        ThemeStyles::apply(*style, *m_acknowledgmentsButton);
    }
}

void AboutViewController::updateContents()
{
    if (!m_viewModel)
        return;
    m_versionLabel->setText(QString::fromStdString(m_viewModel->versionText()));
    m_updateButton->setVisible(m_viewModel->newVersionAvailable());
    m_copyrightLabel->setText(QString::fromStdString(AboutViewModel::copyrightText(QDate::currentDate().year())));
}
