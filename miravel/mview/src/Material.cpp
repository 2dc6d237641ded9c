#include <miravel/mview/Material.h>

namespace MIRAVEL::mview {

Material::~Material() = default;

Matrix3f Material::getColorTransform(const RenderSettings&, const Scene&) const
{
    return identityMatrix3f();
}

void Material::prePrepareGL(const RenderSettings&, Scene&)
{
}
void Material::prepareGL(const RenderSettings&, Scene&)
{
}
void Material::activate(const SceneObject*, Scene&, const Camera&, int&)
{
}
void Material::deactivate()
{
}
void Material::unprepareGL()
{
}

std::shared_ptr<lumf::resource::PreviewImage> Material::computePreviewImage(
    int, int, double, double)
{
    return nullptr;
}

} // namespace MIRAVEL::mview
