#pragma once

#include <Libraries/View/Layout/SideViewEntry.h>

#include <QMetaType>
#include <QRect>
#include <QWidget>

#include <array>
#include <vector>

class QFrame;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace Libraries::View::Layout {

/// A central widget between two side bars of buttons. Each side holds side
/// views of which at most one is expanded, in a splitter pane between its
/// bar and the centre; each side view remembers its pane width. Which view
/// is expanded and every width survive restarts in the application
/// settings under "<prefix>/SideViews/<Left|Right>/Current" and
/// ".../<name>/ExpandedWidth". Use: construct, add menu buttons and side
/// views, restoreSettings, and saveSettings at shutdown (saving before
/// restoring writes nothing). GUI thread only.
class LayoutView : public QWidget {
    Q_OBJECT
public:
    /// Without a central widget the centre is an empty widget.
    LayoutView(QWidget* parent, QWidget* centralWidget, const QString& settingsPrefix,
        const QString& defaultSideView);
    ~LayoutView() override;

    /// A second menu button on the same side is ignored.
    void addMenuButton(SideViewPosition position, int spacing, const QString& toolTip);
    /// The layout follows at the next restoreSettings or button click.
    void addSideView(
        QWidget* view, const QString& title, const QString& name, SideViewPosition position);
    void setSideViewMinimumWidth(SideViewPosition position, int width);
    bool isSideBarExpanded(SideViewPosition position) const;

    void restoreSettings();
    void saveSettings();

signals:
    /// The menu button's rectangle in global screen coordinates.
    void menuButtonClicked(
        Libraries::View::Layout::SideViewPosition position, QRect menuButtonRect);
    void sideBarExpanded(Libraries::View::Layout::SideViewPosition position, bool expanded);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void onExpansionButtonClicked();
    void onMenuButtonClicked();
    void onSplitterMoved();
    void adjustSplitterSize();

private:
    struct Side {
        std::vector<SideViewEntryPtr> entries;
        /// Null while the side is collapsed.
        SideViewEntryPtr current;
        QPushButton* menuButton = nullptr;
        QStackedWidget* viewStack = nullptr;
        QFrame* sideBar = nullptr;
    };

    Side& side(SideViewPosition position);
    const Side& side(SideViewPosition position) const;
    /// The splitter widget of the side's pane: index 0 or 2.
    QWidget* sidePane(SideViewPosition position) const;
    QString settingsKey(SideViewPosition position, const QString& suffix) const;
    QString sideViewSettingsKey(
        SideViewPosition position, const SideViewEntry& entry, const QString& suffix) const;
    int defaultExpandedWidth();
    void updateSideBars();

    QWidget* m_centralWidget;
    std::array<Side, 2> m_sides;
    QSplitter* m_splitter = nullptr;
    QString m_settingsPrefix;
    QString m_defaultSideView;
    bool m_settingsRestored = false;
};

} // namespace Libraries::View::Layout

Q_DECLARE_METATYPE(Libraries::View::Layout::SideViewPosition)
