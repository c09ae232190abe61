/*
 * Builds the Preferences page and keeps its controls and the Save button in step with the shared
 * view model. A model update or a refresh of the stored preferences ends in updateView(), where
 * each group reads its values from the model again, while groupDidEdit() only re-evaluates Save.
 * The constructor registers a handler with the model and an observer with the updater, and the
 * destructor takes both back. Saving and leaving both end the editing of the focused field before
 * they look at the model.
 */
#include "UI/Settings/PreferencesViewController.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Components/Preferences/PreferencesStrings.h"
#include "Components/UserPreferences/OVUIPreferencesUpdater.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Kit/Views/FlippedStackView.h"
#include "UI/Main/Flows/PreferencesWireframe.h"
#include "UI/Settings/BandwidthPreferencesGroup.h"
#include "UI/Settings/CollaborationDeprecatedPreferencesGroup.h"
#include "UI/Settings/LanguagePreferencesGroup.h"
#include "UI/Settings/ProxyPreferencesGroup.h"
#include "UI/Settings/SettingsPageTitle.h"
#include "UI/Settings/SettingsStyle.h"

namespace {

QFrame* separator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet("color: #e3e3e3;");
    return line;
}

// Ends the editing of the focused field (its last keystroke is in the model already).
void endEditing(QWidget& page)
{
    // Focus in another window or on another page is left alone; isAncestorOf() is also false for
    // the page itself.
    if (auto* focused = QApplication::focusWidget(); focused && page.isAncestorOf(focused))
        focused->clearFocus();
}

}  // namespace

// The viewModel parameter is moved from in the initializer list, so the body has to go through
// m_viewModel.
PreferencesViewController::PreferencesViewController(std::shared_ptr<PreferencesViewModel> viewModel, QWidget* parent)
    : QWidget(parent), m_viewModel(std::move(viewModel)), m_saveButton(new QPushButton(this))
{
    AccessibilityIdentifier::set(*this, "PreferencesViewController");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the scroll area resize the document with its viewport, so the groups follow the page's
    // width.
    scroll->setWidgetResizable(true);
    // The groups stack from the top; the room they leave stays below the last one.
    auto* document = new FlippedStackView(Qt::Vertical, scroll);
    document->setObjectName("PreferencesView-Document");
    document->setEdgeInsets(QMargins(20, 12, 20, 8));
    document->setSpacing(10);
    auto* title = new QLabel(QString::fromStdString(PreferencesStrings::title()), document);
    AccessibilityIdentifier::set(*title, "PreferencesView-Title");
    SettingsPageTitle::apply(*title);
    document->addArrangedSubview(title);

    PreferencesWireframe wireframe;
    const auto& groups = wireframe.instantiator();
    PreferencesGroupsContainer& container = *this;
    // release() gives up the unique_ptr's ownership: the document, passed as parent, deletes the
    // groups and m_groups only points at them. The order here is the order on screen and, through
    // keyViews(), the Tab order.
    m_groups = {groups.instantiate<LanguagePreferencesGroup>(m_viewModel, container, document).release(),
                groups.instantiate<BandwidthPreferencesGroup>(m_viewModel, container, document).release(),
                groups.instantiate<ProxyPreferencesGroup>(m_viewModel, container, document).release(),
                groups.instantiate<CollaborationDeprecatedPreferencesGroup>(m_viewModel, container, document).release()};
    for (std::size_t at = 0; at < m_groups.size(); ++at) {
        // Lines go between groups only: four groups get three separators, none above the first.
        if (at > 0)
            document->addArrangedSubview(separator(document));
        document->addArrangedSubview(m_groups[at]);
    }
    scroll->setWidget(document);
    // The stretch of 1 gives the spare height to the scroll area, so the footer with Save stays in
    // view below the scrolled part.
    layout->addWidget(scroll, 1);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(20, 0, 20, 0);
    footer->addStretch(1);
    AccessibilityIdentifier::set(*m_saveButton, "PreferencesView-ActionButton");
    m_saveButton->setText(QString::fromStdString(PreferencesStrings::save()));
    m_saveButton->setStyleSheet(SettingsStyle::kPrimaryButton);
    footer->addWidget(m_saveButton);
    layout->addLayout(footer);
    connect(m_saveButton, &QPushButton::clicked, this, [this] { saveChanges(); });

    // Tab cycles through the groups' controls in order and back to the first.
    auto views = keyViews();
    // Written as at + 1 < size() because size() - 1 would wrap around for an empty list. Six views
    // give five pairs, 0-1 up to 4-5.
    for (std::size_t at = 0; at + 1 < views.size(); ++at)
        QWidget::setTabOrder(views[at], views[at + 1]);

    QPointer<PreferencesViewController> weakSelf(this);
    // The model is shared and may outlive the page, hence the weak pointer in the handler.
    m_viewModel->onUpdate = [weakSelf] {
        if (weakSelf)
            weakSelf->updateView();
    };
    std::weak_ptr<bool> alive = m_alive;
    m_refreshToken = m_viewModel->preferencesUpdater()->addRefreshObserver([alive, weakSelf] {
        // The page can be destroyed between the notification and this block, so both checks are
        // made when the block runs, not when it is queued.
        DispatchQueue::main()->async([alive, weakSelf] {
            if (alive.expired() || !weakSelf)
                return;
            // The reload comes first because updateView() only copies what the model holds at that
            // moment.
            weakSelf->m_viewModel->reload();
            weakSelf->updateView();
        });
    });
    updateView();
}

// Blocks already queued on the main queue are not withdrawn by removing the observer; the m_alive
// check stops those.
PreferencesViewController::~PreferencesViewController()
{
    m_viewModel->onUpdate = nullptr;
    m_viewModel->preferencesUpdater()->removeRefreshObserver(m_refreshToken);
}

std::string PreferencesViewController::tabTitle() const { return PreferencesStrings::navigationTitle(); }

std::vector<QWidget*> PreferencesViewController::keyViews() const
{
    std::vector<QWidget*> views;
    for (auto* group : m_groups)
        for (auto* view : group->keyViews())
            views.push_back(view);
    return views;
}

// Refills the controls from the model without reloading it, so unsaved edits survive hiding and
// showing the page.
void PreferencesViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateView();
}

void PreferencesViewController::updateView()
{
    for (auto* group : m_groups)
        group->update();
    updateSaveButton();
}

void PreferencesViewController::updateSaveButton() { m_saveButton->setEnabled(m_viewModel->hasChanges()); }

// Only the button is touched: a full updateView() would set the text of the field being typed in
// and move its cursor to the end.
void PreferencesViewController::groupDidEdit() { updateSaveButton(); }

bool PreferencesViewController::saveChanges()
{
    endEditing(*this);
    // A result that tests true means the save failed, so the return value is the reverse of it.
    if (m_viewModel->save())
        return false;
    updateSaveButton();
    return true;
}

// With no changes completion runs before this call returns. Otherwise it waits for the user's
// answer, and when the user keeps the edits it is never run.
void PreferencesViewController::confirmLeaving(std::function<void()> completion)
{
    endEditing(*this);
    if (!m_viewModel->hasChanges()) {
        completion();
        return;
    }
    QPointer<PreferencesViewController> weakSelf(this);
    m_viewModel->confirmDiscardingChanges([weakSelf, completion = std::move(completion)](bool discard) {
        if (!discard)
            return;
        // The page may be gone when the answer comes; completion still runs, since the caller is
        // waiting for it. When the page is there, it shows the stored values before the caller
        // moves on.
        if (weakSelf) {
            weakSelf->m_viewModel->reload();
            // The unsaved language choice goes too: the dropdown shows the language in force again.
            weakSelf->m_viewModel->language = weakSelf->m_viewModel->languageSettings()->currentLanguage();
            weakSelf->updateView();
        }
        completion();
    });
}
