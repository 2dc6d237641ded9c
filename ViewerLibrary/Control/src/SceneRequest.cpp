/*
 * Builds a request from a kind and either file paths or material descriptors; each constructor
 * fills one list and leaves the other as its default.
 */
#include <ViewerLibrary/Control/Data/SceneRequest.h>

namespace Libraries::ViewerLibrary::Control::Data {

SceneRequest::SceneRequest(int requestKind, PathListPtr requestFiles)
    : kind(requestKind)
    , files(std::move(requestFiles))
{
}

SceneRequest::SceneRequest(
    int requestKind, Libraries::Materials::Descriptor::MaterialDescriptorListPtr requestDescriptors)
    : kind(requestKind)
    , descriptors(std::move(requestDescriptors))
{
}

} // namespace Libraries::ViewerLibrary::Control::Data
