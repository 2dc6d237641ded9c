#pragma once

#include <ViewerLibrary/View/Rendering/PreparationTypes.h>

#include <ViewerLibrary/Control/Data/SceneStatus.h>

#include <Libraries/View/Base/GridPage.h>

#include <QPointer>
#include <QString>

#include <QScreen>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingBaseViewModel;
}
namespace Libraries::ViewerLibrary::View::Rendering {
class SceneRenderingBaseView;
}

namespace Libraries::ViewerLibrary::View::Scene {

class SceneRenderingToolBar;

/// The page that frames the interactive 3D view: the scene actions (new,
/// open, save, save as, close, screenshot), the scene's name and the
/// progress of loading, saving and preparing in the toolbar, the exposure
/// as the tone-mapping scale of the tracked screen's display, and the
/// full-screen switch of the 3D view. A derived page creates the toolbar
/// and the 3D view, stores them here, lays them out and connects the
/// toolbar's and the menu's signals. Each dialog slot hands the chosen
/// file to a function of its own, which does the rest. GUI thread only.
class SceneRenderingMainView : public Libraries::View::Base::GridPage {
    Q_OBJECT

public:
    using SceneStatusPtr = Libraries::ViewerLibrary::Control::Data::SceneStatusPtr;
    using PreparationStatusPtr = Libraries::ViewerLibrary::View::Rendering::PreparationStatusPtr;

    static constexpr int kLoadSaveProgress = 1;
    static constexpr int kPreparationProgress = 6;
    static constexpr int kProgressDelayMilliseconds = 1000;

    explicit SceneRenderingMainView(ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel);
    ~SceneRenderingMainView() override;

    /// Once, after the main window exists: restores the exposure, tracks
    /// the main window's screen and applies the exposure.
    void initialize();
    void releaseGLResources();
    /// "%1/Exposure", default 0.8, into the toolbar without a signal.
    void restoreExposure();
    /// Only once the exposure was restored.
    void saveExposure();
    /// "No scene" for an empty name.
    void setSceneName(const QString& name);

    /// What the save-as dialog proposes for the current scene (empty without
    /// scene data).
    QString proposedSaveAsPath() const;
    /// The steps after the dialogs, with the chosen file.
    void openSceneFile(const QString& path);
    void saveSceneAs(const QString& path);
    void saveScreenshotTo(const QString& path);

    SceneRenderingToolBar* toolBar() const { return m_toolBar; }
    Rendering::SceneRenderingBaseView* sceneView() const { return m_sceneView; }
    QScreen* trackedScreen() const { return m_screen; }

protected Q_SLOTS:
    void onSceneUpdated();
    virtual void onLoadStatusChanged(
        Libraries::ViewerLibrary::Control::Data::SceneStatusPtr loadStatus);
    void onSaveStatusChanged(Libraries::ViewerLibrary::Control::Data::SceneStatusPtr saveStatus);
    void onPreparationStatusChanged(
        Libraries::ViewerLibrary::View::Rendering::PreparationStatusPtr preparationStatus);
    void onExposureChanged();
    void onNewActionTriggered();
    void onOpenActionTriggered();
    void onSaveActionTriggered();
    void onSaveAsActionTriggered();
    void onScreenshotActionTriggered();
    void onCloseActionTriggered();
    void onScreenChanged(QScreen* screen);
    void onFullScreenModeTriggered(bool fullScreenMode);

protected:
    void setToolBar(SceneRenderingToolBar* toolBar) { m_toolBar = toolBar; }
    void setSceneView(Rendering::SceneRenderingBaseView* sceneView) { m_sceneView = sceneView; }
    ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel() const { return m_viewModel; }
    /// "<group>/<name>".
    QString settingsKey(const char* name) const;

private:
    ViewModel::Rendering::SceneRenderingBaseViewModel* m_viewModel;
    SceneRenderingToolBar* m_toolBar = nullptr;
    Rendering::SceneRenderingBaseView* m_sceneView = nullptr;
    QPointer<QScreen> m_screen;
    bool m_exposureRestored = false;
};

} // namespace Libraries::ViewerLibrary::View::Scene
