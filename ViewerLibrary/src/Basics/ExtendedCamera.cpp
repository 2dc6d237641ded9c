/*
 * Fixes the clipping planes: near at 1, far at five times the scene size, wherever the camera
 * stands.
 */
#include <ViewerLibrary/View/Basics/ExtendedCamera.h>

namespace Libraries::ViewerLibrary::View::Basics {

qreal ExtendedCamera::zNear() const
{
    return 1.0;
}

qreal ExtendedCamera::zFar() const
{
    return 5.0 * static_cast<qreal>(m_sceneSize);
}

} // namespace Libraries::ViewerLibrary::View::Basics
