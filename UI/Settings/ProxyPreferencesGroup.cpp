/*
 * Edits the proxy part of the shared view model through two switches and four text fields.
 * update() copies the model into the controls; switchChanged() and updateViewModel() copy the
 * controls into the model and then report with didEdit(). The two directions don't trigger each
 * other, because the handlers hang on signals that Qt sends for user actions and not for setText()
 * or setChecked().
 */
#include "UI/Settings/ProxyPreferencesGroup.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "Components/Preferences/PreferencesStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/FlippedStackView.h"
#include "UI/Kit/TextFields/OnlyIntegerValueValidator.h"
#include "UI/Kit/TextFields/TwoStateTextField.h"
#include "UI/Settings/PreferencesLabel.h"
#include "UI/Settings/SettingsStyle.h"

namespace {

TwoStateTextField* makeLabel(const std::string& text, const char* identifier, QWidget* parent)
{
    return PreferencesLabel::make(text, identifier, parent);
}

QLineEdit* makeField(const char* identifier, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    AccessibilityIdentifier::set(*field, identifier);
    field->setStyleSheet(SettingsStyle::kField);
    return field;
}

// A switch with its text; the group makes a click on the text a click on the switch.
QWidget* switchRow(QCheckBox* box, TwoStateTextField* label, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    label->setParent(row);
    label->setCursor(Qt::PointingHandCursor);
    layout->addWidget(box);
    layout->addWidget(label);
    // Takes the spare width, so the switch and its text stay side by side.
    layout->addStretch(1);
    return row;
}

}  // namespace

// Members are initialized in the header's order, where m_form stands before the fields and labels
// that take it as parent. Declaring it after them would hand them an uninitialized pointer.
ProxyPreferencesGroup::ProxyPreferencesGroup(std::shared_ptr<PreferencesViewModel> model, PreferencesGroupsContainer& container, QWidget* parent)
    : PreferencesGroup(std::move(model), container, parent),
      m_setupProxy(new QCheckBox(this)),
      m_form(new QWidget(this)),
      m_address(makeField("PreferencesView-IpTextField", m_form)),
      m_port(makeField("PreferencesView-PortTextField", m_form)),
      m_useAuthentication(new QCheckBox(m_form)),
      m_setupProxyLabel(makeLabel(PreferencesStrings::setupManually(), "PreferencesView-SetUpProxyLabel", this)),
      m_requiresPasswordLabel(makeLabel(PreferencesStrings::useAuth(), "PreferencesView-UseAuthLabel", m_form)),
      m_usernameLabel(makeLabel(PreferencesStrings::username(), "PreferencesView-UsernameLabel", m_form)),
      m_passwordLabel(makeLabel(PreferencesStrings::password(), "PreferencesView-PasswordLabel", m_form)),
      m_username(makeField("PreferencesView-UsernameTextField", m_form)),
      m_password(makeField("PreferencesView-PasswordTextField", m_form))
{
    // The header box (subtitle and switch) over the form box, which is hidden while the switch is off.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* enclosing = new FlippedStackView(Qt::Vertical, this);
    enclosing->setObjectName("PreferencesView-ProxyStack");
    layout->addWidget(enclosing);
    auto* header = new QWidget(enclosing);
    auto* headerLayout = new QVBoxLayout(header);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    // Uses the header layout's default spacing, so the gap between header and form equals the gap
    // inside the header.
    enclosing->setSpacing(headerLayout->spacing());
    auto* title = new QLabel(QString::fromStdString(PreferencesStrings::proxy()), header);
    AccessibilityIdentifier::set(*title, "PreferencesView-ProxySettings");
    title->setStyleSheet(SettingsStyle::kSubtitle);
    headerLayout->addWidget(title);
    AccessibilityIdentifier::set(*m_setupProxy, "PreferencesView-SetUpProxyButton");
    headerLayout->addWidget(switchRow(m_setupProxy, m_setupProxyLabel, header));
    enclosing->addArrangedSubview(header);

    auto* form = new QGridLayout(m_form);
    form->setContentsMargins(20, 0, 0, 0);
    form->setHorizontalSpacing(6);
    form->addWidget(makeLabel(PreferencesStrings::webProxy(), "PreferencesView-IpLabel", m_form), 0, 0);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(makeLabel(":", "PreferencesView-ColonLabel", m_form));
    m_port->setFixedWidth(64);
    // setValidator() does not take ownership, hence m_port as the validator's parent.
    m_port->setValidator(new OnlyIntegerValueValidator(m_port));
    addressRow->addWidget(m_port);
    form->addLayout(addressRow, 0, 1);
    AccessibilityIdentifier::set(*m_useAuthentication, "PreferencesView-UseAuthButton");
    // Spans both columns, so the long switch text does not widen the label column.
    form->addWidget(switchRow(m_useAuthentication, m_requiresPasswordLabel, m_form), 1, 0, 1, 2);
    form->addWidget(m_usernameLabel, 2, 0);
    form->addWidget(m_username, 2, 1);
    form->addWidget(m_passwordLabel, 3, 0);
    m_password->setEchoMode(QLineEdit::Password);
    form->addWidget(m_password, 3, 1);
    // The form was created under the group because the stack did not exist yet in the initializer
    // list; it moves to the stack here.
    m_form->setParent(enclosing);
    enclosing->addArrangedSubview(m_form);

    // The labels' clicks are caught in eventFilter(), which sees only the events of objects it is
    // installed on.
    m_setupProxyLabel->installEventFilter(this);
    m_requiresPasswordLabel->installEventFilter(this);
    // clicked, not toggled: toggled would also fire inside update(). With both switches off and
    // both model flags true, the first setChecked(true) would run switchChanged() while the second
    // switch is still off and write requiresAuthentication = false into the model.
    connect(m_setupProxy, &QCheckBox::clicked, this, [this] { switchChanged(); });
    connect(m_useAuthentication, &QCheckBox::clicked, this, [this] { switchChanged(); });
    // textEdited, not textChanged, for the same reason: setting the address in update() would
    // otherwise copy the port field's old text over the model's port.
    for (auto* field : {m_address, m_port, m_username, m_password})
        connect(field, &QLineEdit::textEdited, this, [this] { updateViewModel(); });
}

void ProxyPreferencesGroup::update()
{
    const auto& model = viewModel();
    m_address->setText(QString::fromStdString(model.address));
    m_port->setText(QString::fromStdString(model.port));
    m_username->setText(QString::fromStdString(model.username));
    m_password->setText(QString::fromStdString(model.password));
    m_setupProxy->setChecked(model.proxyEnabled);
    m_useAuthentication->setChecked(model.requiresAuthentication);
    // The form's visibility follows the first switch and the credentials' enabled state the
    // second, independently: with the proxy off and authentication on, the credentials are enabled
    // but hidden with the form.
    m_form->setVisible(m_setupProxy->isChecked());
    for (QWidget* credential : std::initializer_list<QWidget*>{m_usernameLabel, m_passwordLabel, m_username, m_password})
        credential->setEnabled(m_useAuthentication->isChecked());
}

bool ProxyPreferencesGroup::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a switch's text is a click on the switch (its state toggles and its action runs).
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* release = static_cast<QMouseEvent*>(event);
        auto* label = qobject_cast<QWidget*>(watched);
        // The position is relative to the label, so a press that is dragged off the text and
        // released outside does not count as a click.
        if (release->button() == Qt::LeftButton && label && label->isEnabled() && label->rect().contains(release->position().toPoint())) {
            if (watched == m_setupProxyLabel)
                m_setupProxy->click();
            else if (watched == m_requiresPasswordLabel)
                m_useAuthentication->click();
        }
    }
    // The release is passed on after the switch was clicked, so the label still gets its own event
    // unless the base class filters it.
    return PreferencesGroup::eventFilter(watched, event);
}

// Lists hidden and disabled controls too, because the page sets the Tab order once, in its
// constructor; Qt skips those that can't take focus at the moment.
std::vector<QWidget*> ProxyPreferencesGroup::keyViews() const
{
    return {m_setupProxy, m_address, m_port, m_useAuthentication, m_username, m_password};
}

void ProxyPreferencesGroup::switchChanged()
{
    viewModel().proxyEnabled = m_setupProxy->isChecked();
    viewModel().requiresAuthentication = m_useAuthentication->isChecked();
    // Must follow the two writes: update() reads the switches' state back from the model and would
    // otherwise undo the click. The typed texts survive it, as each edit has already put them in
    // the model.
    update();
    didEdit();
}

// Copies all four fields whichever was edited; the other three already match the model. The port
// stays text, so an emptied field is stored as an empty string. update() is not called, since
// setText() would move the cursor while the user types.
void ProxyPreferencesGroup::updateViewModel()
{
    auto& model = viewModel();
    model.address = m_address->text().toStdString();
    model.port = m_port->text().toStdString();
    model.username = m_username->text().toStdString();
    model.password = m_password->text().toStdString();
    didEdit();
}
