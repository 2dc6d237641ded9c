#pragma once

#include <Libraries/View/Widgets/InfoOverlay.h>

namespace Libraries::ViewerLibrary::View::Scene::Elements {

/// The overlay of the scene view-model's information text over the 3D
/// view: an info overlay of kind "info". GUI thread only.
class SceneInfoOverlay : public Libraries::View::Widgets::InfoOverlay {
    Q_OBJECT

public:
    explicit SceneInfoOverlay(QWidget* parent = nullptr);
    ~SceneInfoOverlay() override;
};

} // namespace Libraries::ViewerLibrary::View::Scene::Elements
