// Two costs of the colour-managed material browser:
// - 100 thumbnail-size steps (setThumbnailSize(w, w, false)) of a shown
//   material list view of 5,000 entries, each laid out and painted, against
//   a QListView over a QStandardItemModel of 5,000 items with uniform item
//   sizes whose grid size steps the same way (target: at most 2x and under
//   30 ms a step);
// - building a screen's display encoding (a 64^3 LUT from the fallback
//   profile) against a Little CMS transform from XYZ to that profile created
//   and applied to 262,144 samples (target: at most 2x and under 200 ms).

#include <Libraries/Materials/MaterialListViews/MaterialListView.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/View/Helpers/ScreenHelper.h>

#include <BenchTiming.h>

#include <lcms2.h>

#include <QApplication>
#include <QGuiApplication>
#include <QListView>
#include <QScreen>
#include <QStandardItemModel>

#include <cstdio>
#include <string>
#include <vector>

using namespace Libraries::Materials;

namespace {

constexpr int entryCount = 5000;
constexpr int steps = 100;

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    application.setProperty("DataRootPath", QStringLiteral(OV_BENCH_DATA_ROOT));

    MaterialLists::MaterialList list;
    for (int i = 0; i < entryCount; ++i) {
        auto descriptor = std::make_shared<Descriptor::SingleMaterialDescriptor>();
        descriptor->setName(L"material " + std::to_wstring(i));
        list.addMaterial(descriptor, false, false);
    }
    MaterialListViews::MaterialListView view(&list);
    view.resize(1200, 900);
    view.show();

    QStandardItemModel model;
    for (int i = 0; i < entryCount; ++i)
        model.appendRow(new QStandardItem(QStringLiteral("material %1").arg(i)));
    QListView plain;
    plain.setModel(&model);
    plain.setViewMode(QListView::IconMode);
    plain.setResizeMode(QListView::Adjust);
    plain.setUniformItemSizes(true);
    plain.resize(1200, 900);
    plain.show();
    settle();

    const auto widthOf = [](int step) { return 100 + step % 150; };
    const auto [ours, reference] = ov::bench::bestOfAlternating(
        3,
        [&] {
            for (int step = 0; step < steps; ++step) {
                view.setThumbnailSize(widthOf(step), widthOf(step), false);
                settle();
            }
        },
        [&] {
            for (int step = 0; step < steps; ++step) {
                plain.setGridSize(QSize(widthOf(step) + 20, widthOf(step) + 40));
                settle();
            }
        });
    std::printf("material list view: %.2f ms a size step (target < 30 ms)\n", ours * 1e3 / steps);
    std::printf("uniform QListView: %.2f ms a step, ratio %.2f (target <= 2)\n",
        reference * 1e3 / steps, ours / reference);

    QScreen* screen = QGuiApplication::primaryScreen();
    const auto bytes = Libraries::View::Helpers::ScreenHelper::readFileData(
        Libraries::View::Helpers::ScreenHelper::defaultDisplayProfilePath());
    if (!bytes) {
        std::printf("the fallback display profile is missing: build target display-profile\n");
        return 1;
    }
    constexpr std::size_t samples = 64 * 64 * 64;
    std::vector<double> xyz(samples * 3);
    for (std::size_t i = 0; i < samples; ++i) {
        xyz[3 * i] = double(i % 64) / 63.0 * 0.95;
        xyz[3 * i + 1] = double(i / 64 % 64) / 63.0;
        xyz[3 * i + 2] = double(i / 4096) / 63.0 * 1.09;
    }
    std::vector<double> rgb(samples * 3);
    double sink = 0.0;
    const auto [helper, lcms] = ov::bench::bestOfAlternating(
        3,
        [&] {
            const Libraries::View::Helpers::ScreenHelper fresh(screen);
            sink += fresh.getToneMappingParameters().mode;
        },
        [&] {
            cmsHPROFILE source = cmsCreateXYZProfile();
            cmsHPROFILE target
                = cmsOpenProfileFromMem(bytes->data(), static_cast<cmsUInt32Number>(bytes->size()));
            cmsHTRANSFORM transform = cmsCreateTransform(
                source, TYPE_XYZ_DBL, target, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
            cmsDoTransform(
                transform, xyz.data(), rgb.data(), static_cast<cmsUInt32Number>(samples));
            cmsDeleteTransform(transform);
            cmsCloseProfile(target);
            cmsCloseProfile(source);
            sink += rgb[7];
        });
    std::printf("screen helper with its 64^3 LUT: %.1f ms (target < 200 ms)\n", helper * 1e3);
    std::printf("Little CMS transform of %zu samples: %.1f ms, ratio %.2f (target <= 2)\n", samples,
        lcms * 1e3, helper / lcms);
    return sink < 0.0 ? 1 : 0;
}
