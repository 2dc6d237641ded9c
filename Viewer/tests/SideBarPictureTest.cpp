#include "FakeSceneActions.h"
#include "SideBarTestTools.h"

#include <Libraries/View/Helpers/StyleSheets.h>
#include <Libraries/View/Resources.h>
#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/View/Materials/MaterialsListView.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>

#include "../../Libraries/View/tests/ViewTestTools.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QSettings>
#include <QStyleFactory>
#include <QTest>

namespace {

using namespace SideBarTest;

// The materials list as a user sees it, under the application's common
// sheet: the toolbar with its menu button,
// the up button, the counter and the thumbnail-size slider between its two
// pictures, over the tiles of a folder and two materials.
TEST(SideBarPictureTest, TheMaterialsListLooksAsItsReference)
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    QSettings().setValue("Materials/ThumbnailSize", 100);
    Vistrel::Viewer::Control::Materials::MaterialsControl control;
    Vistrel::Viewer::ViewModel::Materials::MaterialsViewModel viewModel(&control);
    FakeSceneActions scene;
    {
        Vistrel::Viewer::View::Materials::MaterialsListView view(&viewModel, &scene);
        Libraries::View::registerResources();
        Libraries::View::Helpers::applyStyleSheetFile(
            &view, QStringLiteral(":/Libraries/View/Styles/Common/CommonStylesheet.qss"));
        deliverMaterials(&viewModel,
            listOf({ describe<SingleMaterialDescriptor>(L"velvet"),
                describe<FileSystemFolderDescriptor>(L"fabrics"),
                describe<SingleMaterialDescriptor>(L"brushed steel") }),
            false);
        view.resize(360, 260);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        runFor(100);
        const QString failure = ViewTestTools::compareWithReference(&view, "materials-list");
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    }
    control.stop();
}

} // namespace
