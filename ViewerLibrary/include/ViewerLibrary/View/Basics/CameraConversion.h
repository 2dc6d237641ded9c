#pragma once

namespace qglviewer {
class Camera;
}

namespace MIRAVEL::mview {
class Camera;
}

/// The views steer a libQGLViewer camera while the renderer draws with its
/// own record (and scene files store that one): the conversions both ways.
/// GUI thread.
namespace Libraries::ViewerLibrary::View::Basics {

/// Fills the renderer camera from the viewer camera: orientation and
/// position, both fields of view (the horizontal one from the vertical one
/// and the screen's aspect), near and far, stereo values, screen size, the
/// film values of the Qt properties "filmWidth", "filmHeight" and
/// "focalLength" (0 when unset) and the pivot point as focus point.
void toRendererCamera(const qglviewer::Camera& viewer, MIRAVEL::mview::Camera& renderer);

/// Sets the viewer camera from the renderer camera: position, view
/// direction, up vector (without moving the camera), vertical field of
/// view and stereo values.
void applyRendererCamera(const MIRAVEL::mview::Camera& renderer, qglviewer::Camera& viewer);

} // namespace Libraries::ViewerLibrary::View::Basics
