/*
 * Builds the widgets for the three kinds of cell in a host table: icon with name and address,
 * status with an info icon, and response time with a more button. Each constructor makes the child
 * widgets and the layout once, and configure only fills in values, so a cell can be configured
 * again. The labels carry an outlet name and an accessibility identifier, and the icons are
 * painted at run time.
 */
#include "UI/Settings/Advanced/HostCells.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Components/AdvancedSettings/AdvancedStrings.h"
#include "UI/Kit/Theme/ThemeQt.h"
#include "UI/Kit/Theme/ThemeStyles.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"

namespace {

// A host's icon: a drawn dot in the state's colour with the kind's letter, so no image file is needed.
QPixmap hostIcon(const std::string& imageName)
{
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The underscore matters: "cloud_disconnected" contains "connected" but not "_connected", so
    // it does not count as connected.
    const bool connected = imageName.find("_connected") != std::string::npos;
    const bool issues = imageName.find("issues") != std::string::npos;
    // Issues win over connected: a name with both "issues" and "_connected" gets c60000, one with
    // neither gets b0b0b0.
    painter.setBrush(paletteColor(issues ? "c60000" : connected ? "2e9d4f" : "b0b0b0"));
    painter.setPen(Qt::NoPen);
    // The dot spans 1 to 21 on the 22-pixel canvas, which leaves a pixel on each side for the
    // smoothed edge.
    painter.drawEllipse(1, 1, 20, 20);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(11);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 22, 22), Qt::AlignCenter, imageName.starts_with("cloud") ? "C" : "H");
    return pixmap;
}

// The info icon of a troubled host's status: a ring with an "i", drawn (no font has to hold the sign).
QPixmap infoIcon()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(paletteColor("8d8d8d"), 1.2));
    // The 1.2 pen reaches 0.6 beyond the outline on each side, so the ring covers 0.4 to 13.6 and
    // stays within the 14 pixels.
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(9);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 14, 14), Qt::AlignCenter, QStringLiteral("i"));
    return pixmap;
}

// Used for texts and icons alike. Plain text keeps characters in a host's name from being read as
// markup.
QLabel* plainLabel(const char* identifier, const char* outlet, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    AccessibilityIdentifier::set(*label, identifier);
    ThemeStyles::setOutlet(*label, outlet);
    return label;
}

}  // namespace

HostCell::HostCell(QWidget* parent)
    : QWidget(parent),
      m_statusImageView(plainLabel("HostCell-Icon", "statusImageView", this)),
      m_nameTextField(plainLabel("HostCell-Title", "nameTextField", this)),
      m_domainTextField(plainLabel("HostCell-Subtitle", "domainTextField", this))
{
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    texts->addWidget(m_nameTextField);
    texts->addWidget(m_domainTextField);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_statusImageView);
    layout->addLayout(texts, 1);
}

void HostCell::configure(const HostCellViewModel& model)
{
    m_nameTextField->setText(QString::fromStdString(model.name));
    m_domainTextField->setText(QString::fromStdString(model.url));
    m_statusImageView->setPixmap(hostIcon(model.imageName));
    m_statusImageView->setToolTip(QString::fromStdString(model.imageName));
}

// Needs no cell, only the view model. The regular style leaves the switch and gets the neutral
// name at the end. The results are string literals, so the pointers stay valid.
const char* HostStatusCell::styleMember(const HostStatusCellViewModel& model)
{
    switch (model.style) {
    case HostStatusCellViewModel::Style::connected: return "hostnameStatusConnectedCellStyle";
    case HostStatusCellViewModel::Style::error: return "hostnameStatusErrorCellStyle";
    case HostStatusCellViewModel::Style::regular: break;
    }
    return "hostnameStatusCellStyle";
}

HostStatusCell::HostStatusCell(QWidget* parent)
    : QWidget(parent),
      m_statusTextField(plainLabel("HostStatusCell-Status", "statusTextField", this)),
      m_infoImageView(plainLabel("HostStatusCell-InfoIcon", "infoImageView", this))
{
    m_infoImageView->setPixmap(infoIcon());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_statusTextField);
    layout->addWidget(m_infoImageView);
    // The trailing stretch keeps the info icon right beside the text instead of at the cell's far
    // edge.
    layout->addStretch();
}

void HostStatusCell::configure(const HostStatusCellViewModel& model)
{
    m_statusTextField->setText(QString::fromStdString(model.text));
    // A hidden icon gets no pointer events either, so its hover handling rests while it is not
    // shown.
    m_infoImageView->setVisible(model.showsInfoIcon);
}

HostLatencyCell::HostLatencyCell(QWidget* parent)
    : QWidget(parent),
      m_latencyTextField(plainLabel("HostLatencyCell-Latency", "latencyTextField", this)),
      m_moreButton(new QPushButton(QStringLiteral("\u22ef"), this))
{
    AccessibilityIdentifier::set(*m_moreButton, "HostLatencyCell-MoreButton");
    m_moreButton->setFlat(true);
    m_moreButton->setFixedWidth(28);
    m_moreButton->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 0, 2);
    // The text takes the spare width, which pushes the button to the right edge.
    layout->addWidget(m_latencyTextField, 1);
    layout->addWidget(m_moreButton);
}

void HostLatencyCell::configure(const std::optional<std::int64_t>& latency)
{
    // The test is for presence, not for a value above zero: a latency of 0 is shown in
    // milliseconds, and only an empty one reads as not applicable.
    m_latencyTextField->setText(
        QString::fromStdString(latency ? AdvancedStrings::milliseconds(*latency) : AdvancedStrings::notApplicable()));
}
