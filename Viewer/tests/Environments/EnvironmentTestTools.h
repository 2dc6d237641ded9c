#pragma once

// Environment descriptors for the list tests, the list's entries as names,
// and pictures to stand for thumbnails.

#include <Viewer/ViewModel/Environments/EnvironmentList.h>

#include <Libraries/Basics/Images/Bitmap.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace EnvironmentTestTools {

using Vistrel::Viewer::Control::Environments::EnvironmentDescriptor;
using Vistrel::Viewer::Control::Environments::EnvironmentDescriptorListPtr;
using Vistrel::Viewer::Control::Environments::EnvironmentDescriptorPtr;
using Vistrel::Viewer::ViewModel::Environments::EnvironmentList;

/// What the environment folder listing makes of a map: the file name
/// without extension, the full path.
inline EnvironmentDescriptorPtr environment(
    const std::wstring& name, const std::filesystem::path& path = {})
{
    auto descriptor = std::make_shared<EnvironmentDescriptor>();
    descriptor->name = name;
    descriptor->path = path;
    return descriptor;
}

inline EnvironmentDescriptorPtr pointLight()
{
    auto descriptor = std::make_shared<EnvironmentDescriptor>();
    descriptor->isPointLight = true;
    return descriptor;
}

inline EnvironmentDescriptorListPtr environments(const std::vector<std::wstring>& names)
{
    auto list = std::make_shared<std::vector<EnvironmentDescriptorPtr>>();
    for (const std::wstring& name : names)
        list->push_back(environment(name));
    return list;
}

/// The entries in list order, the point light as "*".
inline std::vector<std::wstring> namesOf(const EnvironmentList& list)
{
    std::vector<std::wstring> names;
    for (const auto& entry : list.getEnvironments())
        names.push_back(entry->getDescriptor()->isPointLight ? L"*" : entry->getDescriptor()->name);
    return names;
}

/// A width x height picture, red rising to the right and green downwards,
/// alpha 255.
inline std::shared_ptr<Libraries::Basics::Images::Bitmap> gradient(
    int width, int height, int blue = 96)
{
    auto picture = std::make_shared<Libraries::Basics::Images::Bitmap>();
    picture->allocate(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture->setPixel(unsigned(x), unsigned(y),
                { 255 * x / std::max(1, width - 1), 255 * y / std::max(1, height - 1), blue, 255 });
    return picture;
}

} // namespace EnvironmentTestTools
