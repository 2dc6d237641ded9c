/*
 * Gives thumbnail lists their common frame: a toolbar in row 0, a menu opened from the toolbar or
 * by a context click, load progress, an item count and a thumbnail size kept in QSettings. A
 * derived view adds its list widget and calls restoreThumbnailSize once its size signal is
 * connected. The destructor stores the size again under the same key.
 */
#include <Viewer/View/Lists/ThumbnailListView.h>

#include <Libraries/View/Widgets/ShrinkBox.h>
#include <Viewer/View/Lists/ListToolBar.h>

#include <QCoreApplication>
#include <QGridLayout>
#include <QPainter>
#include <QSettings>
#include <QStyleOption>
#include <QVariant>

namespace Vistrel::Viewer::View::Lists {

namespace {

constexpr int progressDelayMilliseconds = 1000;

} // namespace

ThumbnailListView::ThumbnailListView(ListToolBar* toolBar, QString thumbnailSizeKey)
    : m_gridLayout(new QGridLayout(this))
    , m_toolBar(toolBar)
    , m_thumbnailSizeKey(std::move(thumbnailSizeKey))
{
    setProperty("style", QStringLiteral("thumbnailListView"));
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setVerticalSpacing(0);
    m_gridLayout->addWidget(new Libraries::View::Widgets::ShrinkBox<ListToolBar>(
                                toolBar, QSizePolicy::Expanding, QSizePolicy::Minimum),
        0, 0);

    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& position) { showMenu(mapToGlobal(position), true); });
    connect(m_toolBar, &ListToolBar::menuButtonClicked, this, [this](const QRect& buttonRect) {
        // The rectangle is in toolbar coordinates. A 20 by 20 button at (0, 0) has its bottom left
        // at (0, 19), so the menu opens at (0, 22).
        showMenu(m_toolBar->mapToGlobal(buttonRect.bottomLeft() + QPoint(0, 3)), false);
    });
}

ThumbnailListView::~ThumbnailListView()
{
    QSettings().setValue(m_thumbnailSizeKey, m_toolBar->thumbnailSize());
}

void ThumbnailListView::setCount(int count, const char* none, const char* one, const char* many)
{
    if (count <= 0)
        m_toolBar->setInfoText(translate(none));
    else
        m_toolBar->setInfoText(translate(count == 1 ? one : many).arg(count));
}

void ThumbnailListView::onLoadStatusChanged(const Control::Data::LoadStatusPtr& status)
{
    using Control::Data::LoadStatus;
    if (status->state == LoadStatus::Started) {
        m_toolBar->startProgress(progressDelayMilliseconds);
        m_toolBar->setProgressText(translate("Loading..."));
        m_loading = true;
    } else if (status->state == LoadStatus::Finished) {
        m_toolBar->stopProgress();
        m_loading = false;
    }
    // Processing reports leave m_loading as it is, so the menu needs no update for them.
    if (status->state != LoadStatus::Processing)
        updateMenuActions();
}

void ThumbnailListView::restoreThumbnailSize()
{
    m_toolBar->setThumbnailSize(QSettings().value(m_thumbnailSizeKey, 0).toInt());
}

// A QWidget subclass does not paint a style sheet background by itself; drawing PE_Widget does
// that.
void ThumbnailListView::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

QString ThumbnailListView::translate(const char* text) const
{
    // metaObject() is virtual, so the context is the class of the actual object, and texts marked
    // in a derived view are looked up under that view's name.
    return QCoreApplication::translate(metaObject()->className(), text);
}

} // namespace Vistrel::Viewer::View::Lists
