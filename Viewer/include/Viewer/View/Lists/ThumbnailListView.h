#pragma once

#include <Viewer/Control/Data/LoadStatus.h>

#include <QWidget>

class QGridLayout;

namespace Vistrel::Viewer::View::Lists {

class ListToolBar;

/// What the materials and objects lists share: the toolbar above the list
/// widget, the menu opened from its button or as a context menu, the load
/// progress and counter on the toolbar, and the thumbnail size kept in the
/// settings. Texts are translated in the concrete class's context. GUI
/// thread only.
class ThumbnailListView : public QWidget {
public:
    ~ThumbnailListView() override;

protected:
    /// `toolBar` goes into a shrink box at row 0; the thumbnail size is
    /// kept under `thumbnailSizeKey`.
    ThumbnailListView(ListToolBar* toolBar, QString thumbnailSizeKey);

    /// Row 1 takes the list widget.
    QGridLayout* gridLayout() const { return m_gridLayout; }
    ListToolBar* toolBar() const { return m_toolBar; }
    bool isLoading() const { return m_loading; }

    /// The counter, from the texts for none, one and %1 entries.
    void setCount(int count, const char* none, const char* one, const char* many);
    void onLoadStatusChanged(const Control::Data::LoadStatusPtr& status);
    /// Restores the stored thumbnail size (a missing one gives 100).
    void restoreThumbnailSize();

    virtual void showMenu(QPoint globalPos, bool contextMenu) = 0;
    virtual void updateMenuActions() = 0;

    void paintEvent(QPaintEvent* event) override;

private:
    QString translate(const char* text) const;

    QGridLayout* m_gridLayout;
    ListToolBar* m_toolBar;
    QString m_thumbnailSizeKey;
    bool m_loading = false;
};

} // namespace Vistrel::Viewer::View::Lists
