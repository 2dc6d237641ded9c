#pragma once

#include <ViewerLibrary/View/Navigation/BasicNavigationBar.h>

#include <vector>

class QAbstractButton;

namespace Libraries::ViewerLibrary::View::Basics {

/// The navigation bar of an image view: exclusive tool modes (pan, rotate,
/// zoom, move light, select a cropping region, straighten horizontally or
/// vertically), the home position, and switches for tiling, alpha, the
/// original size, flips and linking. Each click becomes a signal; the image
/// view that serves them is not part of the library. The mode tool tips
/// name the mouse buttons that the chosen mode takes over. GUI thread.
class NavigationBar2D : public BasicNavigationBar {
    Q_OBJECT

public:
    explicit NavigationBar2D(QWidget* host);
    ~NavigationBar2D() override;

Q_SIGNALS:
    void dragButtonClicked();
    void selectButtonClicked();
    void zoomButtonClicked();
    void rotateButtonClicked();
    void moveLightButtonClicked();
    void homePositionButtonClicked();
    void tileButtonToggled(bool checked);
    void alphaButtonToggled(bool checked);
    void originalSizeButtonClicked();
    void flipHorizontalButtonClicked();
    void flipVerticalButtonClicked();
    void linkButtonToggled(bool checked);
    void straightenButtonClicked(bool isVertical);

protected Q_SLOTS:
    void onNavigationModeButtonClicked();
    void onHomePositionButtonClicked();
    void onTileButtonToggled(bool checked);
    void onAlphaButtonToggled(bool checked);
    void onOriginalSizeButtonClicked();
    void onFlipHorizontalButtonClicked();
    void onFlipVerticalButtonClicked();
    void onLinkButtonToggled(bool checked);

private:
    struct ModeButton {
        QAbstractButton* button;
        const char* restingText;
        const char* activeText;
    };

    void updateModeToolTips(const QAbstractButton* clicked);

    std::vector<ModeButton> m_modeButtons;
    QAbstractButton* m_panButton = nullptr;
    QAbstractButton* m_rotateButton = nullptr;
    QAbstractButton* m_zoomButton = nullptr;
    QAbstractButton* m_moveLightButton = nullptr;
    QAbstractButton* m_selectButton = nullptr;
    QAbstractButton* m_straightenHorizontallyButton = nullptr;
    QAbstractButton* m_straightenVerticallyButton = nullptr;
};

} // namespace Libraries::ViewerLibrary::View::Basics
