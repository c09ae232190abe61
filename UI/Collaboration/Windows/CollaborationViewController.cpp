/*
 * Builds the dialog from a presentation fixed at construction and reports back through the
 * callbacks in m_answers. The confirm button, the cancel button and the dropdown's choice each end
 * in the same sequence: mark the dialog answered, copy the callback and the check box state,
 * close, then call the copy. Closing reports through reportClosed, so the closed callback runs
 * before the answer. A window closed from its title bar gives no answer, only the closed report.
 */
#include "UI/Collaboration/Windows/CollaborationViewController.h"

#include "UI/Collaboration/Windows/CollaborationWindowFrame.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Components/Strings/GenericStrings.h"
#include "Components/UIKit/Theme/ThemeProvider.h"
#include "UI/Kit/Dropdown/OptionsDropdownFace.h"
#include "UI/Kit/Dropdown/OptionsWithImageDropdownListViewController.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Tooltips/PopoverTooltipCenter.h"
#include "UI/Kit/Tooltips/PopoverTooltipViewController.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/Flows/DropdownWireframe.h"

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

// Selectable, so that a name or path can be copied, and wrapped, so that a long one grows
// downwards.
QLabel* pathLabel(const std::string& text)
{
    auto* label = new QLabel(QString::fromStdString(text));
    label->setStyleSheet("color: #4a4a4a;");
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

// One offered integration in the dropdown: its title, its explanation and whether it can be chosen. The
// presentation carries no image for an integration, so its row shows none.
class IntegrationEntryOption final : public DropdownOptionWithImage {
public:
    // The index is the entry's position in the presentation's list; it travels with the option so
    // that the choice can be handed to chooseEntry.
    IntegrationEntryOption(std::size_t index, CollaborationIntegrationEntry entry) : m_index(index), m_entry(std::move(entry)) {}
    std::size_t index() const { return m_index; }
    std::string title() const override { return m_entry.title; }
    std::optional<PopoverTooltipProperties> tooltip() const override
    {
        if (!m_entry.tooltip)
            return std::nullopt;
        PopoverTooltipProperties properties;
        properties.message = *m_entry.tooltip;
        return properties;
    }
    bool isEnabled() const override { return m_entry.enabled; }
    std::string imageName() const override { return {}; }

private:
    const std::size_t m_index;
    const CollaborationIntegrationEntry m_entry;
};

// The primary look is a blue fill without a border, the other a white fill with a one-pixel grey
// border.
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

// The path labels are made from m_presentation, not from the parameter, which has been moved from
// by then. This relies on m_presentation being declared before the labels in the class, as members
// are initialised in declaration order.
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
    // The value column takes the spare width, and the captions stay as narrow as their text.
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
        // The last checkboxEmphasisLength bytes are set in bold. A 20-byte label with length 8
        // splits at 12; a length of 30 is capped to 20, which splits at 0 and makes the whole
        // label bold. Each part is converted from UTF-8 on its own, so the split has to fall
        // between characters.
        const auto split = label.size() - std::min(label.size(), m_presentation.checkboxEmphasisLength);
        m_checkboxLabel->setTextFormat(Qt::RichText);
        // Both parts are escaped because the label is rich text: a name containing "&" or "<"
        // would otherwise be read as markup.
        m_checkboxLabel->setText(QString::fromStdString(label.substr(0, split)).toHtmlEscaped() + "<b>" +
                                 QString::fromStdString(label.substr(split)).toHtmlEscaped() + "</b>");
        // A QLabel has no clicked signal, so eventFilter watches for the mouse release.
        m_checkboxLabel->installEventFilter(this);
        root->addSpacing(10);
    } else {
        m_checkboxContainer->hide();
    }
    // Added even when hidden: the layout gives the container its parent, and a hidden widget takes
    // no room. The check box therefore exists in a plain dialog too, and chooseEntry reads it
    // there.
    root->addWidget(m_checkboxContainer);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    m_cancelButton->setText(QString::fromStdString(m_presentation.cancelTitle));
    dress(*m_cancelButton, false);
    // An empty cancel title means a dialog with a single answer.
    if (m_presentation.cancelTitle.empty()) {
        m_cancelButton->hide();
        m_cancelButton->setFixedWidth(0);
    }
    buttons->addWidget(m_cancelButton);
    m_confirmButton->setText(QString::fromStdString(m_presentation.confirmTitle));
    dress(*m_confirmButton, true);
    buttons->addWidget(m_confirmButton);
    if (m_presentation.showsDropdown) {
        // The confirm button stays built, titled and connected, but the dropdown takes its place
        // on screen.
        m_confirmButton->hide();
        buttons->addWidget(makeDropdown());
    }
    root->addSpacing(8);
    root->addLayout(buttons);
    connect(m_confirmButton, &QPushButton::clicked, this, &CollaborationViewController::confirmButtonClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &CollaborationViewController::cancelButtonClicked);
}

// Covers a dialog destroyed without a close event; after a normal close, m_closed makes this a
// no-op. The closed callback may thus run during destruction and must not use the dialog.
CollaborationViewController::~CollaborationViewController() { reportClosed(); }

// Called once, from the constructor; the caller puts the returned widget into the button row.
Dropdown<DropdownOptionItem>* CollaborationViewController::makeDropdown()
{
    static constexpr int kRowHeight = 36;
    static constexpr int kVisibleRowsLimit = 10;
    // The face keeps the confirm text whatever is chosen: the choice itself confirms.
    m_dropdownFace = new OptionsDropdownFace;
    m_dropdownFace->setAutoUpdateLabelText(false);
    m_dropdownFace->label().setText(QString::fromStdString(m_presentation.confirmTitle));
    m_dropdownFace->setStyleGetter(&OptionsDropdownFace::collaborationDropdownFaceStyle);
    std::vector<DropdownOptionItem> options;
    for (std::size_t index = 0; index < m_presentation.entries.size(); ++index)
        options.push_back(std::make_shared<IntegrationEntryOption>(index, m_presentation.entries[index]));
    // release ends the unique_ptr's ownership: from here the list is a raw pointer, handed to the
    // Dropdown below.
    m_dropdownList = DropdownWireframe().instantiator().instantiate<OptionsWithImageDropdownListViewController>(std::move(options)).release();
    m_dropdownList->setFace(m_dropdownFace);
    m_dropdownList->setRowHeight(kRowHeight);
    m_dropdownList->setListWidth(m_presentation.listWidth);
    m_dropdownList->setScrollAlpha(0);
    m_dropdownList->setVisibleRowsLimit(kVisibleRowsLimit);
    m_dropdownList->setPopoverCenter(std::make_shared<PopoverTooltipCenter>(ThemeProvider::shared()));
    m_dropdownList->setEntryAccessibilityPrefix("Integration-Entry-");
    m_dropdown = new Dropdown<DropdownOptionItem>(m_dropdownFace, m_dropdownList, ThemeProvider::shared());
    m_dropdown->setObjectName("Integration-Dropdown");
    m_dropdown->setFaceAccessibility("Integration-Face");
    m_dropdown->setListAccessibility("Integration-List");
    m_dropdown->setOnChosenItem([this](const DropdownOptionItem& item) {
        // Only the dialog's own entries are offered; anything else is ignored.
        if (const auto* entry = dynamic_cast<const IntegrationEntryOption*>(item.get()))
            chooseEntry(entry->index());
    });
    return m_dropdown;
}

void CollaborationViewController::restore()
{
    // Raising alone does not bring back a minimised window, so it is shown normally first.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

// Empty means the question was not asked, which differs from false, where the user saw the check
// box and left it clear.
CollaborationWindows::Outcome CollaborationViewController::outcome() const
{
    if (!m_presentation.checkboxLabel)
        return std::nullopt;
    return m_checkboxButton->isChecked();
}

// The first answer wins: m_answered is set before closing, so a second click or a late dropdown
// choice does nothing.
void CollaborationViewController::confirmButtonClicked()
{
    if (m_answered)
        return;
    m_answered = true;
    // The callback and the check box state are taken before close, because the window deletes
    // itself on closing; nothing after close touches a member.
    auto answer = m_answers.confirm;
    auto remember = outcome();
    close();
    // No index is passed, which tells the receiver that no integration was picked here.
    if (answer)
        answer(std::nullopt, remember);
}

// Same order as for confirming: latch, copy, close, then answer.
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
    // With three entries, indexes 0 to 2 pass and 3 is refused. A refused choice leaves m_answered
    // unset, so the user can still pick another entry.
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

// Closing is not refused here. The title bar's close box arrives here directly, the answers by way
// of close().
void CollaborationViewController::closeEvent(QCloseEvent* event)
{
    event->accept();
    reportClosed();
}

void CollaborationViewController::reportClosed()
{
    if (m_closed)
        return;
    // Set before the callback runs, so that a callback which closes or destroys the dialog does
    // not get a second report.
    m_closed = true;
    if (m_answers.closed)
        m_answers.closed();
}

bool CollaborationViewController::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the check box's label clicks the check box.
    if (watched == m_checkboxLabel && event->type() == QEvent::MouseButtonRelease) {
        // click() toggles the box and emits its signals just as a real click would; returning true
        // keeps the release from the label itself.
        m_checkboxButton->click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
