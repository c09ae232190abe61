/*
 * Shows a form over a view model and keeps the two in step: an edit copies both fields into the
 * model, checks the label and sets the error line and the Save button. The co-editing group, when
 * added, reports its edits into the same check, so its changes alone can enable Save. Saving
 * stores the co-editing options first and then hands the label and path to the model, which
 * answers through three callbacks: success passes on the notice and dismisses the view, a rejected
 * state goes to the error line, and a failure raises an alert and leaves the form open.
 */
#include "UI/Main/ConfigureDrive/ConfigureDriveViewController.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/Preferences/CollaborationPreferencesViewModel.h"
#include "Components/Strings/GenericStrings.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Main/ConfigureDrive/CollaborationPreferencesGroup.h"
#include "UI/Main/Flows/DrivesWireframe.h"

namespace {

std::string identifier(const char* element) { return AccessibilityIdentifier::make(ConfigureDriveViewController::kOwner, element); }

QString caption(const char* key, const char* english) { return QString::fromStdString(localizedString("ConfigureDrive", key, english)); }

}  // namespace

// The view model must not be null; the fields are filled from it here and not refreshed from it
// later.
ConfigureDriveViewController::ConfigureDriveViewController(std::shared_ptr<ConfigureDriveViewModel> viewModel, AlertDisplay& alerts,
                                                           std::function<void(const std::string&)> saved, QWidget* parent)
    : QWidget(parent),
      m_viewModel(std::move(viewModel)),
      m_alerts(alerts),
      m_saved(std::move(saved)),
      m_labelField(new QLineEdit(this)),
      m_pathField(new QLineEdit(this)),
      m_errorLabel(new QLabel(this)),
      m_saveButton(new QPushButton(QString::fromStdString(GenericStrings::save()), this)),
      m_layout(new QVBoxLayout(this))
{
    AccessibilityIdentifier::set(*this, identifier("Window"));
    setWindowTitle(QString::fromStdString(ConfigureDriveViewModel::titleText()));
    // At least this wide on its own; presented over a screen it takes the screen's width.
    setMinimumWidth(420);
    // A child widget paints no background of its own by default, so without the fill the screen
    // beneath would show through the form.
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0xff, 0xff, 0xff));
    setPalette(palette);
    setAutoFillBackground(true);

    auto* layout = m_layout;
    layout->setContentsMargins(20, 16, 20, 16);
    // The title with the close button (closes without saving), then the drive's name and domain.
    auto* header = new QHBoxLayout;
    auto* title = new QLabel(QString::fromStdString(ConfigureDriveViewModel::titleText()), this);
    AccessibilityIdentifier::set(*title, identifier("Title"));
    title->setStyleSheet("font-size: 15px; font-weight: 700; color: #1f1f1f;");
    header->addWidget(title, 1);
    auto* closeButton = new QPushButton(QStringLiteral("\u2715"), this);
    AccessibilityIdentifier::set(*closeButton, identifier("CloseButton"));
    closeButton->setFlat(true);
    closeButton->setCursor(Qt::PointingHandCursor);
    closeButton->setStyleSheet("QPushButton { border: none; color: #5f5f5f; font-size: 14px; padding: 2px 6px; }");
    header->addWidget(closeButton, 0, Qt::AlignTop);
    layout->addLayout(header);
    auto* driveName = new QLabel(QString::fromStdString(m_viewModel->driveName()), this);
    AccessibilityIdentifier::set(*driveName, identifier("DriveName"));
    driveName->setTextFormat(Qt::PlainText);
    driveName->setStyleSheet("font-size: 13px; font-weight: 600; color: #1f1f1f;");
    layout->addWidget(driveName);
    auto* driveDomain = new QLabel(QString::fromStdString(m_viewModel->driveDomain()), this);
    AccessibilityIdentifier::set(*driveDomain, identifier("DriveDomain"));
    driveDomain->setTextFormat(Qt::PlainText);
    driveDomain->setStyleSheet("color: #5f5f5f;");
    driveDomain->setVisible(!m_viewModel->driveDomain().empty());
    layout->addWidget(driveDomain);
    layout->addSpacing(8);
    auto* form = new QFormLayout;
    // The identifier passed in goes to the caption; the value widget gets its own before the call.
    auto addRow = [&](const char* key, const char* english, const char* captionIdentifier, QWidget* value) {
        auto* label = new QLabel(caption(key, english), this);
        AccessibilityIdentifier::set(*label, identifier(captionIdentifier));
        form->addRow(label, value);
    };
    auto* username = new QLabel(QString::fromStdString(m_viewModel->username()), this);
    username->setTextFormat(Qt::PlainText);
    AccessibilityIdentifier::set(*username, identifier("UsernameLabel"));
    addRow("com.orvane.configureDrive.labels.username", "Username:", "UsernameTextField", username);
    AccessibilityIdentifier::set(*m_labelField, identifier("LabelTextField"));
    m_labelField->setText(QString::fromStdString(m_viewModel->label()));
    addRow("com.orvane.configureDrive.labels.label", "Label:", "LabelLabel", m_labelField);
    AccessibilityIdentifier::set(*m_pathField, identifier("CloudStartPathTextField"));
    m_pathField->setText(QString::fromStdString(m_viewModel->cloudStartPath()));
    addRow("com.orvane.configureDrive.labels.cloudStartPath", "Cloud start path:", "CloudStartPathLabel", m_pathField);
    layout->addLayout(form);
    AccessibilityIdentifier::set(*m_errorLabel, identifier("ErrorLabel"));
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setStyleSheet("color: #D0021B;");
    layout->addWidget(m_errorLabel);
    // Over a screen taller than the form, the form stays at the top and the buttons at the bottom.
    layout->addStretch(1);

    // The error line, the stretch and this row have to stay the last three items:
    // addCollaborationGroup() counts back from the end. The layout holds 8 items here, so the
    // group goes in at index 8 - 3 = 5, between the form and the error line.
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QString::fromStdString(GenericStrings::cancel()), this);
    AccessibilityIdentifier::set(*cancel, identifier("CancelButton"));
    AccessibilityIdentifier::set(*m_saveButton, identifier("SaveButton"));
    m_saveButton->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addWidget(m_saveButton);
    layout->addLayout(buttons);

    // Connected only after both fields are filled. Earlier, setting the label's text would have
    // run updateValidationState() with the path field still empty and written that empty path into
    // the model before it was read for the field.
    connect(m_labelField, &QLineEdit::textChanged, this, [this] { updateValidationState(); });
    connect(m_pathField, &QLineEdit::textChanged, this, [this] { updateValidationState(); });
    connect(cancel, &QPushButton::clicked, this, [this] { dismiss(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { dismiss(); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    updateValidationState();
}

// The dismissal may destroy the view, so callers do nothing with it afterwards.
void ConfigureDriveViewController::dismiss()
{
    if (m_dismiss)
        m_dismiss();
    else
        close();
}

void ConfigureDriveViewController::addCollaborationGroup(std::shared_ptr<CollaborationPreferencesViewModel> collaboration)
{
    if (m_collaboration || !collaboration)
        return;
    // The view is passed as the group's Qt parent and deletes it; release() gives up the
    // unique_ptr's claim, which would otherwise delete the group at the end of this statement.
    m_collaboration = DrivesWireframe()
                          .instantiator()
                          .instantiate<CollaborationPreferencesGroup>(std::move(collaboration), [this] { updateValidationState(); }, this)
                          .release();
    // Above the error line, the space under the form and the buttons.
    m_layout->insertWidget(m_layout->count() - 3, m_collaboration);
    // Save now depends on the group's model as well, so the button is worked out again.
    updateValidationState();
}

// Copies both fields whichever one changed, but only the label is checked for an error. Runs on
// typing, on edits in the group, at the start of a save and after a failed one.
void ConfigureDriveViewController::updateValidationState()
{
    m_viewModel->setLabel(m_labelField->text().toStdString());
    m_viewModel->setCloudStartPath(m_pathField->text().toStdString());
    showState(m_viewModel->validateLabel());
}

// Takes the state as an argument because it comes from the label check or from the model's save.
// Save needs a valid state, no save in progress and something to store: if canSave() is false but
// the group has changes, a valid label is enough to enable it. The isSaving() test keeps typing
// during a save from enabling the button again.
void ConfigureDriveViewController::showState(ConfigureDriveValidationState state)
{
    auto text = errorText(state);
    m_errorLabel->setText(text ? QString::fromStdString(*text) : QString());
    m_errorLabel->setVisible(text.has_value());
    const bool collaborationChanged = m_collaboration && m_collaboration->viewModel()->hasChanges();
    m_saveButton->setEnabled(state == ConfigureDriveValidationState::valid && !m_viewModel->isSaving() &&
                             (m_viewModel->canSave() || collaborationChanged));
}

void ConfigureDriveViewController::save()
{
    // Brings the model up to date with the fields before it is asked whether it can save.
    updateValidationState();
    const bool collaborationChanged = m_collaboration && m_collaboration->viewModel()->hasChanges();
    // Repeats the button's rule on fresh values: without changes in the group canSave() decides
    // alone, and with them a valid label is enough.
    if (!m_viewModel->canSave() && !(collaborationChanged && m_viewModel->validateLabel() == ConfigureDriveValidationState::valid))
        return;
    m_saveButton->setEnabled(false);
    // The co-editing options are stored first, as the dialog's Save promises; the label and path follow.
    if (collaborationChanged)
        m_collaboration->viewModel()->save();
    // The model may answer after the view is gone, so the callbacks hold a weak pointer and do
    // nothing once it is null. The model's save also runs when just the co-editing options
    // changed, because its success callback is what closes the dialog.
    QPointer<ConfigureDriveViewController> weakSelf(this);
    m_viewModel->save({[weakSelf](const std::string& notice) {
                           if (!weakSelf)
                               return;
                           // The notice goes out before the dismissal, which may take the view and
                           // m_saved with it.
                           if (weakSelf->m_saved)
                               weakSelf->m_saved(notice);
                           weakSelf->dismiss();
                       },
                       [weakSelf](ConfigureDriveValidationState state) {
                           // Shown as the model reports it, without a new check; a state other
                           // than valid leaves Save disabled until the next edit.
                           if (weakSelf)
                               weakSelf->showState(state);
                       },
                       [weakSelf](const std::string& message, const std::string& detail) {
                           if (!weakSelf)
                               return;
                           // The alert gets an empty completion, since nothing depends on the
                           // answer. The check after it is what can enable Save again after it was
                           // disabled above, once the model no longer reports a save in progress.
                           MessageProvider alert;
                           alert.messageText = message;
                           alert.informativeText = detail;
                           alert.alertStyle = MessageProvider::AlertStyle::critical;
                           alert.addButtonWithTitle(GenericStrings::ok());
                           weakSelf->m_alerts.present(alert, {});
                           weakSelf->updateValidationState();  // the form stays, save may be tried again
                       }});
}
