#include "UI/Main/About/AboutViewController.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

constexpr const char* kLinkStyle = "QPushButton { border: none; color: #0a6ed1; text-decoration: underline; }";

QLabel* makeLabel(QWidget* parent, const std::string& identifier, const char* style)
{
    auto* label = new QLabel(parent);
    AccessibilityIdentifier::set(*label, identifier);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(style);
    return label;
}

}  // namespace

AboutViewController::AboutViewController(std::shared_ptr<AboutViewModel> viewModel, std::function<void()> openAcknowledgments,
                                         QWidget* parent)
    : QWidget(parent), m_viewModel(std::move(viewModel))
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    auto* title = makeLabel(this, "AboutView-Title", "font-size: 16px; font-weight: 700; color: #1f1f1f;");
    title->setText(QString::fromStdString(AboutViewModel::title()));
    layout->addWidget(title);
    // The version text (ending in " -") and the update button share one centred line; without an update
    // the button takes no width.
    auto* versionLine = new QHBoxLayout;
    versionLine->setSpacing(4);
    versionLine->addStretch(1);
    m_versionLabel = makeLabel(this, "AboutView-Version", "color: #1f1f1f;");
    versionLine->addWidget(m_versionLabel);
    m_updateButton = new QPushButton(QString::fromStdString(AboutViewModel::updateButtonText()), this);
    AccessibilityIdentifier::set(*m_updateButton, "AboutView-UpdateButton");
    m_updateButton->setStyleSheet(kLinkStyle);
    m_updateButton->setCursor(Qt::PointingHandCursor);
    m_updateButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    versionLine->addWidget(m_updateButton);
    versionLine->addStretch(1);
    layout->addLayout(versionLine);
    layout->addStretch(1);
    m_copyrightLabel = makeLabel(this, "AboutView-Copyright", "color: #5f5f5f; font-size: 11px;");
    layout->addWidget(m_copyrightLabel);
    auto* acknowledgments = new QPushButton(QString::fromStdString(AboutViewModel::acknowledgmentsButtonText()), this);
    AccessibilityIdentifier::set(*acknowledgments, "AboutView-AcknowledgmentsButton");
    acknowledgments->setStyleSheet(kLinkStyle);
    acknowledgments->setCursor(Qt::PointingHandCursor);
    layout->addWidget(acknowledgments, 0, Qt::AlignHCenter);

    connect(acknowledgments, &QPushButton::clicked, this, [openAcknowledgments] {
        if (openAcknowledgments)
            openAcknowledgments();
    });
    QPointer<AboutViewController> weakSelf(this);
    // The updater reports on its own queue; the window reads it again on the main queue.
    m_viewModel->setVersionBlock([weakSelf](bool) {
        DispatchQueue::main()->async([weakSelf] {
            if (weakSelf)
                weakSelf->updateContents();
        });
    });
    updateContents();
}

void AboutViewController::updateContents()
{
    m_versionLabel->setText(QString::fromStdString(m_viewModel->versionText()));
    m_updateButton->setVisible(m_viewModel->newVersionAvailable());
    m_copyrightLabel->setText(QString::fromStdString(AboutViewModel::copyrightText(QDate::currentDate().year())));
}
