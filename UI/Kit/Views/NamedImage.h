// The application's own images by name (":/images/<name>.svg", drawn at the size the file gives) and the
// image views that show them: the dropdown faces' caret and globe.
#pragma once

#include <string>

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

class QLabel;
class QWidget;

namespace NamedImage {

// The dropdown faces' caret.
inline constexpr const char* kDropdownCaretImage = "dropdown_caret_ic";
inline constexpr QSize kDropdownCaretSize{7, 16};

// The named image; a null pixmap for the empty name or when the application has no image of that name.
QPixmap pixmap(const std::string& name);
// The same as an icon, drawn at whatever size it is asked for.
QIcon icon(const std::string& name);
// The named image's shape in one colour, its transparency kept (what a face draws in its text colour).
QPixmap tinted(const std::string& name, const QColor& color);
// A view of the given size showing the named image, centred.
QLabel* makeView(const std::string& name, QSize size, QWidget* parent);
// Shows the named image in the view.
void show(QLabel& view, const std::string& name);
// Dims the view (the image at the opacity); 1 takes the dimming away.
void setOpacity(QLabel& view, double opacity);

}  // namespace NamedImage
