/*
 * Builds small inputs for tests of a scene object list and turns what the list emits into plain
 * strings. Names go in through `objects` as descriptors and come back out through `namesOf`, so
 * the order of a list can be compared as a vector of names. `SignalRecorder` hooks into a list
 * when constructed and into a model when `recordRows` is called; both write to one event vector,
 * which keeps their relative order until `take` empties it.
 */
#pragma once

// Scene object descriptors for the list tests, the drag data of a material
// list, and one recorder of the list's signals (and of an item model's
// notifications), in order.

#include <Libraries/Basics/Images/Bitmap.h>
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <QAbstractItemModel>
#include <QByteArray>
#include <QObject>

#include <memory>
#include <string>
#include <vector>

namespace SceneObjectTestTools {

using Libraries::Scenes::Descriptor::SceneObjectDescriptor;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorList;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr;
using Libraries::Scenes::ObjectLists::SceneObjectList;

// Sets the name alone; anything else in the descriptor keeps its default.
inline SceneObjectDescriptorPtr object(const std::wstring& name)
{
    auto descriptor = std::make_shared<SceneObjectDescriptor>();
    descriptor->name = name;
    return descriptor;
}

// A repeated name gets a descriptor of its own each time; no names give an empty list, not a null
// pointer.
inline SceneObjectDescriptorListPtr objects(const std::vector<std::wstring>& names)
{
    auto list = std::make_shared<SceneObjectDescriptorList>();
    for (const std::wstring& name : names)
        list->push_back(object(name));
    return list;
}

/// The descriptors' names in list order.
inline std::vector<std::wstring> namesOf(const SceneObjectList& list)
{
    std::vector<std::wstring> names;
    for (const auto& entry : list.getEntries())
        names.push_back(entry->getDescriptor()->name);
    return names;
}

/// A width x height picture in one colour, alpha 255.
inline std::shared_ptr<Libraries::Basics::Images::Bitmap> bitmap(
    int width, int height, Libraries::Basics::Images::Color color)
{
    auto picture = std::make_shared<Libraries::Basics::Images::Bitmap>();
    picture->allocate(width, height);
    // `color` is a by-value copy, so the caller's alpha is ignored and its variable stays
    // unchanged.
    color.a = 255;
    // The sizes must not be negative: the cast turns -1 into 4294967295. A zero size sets no
    // pixel.
    for (unsigned y = 0; y < unsigned(height); ++y)
        for (unsigned x = 0; x < unsigned(width); ++x)
            picture->setPixel(x, y, color);
    return picture;
}

/// What a material list hands over when its materials are dragged.
inline std::unique_ptr<QMimeData> draggedMaterial()
{
    using Libraries::Materials::MaterialListViews::MaterialListMimeData;
    auto data = std::make_unique<MaterialListMimeData>();
    // The payload is empty, so this data can be told by its format but its bytes describe no
    // material.
    data->setData(MaterialListMimeData::format(), QByteArray());
    return data;
}

/// Every signal of a list (and, once asked, the row notifications of a
/// model) as short texts in the order they arrive, such as
/// "aboutToBeAdded 0 0", "count", "added", "rowsInserted 0 0".
class SignalRecorder {
public:
    explicit SignalRecorder(SceneObjectList& list)
    {
        QObject::connect(&list, &SceneObjectList::objectListAboutToBeChanged, &m_context,
            [this] { m_events.push_back("aboutToBeChanged"); });
        QObject::connect(&list, &SceneObjectList::objectListChanged, &m_context,
            [this] { m_events.push_back("changed"); });
        QObject::connect(&list, &SceneObjectList::objectUpdated, &m_context,
            [this](const auto& entry, int index) {
                m_events.push_back("updated " + std::to_string(index));
                // The text carries the index alone, so the entry is kept separately. `take` leaves
                // this vector as it is: its n-th element belongs to the n-th "updated" since
                // construction, not since the last `take`.
                m_updatedEntries.push_back(entry);
            });
        QObject::connect(&list, &SceneObjectList::objectsAboutToBeAdded, &m_context,
            [this](int first, int last) { record("aboutToBeAdded", first, last); });
        QObject::connect(&list, &SceneObjectList::objectsAdded, &m_context,
            [this] { m_events.push_back("added"); });
        QObject::connect(&list, &SceneObjectList::objectsAboutToBeRemoved, &m_context,
            [this](int first, int last) { record("aboutToBeRemoved", first, last); });
        QObject::connect(&list, &SceneObjectList::objectsRemoved, &m_context,
            [this] { m_events.push_back("removed"); });
        QObject::connect(&list, &SceneObjectList::objectCountChanged, &m_context,
            [this] { m_events.push_back("count"); });
        QObject::connect(&list, &SceneObjectList::selectObjectsRequested, &m_context,
            [this](const std::vector<int>& indexes, bool clear, bool inScene) {
                // Indexes {0, 2} with clear set and inScene unset give "selectRequested 0 2 clear
                // listOnly"; no indexes give "selectRequested clear listOnly".
                std::string text = "selectRequested";
                for (const int index : indexes)
                    text += " " + std::to_string(index);
                m_events.push_back(
                    text + (clear ? " clear" : " keep") + (inScene ? " inScene" : " listOnly"));
            });
        QObject::connect(
            &list, &SceneObjectList::selectedObjectsChanged, &m_context, [this](bool inScene) {
                m_events.push_back(inScene ? "selection inScene" : "selection listOnly");
            });
    }

    // Call it before the changes to be observed, and once per model: a second call connects again
    // and records each notification twice. The parent index is dropped, so equal row ranges under
    // different parents read the same.
    void recordRows(QAbstractItemModel& model)
    {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, &m_context,
            [this](
                const QModelIndex&, int first, int last) { record("rowsInserted", first, last); });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &m_context,
            [this](
                const QModelIndex&, int first, int last) { record("rowsRemoved", first, last); });
        QObject::connect(&model, &QAbstractItemModel::modelReset, &m_context,
            [this] { m_events.push_back("modelReset"); });
    }

    /// The events since the last call.
    std::vector<std::string> take()
    {
        std::vector<std::string> events;
        // The swap leaves `m_events` empty, so a second call with nothing emitted in between
        // returns an empty vector.
        events.swap(m_events);
        return events;
    }
    const std::vector<Libraries::Scenes::ObjectLists::SceneObjectListEntryPtr>&
    updatedEntries() const
    {
        return m_updatedEntries;
    }

private:
    void record(const char* name, int first, int last)
    {
        m_events.push_back(
            std::string(name) + " " + std::to_string(first) + " " + std::to_string(last));
    }

    // Receiver of all the connections: its destruction cuts them, so the list or model may outlive
    // the recorder. As a QObject it cannot be copied, which keeps the recorder from being copied
    // or moved away from the `this` the lambdas captured.
    QObject m_context;
    std::vector<std::string> m_events;
    std::vector<Libraries::Scenes::ObjectLists::SceneObjectListEntryPtr> m_updatedEntries;
};

} // namespace SceneObjectTestTools
