#pragma once

#include <Libraries/Materials/DropHandling/MaterialMenuItem.h>

#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

class QEventLoop;
class QListWidget;

namespace Libraries::Materials::DropHandling {

/// The popup in which a drop with the right mouse button chooses what it
/// delivers: filled once, run once at the cursor, then destroyed. GUI
/// thread only.
class MaterialMenu final : public QWidget {
public:
    explicit MaterialMenu(QWidget* parent);
    ~MaterialMenu() override;

    void addItem(MaterialMenuItem::Kind kind, const Descriptor::MaterialDescriptorPtr& descriptor);
    /// Shows the menu at the cursor and waits for a click on an entry (that
    /// entry) or for the popup to close (null).
    MaterialMenuItemPtr exec();
    std::vector<Descriptor::MaterialDescriptorPtr> getMaterialDescriptors() const;

    QListWidget* getListWidget() const noexcept { return m_list; }

    /// The menu's frame for content of `content` size on `screen` with the
    /// cursor at `cursor`: width within 180 … min(screen width / 2 - 10,
    /// 500), height at most screen height / 2 - 10; right of and below the
    /// cursor unless that comes within 10 pixels of the screen's right or
    /// bottom edge.
    static QRect placeMenu(const QSize& content, const QRect& screen, const QPoint& cursor);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QListWidget* m_list;
    std::unique_ptr<QEventLoop> m_eventLoop;
};

} // namespace Libraries::Materials::DropHandling
