#pragma once

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <QString>

namespace Libraries::ViewerLibrary::View::Settings {

/// The settings key `name` in the view-model's settings group ("%1/name").
inline QString settingsKey(
    const ViewModel::Rendering::SceneRenderingBaseViewModel& viewModel, const char* name)
{
    return viewModel.getConfiguration().settingsGroup + QLatin1Char('/') + QLatin1String(name);
}

} // namespace Libraries::ViewerLibrary::View::Settings
