#pragma once

#include <ViewerLibrary/View/Rendering/SceneRenderingBaseView.h>

#include <memory>
#include <vector>

namespace qglviewer {
class ManipulatedFrame;
}
namespace MIRAVEL::mview {
class Scene;
class SceneObject;
} // namespace MIRAVEL::mview
namespace Libraries::ViewerLibrary::View::Basics {
class ScrollableNavigationBar;
}

namespace Libraries::ViewerLibrary::View::Rendering {

/// The 3D view in which the mouse acts on the scene itself: dragging in
/// target mode Object moves and turns the selected objects (all listable
/// ones when none is selected) as one rigid group through the scene frame,
/// dragging in target mode PointLight swings the point light about the
/// scene, clicks select objects or set the pivot, and mouse moves over the
/// navigation bar never reach the camera. Frames are repositioned by code
/// with their signals blocked, so that only the user's drags move objects.
/// GUI thread.
class SceneRenderingNavigationView : public SceneRenderingBaseView {
    Q_OBJECT

public:
    SceneRenderingNavigationView(
        ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel, QWidget* parent = nullptr);
    ~SceneRenderingNavigationView() override;

    /// A bar is placed at (20, 20); null removes it.
    void setNavigationBar(std::shared_ptr<Basics::ScrollableNavigationBar> navigationBar);
    const std::shared_ptr<Basics::ScrollableNavigationBar>& navigationBar() const
    {
        return m_navigationBar;
    }

    /// The selected objects, or every object when none is selected, less
    /// those whose descriptor is not listable; empty without a scene.
    std::vector<std::shared_ptr<MIRAVEL::mview::SceneObject>> manipulatedObjects() const;
    /// Moves the scene frame (signals blocked) to the mean centre of the
    /// manipulated objects, or to the scene's own pose when there are none.
    void updateSceneFrame();
    /// Moves every manipulated object rigidly as the frame moved from
    /// (r0, t0) to (r1, t1); then the bounds, radius and light distance
    /// follow.
    void transformSelectedObjects(
        const Matrix3x3f& r0, const Vector3f& t0, const Matrix3x3f& r1, const Vector3f& t1);
    /// 1.5 times the farther corner of the scene's box.
    void updatePointLightDistance();
    /// Light 0, when a point light, at Rp * (0, d, 0) + tp.
    void updatePointLight();
    void resetManipulatedFrames();
    void restoreInitialState() override;
    /// Row by row.
    Matrix4x4f sceneFrameMatrix() const override;

    qglviewer::ManipulatedFrame& sceneFrame() const { return *m_sceneFrame; }
    qglviewer::ManipulatedFrame& pointLightFrame() const { return *m_pointLightFrame; }
    float pointLightDistance() const { return m_pointLightDistance; }

Q_SIGNALS:
    void fullScreenModeTriggered(bool fullScreenMode);

public Q_SLOTS:
    void onSceneLoaded();
    void onSceneCleared();
    void onObjectsSelectionChanged();
    void onProtectionModeChanged();
    void onSceneFrameChanged();
    void onPointLightFrameChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

    /// The object under `position` (widget pixels), or null; with
    /// `listableOnly` an object whose descriptor is not listable counts as
    /// none.
    std::shared_ptr<MIRAVEL::mview::SceneObject> pickObjectAt(
        const QPoint& position, bool listableOnly, Vector3f* hitPoint = nullptr) const;
    bool isOverNavigationBar(const QPoint& position) const;
    /// While transformSelectedObjects moves the objects: their updates need
    /// no follow-up, the move ends with one for all.
    bool isTransformingObjects() const { return m_transformingObjects; }

private:
    void readPointLightFramePose();

    std::shared_ptr<Basics::ScrollableNavigationBar> m_navigationBar;
    std::shared_ptr<qglviewer::ManipulatedFrame> m_sceneFrame;
    std::shared_ptr<qglviewer::ManipulatedFrame> m_pointLightFrame;
    Matrix3x3f m_sceneFrameRotation = Matrix3x3f::identity();
    Vector3f m_sceneFramePosition { 0.0f, 0.0f, 0.0f };
    float m_pointLightDistance = 0.0f;
    Matrix3x3f m_pointLightRotation = Matrix3x3f::identity();
    Vector3f m_pointLightPosition { 0.0f, 0.0f, 0.0f };
    bool m_transformingObjects = false;
};

} // namespace Libraries::ViewerLibrary::View::Rendering
