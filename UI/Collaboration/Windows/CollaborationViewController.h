// The co-editing dialog ("CollaborationDialog-Window"), also the message dialogs about a document: the
// title and message, the document's name and folder, the remember-choice row, and the two answers; with
// no integration chosen yet the confirm button gives way to the integrations dropdown ("Integration-Face"
// opening "Integration-List", whose rows are "Integration-Entry-<index>"), whose choice confirms at once.
#pragma once

#include <functional>
#include <optional>

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

#include "Components/Collaboration/CollaborationDialogPresentation.h"
#include "UI/Collaboration/CollaborationWindows.h"
#include "UI/Kit/Buttons/GenericActionButton.h"
#include "UI/Kit/Dropdown/Dropdown.h"
#include "UI/Kit/Dropdown/DropdownOption.h"

class OptionsDropdownFace;
class OptionsWithImageDropdownListViewController;

// Main queue. Deletes itself when it closes.
class CollaborationViewController : public QWidget {
public:
    // The storyboard scene's identifier: the bare class name.
    static std::string storyboardIdentifier() { return "CollaborationViewController"; }
    using StoryboardScene = std::function<std::unique_ptr<QWidget>(CollaborationDialogPresentation, CollaborationWindows::DialogAnswers)>;
    CollaborationViewController(CollaborationDialogPresentation presentation, CollaborationWindows::DialogAnswers answers);
    ~CollaborationViewController() override;

    void restore();
    void confirmButtonClicked();
    void cancelButtonClicked();
    // The dropdown's choice of the entry (ignored when out of range or disabled).
    void chooseEntry(std::size_t index);

    QLabel& titleLabel() const { return *m_titleLabel; }
    QLabel& descriptionLabel() const { return *m_descriptionLabel; }
    QLabel& fileNameLabel() const { return *m_fileNameLabel; }
    QLabel& folderPathLabel() const { return *m_folderPathLabel; }
    QCheckBox& checkboxButton() const { return *m_checkboxButton; }
    QLabel& checkboxLabel() const { return *m_checkboxLabel; }
    GenericActionButton& confirmButton() const { return *m_confirmButton; }
    GenericActionButton& cancelButton() const { return *m_cancelButton; }
    // Null when the dialog has no dropdown.
    Dropdown<DropdownOptionItem>* dropdown() const { return m_dropdown; }
    OptionsDropdownFace* dropdownFace() const { return m_dropdownFace; }
    OptionsWithImageDropdownListViewController* dropdownList() const { return m_dropdownList; }
    const CollaborationDialogPresentation& presentation() const { return m_presentation; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CollaborationWindows::Outcome outcome() const;
    void reportClosed();
    // The integrations dropdown, in the confirm button's place in the row.
    Dropdown<DropdownOptionItem>* makeDropdown();

    const CollaborationDialogPresentation m_presentation;
    const CollaborationWindows::DialogAnswers m_answers;
    QLabel* m_titleLabel;
    QLabel* m_descriptionLabel;
    QLabel* m_fileNameLabel;
    QLabel* m_folderPathLabel;
    QCheckBox* m_checkboxButton;
    QLabel* m_checkboxLabel;
    QWidget* m_checkboxContainer;
    GenericActionButton* m_confirmButton;
    GenericActionButton* m_cancelButton;
    // Children; null without a dropdown.
    Dropdown<DropdownOptionItem>* m_dropdown = nullptr;
    OptionsDropdownFace* m_dropdownFace = nullptr;
    OptionsWithImageDropdownListViewController* m_dropdownList = nullptr;
    bool m_answered = false;
    bool m_closed = false;
};
