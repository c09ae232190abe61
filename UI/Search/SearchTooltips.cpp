/*
 * Builds three small dark panels of labels that are made once and refilled by configure for each
 * new target. The helpers below give them a common background and label setup. Each configure ends
 * by fitting the panel to its new texts, so a reused panel neither clips a longer text nor keeps
 * the size of an earlier one. The two drive panels keep their values only in their labels, while
 * the third also stores the name and author it was given.
 */
#include "UI/Search/SearchTooltips.h"

#include <QLabel>
#include <QVBoxLayout>

#include "Common/CloudPath/CloudPath.h"
#include "Components/Search/SearchStrings.h"
#include "UI/Kit/Views/AccessibilityIdentifier.h"
#include "UI/Search/SearchResultCells.h"

namespace {

// The tooltip window's colours: light titles and texts over the dark tooltip background.
constexpr const char* kTitleStyle = "color: #ffffff; font-weight: 600; font-size: 12px;";
constexpr const char* kTextStyle = "color: #dfe6ea; font-size: 12px;";

// Auto fill is needed for the palette's Window colour to be painted when the tooltip is a child of
// another widget.
void styleTooltip(QWidget& tooltip)
{
    tooltip.setAutoFillBackground(true);
    QPalette palette = tooltip.palette();
    palette.setColor(QPalette::Window, QColor("#263238"));
    tooltip.setPalette(palette);
}

// The label belongs to the parent, so callers may drop the returned pointer. Plain text keeps a
// drive or folder name with characters such as < from being read as markup.
QLabel* addLabel(QLayout& layout, QWidget& parent, const char* identifier, const char* style)
{
    auto* label = new QLabel(&parent);
    AccessibilityIdentifier::set(*label, identifier);
    label->setStyleSheet(style);
    label->setTextFormat(Qt::PlainText);
    layout.addWidget(label);
    return label;
}

}  // namespace

PathTooltipViewController::PathTooltipViewController(QWidget* parent) : QWidget(parent)
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    styleTooltip(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    m_domainLabel = addLabel(*layout, *this, "PathTooltip-Domain", kTitleStyle);
    m_pathLabel = addLabel(*layout, *this, "PathTooltip-Path", kTextStyle);
}

void PathTooltipViewController::configure(const Drive& drive, const std::string& path)
{
    m_domainLabel->setText(QString::fromStdString(drive.driveName));
    m_pathLabel->setText(QString::fromStdString(path));
    adjustSize();
}

// Reads the label back, so it is empty until configure has run.
std::string PathTooltipViewController::driveName() const
{
    return m_domainLabel->text().toStdString();
}

std::string PathTooltipViewController::path() const
{
    return m_pathLabel->text().toStdString();
}

DriveTooltipViewController::DriveTooltipViewController(QWidget* parent) : QWidget(parent)
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    styleTooltip(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    m_domainLabel = addLabel(*layout, *this, "DriveTooltip-Domain", kTitleStyle);
}

void DriveTooltipViewController::configure(const Drive& drive)
{
    m_domainLabel->setText(QString::fromStdString(drive.driveName));
    adjustSize();
}

std::string DriveTooltipViewController::driveName() const
{
    return m_domainLabel->text().toStdString();
}

UpdatedByTooltipViewController::UpdatedByTooltipViewController(QWidget* parent) : QWidget(parent)
{
    AccessibilityIdentifier::set(*this, kAccessibilityIdentifier);
    styleTooltip(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(2);
    // Heading and author share one widget, so a single visibility call removes both, along with
    // their bottom margin, from the outer layout.
    m_authorContent = new QWidget(this);
    auto* authorLayout = new QVBoxLayout(m_authorContent);
    authorLayout->setContentsMargins(0, 0, 0, 4);
    authorLayout->setSpacing(2);
    addLabel(*authorLayout, *m_authorContent, "UpdatedByTooltip-UpdatedBy", kTitleStyle)
        ->setText(QString::fromStdString(SearchStrings::updatedBy()));
    m_authorLabel = addLabel(*authorLayout, *m_authorContent, "UpdatedByTooltip-Author", kTextStyle);
    layout->addWidget(m_authorContent);
    addLabel(*layout, *this, "UpdatedByTooltip-ItemName", kTitleStyle)->setText(QString::fromStdString(SearchStrings::itemName()));
    m_nameLabel = addLabel(*layout, *this, "UpdatedByTooltip-Name", kTextStyle);
    // Overrides the plain text set by addLabel, because this label receives the markup that shades
    // the match.
    m_nameLabel->setTextFormat(Qt::RichText);
}

void UpdatedByTooltipViewController::configure(const SearchResultEntry& entry)
{
    const auto& path = entry.path();
    m_name = CloudPath::lastComponent(path);
    const auto& owner = entry.result().owner;
    // An owner with first name Ann and last name Lee gives "Ann Lee"; without an owner the value
    // is empty and hides the block below.
    m_author = owner ? std::optional<std::string>(owner->firstName + " " + owner->lastName) : std::nullopt;
    m_nameLabel->setText(SearchFileCell::nameMarkup(m_name, entry.match()));
    m_authorLabel->setText(QString::fromStdString(m_author.value_or("")));
    // Set before adjustSize, since the layout leaves hidden widgets out of the size.
    m_authorContent->setVisible(m_author.has_value());
    adjustSize();
}

// Asks for the block's own hidden flag: isVisible() would also be false while the tooltip itself
// is not on screen.
bool UpdatedByTooltipViewController::showsAuthor() const
{
    return !m_authorContent->isHidden();
}
