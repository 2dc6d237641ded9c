/*
 * Checks the free helpers of the view library: conversions between Qt strings, std strings and
 * paths, the stored language setting, grid layout builders and utilities, window geometry, and
 * opening files on the desktop. The layout and window tests build real widgets on the stack and
 * compare what Qt reports afterwards, so they need a running QApplication and a screen. The
 * desktop tests put UrlRecorder in the place of the "file" handler and read the address that
 * arrives there. Settings and URL handlers are shared by the whole process, so what one test
 * leaves in them is visible to the next. The moc include at the end belongs to UrlRecorder, whose
 * Q_OBJECT stands in this source.
 */
#include <Libraries/View/Application/LanguageSetting.h>
#include <Libraries/View/Helpers/DesktopHelper.h>
#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Helpers/GridUtilities.h>
#include <Libraries/View/Helpers/LocalFileUrls.h>
#include <Libraries/View/Helpers/TextConversions.h>
#include <Libraries/View/Helpers/WindowHelpers.h>
#include <Libraries/View/Widgets/DoubleSlider.h>
#include <Libraries/View/Widgets/ElideLabel.h>
#include <Libraries/View/Widgets/ElideTextField.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/IntegerSlider.h>
#include <Libraries/View/Widgets/LogarithmicSlider.h>
#include <Libraries/View/Widgets/RoundedDoubleSpinBox.h>

#include <boost/filesystem/path.hpp>

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QLocale>
#include <QMainWindow>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QUrl>

#include <filesystem>

using namespace Libraries::View;
using namespace Libraries::View::Helpers;

namespace {

TEST(TextConversionsTest, PathsKeepNativeSeparatorsAndStringsTheirLength)
{
    EXPECT_EQ(toPath(QStringLiteral("a/b")).string(), "a/b");
    EXPECT_EQ(toPath(QStringLiteral("d/\u00e9t\u00e9.lumf")).string(), "d/\xc3\xa9t\xc3\xa9.lumf");
    EXPECT_EQ(toQString(std::filesystem::path("a/b")), QStringLiteral("a/b"));
    EXPECT_EQ(toQString(boost::filesystem::path("/d/a.lumf")), QStringLiteral("/d/a.lumf"));
    // The explicit length keeps the zero byte. Built from the literal alone, the string would end
    // after "ab".
    const std::string withZero("ab\0cd", 5);
    EXPECT_EQ(toQString(withZero).size(), 5);
    // The two directions differ: toQString() keeps all 5 characters, while toUtf8String() ends at
    // the first zero and returns 2 of them.
    EXPECT_EQ(toUtf8String(QString::fromUtf8("ab\0cd", 5)), "ab");
    EXPECT_EQ(toUtf8String(QStringLiteral("\u00e9")), "\xc3\xa9");
}

// The first read in the process decides the answer for good, so this test holds only if nothing
// has read the language before it.
TEST(LanguageSettingTest, ReadsOnceAndKeepsTheFirstAnswer)
{
    // Without a stored value the answer falls back to the name of the system locale.
    QSettings().remove(QStringLiteral("Language"));
    EXPECT_EQ(
        QString::fromStdWString(Application::readLanguageSetting()), QLocale::system().name());
    Application::writeLanguageSetting(L"de_DE");
    // The new value does reach the settings, so the unchanged answer below comes from the
    // remembered first read and not from a lost write.
    EXPECT_EQ(QSettings().value(QStringLiteral("Language")).toString(), QStringLiteral("de_DE"));
    EXPECT_EQ(
        QString::fromStdWString(Application::readLanguageSetting()), QLocale::system().name());
}

TEST(GridBuildersTest, EachBuilderStylesAndPlacesItsWidget)
{
    QWidget page;
    auto* grid = new QGridLayout(&page);

    QLabel* label = addLabel(QStringLiteral("Exposure"), grid, 0, 0);
    EXPECT_EQ(label->property("style").toString(), QStringLiteral("textLabel"));
    // The overload without an alignment sets the text right-aligned, and the margin of 6 pixels on
    // its right keeps it off the widget in the next column.
    EXPECT_EQ(label->alignment(), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(label->contentsMargins(), QMargins(0, 0, 6, 0));
    EXPECT_TRUE(label->styleSheet().isEmpty());
    // The builder gets no parent. The label ends up under the page because the grid is the layout
    // of that page.
    EXPECT_EQ(label->parentWidget(), &page);

    // The last argument asks for bold text, which is done by a style sheet on the label itself.
    // The label above, built without it, has an empty one.
    QLabel* caption = addLabel(
        QStringLiteral("Language"), Qt::AlignLeft | Qt::AlignVCenter, grid, 1, 0, 2, true);
    EXPECT_EQ(caption->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(caption->styleSheet(), QStringLiteral("font: bold;"));

    Widgets::ElideLabel* elided = addElideLabel(QStringLiteral("Name"), grid, 2, 0, 1, true);
    EXPECT_EQ(elided->property("style").toString(), QStringLiteral("textLabel"));
    EXPECT_EQ(elided->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(elided->styleSheet(), QStringLiteral("font: bold;"));

    Widgets::ElideTextField* field = addElideTextField(QStringLiteral("/d"), grid, 3, 0, 3);
    EXPECT_EQ(field->property("style").toString(), QStringLiteral("readOnlyLineEdit"));
    EXPECT_EQ(field->text(), QStringLiteral("/d"));

    EXPECT_EQ(addCheckBox(QStringLiteral("Grid"), grid, 4, 0)->text(), QStringLiteral("Grid"));
    EXPECT_EQ(
        addRadioButton(QStringLiteral("Sphere"), grid, 4, 1)->text(), QStringLiteral("Sphere"));
    EXPECT_NE(addLineEdit(grid, 4, 2), nullptr);
    EXPECT_EQ(addPushButton(QStringLiteral("Load"), grid, 5, 0)->text(), QStringLiteral("Load"));

    Widgets::DoubleSlider* slider = addDoubleSlider(0.0, 2.0, 0.01, 0.1, 1.0, grid, 6, 1);
    EXPECT_EQ(slider->orientation(), Qt::Horizontal);
    addSliderSpinBox(slider, 2, QStringLiteral(" EV"), grid, 6, 2);
    // The spin box is fetched from its cell, which also proves that it was placed in row 6, column
    // 2.
    auto* spinBox = qobject_cast<QDoubleSpinBox*>(grid->itemAtPosition(6, 2)->widget());
    ASSERT_NE(spinBox, nullptr);
    // The class is checked through C++ type information, so this works whether or not the class
    // has a meta-object of its own.
    EXPECT_NE(dynamic_cast<Widgets::RoundedDoubleSpinBox*>(spinBox), nullptr);
    // The box starts with the slider's value: 1.0 with 2 decimals and the suffix reads "1.00 EV".
    EXPECT_EQ(spinBox->text(), QStringLiteral("1.00 EV"));

    Widgets::LogarithmicSlider* scale
        = addLogarithmicSlider(0.1, 1000.0, 1.0, 1.2, 1.0, grid, 7, 1);
    EXPECT_EQ(scale->orientation(), Qt::Horizontal);
    Widgets::IntegerSlider* count
        = Widgets::IntegerSlider::addToGrid(1, 16, 1, 4, 4, grid, 8, 1, 2);
    EXPECT_EQ(count->orientation(), Qt::Horizontal);

    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(field), &row, &column, &rowSpan, &columnSpan);
    // The single span argument counts columns. The field asked for 3 and covers one row and three
    // columns.
    EXPECT_EQ(std::make_tuple(row, column, rowSpan, columnSpan), std::make_tuple(3, 0, 1, 3));
    grid->getItemPosition(grid->indexOf(count), &row, &column, &rowSpan, &columnSpan);
    EXPECT_EQ(std::make_tuple(row, column, rowSpan, columnSpan), std::make_tuple(8, 1, 1, 2));
    // The layout item has no alignment, so the label fills its cell. Only the text inside it is
    // aligned.
    EXPECT_EQ(grid->itemAt(grid->indexOf(label))->alignment(), Qt::Alignment());
}

// A spanning widget says nothing about the width of one column, so it is left out even when it
// starts in that column.
TEST(GridUtilitiesTest, ColumnWidthCountsOneColumnWidgetsOnly)
{
    QWidget page;
    auto* grid = new QGridLayout(&page);
    EXPECT_EQ(getColumnWidth(grid, 0), 0);
    auto* wide = new QLabel(QStringLiteral("a very long label that spans two columns"));
    grid->addWidget(wide, 0, 0, 1, 2);
    EXPECT_EQ(getColumnWidth(grid, 0), 0);
    auto* narrow = new QLabel(QStringLiteral("Name"));
    grid->addWidget(narrow, 1, 0);
    // The width comes from the size hint, so it is known although the page was never shown.
    EXPECT_EQ(getColumnWidth(grid, 0), narrow->minimumSizeHint().width());

    EXPECT_EQ(getGridRow(grid, narrow), 1);
    QLabel stranger;
    // A widget outside the grid gives 0, the same answer as a widget in row 0. Callers cannot tell
    // the two apart.
    EXPECT_EQ(getGridRow(grid, &stranger), 0);

    blockGridSignals(grid, true);
    // Blocking reaches widgets of any span, unlike the width measurement above.
    EXPECT_TRUE(wide->signalsBlocked() && narrow->signalsBlocked());
    blockGridSignals(grid, false);
    EXPECT_FALSE(wide->signalsBlocked() || narrow->signalsBlocked());
}

TEST(GridUtilitiesTest, ShiftingMovesWidgetsAndColumnSettings)
{
    QWidget page;
    auto* grid = new QGridLayout(&page);
    auto* first = new QLabel(QStringLiteral("first"));
    auto* second = new QLabel(QStringLiteral("second"));
    grid->addWidget(first, 0, 0);
    // The alignment belongs to the layout item and not to the widget, so a shift that only added
    // the widget again would lose it.
    grid->addWidget(second, 0, 1, 1, 1, Qt::AlignRight);
    grid->setColumnMinimumWidth(1, 40);
    grid->setColumnStretch(1, 3);

    // In row 0, what stands from column 1 onwards moves by 2 columns: "second" goes from column 1
    // to 3, while "first" in column 0 stays.
    shiftGridColumns(grid, 0, 1, 2);
    EXPECT_EQ(grid->itemAtPosition(0, 0)->widget(), first);
    EXPECT_EQ(grid->itemAtPosition(0, 1), nullptr);
    ASSERT_NE(grid->itemAtPosition(0, 3), nullptr);
    EXPECT_EQ(grid->itemAtPosition(0, 3)->widget(), second);
    EXPECT_EQ(grid->itemAtPosition(0, 3)->alignment(), Qt::AlignRight);
    EXPECT_EQ(grid->columnMinimumWidth(3), 40);
    EXPECT_EQ(grid->columnStretch(3), 3);
    // The old column is reset to 0. Otherwise it would keep an empty gap of 40 pixels.
    EXPECT_EQ(grid->columnMinimumWidth(1), 0);
    EXPECT_EQ(grid->columnStretch(1), 0);

    // A row without widgets still moves the column settings.
    QWidget empty;
    auto* settingsOnly = new QGridLayout(&empty);
    settingsOnly->addWidget(new QLabel(QStringLiteral("other row")), 1, 1);
    settingsOnly->setColumnMinimumWidth(1, 25);
    shiftGridColumns(settingsOnly, 0, 1, 1);
    EXPECT_EQ(settingsOnly->columnMinimumWidth(2), 25);
    EXPECT_EQ(settingsOnly->columnMinimumWidth(1), 0);
}

TEST(WindowHelpersTest, ParentsWindowsAndScreens)
{
    // The three lookups accept null and answer with null.
    EXPECT_EQ(getTopLevelParent(nullptr), nullptr);
    EXPECT_EQ(getWindowHandle(nullptr), nullptr);
    EXPECT_EQ(getScreen(nullptr), nullptr);
    QWidget top;
    auto* middle = new QWidget(&top);
    auto* inner = new QWidget(middle);
    EXPECT_EQ(getTopLevelParent(inner), &top);

    // Holds only while no other QMainWindow is alive in the process. The window below is found
    // although it is never shown.
    EXPECT_EQ(getMainWindow(), nullptr);
    QMainWindow window;
    EXPECT_EQ(getMainWindow(), &window);
    // Nothing is compared here: the call just has to return for a window that is not shown.
    alertMainWindow(false);

    // Native windows exist only once a widget is shown. The inner widget has none of its own, so
    // its handle must come from an ancestor.
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    EXPECT_NE(getWindowHandle(inner), nullptr);
    EXPECT_EQ(getScreen(inner), QGuiApplication::primaryScreen());
}

TEST(WindowHelpersTest, CentredGeometryFitsTheAvailableArea)
{
    QWidget window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();

    // Larger than the test screen on purpose: the size is cut to the available area instead of
    // reaching past it.
    setCenteredGeometry(&window, QSize(5000, 4000));
    EXPECT_EQ(window.frameGeometry(), available);

    setCenteredGeometry(&window, QSize(400, 300));
    // The requested size includes the window frame, hence frameGeometry() and not geometry().
    EXPECT_EQ(window.frameGeometry().size(), QSize(400, 300));
    EXPECT_EQ(window.frameGeometry().center(), available.center());

    resizeToScreen(&window, 0.75, 0.85);
    // Fractions are cut off and not rounded: an available width of 1001 would give 750, from
    // 750.75.
    EXPECT_EQ(window.frameGeometry().size(),
        QSize(static_cast<int>(available.width() * 0.75),
            static_cast<int>(available.height() * 0.85)));
}

/// Stands in for the desktop: records the address it is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;

public slots:
    // Found by its name at run time, so it has to stay a slot that takes a QUrl.
    void open(const QUrl& url) { opened << url; }
};

TEST(DesktopHelperTest, HandsTheFileToTheDesktopAsALocalFile)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    // "#" and "%" are URL syntax in a text address, but plain characters of
    // a Linux file name.
    DesktopHelper::openFile(nullptr, boost::filesystem::path("/docs/guide #2 100%.pdf"));
    // Done before the assertions, because a failed ASSERT leaves the test at once and the handler
    // would then point to a destroyed recorder.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_TRUE(recorder.opened.front().isLocalFile());
    EXPECT_EQ(recorder.opened.front().toLocalFile(), QStringLiteral("/docs/guide #2 100%.pdf"));
}

// The byte E9 alone is no valid UTF-8. A detour through QString would replace it, and the address
// would name another file.
TEST(DesktopHelperTest, ANameThatIsNotUtf8ReachesTheDesktopWithItsOwnBytes)
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    // Beside it may lie "Caf\u00e9.pdf", which a text address would name.
    DesktopHelper::openFile(nullptr, boost::filesystem::path("/docs/Caf\xe9.pdf"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_TRUE(recorder.opened.front().isLocalFile());
    // One byte gives one escape, %E9. The UTF-8 spelling of the same letter would give %C3%A9.
    EXPECT_EQ(recorder.opened.front().toEncoded(), QByteArrayLiteral("file:///docs/Caf%E9.pdf"));
}

TEST(LocalFileUrlsTest, AddressesKeepTheBytesOfEveryName)
{
    // In order: a lone Latin-1 byte, a UTF-8 lead byte without its second byte, two bytes that
    // UTF-8 does not use, and valid UTF-8 with characters that have a meaning in URLs.
    const std::filesystem::path names[] = {
        "/d/Caf\xe9.obj",
        "/d/Caf\xc3.obj",
        "/d/\xff\xfe",
        "/d/Caf\xc3\xa9 #2 100%.obj",
    };
    for (const auto& name : names) {
        SCOPED_TRACE(name.native());
        const QUrl url = localFileUrl(name);
        EXPECT_TRUE(url.isLocalFile());
        // The way there and back must give the same bytes, so an address can be turned into a path
        // again without loss.
        EXPECT_EQ(localFilePath(url), name);
    }
    // As a file manager drops them: the name's bytes percent-encoded.
    EXPECT_EQ(localFilePath(QUrl(QStringLiteral("file:///d/Caf%E9.obj"))),
        std::filesystem::path("/d/Caf\xe9.obj"));
    // An address made from Qt text carries the UTF-8 bytes of its letters.
    EXPECT_EQ(localFilePath(QUrl::fromLocalFile(QStringLiteral("/d/Caf\u00e9 #1.obj"))),
        std::filesystem::path("/d/Caf\xc3\xa9 #1.obj"));
    // An address that is not a local file gives an empty path, which callers can test for.
    EXPECT_EQ(localFilePath(QUrl(QStringLiteral("https://example.invalid/a.obj"))),
        std::filesystem::path());
}

} // namespace

#include "HelpersTest.moc"
