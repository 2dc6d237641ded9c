#pragma once

#include <Libraries/View/Base/GridPage.h>

#include <QTimer>

#include <array>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace Libraries::View::Widgets {
class DoubleSlider;
}
namespace Libraries::Scenes::Descriptor {
class SceneObjectDescriptor;
}
namespace MIRAVEL::mview {
class SceneObject;
}
namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingEditViewModel;
}

namespace Libraries::ViewerLibrary::View::Settings {

/// The one selected scene object: name, position, rotation, scale, texture
/// size and rotation, options, visibility and protection. Every edit acts
/// only while exactly one object is selected; a change coming back from
/// the view-model leaves alone the control the user is moving. GUI thread
/// only.
class ObjectsSettingsPage : public Libraries::View::Base::GridPage {
    Q_OBJECT
public:
    /// Direction codes of the indicator: 1 to 4 a position, 5 to 8 a
    /// rotation, 0 none.
    enum Direction {
        NoDirection = 0,
        FirstPosition = 1,
        LastPosition = 4,
        FirstRotation = 5,
        LastRotation = 8
    };

    /// The view-model is not owned and outlives the page.
    explicit ObjectsSettingsPage(ViewModel::Rendering::SceneRenderingEditViewModel* viewModel);
    ~ObjectsSettingsPage() override;

    /// Arms the delay after which the direction indicator shows `code`.
    void setDirectionCode(int code);

    QLineEdit* nameField() const { return m_nameField; }
    Libraries::View::Widgets::DoubleSlider* positionSlider(int axis) const
    {
        return m_position[std::size_t(axis)];
    }
    Libraries::View::Widgets::DoubleSlider* rotationSlider(int axis) const
    {
        return m_rotation[std::size_t(axis)];
    }
    Libraries::View::Widgets::DoubleSlider* scaleSlider() const { return m_scale; }
    Libraries::View::Widgets::DoubleSlider* textureUnitSizeSlider() const
    {
        return m_textureUnitSize;
    }
    Libraries::View::Widgets::DoubleSlider* textureRotationSlider() const
    {
        return m_textureRotation;
    }
    QCheckBox* flipBox() const { return m_flipBox; }
    QCheckBox* doubleSidedBox() const { return m_doubleSidedBox; }
    QCheckBox* materialTransformBox() const { return m_materialTransformBox; }
    QCheckBox* visibilityBox() const { return m_visibilityBox; }
    QCheckBox* protectedBox() const { return m_protectedBox; }
    QLabel* positionLabel(int axis) const { return m_positionLabels[std::size_t(axis)]; }
    QLabel* rotationLabel(int axis) const { return m_rotationLabels[std::size_t(axis)]; }

private slots:
    void onObjectNameChanged();
    void onPositionChanged();
    void onRotationChanged();
    void onObjectScaleChanged();
    void onTextureUnitSizeChanged();
    void onTextureRotationChanged();
    void onOptionChanged();
    void onVisibilityChanged();
    void onObjectSelectionChanged();
    void onObjectUpdated(const MIRAVEL::mview::SceneObject* object);
    void onObjectsAdded();
    void onObjectsRemoved();
    void onProtectionModeChanged();
    void onSceneLockStateChanged();
    void onDelayTimerTimeout();

private:
    using DescriptorPtr = std::shared_ptr<Libraries::Scenes::Descriptor::SceneObjectDescriptor>;

    /// The single selected entry's descriptor, or null.
    DescriptorPtr singleSelection() const;
    /// Runs `edit` with `control` marked as the one being edited, when one
    /// object is selected.
    template <class Edit> void editSelected(QWidget* control, Edit edit);
    void updatePositionRange();
    void loadObjectValues(const DescriptorPtr& descriptor);
    /// Sets a control's value unless it is the one being edited.
    void show(Libraries::View::Widgets::DoubleSlider* slider, double value);
    void show(QCheckBox* box, bool checked);

    ViewModel::Rendering::SceneRenderingEditViewModel* m_viewModel;
    QLineEdit* m_nameField;
    std::array<Libraries::View::Widgets::DoubleSlider*, 3> m_position {};
    std::array<Libraries::View::Widgets::DoubleSlider*, 3> m_rotation {};
    Libraries::View::Widgets::DoubleSlider* m_scale = nullptr;
    Libraries::View::Widgets::DoubleSlider* m_textureUnitSize = nullptr;
    Libraries::View::Widgets::DoubleSlider* m_textureRotation = nullptr;
    QCheckBox* m_flipBox;
    QCheckBox* m_doubleSidedBox;
    QCheckBox* m_materialTransformBox;
    QCheckBox* m_visibilityBox;
    QCheckBox* m_protectedBox;
    std::array<QLabel*, 3> m_positionLabels {};
    std::array<QLabel*, 3> m_rotationLabels {};
    QTimer m_delayTimer;
    int m_directionCode = NoDirection;
    QWidget* m_editedControl = nullptr;
};

} // namespace Libraries::ViewerLibrary::View::Settings
