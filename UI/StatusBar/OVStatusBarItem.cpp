/*
 * Keeps one tray icon in step with the view state, the version updater and the connection monitor.
 * A change in any of them, or in the theme, ends in updateStatusImage, which reads the sources
 * afresh, so the notices need carry no data and repeated ones do no harm. Construction takes two
 * steps: create first puts the item into a shared_ptr, then calls setup, which hands out weak
 * references to it. The callbacks lock such a reference for the length of one call, so none of
 * them keeps the item alive.
 */
#include "UI/StatusBar/OVStatusBarItem.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QTextDocument>

#include "Common/Logger/Logger.h"
#include "Components/UIKit/StatusBar/StatusBarItemImages.h"
#include "Components/UIKit/Updates/OVVersionUpdater.h"
#include "Modules/Networking/APIClient/ConnectionMonitor/OVConnectionMonitorProtocol.h"
#include "Platform/Dispatch/DispatchQueue.h"
#include "Platform/Localization/LocalizedStrings.h"
#include "Platform/UI/SystemThemeObserver.h"
#include "UI/Kit/Views/NamedImage.h"

// Turns both outcomes of a version check into the same refresh. The arguments are ignored because
// updateStatusImage asks the updater itself whether a new version is available.
class OVStatusBarItem::UpdaterObserver : public OVVersionUpdaterObserver {
public:
    explicit UpdaterObserver(std::weak_ptr<OVStatusBarItem> item) : m_item(std::move(item)) {}
    void versionUpdaterDidCheckNewVersion(OVVersionUpdater&, bool) override { refresh(); }
    void versionUpdaterDidAbortChecking(OVVersionUpdater&, const std::optional<Error>&) override { refresh(); }

private:
    void refresh()
    {
        // The block copies the weak pointer instead of capturing this, so it can still run when
        // the observer is already gone.
        DispatchQueue::main()->async([item = m_item] {
            if (auto self = item.lock())
                self->updateStatusImage();
        });
    }
    std::weak_ptr<OVStatusBarItem> m_item;
};

// The icon's place as the tray host reports it; none before the icon is docked.
class OVStatusBarItem::TrayAnchor : public AnchorView {
public:
    explicit TrayAnchor(QSystemTrayIcon* icon) : m_icon(icon) {}
    std::optional<ScreenRect> screenRect() const override
    {
        auto geometry = m_icon->geometry();
        // An empty rectangle becomes "no place", so callers don't take zero coordinates for a real
        // position.
        if (geometry.isEmpty())
            return std::nullopt;
        return ScreenRect{geometry.x(), geometry.y(), geometry.width(), geometry.height()};
    }

private:
    QSystemTrayIcon* m_icon;  // owned by the item, which owns this anchor
};

std::shared_ptr<OVStatusBarItem> OVStatusBarItem::create(std::shared_ptr<OVVersionUpdater> versionUpdater,
                                                         std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                                         std::shared_ptr<SystemThemeObserver> themeObserver,
                                                         const nlohmann::json& bundleInfo)
{
    // The constructor is private, which rules out make_shared. The shared_ptr must exist before
    // setup runs, as weak_from_this gives an empty pointer until then.
    std::shared_ptr<OVStatusBarItem> item(
        new OVStatusBarItem(std::move(versionUpdater), std::move(connectionMonitor), bundleInfo));
    item->setup(themeObserver);
    return item;
}

// Members are initialised in the order of their declaration: m_anchor takes its raw pointer from
// m_statusItem, which therefore has to stay declared before it.
OVStatusBarItem::OVStatusBarItem(std::shared_ptr<OVVersionUpdater> versionUpdater,
                                 std::shared_ptr<OVConnectionMonitorProtocol> connectionMonitor,
                                 const nlohmann::json& bundleInfo)
    : m_versionUpdater(std::move(versionUpdater)),
      m_connectionMonitor(std::move(connectionMonitor)),
      m_tooltipBaseText(StatusBarItemImages::tooltipBaseText(
          localizedString("Generic", "com.orvane.generic.labels.appName", "Orvane Desktop App"), bundleInfo)),
      m_statusItem(std::make_unique<QSystemTrayIcon>()),
      m_anchor(std::make_shared<TrayAnchor>(m_statusItem.get()))
{
}

OVStatusBarItem::~OVStatusBarItem()
{
    m_statusItem->hide();
}

void OVStatusBarItem::setup(const std::shared_ptr<SystemThemeObserver>& themeObserver)
{
    std::weak_ptr<OVStatusBarItem> weakSelf = weak_from_this();
    // Clicks: left and right toggle alike; a Ctrl-left click is the desktop's, not ours.
    QObject::connect(m_statusItem.get(), &QSystemTrayIcon::activated, [weakSelf](QSystemTrayIcon::ActivationReason reason) {
        // The locked pointer keeps the item alive until the click block has returned.
        auto self = weakSelf.lock();
        if (!self)
            return;
        // Every press toggles: the second press of a quick pair comes as DoubleClick, not as Trigger.
        bool left = reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
        // A middle click, for example, is neither left nor Context and ends here. Ctrl is tested
        // for left presses only, so a Context press toggles with or without it.
        if (!left && reason != QSystemTrayIcon::Context)
            return;
        // Asks for the keys held right now. The modifiers Qt remembers from its last input event
        // may be stale, since a click in the tray need not reach the application as one.
        if (left && (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier))
            return;
        self->onStatusBarButtonClicked();
    });
    if (themeObserver) {
        // The image's name doesn't depend on the theme; the refresh matters because it loads the
        // icon of that name again.
        m_token = themeObserver->registerObserver([weakSelf](SystemAppearance) {
            if (auto self = weakSelf.lock())
                self->updateStatusImage();
        });
    }
    setTooltip(m_tooltipBaseText);
    // The member keeps the observer for the item's lifetime. Its link back is weak, otherwise item
    // and observer would own each other and neither would be freed.
    m_updaterObserver = std::make_shared<UpdaterObserver>(weakSelf);
    if (m_versionUpdater)
        m_versionUpdater->registerWithObserver(m_updaterObserver);
    updateStatusImage();
    if (m_connectionMonitor) {
        // The notice is passed on to the main queue, where the item's state may be touched; the
        // weak pointer is locked only there.
        m_connectionQualityObservationToken = m_connectionMonitor->observeConnectionQuality([weakSelf](const auto&) {
            DispatchQueue::main()->async([weakSelf] {
                if (auto self = weakSelf.lock())
                    self->updateStatusImage();
            });
        });
    }
    // Comes last, so that the icon appears with its image and tooltip already set.
    m_statusItem->show();
}

void OVStatusBarItem::setOnClickBlock(std::function<void()> block) { m_onClickBlock = std::move(block); }

void OVStatusBarItem::onStatusBarButtonClicked()
{
    // Until setOnClickBlock is called the block is empty, and calling an empty std::function would
    // throw.
    if (m_onClickBlock)
        m_onClickBlock();
}

void OVStatusBarItem::setItemViewState(OVStatusBarItemViewState state)
{
    // Saves an image load. Setting idle on a new item also stops here, as setup has already drawn
    // that state.
    if (state == m_itemViewState)
        return;
    m_itemViewState = state;
    updateStatusImage();
}

void OVStatusBarItem::setTooltipInfoText(const std::string& text)
{
    // Starts from the base text each time, so a second status replaces the first instead of being
    // added below it.
    setTooltip(StatusBarItemImages::tooltipText(m_tooltipBaseText, text));
}

void OVStatusBarItem::highlight(bool flag) { m_highlighted = flag; }

QIcon OVStatusBarItem::imageNamed(const std::string& name)
{
    return NamedImage::icon(name);
}

void OVStatusBarItem::updateStatusImage()
{
    // A missing updater counts as no update, a missing monitor as a stable connection.
    bool update = m_versionUpdater && m_versionUpdater->newVersionAvailable();
    bool poor = m_connectionMonitor && m_connectionMonitor->isAnyConnectionUnstable();
    // The state is passed as its enumerator's number, so renumbering the enum changes what
    // imageName receives.
    m_imageName = StatusBarItemImages::imageName(static_cast<int>(m_itemViewState), poor, update);
    // Counts each refresh, even one that finds no name and clears the icon.
    ++m_imageLoads;
    m_statusItem->setIcon(m_imageName ? imageNamed(*m_imageName) : QIcon());
}

std::shared_ptr<AnchorView> OVStatusBarItem::statusItemView() const { return m_anchor; }

OVStatusBarItemViewState OVStatusBarItem::itemViewState() const { return m_itemViewState; }

std::string OVStatusBarItem::tooltip() const { return m_tooltip; }

void OVStatusBarItem::setTooltip(const std::string& text)
{
    // Keeps the text unescaped for tooltip(): "Tom & Ann" is returned as those nine characters,
    // though the tray receives the escaped form.
    m_tooltip = text;
    // A status text (a drive's name, a server's message) is shown as written, never read as markup.
    auto plain = QString::fromStdString(text);
    // Markup characters anywhere: the escaped rich form, which the tray shows as the very same text.
    bool markup = plain.contains(QLatin1Char('<')) || plain.contains(QLatin1Char('&'));
    // The conversion also turns line breaks into markup, so the base text and the status stay on
    // separate lines.
    m_statusItem->setToolTip(markup ? Qt::convertFromPlainText(plain) : plain);
}

std::optional<std::string> OVStatusBarItem::imageName() const { return m_imageName; }

int OVStatusBarItem::imageLoads() const { return m_imageLoads; }

bool OVStatusBarItem::isHighlighted() const { return m_highlighted; }

QSystemTrayIcon& OVStatusBarItem::trayIcon() const { return *m_statusItem; }
