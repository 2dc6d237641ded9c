/*
 * Shows a popup list at the mouse cursor and waits for the user to pick an entry. Callers add
 * items, then call exec, which sizes and places the popup, runs a nested event loop until the
 * selection changes or the popup closes, and returns the chosen item. Each row stores its
 * MaterialMenuItem under Qt::UserRole, where the delegate and getMaterialDescriptors find it.
 */
#include <Libraries/Materials/DropHandling/MaterialMenu.h>

#include <Libraries/Materials/DropHandling/MaterialMenuItemDelegate.h>
#include <Libraries/View/Helpers/WindowHelpers.h>

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QListWidget>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Libraries::Materials::DropHandling {

namespace {

constexpr int menuMinimumWidth = 180;
constexpr int menuMaximumWidth = 500;
constexpr int screenEdgeGap = 10;

QRect mainScreenGeometry()
{
    QScreen* screen = View::Helpers::getScreen(View::Helpers::getMainWindow());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect();
}

} // namespace

MaterialMenu::MaterialMenu(QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , m_list(new QListWidget())
    , m_eventLoop(std::make_unique<QEventLoop>())
{
    registerMaterialMenuItemMetaType();
    setProperty("style", QStringLiteral("dropMaterialMenu"));
    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setItemDelegate(new MaterialMenuItemDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setViewMode(QListView::ListMode);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Installing the layout makes this widget the parent of m_list, which was created without one.
    setLayout(layout);
}

MaterialMenu::~MaterialMenu()
{
    m_eventLoop->exit(0);
    hide();
}

void MaterialMenu::addItem(
    MaterialMenuItem::Kind kind, const Descriptor::MaterialDescriptorPtr& descriptor)
{
    auto* item = new QListWidgetItem();
    item->setData(
        Qt::UserRole, QVariant::fromValue(std::make_shared<MaterialMenuItem>(kind, descriptor)));
    // Without flags a separator cannot be selected, so clicking it does not end exec.
    if (kind == MaterialMenuItem::Separator)
        item->setFlags(Qt::NoItemFlags);
    m_list->addItem(item);
}

// For 300x900 content on a 1920x1080 screen at (0, 0) with the cursor at (1800, 100), the width
// stays 300 and the height is cut to 540 - 10 = 530. 1800 + 300 passes the right limit of 1919 -
// 10, so the menu opens to the left with x = 1501, while y is 99. The cursor ends up just inside
// the frame.
QRect MaterialMenu::placeMenu(const QSize& content, const QRect& screen, const QPoint& cursor)
{
    // The minimum is applied last and so wins over the screen limit.
    const int width = std::max(
        std::min(content.width(), std::min(screen.width() / 2 - screenEdgeGap, menuMaximumWidth)),
        menuMinimumWidth);
    const int height = std::min(content.height(), screen.height() / 2 - screenEdgeGap);
    const int x = cursor.x() + width < screen.right() - screenEdgeGap ? cursor.x() - 1
                                                                      : cursor.x() + 1 - width;
    const int y = cursor.y() + height < screen.bottom() - screenEdgeGap ? cursor.y() - 1
                                                                        : cursor.y() + 1 - height;
    return QRect(x, y, width, height);
}

MaterialMenuItemPtr MaterialMenu::exec()
{
    int contentHeight = 0;
    for (int row = 0; row < m_list->count(); ++row)
        contentHeight += m_list->sizeHintForRow(row);
    const QRect frame = placeMenu(
        QSize(m_list->sizeHintForColumn(0), contentHeight), mainScreenGeometry(), QCursor::pos());
    setFixedSize(frame.size());
    move(frame.topLeft());
    show();
    const auto connection
        = connect(m_list, &QListWidget::itemSelectionChanged, m_eventLoop.get(), &QEventLoop::quit);
    m_eventLoop->exec();
    disconnect(connection);

    // No row is selected if the popup was closed, which leaves the result null; Cancel comes back
    // as an ordinary item for the caller to interpret.
    MaterialMenuItemPtr chosen;
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    if (selected.size() == 1)
        chosen = selected.front()->data(Qt::UserRole).value<MaterialMenuItemPtr>();
    hide();
    return chosen;
}

std::vector<Descriptor::MaterialDescriptorPtr> MaterialMenu::getMaterialDescriptors() const
{
    std::vector<Descriptor::MaterialDescriptorPtr> descriptors;
    for (int row = 0; row < m_list->count(); ++row) {
        const auto item = m_list->item(row)->data(Qt::UserRole).value<MaterialMenuItemPtr>();
        if (item && item->descriptor)
            descriptors.push_back(item->descriptor);
    }
    return descriptors;
}

void MaterialMenu::closeEvent(QCloseEvent* event)
{
    // Ends a running exec when the popup closes without a selection.
    m_eventLoop->exit(0);
    QWidget::closeEvent(event);
}

} // namespace Libraries::Materials::DropHandling
