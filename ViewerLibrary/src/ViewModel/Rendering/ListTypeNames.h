#pragma once

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

// The names the object and material lists are registered under as queued
// arguments; a queued call finds its argument types by these names.
inline constexpr const char* objectListTypeName
    = "Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr";
inline constexpr const char* materialListTypeName
    = "Libraries::Materials::Descriptor::MaterialDescriptorListPtr";

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
