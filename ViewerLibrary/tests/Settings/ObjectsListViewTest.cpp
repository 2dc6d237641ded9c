// The objects list of the settings panels over a real edit view-model
// holding two boxes, "Left" from an object file and "Right" from the scene
// file: its count and progress, the menu's actions with their questions
// and dialogs, file and material drops, and the kept thumbnail size.
#include "../ViewModel/SceneViewModelTestRig.h"
#include "ObjectsListViewTestTools.h"
#include "TwoBoxSceneTest.h"

#include <ViewerLibrary/View/Settings/ObjectsListToolBar.h>
#include <ViewerLibrary/View/Settings/ObjectsListView.h>
#include <ViewerLibrary/View/Settings/ObjectsPopupMenu.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/Data/SceneRequest.h>
#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/Descriptor/MaterialOrigin.h>
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListItemDelegate.h>
#include <Libraries/Scenes/ObjectListViews/SceneObjectListView.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>
#include <Libraries/View/Widgets/IntegerSlider.h>
#include <TestTools.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <climits>
#include <fstream>

using namespace ViewModelTesting;
using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Materials::MaterialListViews::MaterialListMimeData;
using Libraries::Scenes::Descriptor::SceneObjectDescriptor;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorList;
using Libraries::Scenes::ObjectLists::SceneObjectListEntry;
using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::SceneConfiguration;
using Libraries::ViewerLibrary::Control::Data::SceneRequest;
using Libraries::ViewerLibrary::Control::Data::SceneStatus;
using Libraries::ViewerLibrary::View::Settings::ObjectsListToolBar;
using Libraries::ViewerLibrary::View::Settings::ObjectsListView;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;
using ObjectsListTesting::answerNextModal;
using ObjectsListTesting::readMenu;

/// Takes the "file" URLs the desktop would open.
class FileUrlCatcher : public QObject {
    Q_OBJECT
public:
    // In the order in which they were opened, duplicates included, so a test can compare the whole
    // sequence.
    std::vector<QUrl> urls;
public slots:
    // QDesktopServices calls this by its name, given as a string, so it has to stay a slot named
    // "open" that takes a QUrl.
    void open(const QUrl& url) { urls.push_back(url); }
};

namespace {

// The settings group given to the view-models. The view's stored keys are read back below it, such
// as "ObjectsList/ObjectsDirectory".
const QString objectsListGroup = QStringLiteral("ObjectsList");

// Builds drop data like that of a file manager. The paths need not exist, since they are only
// turned into URLs.
std::unique_ptr<QMimeData> urlsOf(const QStringList& paths)
{
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.push_back(QUrl::fromLocalFile(path));
    data->setUrls(urls);
    return data;
}

// Drop data for one material. The format is registered with empty bytes so that the data announces
// its type, while the material itself travels as an entry object beside them.
std::unique_ptr<MaterialListMimeData> carrying(const MaterialDescriptorPtr& material)
{
    auto data = std::make_unique<MaterialListMimeData>();
    data->setData(MaterialListMimeData::format(), QByteArray());
    data->addEntry(
        std::make_shared<Libraries::Materials::MaterialLists::MaterialListEntry>(material), 0);
    return data;
}

// The request's paths as plain strings in their own order, so that one comparison covers names,
// count and order.
std::vector<std::string> filesOf(const SceneRequest& request)
{
    std::vector<std::string> files;
    for (const auto& file : *request.files)
        files.push_back(file->string());
    return files;
}

/// The message box's text, then its answer.
QString answerQuestion(QWidget* modal, QMessageBox::StandardButton answer)
{
    // A modal of another type is left unanswered and gives a marker text, which then fails the
    // caller's comparison with the expected question.
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (!box)
        return QStringLiteral("(no message box)");
    // The text is read before the click, because the click ends the box. A box with a window title
    // gives "(titled)" instead, so each comparison of a question also checks that the box has no
    // title.
    const QString text = box->windowTitle().isEmpty() ? box->text() : QStringLiteral("(titled)");
    box->button(answer)->click();
    return text;
}

// Puts a shown view on top of the two-box scene. The tests drive it through its menu's signals,
// its toolbar and its drop handlers, then check the view-model, the recorded requests or the
// stored settings.
class ObjectsListViewTest : public TwoBoxSceneTest {
protected:
    void SetUp() override
    {
        // The scene comes first because the view is constructed on the view-model that this call
        // prepares.
        loadTwoBoxes(objectsListGroup);
        m_view = std::make_unique<ObjectsListView>(m_viewModel.get());
        m_view->resize(500, 400);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void TearDown() override
    {
        // The view goes before the base class tears down, since it was built on a plain pointer to
        // the view-model and must not outlive it.
        m_view.reset();
        TwoBoxSceneTest::TearDown();
    }

    // Reads the selection from the view-model rather than from the list widget, so a check also
    // proves that the widget's selection got through.
    const std::vector<std::shared_ptr<SceneObjectListEntry>>& selected() const
    {
        return m_viewModel->getObjectList().getSelectedEntries();
    }
    QString countText() const { return m_view->toolBar()->objectCountText(); }
    // Emits a load status as if a load were running, without loading anything. Index and count
    // matter for Item states; the path stays empty.
    void loadStatus(int kind, int state, int index = 0, int count = 0)
    {
        auto status = std::make_shared<SceneStatus>(kind, state, boost::filesystem::path());
        status->index = index;
        status->count = count;
        emit m_viewModel->loadStatusChanged(status);
    }

    std::unique_ptr<ObjectsListView> m_view;
};

TEST_F(ObjectsListViewTest, RemovalsAskFirstAndTheCountFollows)
{
    EXPECT_EQ(countText(), QStringLiteral("2 objects"));
    QString question;
    QWidget* questionParent = nullptr;

    select({ 0, 1 });
    // The answer has to be arranged before the signal is emitted: the question is modal, so the
    // emit returns only once the box has been closed.
    answerNextModal([&](QWidget* modal) {
        questionParent = modal->parentWidget();
        question = answerQuestion(modal, QMessageBox::No);
    });
    emit m_view->popupMenu()->removeActionTriggered();
    EXPECT_EQ(question, QStringLiteral("Are you sure you want to remove these 2 objects?"));
    EXPECT_EQ(questionParent, m_view->window());
    EXPECT_EQ(m_viewModel->getObjectList().getObjectCount(), 2) << "No keeps them";

    // With one object selected the question names it instead of giving a number. Removing "Left"
    // must leave "Right", descriptor 1, as the scene's only object.
    select({ 0 });
    answerNextModal([&](QWidget* modal) { question = answerQuestion(modal, QMessageBox::Yes); });
    emit m_view->popupMenu()->removeActionTriggered();
    EXPECT_EQ(question, QStringLiteral("Are you sure you want to remove the object \"Left\"?"));
    EXPECT_EQ(countText(), QStringLiteral("1 object"));
    ASSERT_EQ(m_viewModel->getScene()->getObjects().getObjects().size(), 1u);
    EXPECT_EQ(m_viewModel->getScene()->getObjects().getObjects()[0], m_descriptors[1]->sceneObject);

    // Removing all does not depend on the selection, and its question stays the same even though
    // just one object is left.
    answerNextModal([&](QWidget* modal) { question = answerQuestion(modal, QMessageBox::Yes); });
    emit m_view->popupMenu()->removeAllActionTriggered();
    EXPECT_EQ(question, QStringLiteral("Are you sure you want to remove all objects?"));
    EXPECT_EQ(countText(), QStringLiteral("No objects"));
    EXPECT_TRUE(m_viewModel->getScene()->getObjects().getObjects().empty());
}

TEST_F(ObjectsListViewTest, OnlyObjectFilesMayBeDropped)
{
    // The flag goes in and comes out: the handler may turn true into false but never false into
    // true, hence the row that starts refused. In the last row "obj" is the whole file name, not
    // an extension.
    const struct {
        const char* name;
        QStringList files;
        bool acceptBefore;
        bool acceptAfter;
    } cases[] = {
        { "object files in any case", { "/in/A.OBJ", "/in/b.obj" }, true, true },
        { "a refusal stays", { "/in/A.OBJ", "/in/b.obj" }, false, false },
        { "one other file refuses all", { "/in/A.OBJ", "/in/b.obj", "/in/c.txt" }, true, false },
        { "no extension", { "/in/obj" }, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool accept = c.acceptBefore;
        m_view->onFilesAboutToBeDropped(urlsOf(c.files).get(), accept);
        EXPECT_EQ(accept, c.acceptAfter);
    }
    // The text looks like a refused file name, yet only URLs count, so the flag stays as it was.
    QMimeData text;
    text.setText(QStringLiteral("c.txt"));
    bool accept = true;
    m_view->onFilesAboutToBeDropped(&text, accept);
    EXPECT_TRUE(accept) << "data without URLs is not judged here";

    // One drop becomes one request holding both files in their order, and the drop position 1
    // arrives as the target index.
    m_view->onFilesDropped(urlsOf({ "/in/A.OBJ", "/in/b.obj" }).get(), 1);
    ASSERT_EQ(m_requests.sceneRequests.size(), 1u);
    const SceneRequest& request = *m_requests.sceneRequests[0];
    EXPECT_EQ(request.kind, SceneRequest::ObjectFiles);
    EXPECT_EQ(filesOf(request), (std::vector<std::string> { "/in/A.OBJ", "/in/b.obj" }));
    EXPECT_EQ(request.targetIndex, 1);
    EXPECT_FALSE(request.skipThumbnails);
}

TEST_F(ObjectsListViewTest, ChosenFilesAreAppendedAndTheirFolderIsRemembered)
{
    // The files must really exist, because a dialog in ExistingFiles mode does not accept names it
    // cannot find.
    MIRAVEL::utils::test::ScratchFolder folder;
    for (const char* name : { "a.obj", "b.obj" })
        std::ofstream(folder.path() / name) << "v 0 0 0\n";
    const QString folderText = QString::fromStdString(folder.path().string());

    QString caption;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    // The dialog's properties are copied out and checked after it has closed. An ASSERT in here
    // leaves just this lambda, not the test, so the later checks are what notice a dialog that was
    // never accepted.
    answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        caption = dialog->windowTitle();
        filters = dialog->nameFilters();
        mode = dialog->fileMode();
        dialog->setDirectory(folderText);
        auto* nameField = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_TRUE(nameField) << "Qt's own widget dialog expected";
        // Several names typed into the field must each be quoted; this is how the widget dialog
        // itself writes a multiple selection.
        nameField->setText(QStringLiteral("\"a.obj\" \"b.obj\""));
        // QFileDialog makes its accept protected. Calling through QDialog reaches the same virtual
        // function, so the dialog still resolves and checks the names.
        static_cast<QDialog*>(dialog)->accept();
    });
    emit m_view->popupMenu()->loadActionTriggered();
    EXPECT_EQ(caption, QStringLiteral("Load Objects"));
    EXPECT_EQ(filters, (QStringList { "Object Files (*.obj)", "All Files (*.*)" }));
    EXPECT_EQ(mode, QFileDialog::ExistingFiles);
    ASSERT_EQ(m_requests.sceneRequests.size(), 1u);
    const SceneRequest& request = *m_requests.sceneRequests[0];
    EXPECT_EQ(request.kind, SceneRequest::ObjectFiles);
    EXPECT_EQ(filesOf(request),
        (std::vector<std::string> {
            (folder.path() / "a.obj").string(), (folder.path() / "b.obj").string() }));
    // A load from the menu has no drop position; the largest int puts the objects behind whatever
    // the list holds.
    EXPECT_EQ(request.targetIndex, INT_MAX);
    // The folder is stored with the platform's own separators, so the expected text has to be
    // converted as well.
    EXPECT_EQ(QSettings().value(objectsListGroup + "/ObjectsDirectory").toString(),
        QDir::toNativeSeparators(folderText));

    // The second dialog must open in the folder stored by the first. Both sides are compared as
    // absolute QDir paths, which use forward slashes on each platform.
    QString startFolder;
    answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        ASSERT_TRUE(dialog);
        startFolder = dialog->directory().absolutePath();
        static_cast<QDialog*>(dialog)->reject();
    });
    emit m_view->popupMenu()->loadActionTriggered();
    EXPECT_EQ(startFolder, QDir(folderText).absolutePath());
    EXPECT_EQ(m_requests.sceneRequests.size(), 1u) << "a cancelled dialog loads nothing";
}

// Kind 4 is the one that drives the toolbar here; statuses of kinds 5 and 0 must neither start its
// progress nor end it.
TEST_F(ObjectsListViewTest, ObjectLoadsShowTheirProgressOtherKindsNothing)
{
    auto& dispatcher = m_view->toolBar()->statusDispatcher();
    QSignalSpy started(&dispatcher, &Libraries::View::Status::StatusDispatcher::progressStarted);
    QSignalSpy stopped(&dispatcher, &Libraries::View::Status::StatusDispatcher::progressStopped);
    loadStatus(5, SceneStatus::Started);
    loadStatus(0, SceneStatus::Started);
    EXPECT_EQ(started.count(), 0);

    loadStatus(4, SceneStatus::Started);
    ASSERT_EQ(started.count(), 1);
    // The view asks for a delay of 1000, so a load that finishes sooner shows no progress. The
    // test calls the timeout itself instead of waiting.
    EXPECT_EQ(started[0][0].toInt(), 1000);
    // The index counts from zero and is shown plus one, limited to the count: index 2 of 2 would
    // give 3 and is shown as 2, while index 0 of 3 below gives 1.
    loadStatus(4, SceneStatus::Item, 2, 2);
    m_view->toolBar()->onDelayTimerTimeout();
    EXPECT_EQ(m_view->toolBar()->progressText(), QStringLiteral("Loading (2 of 2)"))
        << "never a first number above the total";
    loadStatus(4, SceneStatus::Item, 0, 3);
    m_view->toolBar()->onDelayTimerTimeout();
    EXPECT_EQ(m_view->toolBar()->progressText(), QStringLiteral("Loading (1 of 3)"));

    // The end of another kind of load arrives while the object load is still running, and must
    // leave its progress on display.
    loadStatus(5, SceneStatus::Finished);
    EXPECT_EQ(stopped.count(), 0);
    EXPECT_TRUE(m_view->toolBar()->isProgressShown());
    loadStatus(4, SceneStatus::Finished);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(m_view->toolBar()->isProgressShown());
    EXPECT_TRUE(m_view->toolBar()->progressText().isEmpty());
}

TEST_F(ObjectsListViewTest, AFreeSceneEnablesTheListAndItsActions)
{
    const auto* menu = m_view->popupMenu();
    EXPECT_TRUE(m_view->listView()->isEnabled());
    EXPECT_TRUE(menu->loadAction()->isEnabled());
    EXPECT_TRUE(menu->removeAllAction()->isEnabled());

    // Removing and toggling visibility depend on a selection. Selecting first makes sure it is the
    // lock, not an empty selection, that disables them.
    select({ 0 });
    m_viewModel->setSceneLocked(true);
    EXPECT_FALSE(m_view->listView()->isEnabled());
    for (const QAction* action : { menu->loadAction(), menu->removeAction(),
             menu->removeAllAction(), menu->selectAllAction(), menu->visibilityAction() })
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    EXPECT_TRUE(menu->openInExplorerAction()->isEnabled()) << "the folder is always there";

    m_viewModel->setSceneLocked(false);
    EXPECT_TRUE(m_view->listView()->isEnabled());
    // Unlocking brings the action back without a new selection, so the lock must not have cleared
    // the old one.
    EXPECT_TRUE(menu->removeAction()->isEnabled());

    ASSERT_TRUE(m_viewModel->closeScene());
    EXPECT_FALSE(m_view->listView()->isEnabled());
    EXPECT_FALSE(menu->loadAction()->isEnabled());
    EXPECT_EQ(countText(), QStringLiteral("No objects"));

    // A second view-model that never gets a scene checks the state set up by the view's
    // constructor, not one reached through a change signal. The view is declared after its
    // view-model and is therefore destroyed before it.
    SceneConfiguration configuration;
    configuration.settingsGroup = objectsListGroup;
    SceneRenderingEditViewModel empty(&m_control, nullptr, configuration);
    ObjectsListView sceneless(&empty);
    EXPECT_FALSE(sceneless.listView()->isEnabled());
    EXPECT_FALSE(sceneless.popupMenu()->loadAction()->isEnabled());
    EXPECT_EQ(sceneless.toolBar()->objectCountText(), QStringLiteral("No objects"));
}

TEST_F(ObjectsListViewTest, TheButtonShowsEveryActionTheListOnlyTheEnabledOnes)
{
    const auto* button = m_view->toolBar()->menuButton();
    // The menu opens inside the click, so the click is handed over as a function that readMenu
    // runs while it is ready to read the entries.
    const auto full = readMenu([&] { m_view->toolBar()->menuButton()->click(); });
    ASSERT_TRUE(full.shown);
    // Separators are read as "-" and left out of the count. Disabled actions do count, as the
    // button's menu lists them too.
    int actions = 0;
    for (const auto& entry : full.entries)
        actions += entry.first != QStringLiteral("-");
    EXPECT_EQ(actions, 7);
    // The button's geometry is in toolbar coordinates, so the toolbar does the mapping. The menu's
    // corner lies 3 pixels below the button's last row.
    EXPECT_EQ(full.position,
        m_view->toolBar()->mapToGlobal(button->geometry().bottomLeft() + QPoint(0, 3)));

    // A right click on the list, as the window system reports it.
    QWidget* viewport = m_view->listView()->viewport();
    const QPoint where(5, viewport->height() - 5);
    const auto rightClick = [&] {
        // The event carries the point in viewport and in screen coordinates; the menu is expected
        // at the screen point. sendEvent handles it before returning, as readMenu needs.
        QContextMenuEvent event(QContextMenuEvent::Mouse, where, viewport->mapToGlobal(where));
        QCoreApplication::sendEvent(viewport, &event);
    };
    // The second argument names the entry to choose after reading, so this call also triggers
    // "Select All" and its effect is checked below.
    const auto context = readMenu(rightClick, QStringLiteral("Select All"));
    ASSERT_TRUE(context.shown);
    // Nothing is selected yet, so the actions that need a selection are missing altogether instead
    // of greyed out. The separators of their groups stay, which is why two of them stand next to
    // each other.
    const std::vector<std::pair<QString, bool>> enabledOnly { { "Load...", true }, { "-", false },
        { "Remove All", true }, { "-", false }, { "-", false }, { "Select All", true } };
    EXPECT_EQ(context.entries, enabledOnly);
    EXPECT_EQ(context.position, viewport->mapToGlobal(where));
    EXPECT_EQ(selected().size(), 2u) << "Select All selects every row";

    // "Clear Selection" can be chosen this time because the previous menu selected both rows.
    readMenu(rightClick, QStringLiteral("Clear Selection"));
    EXPECT_TRUE(selected().empty());
}

TEST_F(ObjectsListViewTest, VisibilityTogglesAndTheFileFolderOpens)
{
    FileUrlCatcher catcher;
    // The handler applies to the whole process. It keeps real folder windows from opening, and it
    // has to be unset before the local catcher is destroyed.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    const auto* visibility = m_view->popupMenu()->visibilityAction();
    const auto& left = *m_descriptors[0]->sceneObject;

    // The label names what the next click would do, not the current state: a visible object offers
    // "Hide", a hidden one "Show".
    select({ 0 });
    EXPECT_EQ(visibility->text(), QStringLiteral("Hide"));
    emit m_view->popupMenu()->visibilityActionTriggered();
    EXPECT_FALSE(left.visible);
    EXPECT_EQ(visibility->text(), QStringLiteral("Show"));
    emit m_view->popupMenu()->visibilityActionTriggered();
    EXPECT_TRUE(left.visible);

    // The folder action is triggered three times: for "Left", for "Right", which has no object
    // file of its own, and for both together. Just the first may open a URL, and that is the
    // folder holding the file, not the file.
    emit m_view->popupMenu()->openInExplorerActionTriggered();
    select({ 1 });
    emit m_view->popupMenu()->openInExplorerActionTriggered();
    select({ 0, 1 });
    // With two objects selected the toggle does nothing, so both are still visible at the end.
    emit m_view->popupMenu()->visibilityActionTriggered();
    emit m_view->popupMenu()->openInExplorerActionTriggered();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));

    EXPECT_EQ(catcher.urls, std::vector<QUrl> { QUrl::fromLocalFile("/objects") })
        << "only a single selected object with a file";
    EXPECT_TRUE(left.visible && m_descriptors[1]->sceneObject->visible);
}

TEST_F(ObjectsListViewTest, TheThumbnailSizeReachesTheListAndIsKept)
{
    // The size is read from the delegate that draws the rows, so the checks cover the list and not
    // just the slider. The cast to a reference throws if the list has another delegate.
    const auto delegateSize = [](const ObjectsListView& view) {
        return dynamic_cast<Libraries::Scenes::ObjectListViews::SceneObjectListItemDelegate&>(
            *view.listView()->itemDelegate())
            .getThumbnailSize();
    };
    // Setting the value counts as a final size, so it reaches both the list and the settings.
    m_view->toolBar()->thumbnailSlider()->setValue(200);
    EXPECT_EQ(delegateSize(*m_view), QSize(200, 200));
    EXPECT_EQ(QSettings().value(objectsListGroup + "/ObjectsThumbnailSize").toInt(), 200);

    // Passing sizes of a drag show at once; the slider's value is stored.
    emit m_view->toolBar()->thumbnailSlider()->sliderMoved(120);
    EXPECT_EQ(delegateSize(*m_view), QSize(120, 120));
    // The drag's 120 is displayed but not stored; the settings still hold the last final value,
    // 200.
    EXPECT_EQ(QSettings().value(objectsListGroup + "/ObjectsThumbnailSize").toInt(), 200);

    // A new view on the same view-model starts from the stored 200, not from the 120 that the
    // first view still displays.
    ObjectsListView next(m_viewModel.get());
    EXPECT_EQ(next.toolBar()->thumbnailSize(), 200);
    EXPECT_EQ(delegateSize(next), QSize(200, 200));
}

// Drops take two steps, a question while hovering and the drop itself. Both are called directly
// here, with a material from a file, one whose origin is a folder, and a material slot with a
// memory origin.
TEST_F(ObjectsListViewTest, MaterialsTheSceneCanTakeAreDroppedOnTheObject)
{
    using namespace Libraries::Materials::Descriptor;
    const auto fromFile = carrying(fileMaterial("/m/paints.lumf", "Red"));
    auto folderMaterial = std::make_shared<SingleMaterialDescriptor>();
    folderMaterial->setOrigin(std::make_shared<FolderOrigin>("/m"));
    const auto refused = carrying(folderMaterial);
    auto slotMaterial = std::make_shared<MaterialSlotDescriptor>();
    slotMaterial->setOrigin(std::make_shared<MemoryOrigin>(nullptr));
    const auto slot = carrying(slotMaterial);
    const auto& entries = m_viewModel->getObjectList().getEntries();
    const SceneObjectListEntry* left = entries[0].get();

    // The flag starts as true, so a false result is always the handler's own refusal.
    const auto accepts = [&](const MaterialListMimeData* data, const SceneObjectListEntry* entry) {
        bool accept = true;
        m_view->onMaterialAboutToBeDropped(data, entry, accept);
        return accept;
    };
    EXPECT_TRUE(accepts(fromFile.get(), left));
    EXPECT_FALSE(accepts(fromFile.get(), nullptr)) << "not beside an object";
    EXPECT_FALSE(accepts(refused.get(), left)) << "the scene cannot take it";
    EXPECT_FALSE(accepts(slot.get(), left)) << "slots only when allowed";
    // The same slot on the same object is now accepted, so the earlier refusal came from this
    // setting alone.
    m_view->setSlotDropsAllowed(true);
    EXPECT_TRUE(accepts(slot.get(), left));
    // Switching drops off refuses even the file material accepted above. It is switched on again
    // because the drops below need it.
    m_view->setDropsEnabled(false);
    EXPECT_FALSE(accepts(fromFile.get(), left));
    m_view->setDropsEnabled(true);

    // The drop is made without asking first, so the handler has to check the material and the
    // target itself.
    m_view->onMaterialDropped(refused.get(), left);
    // A valid entry whose object was never added to the scene; the material is fine, so the target
    // alone stops this drop.
    const SceneObjectListEntry outsider(objectDescriptor(L"Elsewhere"));
    m_view->onMaterialDropped(fromFile.get(), &outsider);
    EXPECT_TRUE(m_requests.sceneRequests.empty()) << "refused, or an object not in the scene";

    m_view->onMaterialDropped(fromFile.get(), left);
    ASSERT_EQ(m_requests.sceneRequests.size(), 1u);
    const SceneRequest& request = *m_requests.sceneRequests[0];
    EXPECT_EQ(request.kind, SceneRequest::Materials);
    // The request points at the scene's own object, found through the entry. Unlike a file drop it
    // carries no target index, because a material goes to an object and not to a list position.
    EXPECT_EQ(request.targetObject, m_descriptors[0]->sceneObject.get());
    EXPECT_FALSE(request.assignToObject);
    EXPECT_FALSE(request.targetIndex.has_value());

    ASSERT_TRUE(m_viewModel->closeScene());
    EXPECT_FALSE(accepts(fromFile.get(), left)) << "no scene";
}

} // namespace

#include "ObjectsListViewTest.moc"
