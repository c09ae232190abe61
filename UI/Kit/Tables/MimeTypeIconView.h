// A file row's square icon: a thumbnail's image (a preview, or the kind's icon) with the extension
// written across it for some kinds, or a placeholder. Each new thumbnail or placeholder cancels the load
// before it, so a late image of an earlier file never replaces a later one.
#pragma once

#include <memory>
#include <optional>

#include <QColor>
#include <QWidget>

class QLabel;
class Thumbnail;
class ThumbnailLoadOperation;

// Main queue only.
class MimeTypeIconView : public QWidget {
public:
    explicit MimeTypeIconView(QWidget* parent = nullptr);
    ~MimeTypeIconView() override;

    void load(const std::shared_ptr<Thumbnail>& thumbnail);
    void setPlaceholderImage(const QPixmap& image);
    void setBorderColor(std::optional<QColor> color);

    bool hidesLabel() const { return m_hidesLabel; }
    bool hasBorder() const { return m_hasBorder; }
    QString labelText() const;
    QLabel* imageView() const { return m_imageView; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void show(const std::optional<QPixmap>& image, bool border);

    QLabel* m_imageView;
    QLabel* m_label;
    std::optional<QPixmap> m_placeholder;
    std::shared_ptr<ThumbnailLoadOperation> m_loadOperation;
    std::optional<QColor> m_borderColor;
    bool m_hidesLabel = true;
    bool m_hasBorder = false;
};
