/*
 * Tests the property panel's tree view in a shown window: texts, size hints, fonts and expansion
 * when it is read-only, and the editors when it is editable. The fixture owns a property tree and
 * the view on it; show() builds the view first and then gives the tree its definitions and
 * document. The tests address cells through general() and inGeneral(), and reach the entry behind
 * a cell by its index's internal pointer. The last test does without show() and feeds the same
 * tree from a definition file on disk and the document of a material file.
 */
#include "DefinitionFiles.h"
#include "PropertyPanelFixture.h"

#include "../../View/tests/ViewTestTools.h"

#include <Libraries/Materials/Files/LumfMaterialHandler.h>
#include <Libraries/Materials/MetaData/DefinitionFolders.h>
#include <Libraries/Materials/PropertyTree/LumfPropertyTree.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyConverter.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyTreeItemDelegate.h>
#include <Libraries/Materials/PropertyTreeView/LumfPropertyTreeView.h>
#include <Libraries/View/Widgets/TreeViewEditorWidget.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QStyleFactory>
#include <QTest>

using namespace PropertyPanelFixture;
using namespace Libraries::Materials::PropertyTree;
using namespace Libraries::Materials::PropertyTreeView;

namespace {

/// Records the font of every item-view cell the delegate draws.
class FontRecordingStyle : public QProxyStyle {
public:
    FontRecordingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }
    // The base function is const, so the map it fills has to be mutable. The call is passed on in
    // every case, so the cells still get painted.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget) const override
    {
        // Fonts are keyed by the cell's text: of two cells with the same text, the one drawn last
        // is kept.
        if (element == CE_ItemViewItem)
            if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option))
                fonts[item->text] = item->font;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    mutable std::map<QString, QFont> fonts;
};

class PropertyPanelTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Size hints and the reference image depend on style and font, so both are fixed for the
        // whole suite instead of being taken from the desktop.
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }

    void show(bool editable)
    {
        // The view is attached while the tree is still empty; definitions and document follow, so
        // the tests also cover the view taking up later changes of the tree.
        m_view = std::make_unique<LumfPropertyTreeView>(&m_tree, editable);
        m_tree.setMetaDataDefinitions(panelDefinitions());
        m_tree.setDocument(panelDocument());
        m_view->resize(420, 360);
        m_view->show();
        // Painting and keyboard focus need a window that is really on screen, hence the wait
        // before the view is made the active window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        QApplication::setActiveWindow(m_view.get());
    }

    QModelIndex general() const { return m_view->model()->index(0, 0); }
    // Column 0 is the label and column 1 the value; rows count within the first top-level group.
    QModelIndex inGeneral(int row, int column) const
    {
        return m_view->model()->index(row, column, general());
    }

    // Declared before the view, which is given its address, so the view is destroyed first.
    LumfPropertyTree m_tree;
    std::unique_ptr<LumfPropertyTreeView> m_view;
};

} // namespace

TEST_F(PropertyPanelTest, ReadOnlyPanelAsTheMaterialsViewShowsIt)
{
    show(false);
    QAbstractItemModel* model = m_view->model();
    EXPECT_TRUE(m_view->isExpanded(general()));
    // The name is checked first, so that a shifted row shows up as such and not as a wrong
    // expansion state. The outer group starts open, the nested one closed.
    const QModelIndex details = inGeneral(5, 0);
    ASSERT_EQ(static_cast<LumfPropertyEntry*>(details.internalPointer())->getName(), L"Details");
    EXPECT_FALSE(m_view->isExpanded(details));

    QStyleOptionViewItem option;
    option.initFrom(m_view.get());
    // Top-level row 1 stays in the model but gets an empty size hint, so it takes up no room; row
    // 2 below is still addressed by its model row.
    EXPECT_EQ(m_view->itemDelegate()->sizeHint(option, model->index(1, 0)), QSize(0, 0));
    const QSize valueHint = m_view->itemDelegate()->sizeHint(option, inGeneral(0, 1));
    EXPECT_GE(valueHint.width(), 200);
    EXPECT_LE(valueHint.width(), 1000);

    auto* delegate = m_view->getDelegate();
    EXPECT_EQ(delegate->indexText(option, inGeneral(0, 0)), QStringLiteral("Name:"));
    EXPECT_EQ(delegate->indexText(option, inGeneral(1, 1)), QStringLiteral("Orvane"));
    // The expected text joins a label, two spaces, the number with two decimals and its unit in
    // one cell.
    EXPECT_EQ(delegate->indexText(option, inGeneral(4, 1)), QStringLiteral("Width  12.50 mm"));
    EXPECT_EQ(delegate->indexText(option, model->index(2, 0)), QStringLiteral("Top:"));
    EXPECT_EQ(delegate->indexText(option, model->index(2, 1)), QStringLiteral("0.25"));
    // Group rows are 6 pixels higher than a plain delegate makes them.
    EXPECT_EQ(delegate->sizeHint(option, general()).height(),
        QStyledItemDelegate().sizeHint(option, general()).height() + 6);
    const QFontMetrics metrics(option.font);
    // The label's width is the plain delegate's width plus the text's advance in the option's font
    // plus 20 pixels.
    EXPECT_EQ(delegate->sizeHint(option, inGeneral(0, 0)).width(),
        QStyledItemDelegate().sizeHint(option, inGeneral(0, 0)).width()
            + metrics.horizontalAdvance(QStringLiteral("Name:")) + 20);

    // A widget does not take ownership of its style, so the test deletes it, after
    // setStyle(nullptr) has put the view back on the application's style.
    auto* style = new FontRecordingStyle;
    m_view->setStyle(style);
    // grab() paints the view at once, which fills the font map. at() throws for a text that was
    // not drawn, so a missing cell also fails the test.
    m_view->grab();
    EXPECT_TRUE(style->fonts.at(QStringLiteral("General")).bold());
    EXPECT_FALSE(style->fonts.at(QStringLiteral("Name:")).bold());
    EXPECT_FALSE(style->fonts.at(QStringLiteral("Name:")).italic());
    EXPECT_TRUE(style->fonts.at(QStringLiteral("Vendor:")).italic());
    m_view->setStyle(nullptr);
    delete style;

    // Compared only after the recording style is gone, so the picture shows the application's
    // style.
    const QString difference = ViewTestTools::compareWithReference(m_view.get(), "PropertyPanel");
    EXPECT_TRUE(difference.isEmpty()) << difference.toStdString();

    m_tree.setDocument(nullptr);
    EXPECT_EQ(model->rowCount(), 0);
}

TEST_F(PropertyPanelTest, BooleanClickCommitsOnceAndKeepsTheEditorOpen)
{
    show(true);
    const QModelIndex coated = inGeneral(2, 1);
    int setDataCalls = 0;
    // The counter goes up with the model's layoutChanged signal, which stands for a commit here;
    // setData itself is not observed.
    QObject::connect(m_view->model(), &QAbstractItemModel::layoutChanged, [&] { ++setDataCalls; });
    m_view->edit(coated);
    QApplication::processEvents();
    auto* editor = qobject_cast<Libraries::View::Widgets::TreeViewEditorWidget*>(
        m_view->indexWidget(coated));
    ASSERT_NE(editor, nullptr);
    // The editor's grid has the button for false in row 0, column 1.
    auto* falseButton = qobject_cast<QRadioButton*>(
        qobject_cast<QGridLayout*>(editor->layout())->itemAtPosition(0, 1)->widget());
    QTest::mouseClick(falseButton, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(setDataCalls, 1);
    // The same widget must still sit on the index: a commit neither closes the editor nor replaces
    // it.
    EXPECT_EQ(m_view->indexWidget(coated), editor);
    // The clicked value is looked up as the item's pending value.
    auto* item = static_cast<LumfPropertyItem*>(coated.internalPointer());
    EXPECT_EQ(std::get<bool>(*item->getPendingValue()), false);
}

TEST_F(PropertyPanelTest, StandAloneEnumerationEditorOpensItsPopup)
{
    show(true);
    auto* item = static_cast<LumfPropertyItem*>(inGeneral(3, 1).internalPointer());
    LumfPropertyConverter* converter = getConverter(item);
    QWidget holder;
    // Made without a parent and then put into a plain widget, so no TreeViewEditorWidget surrounds
    // it. In that case setEditorData() selects the current value and also opens the list.
    auto* comboBox = qobject_cast<QComboBox*>(converter->createEditor(item, nullptr, nullptr));
    comboBox->setParent(&holder);
    holder.show();
    converter->setEditorData(comboBox, item);
    EXPECT_EQ(comboBox->currentIndex(), 1);
    EXPECT_TRUE(comboBox->view()->isVisible());
    comboBox->hidePopup();

    // The same converter and item, but inside a composite editor: the value is selected as before
    // and the list stays closed. Adding the box to the installed layout makes the composite its
    // parent.
    Libraries::View::Widgets::TreeViewEditorWidget composite;
    auto* inner = qobject_cast<QComboBox*>(converter->createEditor(item, nullptr, nullptr));
    auto* layout = new QGridLayout(&composite);
    layout->addWidget(inner, 0, 1);
    composite.show();
    converter->setEditorData(inner, item);
    EXPECT_EQ(inner->currentIndex(), 1);
    EXPECT_FALSE(inner->view()->isVisible());
}

/// A material file's document as the material handler's descriptor holds
/// it, shown through the loaded definitions (the file stores the approval
/// as an integer).
TEST_F(PropertyPanelTest, FixtureMaterialDocumentIsShown)
{
    MIRAVEL::utils::test::ScratchFolder dataRoot;
    // The data root has to point to the scratch folder before the definitions are loaded by
    // getInstance() below.
    qApp->setProperty("DataRootPath", QString::fromStdString(dataRoot.path().string()));
    const auto folder = dataRoot.path() / "Data" / "Lumf" / "Definitions";
    std::filesystem::create_directories(folder);
    definition_files::write(folder / "Approval.xml",
        definition_files::document(R"(<Properties>
  <Group ID="G" DisplayName="Approval">
    <Property ID="Ok" DisplayName="Approved" DataType="Integer" LumfNode="Approval"
      LumfProperty="Approved"/>
  </Group>
</Properties>)",
            R"(ID="Approval" DisplayName="D" LumfNode="Approval")"));
    // Drops definitions loaded earlier, so that the next getInstance() reads the file just
    // written.
    resetLoadedDefinitionsForTesting();

    Libraries::Materials::Files::LumfMaterialHandler handler(
        std::filesystem::path(MATERIALS_HANDLER_FIXTURES) / "order.lumf", true, true);
    const auto descriptor
        = std::dynamic_pointer_cast<Libraries::Materials::Descriptor::SingleMaterialDescriptor>(
            handler.createMaterialDescriptor("a"));
    ASSERT_TRUE(descriptor && descriptor->getDocument());
    const auto sets = LumfMetaDataDefinitions::getInstance();
    ASSERT_EQ(sets->size(), 1u);

    // Same order as in show(), but the window is never shown: model and delegate answer without
    // it.
    m_view = std::make_unique<LumfPropertyTreeView>(&m_tree, false);
    m_tree.setMetaDataDefinitions((*sets)[0]);
    m_tree.setDocument(descriptor->getDocument());
    ASSERT_EQ(m_view->model()->rowCount(), 1);
    EXPECT_TRUE(m_view->isExpanded(general()));
    QStyleOptionViewItem option;
    option.initFrom(m_view.get());
    EXPECT_EQ(
        m_view->getDelegate()->indexText(option, inGeneral(0, 0)), QStringLiteral("Approved:"));
    // The definition declares an integer, so the approval appears as the number and not as a word
    // for true.
    EXPECT_EQ(m_view->getDelegate()->indexText(option, inGeneral(0, 1)), QStringLiteral("1"));
    // Keeps this test's definitions from reaching later tests in the same process.
    resetLoadedDefinitionsForTesting();
}
