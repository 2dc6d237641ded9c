#pragma once

#include <ViewerLibrary/View/Scene/SceneRenderingToolBar.h>

class QDoubleSpinBox;

namespace Libraries::View::Widgets {
class DoubleSlider;
class LogarithmicSlider;
} // namespace Libraries::View::Widgets

namespace Vistrel::Viewer::View::Rendering {

/// The bar above the application's 3D view: the library's scene toolbar
/// without the scene's name, with a texture scale (logarithmic, in mm) and
/// a texture rotation (degrees, wrapping) between the progress text and
/// the exposure. The rendering view reads the two values, applies them to
/// the scene objects and writes the objects' means back; while one slider
/// hands its change on, that write-back leaves it alone so that it does
/// not fight the user's drag. GUI thread only.
class SceneToolBar : public Libraries::ViewerLibrary::View::Scene::SceneRenderingToolBar {
    Q_OBJECT

public:
    SceneToolBar();
    ~SceneToolBar() override;

    double textureScale() const;
    /// Radians.
    double textureRotation() const;
    /// Without a signal; ignored while the scale slider hands on a change.
    void setTextureScale(double value);
    /// Radians, without a signal; ignored while the rotation slider hands
    /// on a change.
    void setTextureRotation(double radians);
    void setTextureControlsEnabled(bool enabled);

    Libraries::View::Widgets::LogarithmicSlider* textureScaleSlider() const
    {
        return m_textureScaleSlider;
    }
    Libraries::View::Widgets::DoubleSlider* textureRotationSlider() const
    {
        return m_textureRotationSlider;
    }
    QDoubleSpinBox* textureScaleSpinBox() const { return m_textureScaleSpinBox; }
    QDoubleSpinBox* textureRotationSpinBox() const { return m_textureRotationSpinBox; }

Q_SIGNALS:
    void textureScaleChanged();
    void textureRotationChanged();

private Q_SLOTS:
    void onTextureScaleChanged();
    void onTextureRotationChanged();

private:
    Libraries::View::Widgets::LogarithmicSlider* m_textureScaleSlider = nullptr;
    Libraries::View::Widgets::DoubleSlider* m_textureRotationSlider = nullptr;
    QDoubleSpinBox* m_textureScaleSpinBox = nullptr;
    QDoubleSpinBox* m_textureRotationSpinBox = nullptr;
    QWidget* m_sliderBeingEdited = nullptr;
};

} // namespace Vistrel::Viewer::View::Rendering
