#pragma once

#include <functional>
#include <memory>
#include <string>

namespace MIRAVEL::mview {
class Material;
class TextureMetaData;
} // namespace MIRAVEL::mview

namespace Libraries::ViewerLibrary::Control::Controllers {

/// Makes the emissive material of a booth object from its picture (already
/// scaled by the entry's brightness correction): named `name`, showing the
/// picture with its colour metadata, the texture clamped at its edges.
using EmitterMaterialMaker = std::function<std::shared_ptr<MIRAVEL::mview::Material>(
    const MIRAVEL::mview::TextureMetaData& picture, const std::wstring& name)>;

/// The maker of the renderer's diffuse emitter material.
EmitterMaterialMaker diffuseEmitterMaterialMaker();

} // namespace Libraries::ViewerLibrary::Control::Controllers
