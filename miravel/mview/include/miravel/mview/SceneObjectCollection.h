#pragma once

#include <memory>
#include <vector>

namespace MIRAVEL::mview {

class SceneObject;
class SceneObjectCollection;

/// Observer of an object collection; the item is the object concerned.
class SceneObjectCollectionListener {
public:
    virtual ~SceneObjectCollectionListener() = default;
    virtual void itemAdded(SceneObjectCollection& collection, SceneObject* item) = 0;
    virtual void itemRemoved(SceneObjectCollection& collection, SceneObject* item) = 0;
    virtual void cleared(SceneObjectCollection& collection) = 0;
};

/// The scene's objects in insertion order. No lock: the scene calls it
/// under its mutex.
class SceneObjectCollection {
public:
    virtual ~SceneObjectCollection();

    /// Appends without checking for duplicates or renaming.
    void add(const std::shared_ptr<SceneObject>& object);
    /// Removes every entry of the object; the listeners hear of it even
    /// when there was none.
    void remove(const std::shared_ptr<SceneObject>& object);
    void clear();

    const std::vector<std::shared_ptr<SceneObject>>& getObjects() const { return m_objects; }
    void addListener(SceneObjectCollectionListener* listener) { m_listeners.push_back(listener); }

private:
    std::vector<std::shared_ptr<SceneObject>> m_objects;
    std::vector<SceneObjectCollectionListener*> m_listeners;
};

} // namespace MIRAVEL::mview
