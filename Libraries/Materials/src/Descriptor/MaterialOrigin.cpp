/*
 * Decides when two material origins denote the same place. Equality goes through the virtual
 * isSameOrigin, so the left-hand origin picks the rule, while clone gives a copied descriptor an
 * origin of its own to keep or replace.
 */
#include <Libraries/Materials/Descriptor/MaterialOrigin.h>

#include <miravel/utils/Paths.h>

namespace Libraries::Materials::Descriptor {

bool MaterialOrigin::operator==(const MaterialOriginPtr& other) const
{
    return isSameOrigin(other.get());
}

// The type code is compared before the path, so a catalog and a material from one file are
// different origins.
bool FileOrigin::isSameOrigin(const MaterialOrigin* other) const
{
    if (!other || other->getTypeCode() != getTypeCode())
        return false;
    const auto* file = dynamic_cast<const FileOrigin*>(other);
    return file && MIRAVEL::utils::isSamePathIgnoringCase(m_path, file->m_path);
}

MaterialOriginPtr LumfCatalogFileOrigin::clone() const
{
    return std::make_shared<LumfCatalogFileOrigin>(*this);
}

template <std::int32_t Code> MaterialOriginPtr NamedMaterialOrigin<Code>::clone() const
{
    return std::make_shared<NamedMaterialOrigin>(*this);
}

template <std::int32_t Code>
bool NamedMaterialOrigin<Code>::isSameOrigin(const MaterialOrigin* other) const
{
    const auto* named = dynamic_cast<const NamedMaterialOrigin*>(other);
    return named && named->m_materialName == m_materialName && FileOrigin::isSameOrigin(other);
}

// The member definitions are visible here alone, so another code needs its own line or it fails to
// link.
template class NamedMaterialOrigin<MaterialOrigin::LumfFileMaterial>;
template class NamedMaterialOrigin<MaterialOrigin::LumfMultiLayeredFile>;

MaterialOriginPtr UnsupportedFileOrigin::clone() const
{
    return std::make_shared<UnsupportedFileOrigin>(*this);
}

MaterialOriginPtr FolderOrigin::clone() const
{
    return std::make_shared<FolderOrigin>(*this);
}

MaterialOriginPtr MemoryOrigin::clone() const
{
    return std::make_shared<MemoryOrigin>(*this);
}

bool MemoryOrigin::isSameOrigin(const MaterialOrigin* other) const
{
    const auto* memory = dynamic_cast<const MemoryOrigin*>(other);
    return memory && memory->m_bytes == m_bytes;
}

MaterialOriginPtr SceneFileOrigin::clone() const
{
    return std::make_shared<SceneFileOrigin>(*this);
}

// The type code is the whole test here; SingleMaterialDescriptor::equals looks at the material
// data afterwards.
bool SceneFileOrigin::isSameOrigin(const MaterialOrigin* other) const
{
    return other && other->getTypeCode() == SceneFile;
}

} // namespace Libraries::Materials::Descriptor
