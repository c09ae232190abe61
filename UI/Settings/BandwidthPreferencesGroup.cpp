/*
 * Builds the two speed-limit fields and keeps them in step with the preferences model. Values go
 * from the model to the fields in update(), and from the fields to the model in updateViewModel(),
 * which runs on each edit by the user and ends with didEdit(). In both directions 0 and an empty
 * field stand for each other, so a missing limit needs no special text on screen.
 */
#include "UI/Settings/BandwidthPreferencesGroup.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "Components/Preferences/PreferencesStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/TextFields/OnlyIntegerValueValidator.h"
#include "UI/Kit/TextFields/TwoStateTextField.h"
#include "UI/Settings/PreferencesLabel.h"
#include "UI/Settings/SettingsStyle.h"

namespace {

QString digits(std::int64_t value) { return value == 0 ? QString() : QString::number(value); }

// Text that does not parse as a 64-bit number counts as 0: "250" gives 250, while an empty field
// or a number too large gives 0.
std::int64_t valueOf(const QLineEdit& field)
{
    bool ok = false;
    auto value = field.text().toLongLong(&ok);
    return ok ? value : 0;
}

}  // namespace

BandwidthPreferencesGroup::BandwidthPreferencesGroup(std::shared_ptr<PreferencesViewModel> model, PreferencesGroupsContainer& container,
                                                     QWidget* parent)
    : PreferencesGroup(std::move(model), container, parent), m_upload(new QLineEdit(this)), m_download(new QLineEdit(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QString::fromStdString(PreferencesStrings::bandwidth()), this);
    AccessibilityIdentifier::set(*title, "PreferencesView-Bandwidth");
    title->setStyleSheet(SettingsStyle::kSubtitle);
    layout->addWidget(title);
    auto* note = new QLabel(QString::fromStdString(PreferencesStrings::bandwidthLimits()), this);
    AccessibilityIdentifier::set(*note, "PreferencesView-BandwidthLimits");
    note->setStyleSheet(SettingsStyle::kNote);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    // Ties each field, already created in the initialiser list, to its texts, so that the loop
    // below lays out and connects both fields alike.
    struct Row {
        QLineEdit* field;
        const std::string& text;
        const char* labelId;
        const char* fieldId;
    };
    const Row rows[] = {{m_upload, PreferencesStrings::maxUploadSpeed(), "PreferencesView-MaxUploadSpeedLabel", "PreferencesView-MaxUploadSpeedTextField"},
                        {m_download, PreferencesStrings::maxDownloadSpeed(), "PreferencesView-MaxDownloadSpeedLabel",
                         "PreferencesView-MaxDownloadSpeedTextField"}};
    int line = 0;
    for (const auto& row : rows) {
        auto* label = PreferencesLabel::make(row.text, row.labelId, this);
        AccessibilityIdentifier::set(*row.field, row.fieldId);
        // Whole numbers only, each field with its own (a negative value fails on save).
        row.field->setValidator(new OnlyIntegerValueValidator(row.field));
        row.field->setStyleSheet(SettingsStyle::kField);
        row.field->setFixedWidth(90);
        auto* unit = PreferencesLabel::make("KB/s", nullptr, this);
        grid->addWidget(label, line, 0);
        grid->addWidget(row.field, line, 1);
        grid->addWidget(unit, line, 2);
        // textEdited fires for typing but not for setText(), so update() can fill the fields
        // without this being taken for an edit by the user.
        connect(row.field, &QLineEdit::textEdited, this, [this] { updateViewModel(); });
        ++line;
    }
    // The empty fourth column takes the spare width and keeps label, field and unit together.
    grid->setColumnStretch(3, 1);
    layout->addLayout(grid);
}

void BandwidthPreferencesGroup::update()
{
    m_upload->setText(digits(viewModel().maxUploadSpeed));
    m_download->setText(digits(viewModel().maxDownloadSpeed));
}

std::vector<QWidget*> BandwidthPreferencesGroup::keyViews() const { return {m_upload, m_download}; }

void BandwidthPreferencesGroup::updateViewModel()
{
    // Both fields are read whichever one changed; the untouched one gives back the value it shows.
    viewModel().maxUploadSpeed = valueOf(*m_upload);
    viewModel().maxDownloadSpeed = valueOf(*m_download);
    didEdit();
}
