/*
 * Builds the co-editing controls once and from then on redraws them from the view model. A user's
 * choice goes from the combo box or button to a handler, which writes it to the model, runs the
 * owner's callback and calls updateView(). The widgets therefore hold no state of their own:
 * visibility, selection, banner and the block on one option are read from the model at each
 * refresh. Combo box rows are tied to the model by position, so the order of the lists matters.
 */
#include "UI/Main/ConfigureDrive/CollaborationPreferencesGroup.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "Components/Preferences/PreferencesStrings.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

// The order is the order of the dropdown rows. optionChosen() turns a row into an option through
// this array, while updateView() casts the option to a row and takes row 1 for "always", so the
// enumeration has to number ask, always and never as 0, 1 and 2.
constexpr CollaborationOption kOptions[] = {CollaborationOption::ask, CollaborationOption::always, CollaborationOption::never};

const std::string& optionTitle(CollaborationOption option)
{
    switch (option) {
    case CollaborationOption::ask:
        return PreferencesStrings::collabAsk();
    case CollaborationOption::always:
        return PreferencesStrings::collabAlways();
    case CollaborationOption::never:
        break;
    }
    return PreferencesStrings::collabNever();
}

// The label is a function, not a string, so its text is fetched when the row is built and not
// during static initialisation.
struct ApplicationRow {
    CollaborativeApplication application;
    const std::string& (*label)();
    const char* labelId;
};

// One grid line for each entry, top to bottom. An application may appear once: m_dropdowns is
// keyed by it, and a second entry would replace the first dropdown there and leave that one
// without refreshes.
const ApplicationRow kApplications[] = {
    {CollaborativeApplication::word, &PreferencesStrings::wordCollaborationLabel, "ConfigureDriveView-WordCollaborationLabel"},
    {CollaborativeApplication::excel, &PreferencesStrings::excelCollaborationLabel, "ConfigureDriveView-ExcelCollaborationLabel"},
    {CollaborativeApplication::powerPoint, &PreferencesStrings::powerPointCollaborationLabel, "ConfigureDriveView-PowerPointCollaborationLabel"},
};

std::string alwaysUnavailable()
{
    return localizedString("Collaboration", "com.orvane.collaboration.tooltip.message.alwaysOptionUnavailable",
                           "You cannot change preferred action for co-editing app without selecting integration first.");
}

}  // namespace

// The view model must not be null. m_preferredRow has to stay declared before
// m_preferredIntegration in the class: members are initialised in declaration order, and the combo
// box takes the row as its parent.
CollaborationPreferencesGroup::CollaborationPreferencesGroup(std::shared_ptr<CollaborationPreferencesViewModel> viewModel,
                                                             std::function<void()> changed, QWidget* parent)
    : QWidget(parent),
      m_viewModel(std::move(viewModel)),
      m_changed(std::move(changed)),
      m_banner(new QLabel(this)),
      m_actionLabel(new QLabel(QString::fromStdString(PreferencesStrings::collabActionLabel()), this)),
      m_preferredRow(new QWidget(this)),
      m_preferredIntegration(new QComboBox(m_preferredRow)),
      m_apps(new QWidget(this)),
      m_reset(new QPushButton(QString::fromStdString(PreferencesStrings::resetCollaborationButton()), this)),
      m_noApps(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    auto* title = new QLabel(QString::fromStdString(PreferencesStrings::collaborationLabel()), this);
    AccessibilityIdentifier::set(*title, "ConfigureDriveView-CollaborationForm");
    title->setStyleSheet("font-size: 13px; font-weight: 600; color: #1f1f1f;");
    layout->addWidget(title);
    AccessibilityIdentifier::set(*m_banner, "ConfigureDriveView-CollaborationBanner");
    m_banner->setWordWrap(true);
    m_banner->setStyleSheet("background: #eef5fc; color: #1f1f1f; border-radius: 4px; padding: 8px 10px;");
    layout->addWidget(m_banner);
    m_actionLabel->setStyleSheet("color: #6f6f6f;");
    m_actionLabel->setAlignment(Qt::AlignRight);
    layout->addWidget(m_actionLabel);

    auto* preferred = new QHBoxLayout(m_preferredRow);
    preferred->setContentsMargins(0, 0, 0, 0);
    preferred->addWidget(new QLabel(QString::fromStdString(PreferencesStrings::preferredIntegrationLabel()), m_preferredRow), 1);
    AccessibilityIdentifier::set(*m_preferredIntegration, "PreferredIntegration-Face");
    m_preferredIntegration->view()->setObjectName("PreferredIntegration-List");
    m_preferredIntegration->setFixedWidth(190);
    // Filled just here. integrationChosen() and updateView() use the row as an index into the same
    // list, so it has to keep its size and order while the group exists.
    for (const auto& choice : m_viewModel->availableIntegrations())
        m_preferredIntegration->addItem(QString::fromStdString(choice.title()));
    preferred->addWidget(m_preferredIntegration);
    layout->addWidget(m_preferredRow);
    // activated comes from the user's choice, not from setCurrentIndex(), so a refresh doesn't run
    // the handler and loop back here.
    connect(m_preferredIntegration, &QComboBox::activated, this, [this](int row) { integrationChosen(row); });

    auto* apps = new QGridLayout(m_apps);
    apps->setContentsMargins(0, 0, 0, 0);
    int line = 0;
    for (const auto& row : kApplications) {
        auto* label = new QLabel(QString::fromStdString(row.label()), m_apps);
        AccessibilityIdentifier::set(*label, row.labelId);
        auto* dropdown = new QComboBox(m_apps);
        const auto value = std::to_string(static_cast<int>(row.application));
        AccessibilityIdentifier::set(*dropdown, "PreferencesTab-CollabDropdownFace-" + value);
        dropdown->view()->setObjectName(QString::fromStdString("PreferencesTab-CollabDropdownList-" + value));
        dropdown->setFixedWidth(190);
        for (auto option : kOptions)
            dropdown->addItem(QString::fromStdString(optionTitle(option)));
        apps->addWidget(label, line, 0);
        apps->addWidget(dropdown, line, 1);
        m_dropdowns[row.application] = dropdown;
        const auto application = row.application;
        connect(dropdown, &QComboBox::activated, this, [this, application](int chosen) { optionChosen(application, chosen); });
        ++line;
    }
    apps->setColumnStretch(0, 1);
    layout->addWidget(m_apps);

    AccessibilityIdentifier::set(*m_reset, "ConfigureDriveView-ResetCollaborationButton");
    m_reset->setFlat(true);
    m_reset->setStyleSheet("QPushButton { border: none; color: #0a6ed1; text-align: left; padding: 0; }");
    layout->addWidget(m_reset, 0, Qt::AlignLeft);
    connect(m_reset, &QPushButton::clicked, this, [this] { resetOptions(); });
    AccessibilityIdentifier::set(*m_noApps, "ConfigureDriveView-NoCollaborationAppsLabel");
    m_noApps->setWordWrap(true);
    m_noApps->setStyleSheet("color: #6f6f6f;");
    layout->addWidget(m_noApps);
    // Last, because it touches all the widgets and the filled m_dropdowns.
    updateView();
}

void CollaborationPreferencesGroup::updateView()
{
    auto& model = *m_viewModel;
    const bool doubleClick = model.isDoubleClickCollaborationEnabled();
    // All three conditions are needed to show the controls; otherwise the explanatory label takes
    // their place. With double-click co-editing on but no integrations, the controls are hidden
    // and the label says there are no co-editing apps; with it off, the label says that instead.
    const bool usable = doubleClick && model.settings().collaborationEnabled() && !model.integrations().empty();
    const bool hasDefault = model.defaultIntegration().has_value();
    m_apps->setVisible(usable);
    m_reset->setVisible(usable);
    m_preferredRow->setVisible(usable);
    m_actionLabel->setVisible(!hasDefault && usable);
    m_noApps->setVisible(!usable);
    m_noApps->setText(QString::fromStdString(doubleClick ? PreferencesStrings::noCollaborationAppsLabel()
                                                         : PreferencesStrings::doubleClickCollaborationDisabled()));

    m_preferredIntegration->setEnabled(!hasDefault);
    // An open list is closed first, so that it can't offer rows under a state that has just
    // changed.
    m_preferredIntegration->hidePopup();
    {
        QSignalBlocker quiet(m_preferredIntegration);
        const auto& choices = model.availableIntegrations();
        // A default integration wins over the user's preferred one. With neither, the empty choice
        // is looked up. If no row matches, the previous selection stays; if several match, the
        // last one is selected.
        IntegrationChoice shown;
        if (hasDefault)
            shown = {model.defaultIntegration()};
        else if (auto preferred = model.preferredIntegration())
            shown = {preferred};
        for (std::size_t row = 0; row < choices.size(); ++row)
            if (choices[row] == shown)
                m_preferredIntegration->setCurrentIndex(static_cast<int>(row));
    }
    m_banner->setVisible(model.showsBanner());
    m_banner->setText(QString::fromStdString(hasDefault ? PreferencesStrings::collabThereIsDefaultMessage()
                                                        : PreferencesStrings::collabSettingsAreSharedMessage()));

    const bool alwaysBlocked = model.isAlwaysBlocked();
    for (auto& [application, dropdown] : m_dropdowns) {
        QSignalBlocker quiet(dropdown);
        dropdown->hidePopup();
        // The items can be disabled one by one only through QStandardItemModel, the model a
        // QComboBox has by default; with another model the block is skipped. A disabled "always"
        // can't be picked, but setCurrentIndex() below still shows it when it is the stored
        // option.
        if (auto* items = qobject_cast<QStandardItemModel*>(dropdown->model())) {
            auto* always = items->item(1);
            always->setEnabled(!alwaysBlocked);
            always->setToolTip(alwaysBlocked ? QString::fromStdString(alwaysUnavailable()) : QString());
        }
        dropdown->setCurrentIndex(static_cast<int>(optionOf(model.settings(), application)));
    }
}

// Row 1 stores "always" for the application. The model is written before the callback so that the
// owner's check sees the new value, and the refresh comes last, so the callback must leave this
// group alive.
void CollaborationPreferencesGroup::optionChosen(CollaborativeApplication application, int row)
{
    if (row < 0 || row >= static_cast<int>(std::size(kOptions)))
        return;
    m_viewModel->setOption(application, kOptions[row]);
    if (m_changed)
        m_changed();
    updateView();
}

// Refreshes the whole view, not just this combo box, since the model is asked again whether
// "always" is blocked.
void CollaborationPreferencesGroup::integrationChosen(int row)
{
    const auto& choices = m_viewModel->availableIntegrations();
    if (row < 0 || row >= static_cast<int>(choices.size()))
        return;
    m_viewModel->setPreferredIntegration(choices[static_cast<std::size_t>(row)].integration);
    if (m_changed)
        m_changed();
    updateView();
}

// Resets the working copy alone; the owner's Save stores it.
void CollaborationPreferencesGroup::resetOptions()
{
    m_viewModel->resetOptions();
    if (m_changed)
        m_changed();
    updateView();
}
