/*
 * Checks what a drag of material descriptors becomes when dropped, and how the menu that settles
 * ambiguous drops is sized, sorted and answered. Each drop case installs a function that reports
 * the mouse buttons, builds drag data and calls canDrop or resolveDrop. resolveDrop does not
 * return while its menu is open, so a case that expects a menu calls answerMenu first; a timer
 * then finds the popup and acts on it. The placement and ordering cases call static functions and
 * need no drag.
 */
#include <Libraries/Materials/DropHandling/MaterialDropHandler.h>
#include <Libraries/Materials/DropHandling/MaterialMenu.h>
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Libraries::Materials::Descriptor;
using namespace Libraries::Materials::DropHandling;
using Libraries::Materials::MaterialLists::MaterialListEntry;
using Libraries::Materials::MaterialListViews::MaterialListMimeData;

namespace {

// The origin is the same for each descriptor made here, so tests must tell them apart by name or
// by pointer.
MaterialDescriptorPtr singleInSharedFile(const std::wstring& name)
{
    auto descriptor = std::make_shared<SingleMaterialDescriptor>();
    descriptor->setName(name);
    descriptor->setOrigin(std::make_shared<LumfFileMaterialOrigin>("/m/x.lumf", "m"));
    return descriptor;
}

std::shared_ptr<MultiLayeredMaterialDescriptor> multiLayered()
{
    auto multi = std::make_shared<MultiLayeredMaterialDescriptor>();
    multi->setName(L"stack");
    multi->setOrigin(std::make_shared<LumfMultiLayeredFileOrigin>("/m/s.lumf", "top"));
    auto layers = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    // Stored in the opposite of menu order, so that a row number in the menu and an index into the
    // layers cannot be mixed up unnoticed.
    for (const wchar_t* name : { L"varnish", L"Base" }) {
        auto layer = std::make_shared<LayeredPartialMaterialDescriptor>();
        layer->setName(name);
        layers->push_back(layer);
    }
    multi->setLayers(layers);
    return multi;
}

std::unique_ptr<MaterialListMimeData> carrying(const std::vector<MaterialDescriptorPtr>& dragged)
{
    auto data = std::make_unique<MaterialListMimeData>();
    // The payload is empty because the presence of the format is what counts. Without it the
    // handler refuses the data even when entries were added.
    data->setData(MaterialListMimeData::format(), QByteArray());
    int row = 0;
    for (const auto& descriptor : dragged)
        data->addEntry(std::make_shared<MaterialListEntry>(descriptor), row++);
    return data;
}

Qt::MouseButtons leftButton()
{
    return Qt::LeftButton;
}
Qt::MouseButtons rightButton()
{
    return Qt::RightButton;
}

/// Restores the mouse buttons after each test and answers the drop menu.
class MaterialDrop : public ::testing::Test {
protected:
    // The reader is set through a static call and outlives the handler, so one left in place would
    // decide the buttons for the next test.
    void TearDown() override { MaterialDropHandler::setButtonReader(nullptr); }

    /// Runs `answer` on the drop menu once it shows.
    static void answerMenu(std::function<void(MaterialMenu&)> answer)
    {
        // Allocated on the heap because it must survive this call: it fires later, from the event
        // loop that runs while the menu is open. Until the popup is visible, each tick returns and
        // the next one tries again.
        auto* timer = new QTimer();
        timer->setInterval(10);
        QObject::connect(timer, &QTimer::timeout, [timer, answer] {
            auto* menu = dynamic_cast<MaterialMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            // Stopped before answering, so that events handled during the answer cannot trigger it
            // twice. deleteLater is needed because the running lambda, with its copy of answer,
            // belongs to the timer's connection.
            timer->stop();
            timer->deleteLater();
            answer(*menu);
        });
        timer->start();
    }

    struct Entry {
        int kind;
        std::wstring name;
        bool operator==(const Entry&) const = default;
    };
    static std::vector<Entry> entries(const MaterialMenu& menu)
    {
        std::vector<Entry> found;
        QListWidget* list = menu.getListWidget();
        for (int row = 0; row < list->count(); ++row) {
            const auto item = list->item(row)->data(Qt::UserRole).value<MaterialMenuItemPtr>();
            found.push_back({ item->kind, item->descriptor ? item->descriptor->getName() : L"" });
        }
        return found;
    }
    static void click(MaterialMenu& menu, int row)
    {
        QListWidget* list = menu.getListWidget();
        // Item views receive mouse events through their viewport, and visualItemRect uses viewport
        // coordinates. This click is independent of the installed button reader.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
            list->visualItemRect(list->item(row)).center());
    }
};

} // namespace

TEST(MaterialMenuPlacement, SizeBoundsAndTheSideOfTheCursor)
{
    const QRect screen(0, 0, 1920, 1080);
    // The menu starts one pixel up and left of the cursor. 700 x 900 is cut to 500 x 530, and a
    // width of 120 is raised to 180. At y = 1000 a height of 200 would pass 1080, so the menu goes
    // above the cursor: 1000 - 200 + 1 = 801.
    const struct {
        QSize content;
        QPoint cursor;
        QRect expected;
    } cases[] = {
        { { 700, 900 }, { 100, 100 }, { 99, 99, 500, 530 } },
        { { 120, 50 }, { 100, 100 }, { 99, 99, 180, 50 } },
        // Within 10 pixels of the right edge: left of the cursor, ending on it.
        { { 300, 50 }, { 1820, 100 }, { 1521, 99, 300, 50 } },
        { { 300, 200 }, { 100, 1000 }, { 99, 801, 300, 200 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaterialMenu::placeMenu(c.content, screen, c.cursor), c.expected)
            << c.content.width() << "x" << c.content.height();
    // QRect::right() is left + width - 1, here 1521 + 300 - 1 = 1820.
    EXPECT_EQ(MaterialMenu::placeMenu({ 300, 50 }, screen, { 1820, 100 }).right(), 1820);
}

TEST(MaterialMenuOrder, RankThenNamesIgnoringCase)
{
    auto folder = std::make_shared<FileSystemFolderDescriptor>();
    // By name zz would come after a, so the last checks pass only if rank is compared first:
    // folder, then combined, then single.
    folder->setName(L"zz");
    auto combined = std::make_shared<LayeredCombinedMaterialDescriptor>();
    combined->setName(L"zz");
    const auto less = &MaterialDropHandler::isMenuOrderLess;
    EXPECT_TRUE(less(singleInSharedFile(L"abc"), singleInSharedFile(L"ABD")));
    EXPECT_FALSE(less(singleInSharedFile(L"ABD"), singleInSharedFile(L"abc")));
    EXPECT_TRUE(less(singleInSharedFile(L"Ab"), singleInSharedFile(L"abc")));
    EXPECT_FALSE(less(singleInSharedFile(L"abc"), singleInSharedFile(L"Ab")));
    EXPECT_TRUE(less(folder, singleInSharedFile(L"a")));
    EXPECT_TRUE(less(combined, singleInSharedFile(L"a")));
    EXPECT_TRUE(less(folder, combined));
}

TEST_F(MaterialDrop, TwoMaterialsNeedTheRightButtonAndItsMenu)
{
    MaterialDropHandler handler(nullptr);
    const auto dragged = carrying({ singleInSharedFile(L"b"), singleInSharedFile(L"a") });
    MaterialDropHandler::setButtonReader(&leftButton);
    EXPECT_FALSE(handler.canDrop(dragged.get()));
    EXPECT_EQ(handler.resolveDrop(dragged.get()), nullptr);

    MaterialDropHandler::setButtonReader(&rightButton);
    EXPECT_TRUE(handler.canDrop(dragged.get()));
    std::vector<Entry> shown;
    // Rows are sorted, so row 1 is b although b was dragged first. The separator click must leave
    // the menu open, or the second click would have nothing to hit.
    answerMenu([&](MaterialMenu& menu) {
        shown = entries(menu);
        click(menu, 2); // the separator does nothing
        click(menu, 1);
    });
    const auto delivered = handler.resolveDrop(dragged.get());
    EXPECT_EQ(shown,
        (std::vector<Entry> { { MaterialMenuItem::Material, L"a" },
            { MaterialMenuItem::Material, L"b" }, { MaterialMenuItem::Separator, L"" },
            { MaterialMenuItem::Cancel, L"" } }));
    ASSERT_TRUE(delivered);
    ASSERT_EQ(delivered->size(), 1u);
    EXPECT_EQ(delivered->front(), dragged->getEntries()[0]->getDescriptor()) << "the one named b";
}

TEST_F(MaterialDrop, AllIsOfferedWhereSeveralMayDropAndClosingGivesNothing)
{
    MaterialDropHandler handler(nullptr);
    handler.allowMultiple = true;
    const auto dragged = carrying({ singleInSharedFile(L"b"), singleInSharedFile(L"a") });
    MaterialDropHandler::setButtonReader(&rightButton);
    // Where several may drop, row 0 stands for all of them, and the result comes in menu order,
    // not drag order.
    answerMenu([&](MaterialMenu& menu) { click(menu, 0); });
    const auto all = handler.resolveDrop(dragged.get());
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 2u);
    EXPECT_EQ((*all)[0]->getName(), L"a");
    EXPECT_EQ((*all)[1]->getName(), L"b");

    answerMenu([&](MaterialMenu& menu) { menu.close(); });
    EXPECT_EQ(handler.resolveDrop(dragged.get()), nullptr);
}

TEST_F(MaterialDrop, AMultiLayeredFileDropsItsCombinedMaterialOrAChosenLayer)
{
    MaterialDropHandler handler(nullptr);
    const auto multi = multiLayered();
    const auto dragged = carrying({ multi });
    MaterialDropHandler::setButtonReader(&leftButton);
    const auto combined = handler.resolveDrop(dragged.get());
    ASSERT_TRUE(combined);
    ASSERT_EQ(combined->size(), 1u);
    EXPECT_EQ(combined->front()->getTypeCode(), MaterialDescriptor::LayeredCombinedMaterial);
    // The first result is still held by combined, so a second object cannot reuse its address and
    // pass as the same one.
    EXPECT_NE(combined->front(), handler.resolveDrop(dragged.get())->front()) << "new each time";

    MaterialDropHandler::setButtonReader(&rightButton);
    std::vector<Entry> shown;
    answerMenu([&](MaterialMenu& menu) {
        shown = entries(menu);
        click(menu, 1);
    });
    const auto layer = handler.resolveDrop(dragged.get());
    // By name alone the order would be Base, stack, varnish; the entry for the whole file comes
    // first regardless.
    EXPECT_EQ(shown,
        (std::vector<Entry> { { MaterialMenuItem::Material, L"stack" },
            { MaterialMenuItem::Material, L"Base" }, { MaterialMenuItem::Material, L"varnish" },
            { MaterialMenuItem::Separator, L"" }, { MaterialMenuItem::Cancel, L"" } }));
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->size(), 1u);
    EXPECT_EQ(layer->front(), (*multi->getLayers())[1]);

    multi->setLayers(nullptr);
    // No answer is queued for this call, so a menu that did open would stay waiting.
    EXPECT_EQ(handler.resolveDrop(dragged.get()), nullptr) << "no menu without layers";
}

TEST_F(MaterialDrop, RefusedKindsAndForeignData)
{
    MaterialDropHandler handler(nullptr);
    MaterialDropHandler::setButtonReader(&rightButton);
    MaterialListMimeData foreign;
    foreign.addEntry(std::make_shared<MaterialListEntry>(singleInSharedFile(L"a")), 0);
    EXPECT_FALSE(handler.canDrop(&foreign));
    EXPECT_EQ(handler.resolveDrop(&foreign), nullptr);
    EXPECT_FALSE(handler.canDrop(carrying({}).get()));
    // One unsupported entry makes the whole drag undroppable; the handler does not pick out the
    // acceptable rest.
    EXPECT_FALSE(handler.canDrop(carrying(
        { singleInSharedFile(L"a"), std::make_shared<UnsupportedMaterialDescriptor>("/x.bin") })
                                     .get()));
    auto slot = std::make_shared<MaterialSlotDescriptor>();
    EXPECT_FALSE(handler.canDrop(carrying({ slot }).get()));
    handler.allowSlots = true;
    EXPECT_TRUE(handler.canDrop(carrying({ slot }).get()));
    // allowSlots is still on, yet it admits slots alone: folders and catalogs remain refused, even
    // with the right button.
    EXPECT_FALSE(
        handler.canDrop(carrying({ std::make_shared<FileSystemFolderDescriptor>() }).get()));
    EXPECT_FALSE(
        handler.canDrop(carrying({ std::make_shared<MaterialCatalogDescriptor>() }).get()));
}
