/*
 * Checks the picture that is drawn for dragged list items. A list of 40 rows is shown in a small
 * view, two visible rows and one scrolled out of sight are rendered, and the picture is compared
 * with the view's own rectangles and highlight colour.
 */
#include <Libraries/View/Helpers/ItemPixmaps.h>

#include <gtest/gtest.h>

#include <QListView>
#include <QStandardItemModel>
#include <QTest>

using Libraries::View::Helpers::renderItemsToPixmap;

namespace {

/// Exposes the view's item option, as the views that drag do.
class OptionListView final : public QListView {
public:
    // viewOptions() is protected in QListView, so only a derived class can pass it on.
    QStyleOptionViewItem itemOption() const { return viewOptions(); }
};

} // namespace

TEST(ItemPixmaps, OnlyVisibleItemsArePaintedSelectedAndHalfTransparent)
{
    QStandardItemModel model;
    for (int i = 0; i < 40; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("item %1").arg(i)));
    OptionListView view;
    view.setModel(&model);
    view.resize(200, 120);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const QModelIndexList dragged { model.index(1, 0), model.index(2, 0), model.index(39, 0) };
    // Makes sure that row 39 really is out of sight. Otherwise the next checks would prove
    // nothing.
    ASSERT_FALSE(view.visualRect(dragged[2]).intersects(view.viewport()->rect()));
    QRect rect;
    const QImage picture = renderItemsToPixmap(&view, dragged, view.itemOption(), &rect).toImage();
    // The rectangle covers rows 1 and 2 only.
    EXPECT_EQ(rect, view.visualRect(dragged[0]) | view.visualRect(dragged[1]));
    ASSERT_EQ(picture.size(), rect.size());

    // Drawn as selected: the highlight fills the rows at half opacity.
    const QColor middle = picture.pixelColor(rect.width() - 3, rect.height() / 2);
    // Half of 255 is 127.5, and the tolerance takes up rounding.
    EXPECT_NEAR(middle.alpha(), 128, 2);
    const QColor highlight = view.palette().color(QPalette::Highlight);
    EXPECT_NEAR(middle.red(), highlight.red(), 3);
    EXPECT_NEAR(middle.blue(), highlight.blue(), 3);

    // With no visible item both the pixmap and the rectangle are null.
    QRect none;
    EXPECT_TRUE(renderItemsToPixmap(&view, { dragged[2] }, view.itemOption(), &none).isNull());
    EXPECT_TRUE(none.isNull());
}
