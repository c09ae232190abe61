#include "UI/Main/Onboarding/OnboardingPageController.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/UIKit/Onboarding/OnboardingFlowController.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

OnboardingPageController::OnboardingPageController(std::shared_ptr<OnboardingPagesModel> model, QWidget* parent)
    : QWidget(parent, Qt::Window),
      m_model(std::move(model)),
      m_title(new QLabel(this)),
      m_image(new QLabel(this)),
      m_description(new QLabel(this)),
      m_dots(new QLabel(this)),
      m_next(new QPushButton(this)),
      m_back(new QPushButton(this)),
      m_learnMore(new QPushButton(QString::fromStdString(OnboardingPagesModel::learnMoreTitle()), this)),
      m_checkbox(new QCheckBox(QString::fromStdString(OnboardingPagesModel::dontShowThisAgainTitle()), this))
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    setWindowTitle(QString::fromStdString(m_model->windowTitle()));
    setFixedSize(OnboardingPageWindows::kContentWidth, OnboardingPageWindows::kContentHeight);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    setPalette(palette);
    setAutoFillBackground(true);

    AccessibilityIdentifier::set(*m_title, "OnboardingPage-Title");
    AccessibilityIdentifier::set(*m_image, "OnboardingPage-Image");
    AccessibilityIdentifier::set(*m_description, "OnboardingPage-Description");
    AccessibilityIdentifier::set(*m_next, "OnboardingPage-NextButton");
    AccessibilityIdentifier::set(*m_back, "OnboardingPage-BackButton");
    AccessibilityIdentifier::set(*m_learnMore, "OnboardingPage-LearnMoreButton");
    AccessibilityIdentifier::set(*m_checkbox, "OnboardingPage-DontShowThisAgainCheckbox");
    for (auto* label : {m_title, m_description, m_dots}) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    // The text under its title; the space below is the page's.
    m_description->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_title->setStyleSheet("font-size: 17px; font-weight: 700; color: #1f1f1f;");
    m_description->setStyleSheet("color: #3c3c3c;");
    m_dots->setStyleSheet("color: #0a6ed1; font-size: 14px;");
    m_learnMore->setStyleSheet("QPushButton { border: none; color: #0a6ed1; text-decoration: underline; }");
    m_next->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(32, 28, 32, 20);
    layout->addWidget(m_title);
    layout->addSpacing(12);
    // The page's picture between its title and its text; a page without one leaves the space empty.
    m_image->setAlignment(Qt::AlignCenter);
    m_image->setFixedHeight(kImageSize.height());
    layout->addWidget(m_image);
    layout->addSpacing(12);
    layout->addWidget(m_description, 1);
    layout->addWidget(m_learnMore, 0, Qt::AlignHCenter);
    layout->addWidget(m_checkbox, 0, Qt::AlignHCenter);
    layout->addWidget(m_dots);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addStretch(1);
    buttons->addWidget(m_next);
    layout->addLayout(buttons);

    connect(m_next, &QPushButton::clicked, this, [this] {
        m_model->next(m_checkbox->isChecked());
        refreshControls();
    });
    connect(m_back, &QPushButton::clicked, this, [this] {
        m_model->back();
        refreshControls();
    });
    connect(m_checkbox, &QCheckBox::toggled, this, [this](bool on) { m_model->checkboxToggled(on); });
    connect(m_learnMore, &QPushButton::clicked, this, [this] { m_model->learnMore(); });
    refreshControls();
}

void OnboardingPageController::closeEvent(QCloseEvent* event)
{
    if (onClose)
        onClose();
    QWidget::closeEvent(event);
}

void OnboardingPageController::refreshControls()
{
    const auto& pages = m_model->pages();
    if (pages.empty())
        return;
    const auto& page = pages[static_cast<std::size_t>(m_model->currentPage())];
    m_title->setText(QString::fromStdString(page.title));
    m_description->setText(QString::fromStdString(page.description));
    m_image->setPixmap(page.imageName.empty() ? QPixmap()
                                              : QIcon(QString::fromStdString(":/images/" + page.imageName + ".svg")).pixmap(kImageSize));
    QString dots;
    for (int index = 0; index < static_cast<int>(pages.size()); ++index)
        dots += index == m_model->currentPage() ? QStringLiteral("\u25CF ") : QStringLiteral("\u25CB ");
    m_dots->setText(dots.trimmed());
    auto controls = m_model->controls();
    m_next->setText(QString::fromStdString(controls.nextTitle));
    m_back->setText(QString::fromStdString(controls.backTitle));
    m_back->setVisible(controls.backVisible);
    m_learnMore->setVisible(controls.learnMoreVisible);
    m_checkbox->setVisible(controls.checkboxVisible);
}
