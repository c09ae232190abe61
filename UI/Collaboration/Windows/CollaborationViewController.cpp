#include "UI/Collaboration/Windows/CollaborationViewController.h"

#include "UI/Collaboration/Windows/CollaborationWindowFrame.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Components/Strings/GenericStrings.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

QLabel* caption(const std::string& text)
{
    auto* label = new QLabel(QString::fromStdString(text));
    QFont font = label->font();
    font.setPointSize(8);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet("color: #9b9b9b;");
    return label;
}

QLabel* pathLabel(const std::string& text)
{
    auto* label = new QLabel(QString::fromStdString(text));
    label->setStyleSheet("color: #4a4a4a;");
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

void dress(GenericActionButton& button, bool primary)
{
    const QColor blue = paletteColor("#2189d2");
    button.setEnabledBackgroundColor(primary ? blue : QColor(Qt::white));
    button.setHoverBackgroundColor(primary ? blue.darker(110) : QColor(0xf4, 0xf4, 0xf4));
    button.setHighlightBackgroundColor(primary ? blue.darker(120) : QColor(0xea, 0xea, 0xea));
    button.setBorderColor(primary ? blue : QColor(0xd0, 0xd0, 0xd0));
    button.setBorderWidth(primary ? 0 : 1);
    button.setTextColor(primary ? QColor(Qt::white) : QColor(0x4a, 0x4a, 0x4a));
    button.setHorizontalInset(18);
}

}  // namespace

CollaborationViewController::CollaborationViewController(CollaborationDialogPresentation presentation,
                                                         CollaborationWindows::DialogAnswers answers)
    : QWidget(nullptr, Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      m_presentation(std::move(presentation)), m_answers(std::move(answers)), m_titleLabel(new QLabel), m_descriptionLabel(new QLabel),
      m_fileNameLabel(pathLabel(m_presentation.fileName())), m_folderPathLabel(pathLabel(m_presentation.folderPath())),
      m_checkboxButton(new QCheckBox), m_checkboxLabel(new QLabel), m_checkboxContainer(new QWidget), m_confirmButton(new GenericActionButton),
      m_cancelButton(new GenericActionButton)
{
    setUpCollaborationWindow(*this, "CollaborationDialog-Window", 480);

    AccessibilityIdentifier::set(*m_titleLabel, "CollaborationDialog-Title");
    AccessibilityIdentifier::set(*m_descriptionLabel, "CollaborationDialog-Message");
    AccessibilityIdentifier::set(*m_checkboxButton, "CollaborationDialog-Checkbox");
    AccessibilityIdentifier::set(*m_checkboxLabel, "CollaborationDialog-CheckboxLabel");
    AccessibilityIdentifier::set(*m_cancelButton, "CollaborationDialog-CancelButton");
    AccessibilityIdentifier::set(*m_confirmButton, "CollaborationDialog-ConfirmButton");

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(30, 26, 30, 24);
    root->setSpacing(12);
    QFont titleFont = m_titleLabel->font();
    titleFont.setPointSize(14);
    titleFont.setBold(true);
    m_titleLabel->setFont(titleFont);
    m_titleLabel->setText(QString::fromStdString(m_presentation.title));
    m_descriptionLabel->setText(QString::fromStdString(m_presentation.message));
    m_descriptionLabel->setWordWrap(true);
    root->addWidget(m_titleLabel);
    root->addWidget(m_descriptionLabel);

    auto* document = new QGridLayout;
    document->setHorizontalSpacing(14);
    document->setVerticalSpacing(6);
    document->addWidget(caption(m_presentation.documentCaption()), 0, 0, Qt::AlignLeft | Qt::AlignTop);
    document->addWidget(m_fileNameLabel, 0, 1);
    document->addWidget(caption(m_presentation.folderCaption()), 1, 0, Qt::AlignLeft | Qt::AlignTop);
    document->addWidget(m_folderPathLabel, 1, 1);
    document->setColumnStretch(1, 1);
    root->addSpacing(6);
    root->addLayout(document);

    // The remember-choice row: the application's name in the semibold face.
    auto* checkboxRow = new QHBoxLayout(m_checkboxContainer);
    checkboxRow->setContentsMargins(0, 0, 0, 0);
    checkboxRow->addWidget(m_checkboxButton);
    checkboxRow->addWidget(m_checkboxLabel, 1);
    if (m_presentation.checkboxLabel) {
        const auto& label = *m_presentation.checkboxLabel;
        const auto split = label.size() - std::min(label.size(), m_presentation.checkboxEmphasisLength);
        m_checkboxLabel->setTextFormat(Qt::RichText);
        m_checkboxLabel->setText(QString::fromStdString(label.substr(0, split)).toHtmlEscaped() + "<b>" +
                                 QString::fromStdString(label.substr(split)).toHtmlEscaped() + "</b>");
        m_checkboxLabel->installEventFilter(this);
        root->addSpacing(10);
    } else {
        m_checkboxContainer->hide();
    }
    root->addWidget(m_checkboxContainer);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancelButton->setText(QString::fromStdString(m_presentation.cancelTitle));
    dress(*m_cancelButton, false);
    if (m_presentation.cancelTitle.empty()) {
        m_cancelButton->hide();
        m_cancelButton->setFixedWidth(0);
    }
    buttons->addWidget(m_cancelButton);
    m_confirmButton->setText(QString::fromStdString(m_presentation.confirmTitle));
    dress(*m_confirmButton, true);
    buttons->addWidget(m_confirmButton);
    if (m_presentation.showsDropdown) {
        m_confirmButton->hide();
        m_dropdownFace = new QPushButton(QString::fromStdString(m_presentation.confirmTitle) + QString::fromUtf8("  \u25BE"));
        AccessibilityIdentifier::set(*m_dropdownFace, "Integration-Face");
        m_dropdownFace->setStyleSheet("QPushButton { background-color: #2189d2; color: white; border: none; border-radius: 3px;"
                                      " padding: 6px 18px; } QPushButton::menu-indicator { width: 0; }");
        m_dropdownList = new QMenu(m_dropdownFace);
        AccessibilityIdentifier::set(*m_dropdownList, "Integration-List");
        m_dropdownList->setMinimumWidth(m_presentation.listWidth);
        m_dropdownList->setToolTipsVisible(true);
        for (std::size_t index = 0; index < m_presentation.entries.size(); ++index) {
            const auto& entry = m_presentation.entries[index];
            auto* action = m_dropdownList->addAction(QString::fromStdString(entry.title));
            action->setObjectName(QString("Integration-Entry-%1").arg(index));
            action->setEnabled(entry.enabled);
            if (entry.tooltip)
                action->setToolTip(QString::fromStdString(*entry.tooltip));
            connect(action, &QAction::triggered, this, [this, index] { chooseEntry(index); });
        }
        m_dropdownFace->setMenu(m_dropdownList);
        buttons->addWidget(m_dropdownFace);
    }
    root->addSpacing(8);
    root->addLayout(buttons);
    connect(m_confirmButton, &QPushButton::clicked, this, &CollaborationViewController::confirmButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &CollaborationViewController::cancelButtonClicked);
}

CollaborationViewController::~CollaborationViewController() { reportClosed(); }

void CollaborationViewController::restore()
{
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

CollaborationWindows::Outcome CollaborationViewController::outcome() const
{
    if (!m_presentation.checkboxLabel)
        return std::nullopt;
    return m_checkboxButton->isChecked();
}

void CollaborationViewController::confirmButtonClicked()
{
    if (m_answered)
        return;
    m_answered = true;
    auto answer = m_answers.confirm;
    auto remember = outcome();
    close();
    if (answer)
        answer(std::nullopt, remember);
}

void CollaborationViewController::cancelButtonClicked()
{
    if (m_answered)
        return;
    m_answered = true;
    auto answer = m_answers.cancel;
    auto remember = outcome();
    close();
    if (answer)
        answer(remember);
}

void CollaborationViewController::chooseEntry(std::size_t index)
{
    if (m_answered || index >= m_presentation.entries.size() || !m_presentation.entries[index].enabled)
        return;
    m_answered = true;
    auto answer = m_answers.confirm;
    // The choice alone confirms, with the check box's state even when the dialog is plain.
    std::optional<bool> remember = m_checkboxButton->isChecked();
    close();
    if (answer)
        answer(index, remember);
}

void CollaborationViewController::closeEvent(QCloseEvent* event)
{
    event->accept();
    reportClosed();
}

void CollaborationViewController::reportClosed()
{
    if (m_closed)
        return;
    m_closed = true;
    if (m_answers.closed)
        m_answers.closed();
}

bool CollaborationViewController::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the check box's label clicks the check box.
    if (watched == m_checkboxLabel && event->type() == QEvent::MouseButtonRelease) {
        m_checkboxButton->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
