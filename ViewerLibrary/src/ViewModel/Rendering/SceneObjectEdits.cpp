// The single object edits of the edit view-model.
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/ViewModel/Basics/EulerRotation.h>

#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/SceneObject.h>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

namespace {
// Put before the plain name when an object is protected: "Lamp" is stored in the scene object as
// "#Protected#Lamp", while the descriptor keeps "Lamp".
const std::wstring protectedPrefix = L"#Protected#";
}

// Common end of the edits below. setSceneModified signals just the change from unmodified to
// modified, whereas objectUpdated goes out for each edit.
void SceneRenderingEditViewModel::finishObjectEdit(const MIRAVEL::mview::SceneObject* object)
{
    setSceneModified();
    Q_EMIT objectUpdated(object);
}

// A view setting, not scene content: it works without an editable scene and does not mark the
// scene modified.
void SceneRenderingEditViewModel::setDirectionIndicator(int indicator)
{
    m_directionIndicator = indicator;
    Q_EMIT directionIndicatorChanged();
}

// Derives the scene object's name from the descriptor's name and isProtected, so both must be up
// to date before the call. It neither signals nor marks the scene modified; that is left to the
// caller.
void SceneRenderingEditViewModel::updateObjectName(const SceneObjectDescriptorPtr& descriptor)
{
    if (!isSceneEditable() || !descriptor || !descriptor->sceneObject)
        return;
    // The scene file keeps the protection in the name; the loader strips it.
    descriptor->sceneObject->setName(
        descriptor->isProtected ? protectedPrefix + descriptor->name : descriptor->name);
}

void SceneRenderingEditViewModel::setObjectName(
    const SceneObjectDescriptorPtr& descriptor, const std::wstring& name)
{
    // updateObjectName makes the same test, but here it must come before the descriptor is
    // changed. Otherwise a refused edit would leave the descriptor with a name its scene object
    // does not have.
    if (!isSceneEditable() || !descriptor || !descriptor->sceneObject)
        return;
    descriptor->name = name;
    updateObjectName(descriptor);
    getObjectList().updateObject(descriptor);
    finishObjectEdit(descriptor->sceneObject.get());
}

// Reports through objectVisibilityChanged instead of objectUpdated, and therefore marks the scene
// modified itself rather than through finishObjectEdit.
void SceneRenderingEditViewModel::setObjectVisibility(
    const SceneObjectDescriptorPtr& descriptor, bool visible)
{
    if (!isSceneEditable() || !descriptor || !descriptor->sceneObject)
        return;
    descriptor->sceneObject->visible = visible;
    updateObjectName(descriptor);
    updateInfoLabel();
    setSceneModified();
    Q_EMIT objectVisibilityChanged(descriptor->sceneObject.get());
}

void SceneRenderingEditViewModel::setObjectOptions(const SceneObjectDescriptorPtr& descriptor,
    bool flipTexCoords, bool doubleSided, bool useMaterialTextureTransform, bool isProtected)
{
    if (!isSceneEditable() || !descriptor || !descriptor->sceneObject)
        return;
    auto& object = *descriptor->sceneObject;
    object.setFlipTexCoords(flipTexCoords);
    object.setDoubleSided(doubleSided);
    object.setUseMaterialTextureTransform(useMaterialTextureTransform);
    // Set before updateObjectName, which reads it to decide on the prefix.
    descriptor->isProtected = isProtected;
    updateObjectName(descriptor);
    finishObjectEdit(&object);
}

void SceneRenderingEditViewModel::setObjectPosition(
    MIRAVEL::mview::SceneObject* object, const std::array<float, 3>& position)
{
    if (!isSceneEditable() || !object)
        return;
    object->setPosition(position);
    finishObjectEdit(object);
}

// Sets the rotation from angles in degrees and moves the object so that it turns about the centre
// of its bounding box instead of about its own origin.
void SceneRenderingEditViewModel::setObjectRotation(
    MIRAVEL::mview::SceneObject* object, double x, double y, double z)
{
    if (!isSceneEditable() || !object)
        return;
    const auto& box = object->getBoundingBox();
    const std::array<float, 3> centre { (box[0][0] + box[1][0]) / 2.0f,
        (box[0][1] + box[1][1]) / 2.0f, (box[0][2] + box[1][2]) / 2.0f };
    const std::array<float, 3> position = object->getPosition();
    // Taken with the old rotation, so it has to come before setRotation.
    const auto turnedBefore = Basics::rotate(object->getRotation(), centre);
    const MIRAVEL::mview::Matrix3f rotation = Basics::rotationFromEulerDegrees(x, y, z);
    const auto turnedAfter = Basics::rotate(rotation, centre);
    object->setRotation(rotation);
    // Keeps position plus turned centre constant. Example: position (5,0,0), centre (1,0,0), no
    // rotation yet, then 180 degrees about z. The centre turns from (1,0,0) to (-1,0,0), so x
    // becomes 5 + 1 + 1 = 7, and 7 - 1 gives the same 6 as 5 + 1 before.
    object->setPosition({ position[0] + turnedBefore[0] - turnedAfter[0],
        position[1] + turnedBefore[1] - turnedAfter[1],
        position[2] + turnedBefore[2] - turnedAfter[2] });
    finishObjectEdit(object);
}

void SceneRenderingEditViewModel::setObjectScale(MIRAVEL::mview::SceneObject* object, double scale)
{
    if (!isSceneEditable() || !object)
        return;
    object->setScale(static_cast<float>(scale));
    finishObjectEdit(object);
}

// The angle is in radians, unlike the degrees of setObjectRotation.
void SceneRenderingEditViewModel::setObjectTextureRotation(
    MIRAVEL::mview::SceneObject* object, double radians)
{
    if (!isSceneEditable() || !object)
        return;
    object->setTextureRotationAngle(static_cast<float>(radians));
    // The setter itself tells nobody.
    object->notifyChanged();
    finishObjectEdit(object);
}

void SceneRenderingEditViewModel::setObjectTextureScale(
    MIRAVEL::mview::SceneObject* object, double scale)
{
    if (!isSceneEditable() || !object)
        return;
    object->setTextureScale(static_cast<float>(scale));
    finishObjectEdit(object);
}

// Takes both values as given, without the shift about the centre that setObjectRotation makes, and
// sends a single objectUpdated for the two.
void SceneRenderingEditViewModel::setObjectTransform(MIRAVEL::mview::SceneObject* object,
    const std::array<float, 3>& position, const MIRAVEL::mview::Matrix3f& rotation)
{
    if (!isSceneEditable() || !object)
        return;
    object->setPosition(position);
    object->setRotation(rotation);
    finishObjectEdit(object);
}

// Works the angles out of the stored matrix, so they can differ from those once passed to
// setObjectRotation: 370 degrees and 10 degrees give the same matrix. A null object gives zeros.
std::array<double, 3> SceneRenderingEditViewModel::getRotationAngles(
    const MIRAVEL::mview::SceneObject* object) const
{
    if (!object)
        return { 0.0, 0.0, 0.0 };
    return Basics::eulerDegreesFromRotation(object->getRotation());
}

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
