// The materials side bar filling up: 10,000 material descriptors in 20
// batches, each posted to the materials view-model as the control thread
// posts it and sorted into the list that the shown materials list view
// draws, timed to the first paint after the last batch; against one reset
// of a list model holding the same names, shown in a QListView of the same
// size in icon mode, timed the same way (target: at most 3x and under 1 s).
// The environment list has its own program (viewer-environment-list).

#include <Libraries/Materials/MaterialListViews/MaterialListView.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/View/Lists/SceneActions.h>
#include <Viewer/View/Materials/MaterialsListView.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>

#include <BenchTiming.h>

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QMetaObject>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace Libraries::Materials::Descriptor;

namespace {

constexpr int entryCount = 10000;
constexpr int batchCount = 20;

class NoScene final : public Vistrel::Viewer::View::Lists::SceneActions {
public:
    void viewMaterial(const MaterialDescriptorPtr&) override { }
    void loadObjectFiles(const std::vector<std::filesystem::path>&, int, bool) override { }
    MaterialDescriptorListPtr getMaterialsOfSelectedObjects() override { return nullptr; }
};

/// Notes the paints of one widget.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

/// The names as a model that takes them all at once.
class NameModel final : public QAbstractListModel {
public:
    void reset(const std::vector<QString>& names)
    {
        beginResetModel();
        m_names = names;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_names.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        return role == Qt::DisplayRole ? QVariant(m_names[index.row()]) : QVariant();
    }

private:
    std::vector<QString> m_names;
};

void waitForPaint(PaintWatch& watch)
{
    watch.painted = false;
    while (!watch.painted)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// The shuffled names of the entries, cut into batches.
std::vector<std::vector<QString>> shuffledBatches()
{
    std::vector<int> order(entryCount);
    for (int i = 0; i < entryCount; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<std::vector<QString>> batches(batchCount);
    for (int i = 0; i < entryCount; ++i)
        batches[i * batchCount / entryCount].push_back(
            QStringLiteral("entry %1").arg(order[i], 5, 10, QChar('0')));
    return batches;
}

/// Times `deliver` (all batches, then the paint of `viewport`) against one
/// reset of a plain model with the same names and prints both.
template <class Deliver>
void compareWithOneReset(const char* what, Deliver deliver, QWidget* viewport,
    const std::vector<std::vector<QString>>& batches)
{
    std::vector<QString> names;
    for (const auto& batch : batches)
        names.insert(names.end(), batch.begin(), batch.end());
    std::sort(names.begin(), names.end());

    PaintWatch paints(viewport);
    NameModel model;
    QListView plain;
    plain.setModel(&model);
    plain.setViewMode(QListView::IconMode);
    plain.setResizeMode(QListView::Adjust);
    plain.resize(viewport->window()->size());
    plain.show();
    PaintWatch plainPaints(plain.viewport());
    QApplication::processEvents();

    const auto [ours, reference] = ov::bench::bestOfAlternating(
        3,
        [&] {
            deliver();
            waitForPaint(paints);
        },
        [&] {
            model.reset({});
            model.reset(names);
            waitForPaint(plainPaints);
        });
    std::printf("%s, %d entries in %d batches: %.1f ms to the final paint (target < 1000 ms)\n",
        what, entryCount, batchCount, ours * 1e3);
    std::printf("  one model reset in a plain list view: %.1f ms, ratio %.2f (target <= 3)\n",
        reference * 1e3, ours / reference);
}

bool benchMaterials(const std::vector<std::vector<QString>>& names)
{
    std::vector<MaterialDescriptorListPtr> batches;
    for (const auto& batchNames : names) {
        batches.push_back(std::make_shared<std::vector<MaterialDescriptorPtr>>());
        for (const QString& name : batchNames) {
            auto descriptor = std::make_shared<SingleMaterialDescriptor>();
            descriptor->setName(name.toStdWString());
            batches.back()->push_back(descriptor);
        }
    }
    Vistrel::Viewer::Control::Materials::MaterialsControl control;
    Vistrel::Viewer::ViewModel::Materials::MaterialsViewModel viewModel(&control);
    NoScene scene;
    Vistrel::Viewer::View::Materials::MaterialsListView view(&viewModel, &scene);
    view.resize(400, 900);
    view.show();
    compareWithOneReset(
        "materials list",
        [&] {
            for (std::size_t b = 0; b < batches.size(); ++b)
                QMetaObject::invokeMethod(&viewModel, "onMaterialsLoadedUI", Qt::QueuedConnection,
                    QArgument<MaterialDescriptorListPtr>(
                        "Libraries::Materials::Descriptor::MaterialDescriptorListPtr", batches[b]),
                    Q_ARG(bool, b > 0));
        },
        view.listWidget()->viewport(), names);
    const int listed = viewModel.getMaterialList()->getMaterialCount();
    control.stop();
    if (listed != entryCount)
        std::printf("the materials list holds %d entries, not %d\n", listed, entryCount);
    return listed == entryCount;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    return benchMaterials(shuffledBatches()) ? 0 : 1;
}
