#pragma once

#include <QGLViewer/camera.h>

namespace Libraries::ViewerLibrary::View::Basics {

/// The 3D views' libQGLViewer camera: the near plane fixed at 1, the far
/// plane at five times the size of the scene, so that depth precision
/// follows the scene rather than the pivot distance. GUI thread.
class ExtendedCamera : public qglviewer::Camera {
public:
    static constexpr float kDefaultSceneSize = 5000.0f;

    ExtendedCamera() = default;

    qreal zNear() const override;
    qreal zFar() const override;

    float sceneSize() const { return m_sceneSize; }
    /// The base view writes it whenever a scene has been prepared.
    void setSceneSize(float size) { m_sceneSize = size; }

private:
    float m_sceneSize = kDefaultSceneSize;
};

} // namespace Libraries::ViewerLibrary::View::Basics
