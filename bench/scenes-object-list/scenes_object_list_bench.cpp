// The objects side bar's library grows in sorted mode: addObjects(…, true)
// puts each of 2,000 objects with random names at its place with its own
// pair of notifications while the view is shown (target: under 0.5 s in
// all, view laid out and painted). The reference sorts the same descriptors
// with std::sort and adds them in a single notification (one block insert
// into the empty list, which costs the view one relayout as a reset does).

#include <Libraries/Scenes/ObjectListViews/SceneObjectListView.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <BenchTiming.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>

#include <locale.h>
#include <wchar.h>

using Libraries::Scenes::Descriptor::SceneObjectDescriptor;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorList;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;
using Libraries::Scenes::ObjectLists::SceneObjectList;
using Libraries::Scenes::ObjectListViews::SceneObjectListView;

namespace {

constexpr int objectCount = 2000;

SceneObjectDescriptorListPtr randomObjects()
{
    std::mt19937 random(68);
    std::uniform_int_distribution<int> length(4, 14);
    std::uniform_int_distribution<int> letter(0, 51);
    auto descriptors = std::make_shared<SceneObjectDescriptorList>();
    for (int i = 0; i < objectCount; ++i) {
        auto descriptor = std::make_shared<SceneObjectDescriptor>();
        for (int n = length(random); n > 0; --n) {
            const int drawn = letter(random);
            descriptor->name += wchar_t(drawn < 26 ? L'a' + drawn : L'A' + drawn - 26);
        }
        descriptors->push_back(std::move(descriptor));
    }
    return descriptors;
}

/// One shown view of its own list.
struct ShownList {
    ShownList()
    {
        view.resize(1000, 800);
        view.show();
    }
    SceneObjectList list;
    SceneObjectListView view { &list };
};

void settle()
{
    QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    const SceneObjectDescriptorListPtr descriptors = randomObjects();
    ShownList sortedMode;
    ShownList sortedFirst;
    settle();

    const locale_t classic = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    const auto [ours, reference] = ov::bench::bestOfAlternating(
        3,
        [&] {
            sortedMode.list.reset();
            sortedMode.list.addObjects(descriptors, true);
            settle();
        },
        [&] {
            sortedFirst.list.reset();
            auto sorted = std::make_shared<SceneObjectDescriptorList>(*descriptors);
            std::stable_sort(
                sorted->begin(), sorted->end(), [classic](const auto& a, const auto& b) {
                    return wcscasecmp_l(a->name.c_str(), b->name.c_str(), classic) < 0;
                });
            sortedFirst.list.insertObjects(sorted, 0);
            settle();
        });
    freelocale(classic);

    std::printf("addObjects of %d objects in sorted mode, view shown: %.1f ms (target < 500 ms)\n",
        objectCount, ours * 1e3);
    std::printf(
        "std::sort and one block insert: %.1f ms, ratio %.1f\n", reference * 1e3, ours / reference);
    const bool sameOrder
        = std::equal(sortedMode.list.getEntries().begin(), sortedMode.list.getEntries().end(),
            sortedFirst.list.getEntries().begin(), [](const auto& a, const auto& b) {
                return a->getDescriptor()->name == b->getDescriptor()->name;
            });
    if (!sameOrder)
        std::printf("the two lists differ in order\n");
    return sameOrder ? 0 : 1;
}
