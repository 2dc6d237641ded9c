/*
 * Keeps a list of shared objects and tells its listeners about each change after the list is
 * updated.
 */
#include <miravel/mview/SceneObjectCollection.h>

#include <algorithm>

namespace MIRAVEL::mview {

SceneObjectCollection::~SceneObjectCollection() = default;

void SceneObjectCollection::add(const std::shared_ptr<SceneObject>& object)
{
    m_objects.push_back(object);
    for (SceneObjectCollectionListener* listener : m_listeners)
        listener->itemAdded(*this, object.get());
}

void SceneObjectCollection::remove(const std::shared_ptr<SceneObject>& object)
{
    // Removes every occurrence of the object, but listeners get one call, even if it was not in
    // the list.
    m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
    for (SceneObjectCollectionListener* listener : m_listeners)
        listener->itemRemoved(*this, object.get());
}

void SceneObjectCollection::clear()
{
    m_objects.clear();
    // One call stands for the whole list; itemRemoved is not sent.
    for (SceneObjectCollectionListener* listener : m_listeners)
        listener->cleared(*this);
}

} // namespace MIRAVEL::mview
