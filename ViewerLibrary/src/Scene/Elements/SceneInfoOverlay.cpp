/*
 * Builds an info overlay for scenes by setting message type 0 on its InfoOverlay base at
 * construction.
 */
#include <ViewerLibrary/View/Scene/Elements/SceneInfoOverlay.h>

namespace Libraries::ViewerLibrary::View::Scene::Elements {

SceneInfoOverlay::SceneInfoOverlay(QWidget* parent)
    : InfoOverlay(parent)
{
    setMessageType(0);
}

SceneInfoOverlay::~SceneInfoOverlay() = default;

} // namespace Libraries::ViewerLibrary::View::Scene::Elements
