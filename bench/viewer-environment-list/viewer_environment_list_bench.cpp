// 10,000 environment entries into a shown environment list view, the way a
// fresh listing delivers them (the list cleared, the point light appended,
// then 20 batches of 500 maps in folder order added sorted), timed to the
// final paint; against one model reset with the same entries in the same
// view settings and delegate (target: at most 3x and under 1 s).

#include <Viewer/View/Environments/EnvironmentListItemDelegate.h>
#include <Viewer/View/Environments/EnvironmentListView.h>
#include <Viewer/ViewModel/Environments/EnvironmentList.h>

#include <Libraries/Basics/Images/Bitmap.h>

#include <BenchTiming.h>

#include <QAbstractListModel>
#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace Vistrel::Viewer;
using Control::Environments::EnvironmentDescriptor;
using Control::Environments::EnvironmentDescriptorPtr;
using ViewModel::Environments::EnvironmentListEntry;
using ViewModel::Environments::EnvironmentListEntryPtr;

namespace {

constexpr int entryCount = 10000;
// Must divide entryCount evenly: 10,000 / 20 gives batches of 500. With a remainder the last maps
// would not be added, and the count checked at the end of main would not match.
constexpr int batchCount = 20;

/// The same entries as one flat model, filled with a single reset.
class ResetModel final : public QAbstractListModel {
public:
    // The exchange has to lie between the begin and end calls, which make attached views drop
    // their indexes and read the row count again. The old entries are released here, and with them
    // the pointers that data handed out, unless someone else shares the entries.
    void assign(std::vector<EnvironmentListEntryPtr> entries)
    {
        beginResetModel();
        m_entries = std::move(entries);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override
    {
        // A flat list has rows only below the invalid root index; an answer other than 0 for an
        // entry would make it look like a parent.
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= rowCount({}))
            return {};
        // Hands out a plain pointer to the entry, not a share in it, so it is good only while an
        // owner such as m_entries keeps the entry alive.
        return QVariant::fromValue(m_entries[static_cast<std::size_t>(index.row())].get());
    }

private:
    std::vector<EnvironmentListEntryPtr> m_entries;
};

// The first round of events lets pending layout work finish, repaint then paints at once where
// update would only schedule it, and the second round handles what the painting itself posted.
void paintNow(QAbstractItemView& view)
{
    QApplication::processEvents();
    view.viewport()->repaint();
    QApplication::processEvents();
}

// The seed shifts the red ramp and sets the blue level, so the pictures can be told apart: seed 5
// gives blue 300 % 256 = 44.
std::shared_ptr<Libraries::Basics::Images::Bitmap> thumbnail(int seed)
{
    auto picture = std::make_shared<Libraries::Basics::Images::Bitmap>();
    picture->allocate(160, 90);
    for (unsigned y = 0; y < 90; ++y)
        for (unsigned x = 0; x < 160; ++x)
            picture->setPixel(x, y, { int(x + seed * 40) % 256, int(y * 2), seed * 60 % 256, 255 });
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    ViewModel::Environments::registerEnvironmentListMetaTypes();

    // Folder order is no name order: the names come shuffled.
    std::vector<int> order(entryCount);
    for (int i = 0; i < entryCount; ++i)
        order[static_cast<std::size_t>(i)] = i;
    // The fixed seed produces the same shuffled order in each run of the program, so timings
    // remain comparable.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::vector<std::shared_ptr<Libraries::Basics::Images::Bitmap>> pictures;
    for (int seed = 0; seed < 8; ++seed)
        pictures.push_back(thumbnail(seed));
    std::vector<EnvironmentDescriptorPtr> maps;
    for (const int number : order) {
        auto descriptor = std::make_shared<EnvironmentDescriptor>();
        descriptor->name = L"Environment " + std::to_wstring(number);
        descriptor->path = "/maps/Environment " + std::to_string(number) + ".exr";
        // The maps share eight bitmaps by number, so map 13 gets picture 5 and memory does not
        // grow by a bitmap per entry.
        descriptor->thumbnail = pictures[static_cast<std::size_t>(number) % pictures.size()];
        maps.push_back(descriptor);
    }
    auto light = std::make_shared<EnvironmentDescriptor>();
    light->isPointLight = true;

    // Declared ahead of both views, which receive its address, so it is destroyed after them. The
    // same goes for model and the reference view.
    ViewModel::Environments::EnvironmentList list;
    View::Environments::EnvironmentListView view(&list);
    view.setThumbnailSize(160);
    view.resize(1200, 900);
    view.show();

    ResetModel model;
    View::Environments::EnvironmentListView reference(&list);
    // The view is built on the list like the first one and only then given the other model. It
    // keeps the same kind of view, and with equal sizes below the two have the same area to paint.
    reference.setModel(&model);
    reference.setThumbnailSize(160);
    reference.resize(1200, 900);
    reference.show();
    // Gets the first showing and painting done before the clock starts, so the first round does
    // not carry that cost.
    paintNow(view);

    const std::size_t batchSize = maps.size() / batchCount;
    const auto [listed, reset] = ov::bench::bestOfAlternating(
        3,
        [&] {
            // Clearing belongs to the timed work and also gives each round an empty list;
            // otherwise the entries would add up over the rounds.
            list.clear();
            list.addEnvironment(light);
            for (int batch = 0; batch < batchCount; ++batch) {
                auto descriptors = std::make_shared<std::vector<EnvironmentDescriptorPtr>>(
                    maps.begin() + static_cast<long>(batch * batchSize),
                    maps.begin() + static_cast<long>((batch + 1) * batchSize));
                list.addEnvironments(descriptors, true);
                // Lets the view react to each batch separately, as it would when batches arrive
                // one by one, instead of to all 20 at once.
                QApplication::processEvents();
            }
            paintNow(view);
        },
        [&] {
            // Empties the model first, so that this side too starts from nothing in each round.
            // Creating and sorting the entries is part of its time.
            model.assign({});
            std::vector<EnvironmentListEntryPtr> entries;
            entries.reserve(maps.size() + 1);
            for (const auto& descriptor : maps)
                entries.push_back(std::make_shared<EnvironmentListEntry>(descriptor));
            std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
                return ViewModel::Environments::compareNamesIgnoringCase(
                           a->getDescriptor()->name, b->getDescriptor()->name)
                    < 0;
            });
            // Added after the sort, so the point light stays at the end however its name would
            // compare.
            entries.push_back(std::make_shared<EnvironmentListEntry>(light));
            model.assign(std::move(entries));
            paintNow(reference);
        });
    std::printf(
        "environment list view, %d entries in %d sorted batches: %.1f ms (target < 1000 ms)\n",
        entryCount, batchCount, listed * 1e3);
    std::printf("one model reset with the same entries: %.1f ms, ratio %.2f (target <= 3)\n",
        reset * 1e3, listed / reset);
    // Succeeds only if the list ends with 10,001 entries, the maps and the point light, so lost or
    // doubled entries show in the exit code. The times do not affect it.
    return list.getEnvironmentCount() == entryCount + 1 ? 0 : 1;
}
