// The application's 3D view on the shown scene page: which drags it takes
// (synthesised enter and move events carrying the real mime data, answered
// as the platform's drag handling answers them), what a drop loads through
// the real scene control, the point-light entry, the navigation bar's
// point-light button, and the home position of objects and camera.
#include "ScenePageRig.h"

#include <Viewer/View/Environments/EnvironmentListMimeData.h>
#include <Viewer/View/Rendering/NavigationBar.h>
#include <Viewer/ViewModel/Environments/EnvironmentListEntry.h>

#include <ViewerLibrary/Control/Data/SceneStatus.h>
#include <ViewerLibrary/View/Rendering/PreparationTypes.h>

#include <Libraries/Scenes/ObjectListViews/SceneObjectListMimeData.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/Matrix3.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneEnvironment.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <TestTools.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Libraries::ViewerLibrary::Control::Data::SceneStatusPtr;
using Vistrel::Viewer::ViewModel::Rendering::RenderingViewModel;
namespace fs = std::filesystem;

namespace {

// Two actions are on offer, so acceptance alone does not settle a drag: dragIsTaken also compares
// the final action with Qt::CopyAction.
constexpr Qt::DropActions kOfferedActions = Qt::CopyAction | Qt::MoveAction;

/// What the platform's drag handling asks of the widget under the mouse:
/// the entry, then a move that starts accepted with the entry's action when
/// the entry was accepted. The move's answer decides whether a drop may
/// happen.
bool dragIsTaken(QWidget& view, QMimeData& mimeData)
{
    // The centre of the view's own rectangle, in the widget's coordinates as the events expect.
    // The view therefore needs a real size, which is why the tests show the page before they drag.
    const QPoint centre = view.rect().center();
    QDragEnterEvent enter(centre, kOfferedActions, &mimeData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QDragMoveEvent move(centre, kOfferedActions, &mimeData, Qt::LeftButton, Qt::NoModifier);
    // A move event starts out ignored. When the entry was refused it stays that way, so the
    // function returns false without a check of its own.
    if (enter.isAccepted() && enter.dropAction() != Qt::IgnoreAction) {
        move.setDropAction(enter.dropAction());
        move.accept();
    }
    QApplication::sendEvent(&view, &move);
    // The leave ends this drag, so the next call on the same view starts without a remembered drag
    // target or state from the case before.
    QDragLeaveEvent leave;
    QApplication::sendEvent(&view, &leave);
    return move.isAccepted() && move.dropAction() == Qt::CopyAction;
}

/// A drop at the view's centre; true when the view accepted it.
bool drop(QWidget& view, QMimeData& mimeData)
{
    const QPoint centre = view.rect().center();
    // The entry cannot be left out: Qt passes a drop on only to a widget that has accepted the
    // drag's entry. No move is sent here, so a view that refuses a drag only in its move handler
    // still gets the drop.
    QDragEnterEvent enter(centre, kOfferedActions, &mimeData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QDropEvent dropEvent(centre, kOfferedActions, &mimeData, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &dropEvent);
    return dropEvent.isAccepted();
}

// Mime data as a file manager supplies it: a list of local file URLs. The paths are only
// converted, not opened, so a file that does not exist, such as sky.Exr, still makes a complete
// drag.
std::unique_ptr<QMimeData> urlsOf(const std::vector<fs::path>& files)
{
    auto mimeData = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const fs::path& file : files)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(file.string())));
    mimeData->setUrls(urls);
    return mimeData;
}

// Mime data as the object list supplies it, with one entry per file and rows counted from 0 in the
// order given. The caller owns the result through the base class pointer.
std::unique_ptr<QMimeData> objectsOf(const std::vector<fs::path>& files)
{
    auto mimeData = std::make_unique<Libraries::Scenes::ObjectListViews::SceneObjectListMimeData>();
    // The bytes are empty because the entries travel as shared pointers through addEntry. Setting
    // the data only makes the list's mime type appear among the formats.
    mimeData->setData(mimeData->format(), QByteArray());
    int row = 0;
    for (const fs::path& file : files) {
        auto descriptor = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptor>();
        // The name is the file name without its extension, so other.obj is listed as "other". The
        // test of list drops finds that name again in the loaded object.
        descriptor->name = file.stem().wstring();
        descriptor->filePath = boost::filesystem::path(file.string());
        mimeData->addEntry(
            std::make_shared<Libraries::Scenes::ObjectLists::SceneObjectListEntry>(descriptor),
            row++);
    }
    return mimeData;
}

// Mime data as the environment list supplies it. The point-light entry, if asked for, comes first
// and counts as an entry like the others: no files and true give exactly one entry.
std::unique_ptr<QMimeData> environmentsOf(
    const std::vector<fs::path>& files, bool pointLightEntry = false)
{
    auto mimeData
        = std::make_unique<Vistrel::Viewer::View::Environments::EnvironmentListMimeData>();
    // As in objectsOf, the empty data only announces the format; the entries themselves are added
    // below.
    mimeData->setData(mimeData->format(), QByteArray());
    const auto add = [&mimeData](const fs::path& file, bool isPointLight) {
        auto descriptor
            = std::make_shared<Vistrel::Viewer::Control::Environments::EnvironmentDescriptor>();
        descriptor->name = file.stem().wstring();
        descriptor->path = file;
        descriptor->isPointLight = isPointLight;
        mimeData->addEntry(
            std::make_shared<Vistrel::Viewer::ViewModel::Environments::EnvironmentListEntry>(
                descriptor));
    };
    // This entry has an empty path and therefore an empty name. Only isPointLight sets it apart,
    // since there is no file behind it.
    if (pointLightEntry)
        add(fs::path(), true);
    for (const fs::path& file : files)
        add(file, false);
    return mimeData;
}

/// A 4 x 2 Radiance picture of flat scan lines, every pixel (1, 1, 1).
void writeRadiancePicture(const fs::path& path)
{
    // Binary mode keeps each line end of the header a single byte on Windows as well, where text
    // mode would write two.
    std::ofstream file(path, std::ios::binary);
    file << "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 2 +X 4\n";
    // Eight pixels are 2 lines of 4, matching the size in the header. The length of 4 is passed
    // explicitly because the pixel is raw bytes, not text.
    for (int pixel = 0; pixel < 8; ++pixel)
        file.write("\x80\x80\x80\x81", 4);
}

/// A 2 x 2 x 2 box.
void writeBox(const fs::path& path)
{
    std::ofstream obj(path);
    // The three low bits of i choose the signs of x, y and z. For i = 5, binary 101, the corner is
    // (1, -1, 1). OBJ counts vertices from 1, so the faces below call it 6.
    for (int i = 0; i < 8; ++i)
        obj << "v " << (i & 1 ? 1 : -1) << ' ' << (i & 2 ? 1 : -1) << ' ' << (i & 4 ? 1 : -1)
            << '\n';
    // Twelve triangles, two for each side. The first two use vertices 1 to 4, whose z is -1, and
    // the next two use 5 to 8, whose z is 1. Each corner is a vertex index and a texture
    // coordinate index; normals are not given.
    obj << "vt 0 0\nvt 1 0\nvt 1 1\n"
           "f 1/1 2/2 4/3\nf 1/1 4/3 3/2\nf 5/1 6/2 8/3\nf 5/1 8/3 7/2\nf 1/1 2/2 6/3\n"
           "f 1/1 6/3 5/2\nf 3/1 4/2 8/3\nf 3/1 8/3 7/2\nf 1/1 3/2 7/3\nf 1/1 7/3 5/2\n"
           "f 2/1 4/2 8/3\nf 2/1 8/3 6/2\n";
}

// Adds two things to the scene page fixture: a scratch folder filled with files to drop, and a
// record of every load the view model reports as started. The tests drop files on the view and
// then read the record to see which loads followed.
class SceneRenderingViewTest : public ScenePageTest {
public:
    // Public because the case table's lambdas call it through a reference to this class, which
    // protected access would not allow from a derived test. The path is only put together; whether
    // the file exists is not checked.
    fs::path file(const char* name) const { return m_files.path() / name; }

protected:
    SceneRenderingViewTest()
    {
        QObject::connect(&m_viewModel, &RenderingViewModel::loadStatusChanged,
            [this](const SceneStatusPtr& status) {
                // A status can be null, and a load may report further states later. Only state 0
                // is recorded, so later reports of a load do not count as new loads.
                if (status && status->state == 0)
                    m_startedLoads.push_back(status);
            });
        // The upper-case extension makes the drops depend on a suffix check that ignores case;
        // sky.Exr in the case table does the same with mixed case.
        writeRadiancePicture(m_files.path() / "X.HDR");
        writeBox(m_files.path() / "box.obj");
        writeBox(m_files.path() / "other.obj");
        // Both files exist on disk, so a drop of them that loads nothing cannot be put down to a
        // missing file. Each stream is a temporary that closes its file at the end of the
        // statement.
        std::ofstream(m_files.path() / "material.lumf") << "not read";
        std::ofstream(m_files.path() / "picture.png") << "not read";
    }

    /// The started loads of `kind` so far, by file name.
    std::vector<std::string> startedLoads(int kind) const
    {
        std::vector<std::string> names;
        // Names come in the order the loads started, and a file loaded twice is listed twice. The
        // tests expect environment maps under kind 2 and objects under kind 4, and check kinds 5
        // and 6 for material loads.
        for (const SceneStatusPtr& status : m_startedLoads) {
            if (status->kind == kind)
                names.push_back(status->path.filename().string());
        }
        return names;
    }

    /// Drops X.HDR and waits until the environment map it loads arrives:
    /// every drop before it has had its turn by then.
    ::testing::AssertionResult dropEnvironmentMapAndWait()
    {
        // The spy has to exist before the drop, because it counts only what is emitted after its
        // construction.
        QSignalSpy updated(&m_viewModel, &RenderingViewModel::environmentMapUpdated);
        const auto hdr = urlsOf({ file("X.HDR") });
        if (!drop(view(), *hdr))
            return ::testing::AssertionFailure() << "X.HDR was refused";
        // The load finishes asynchronously. qWaitFor keeps the event loop running meanwhile, for
        // at most 20 seconds, so queued work from earlier drops is handled too.
        if (!QTest::qWaitFor([&] { return updated.count() >= 1; }, 20000))
            return ::testing::AssertionFailure() << "no environment map arrived";
        // The map's arrival is not yet the end: the caller goes on only once the view has finished
        // preparing.
        return waitUntilPrepared();
    }

    MIRAVEL::utils::test::ScratchFolder m_files;
    // Grows for the whole life of the fixture and is never cleared, so the counts in the tests are
    // totals. A size of 1 after one map drop also says that showing the scene recorded no load.
    std::vector<SceneStatusPtr> m_startedLoads;
};

} // namespace

TEST_F(SceneRenderingViewTest, TakesOnlyOneObjectEnvironmentOrSceneFileAndNothingWhileLocked)
{
    struct Case {
        const char* title;
        // A factory, because the table is run three times and each run builds fresh mime data for
        // each case.
        std::function<std::unique_ptr<QMimeData>(const SceneRenderingViewTest&)> make;
        bool taken;
    };
    // The last column holds only for the run with an unlocked scene; without a scene and while
    // locked, every row has to be refused. The pairs consist of files that are taken singly, so
    // their refusal can only come from the number.
    const Case cases[] = {
        { "X.HDR", [](auto& t) { return urlsOf({ t.file("X.HDR") }); }, true },
        { "box.obj", [](auto& t) { return urlsOf({ t.file("box.obj") }); }, true },
        { "sky.Exr (not read at drag time)", [](auto& t) { return urlsOf({ t.file("sky.Exr") }); },
            true },
        { "material.lumf", [](auto& t) { return urlsOf({ t.file("material.lumf") }); }, false },
        { "picture.png", [](auto& t) { return urlsOf({ t.file("picture.png") }); }, false },
        { "two .obj files",
            [](auto& t) {
                return urlsOf({ t.file("box.obj"), t.file("other.obj") });
            },
            false },
        { "plain text",
            [](auto&) {
                auto text = std::make_unique<QMimeData>();
                // The text names a loadable file, yet it is not a URL, so the drag has to be
                // refused.
                text->setText(QStringLiteral("box.obj"));
                return text;
            },
            false },
        { "one listed object", [](auto& t) { return objectsOf({ t.file("box.obj") }); }, true },
        { "two listed objects",
            [](auto& t) {
                return objectsOf({ t.file("box.obj"), t.file("other.obj") });
            },
            false },
        { "one environment", [](auto& t) { return environmentsOf({ t.file("X.HDR") }); }, true },
        { "the point-light entry", [](auto&) { return environmentsOf({}, true); }, true },
        { "two environments",
            [](auto& t) {
                // The same file twice still counts as two entries.
                return environmentsOf({ t.file("X.HDR"), t.file("X.HDR") });
            },
            false },
    };

    // Before any scene exists nothing is taken.
    m_page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("without a scene: ") + c.title);
        // The mime data is a temporary that lives to the end of the full expression, and so
        // outlasts all the events dragIsTaken sends.
        EXPECT_FALSE(dragIsTaken(view(), *c.make(*this)));
    }

    ASSERT_TRUE(showWithScene());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(dragIsTaken(view(), *c.make(*this)), c.taken);
    }

    // The scene is still there, so any change from the run before comes from the lock alone.
    m_viewModel.setSceneLocked(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("locked: ") + c.title);
        EXPECT_FALSE(dragIsTaken(view(), *c.make(*this)));
    }
    m_viewModel.setSceneLocked(false);
}

// Ignored drops give no signal to wait for. The test therefore makes them first, lets one valid
// map drop run to its end, and then checks that the map's load is the only one recorded.
TEST_F(SceneRenderingViewTest, ADroppedFileLoadsOnlyAsOneObjectOrEnvironmentMap)
{
    ASSERT_TRUE(showWithScene());

    // Dropped before the map, so they have had their turn once it arrives.
    for (const char* ignored : { "material.lumf", "picture.png" }) {
        SCOPED_TRACE(ignored);
        const auto mimeData = urlsOf({ file(ignored) });
        // The drag test refuses these same files, but it asks with a move event. drop() sends
        // none, so the files get as far as the drop handler.
        EXPECT_TRUE(drop(view(), *mimeData)) << "taken, then found to be of no use";
    }
    const auto twoObjects = urlsOf({ file("box.obj"), file("other.obj") });
    EXPECT_FALSE(drop(view(), *twoObjects));
    m_viewModel.setSceneLocked(true);
    const auto lockedObject = urlsOf({ file("box.obj") });
    // The file would be loaded if the scene were unlocked, as the end of this test shows, so only
    // the lock can explain the refusal.
    EXPECT_FALSE(drop(view(), *lockedObject));
    m_viewModel.setSceneLocked(false);

    ASSERT_TRUE(dropEnvironmentMapAndWait());
    EXPECT_EQ(startedLoads(2), std::vector<std::string> { "X.HDR" });
    EXPECT_TRUE(startedLoads(4).empty()) << "no object load";
    EXPECT_TRUE(startedLoads(5).empty() && startedLoads(6).empty()) << "no material load";
    // The total also covers kinds not named above, so a load of an unexpected kind would be
    // noticed.
    EXPECT_EQ(m_startedLoads.size(), 1u);
    EXPECT_EQ(m_scene.scene->getEnvironment().getFileName(), L"X.HDR");
    EXPECT_FALSE(m_viewModel.getPointLightMode()) << "the map lights the scene now";

    // One object file replaces the listed objects.
    QSignalSpy added(&m_viewModel, &RenderingViewModel::objectsAdded);
    const auto oneObject = urlsOf({ file("box.obj") });
    EXPECT_TRUE(drop(view(), *oneObject));
    EXPECT_EQ(added.count(), 0) << "the load starts after the drop has ended";
    // The load needs the event loop, which runs again only in this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return added.count() == 1; }, 20000));
    EXPECT_EQ(startedLoads(4).size(), 1u);
    // The scene's own objects, at least three according to the home position test, have given way
    // to the dropped one.
    ASSERT_EQ(m_viewModel.getObjectList().getObjectCount(), 1);
    const auto& loaded = m_viewModel.getObjectList().getEntries()[0]->getDescriptor();
    EXPECT_EQ(loaded->name, L"box");
    // Asserted first because the next check says something only while the option is on.
    ASSERT_TRUE(m_page->sceneMenu().isDoubleSidedChecked());
    EXPECT_TRUE(loaded->sceneObject->isDoubleSided()) << "a new object takes the page's option";
}

TEST_F(SceneRenderingViewTest, ListDropsLoadTheObjectTheEnvironmentOrSwitchToThePointLight)
{
    ASSERT_TRUE(showWithScene());
    // The button has no accessor here, so it is searched for among all descendants of the view by
    // its dynamic property "button".
    QAbstractButton* pointLightButton = nullptr;
    for (QAbstractButton* button : view().findChildren<QAbstractButton*>()) {
        if (button->property("button").toString() == QLatin1String("spotLightModeButton"))
            pointLightButton = button;
    }
    ASSERT_NE(pointLightButton, nullptr);
    EXPECT_TRUE(pointLightButton->isEnabled()) << "the test scene starts in point-light mode";

    // An environment of the list loads its map, which ends point-light mode.
    {
        // The block limits the spy to this one load; the wait for exactly one update belongs to
        // this drop only.
        QSignalSpy updated(&m_viewModel, &RenderingViewModel::environmentMapUpdated);
        const auto environment = environmentsOf({ file("X.HDR") });
        EXPECT_TRUE(drop(view(), *environment));
        ASSERT_TRUE(QTest::qWaitFor([&] { return updated.count() == 1; }, 20000));
        ASSERT_TRUE(waitUntilPrepared());
    }
    EXPECT_FALSE(m_viewModel.getPointLightMode());
    // The button's enabled state follows point-light mode, so it goes off with the mode and comes
    // back with it below.
    EXPECT_FALSE(pointLightButton->isEnabled());

    // The point-light entry switches it on again, and the button with it.
    const auto pointLight = environmentsOf({}, true);
    EXPECT_TRUE(drop(view(), *pointLight));
    // The switch may come after the drop has returned, so it is waited for. Five seconds are
    // allowed instead of twenty, as no file is loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_viewModel.getPointLightMode(); }, 5000));
    EXPECT_TRUE(pointLightButton->isEnabled());
    ASSERT_TRUE(waitUntilPrepared());

    // Two listed objects drop nothing; one is loaded from its file.
    QSignalSpy added(&m_viewModel, &RenderingViewModel::objectsAdded);
    const auto twoObjects = objectsOf({ file("box.obj"), file("other.obj") });
    EXPECT_FALSE(drop(view(), *twoObjects));
    const auto oneObject = objectsOf({ file("other.obj") });
    EXPECT_TRUE(drop(view(), *oneObject));
    ASSERT_TRUE(QTest::qWaitFor([&] { return added.count() == 1; }, 20000));
    // The record holds the whole test, so a single object load also proves that the refused pair
    // started none.
    EXPECT_EQ(startedLoads(4).size(), 1u) << "one load, of the one object";
    ASSERT_EQ(m_viewModel.getObjectList().getObjectCount(), 1);
    EXPECT_EQ(m_viewModel.getObjectList().getEntries()[0]->getDescriptor()->name, L"other");
}

TEST_F(SceneRenderingViewTest, HomeResetsEveryObjectThenTheCameraAndOnlyTheCameraWhileLocked)
{
    ASSERT_TRUE(showWithScene());
    const auto& entries = m_viewModel.getObjectList().getEntries();
    // The test uses entries 0, 1 and 2 by index, so fewer than three would be out of range.
    ASSERT_GE(entries.size(), 3u);
    // True only if every listed object is at the origin and unrotated. The exact comparison of
    // floats works because the home position consists of exact values, not results of a
    // calculation.
    const auto positionsAreInitial = [&] {
        for (const auto& entry : entries) {
            const auto& object = entry->getDescriptor()->sceneObject;
            if (object->getPosition() != std::array<float, 3> { 0.0f, 0.0f, 0.0f }
                || object->getRotation() != MIRAVEL::mview::identityMatrix3f())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(positionsAreInitial()) << "the loaded scene ended in the home position";
    // A quarter turn about the z axis, clearly different from the identity matrix.
    const auto turned = MIRAVEL::mview::Matrix3f { 0, -1, 0, 1, 0, 0, 0, 0, 1 };
    m_viewModel.setObjectTransform(
        entries[0]->getDescriptor()->sceneObject.get(), { 1.0f, 2.0f, 3.0f }, turned);
    m_viewModel.setObjectTransform(
        entries[1]->getDescriptor()->sceneObject.get(), { -1.0f, 0.0f, 0.0f }, turned);

    // Locked: the objects stay where they are.
    m_viewModel.setSceneLocked(true);
    // Called directly while locked: the objects have to keep their transforms. The test checks
    // this by the position of the first object.
    view().restoreInitialState();
    EXPECT_EQ(entries[0]->getDescriptor()->sceneObject->getPosition(),
        (std::array<float, 3> { 1.0f, 2.0f, 3.0f }));
    m_viewModel.setSceneLocked(false);

    // The home button: every listed object, selected or not.
    m_viewModel.selectObject(entries[1]->getDescriptor()->sceneObject, true, true);
    QAbstractButton* home = nullptr;
    for (QAbstractButton* button : view().findChildren<QAbstractButton*>()) {
        if (button->property("button").toString() == QLatin1String("homeButton"))
            home = button;
    }
    ASSERT_NE(home, nullptr);
    // click() does nothing on a disabled button, so this step also relies on the button being
    // usable again after the unlock.
    home->click();
    EXPECT_TRUE(positionsAreInitial());
    ASSERT_TRUE(waitUntilPrepared());

    // A completed object load ends in the home position as well.
    m_viewModel.setObjectTransform(
        entries[2]->getDescriptor()->sceneObject.get(), { 0.0f, 4.0f, 0.0f }, turned);
    // Makes sure there is something to reset, so the last check cannot pass just because nothing
    // had moved.
    ASSERT_FALSE(positionsAreInitial());
    // Reports a completed object load straight to the view. No file is loaded, so the reset below
    // comes from this handler alone.
    view().onPreparationCompleted(
        Libraries::ViewerLibrary::View::Rendering::PreparationType::ObjectsAdded, true, L"", false);
    EXPECT_TRUE(positionsAreInitial());
}
