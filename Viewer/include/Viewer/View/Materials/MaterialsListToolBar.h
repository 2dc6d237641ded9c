#pragma once

#include <Viewer/View/Lists/ListToolBar.h>

namespace Vistrel::Viewer::View::Materials {

/// The materials list's toolbar: the list toolbar with a button that
/// navigates one folder level up, disabled at start.
class MaterialsListToolBar final : public Lists::ListToolBar {
    Q_OBJECT

public:
    /// The navigation type of one folder level up.
    static constexpr int navigateUp = 2;

    MaterialsListToolBar();
    ~MaterialsListToolBar() override;

    void setNavigationUpEnabled(bool enabled);

signals:
    void navigationButtonClicked(int navigationType);

private slots:
    void onNavigationButtonClicked();

private:
    QWidget* m_upNavigationButton;
};

} // namespace Vistrel::Viewer::View::Materials
