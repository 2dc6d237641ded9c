/*
 * Implements the descriptors for materials, catalogs, slots and folders, which hold a name, an
 * origin and thumbnails grouped by type. Identity rests on the type code plus the origin unless a
 * class overrides it, and path questions go through the origin too, so a descriptor without a file
 * origin answers them with empty or false. For copying, copyFrom takes the base state and
 * copySingleFrom adds the fields of the single-material family; the clone methods first build an
 * object with the right type code and then fill it through these.
 */
#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <miravel/utils/Paths.h>

#include <ov/base/PathText.h>

#include <QMetaType>

#include <chrono>

// The macro specializes a Qt template and so has to stand at global scope; with it the pointer
// types can travel in a QVariant.
Q_DECLARE_METATYPE(Libraries::Materials::Descriptor::MaterialDescriptorPtr)
Q_DECLARE_METATYPE(Libraries::Materials::Descriptor::MaterialDescriptorListPtr)

namespace Libraries::Materials::Descriptor {

using Thumbnails::EThumbnailType;
using Thumbnails::ThumbnailPtr;

namespace {

const FileOrigin* fileOrigin(const MaterialOriginPtr& origin)
{
    return dynamic_cast<const FileOrigin*>(origin.get());
}

bool isSingleFamily(const MaterialDescriptor& descriptor)
{
    return dynamic_cast<const SingleMaterialDescriptor*>(&descriptor) != nullptr;
}

} // namespace

MaterialDescriptor::~MaterialDescriptor() = default;

// Both sides need an origin: two descriptors without one are unequal, even when they are the same
// object. The origin's own comparison decides what counts as the same place.
bool MaterialDescriptor::equals(const MaterialDescriptor* other) const
{
    return other && other->m_typeCode == m_typeCode && m_origin && other->m_origin
        && *m_origin == other->m_origin;
}

// Steady-clock time can order uses but is no calendar time, so the value must not be compared with
// file times.
void MaterialDescriptor::touch()
{
    m_lastUseTime = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
}

// The type code is left alone, since the receiving object got its own on construction. Origin and
// sync parameters are duplicated, whereas the copied thumbnail map still points to the source's
// lists.
void MaterialDescriptor::copyFrom(const MaterialDescriptor& other)
{
    m_name = other.m_name;
    m_thumbnails = other.m_thumbnails;
    m_lastUseTime = other.m_lastUseTime;
    m_isSubMaterial = other.m_isSubMaterial;
    m_origin = other.m_origin ? other.m_origin->clone() : nullptr;
    m_syncParameters = other.m_syncParameters
        ? std::make_shared<MaterialSyncParameters>(*other.m_syncParameters)
        : nullptr;
}

// A null thumbnail is not appended; it resets the list of that type, after which getThumbnails
// returns null for it just as for a type that was never stored.
void MaterialDescriptor::addThumbnail(const ThumbnailPtr& thumbnail, const EThumbnailType& type)
{
    if (!thumbnail) {
        m_thumbnails[type] = nullptr;
        return;
    }
    ThumbnailListPtr& list = m_thumbnails[type];
    if (!list)
        list = std::make_shared<ThumbnailList>();
    list->push_back(ov::not_null<ThumbnailPtr>(thumbnail));
}

void MaterialDescriptor::setThumbnail(const ThumbnailPtr& thumbnail, const EThumbnailType& type)
{
    m_thumbnails[type] = thumbnail
        ? std::make_shared<ThumbnailList>(1, ov::not_null<ThumbnailPtr>(thumbnail))
        : nullptr;
}

// Null leaves the present thumbnails in place, while an empty list clears them. Thumbnails are
// regrouped under two keys: Default for those marked so, Custom for the rest, including ones with
// no type set.
void MaterialDescriptor::setThumbnails(const ThumbnailListPtr& thumbnails)
{
    if (!thumbnails)
        return;
    // Taken first: the list may be one of this map's own.
    const ThumbnailListPtr keep = thumbnails;
    m_thumbnails.clear();
    for (const auto& thumbnail : *keep) {
        const bool isDefault
            = thumbnail->type.isSet() && thumbnail->type == EThumbnailType::Default;
        addThumbnail(thumbnail.get(),
            EThumbnailType(isDefault ? EThumbnailType::Default : EThumbnailType::Custom));
    }
}

ThumbnailListPtr MaterialDescriptor::getThumbnails(const EThumbnailType& type) const
{
    const auto entry = m_thumbnails.find(type);
    return entry == m_thumbnails.end() ? nullptr : entry->second;
}

// Scores a candidate by squared distance from the wanted size and adds 100000 if it is too small
// in either direction. For 100x100, a 256x256 image scores 2 * 156 * 156 = 48672 and beats a 90x90
// one at 200 + 100000 = 100200, but a 500x500 image at 320000 loses to it. Equal scores keep the
// earlier entry, and a missing or empty list gives null.
ThumbnailPtr MaterialDescriptor::getBestThumbnail(
    int width, int height, const EThumbnailType& type) const
{
    const ThumbnailListPtr list = getThumbnails(type);
    if (!list)
        return nullptr;
    ThumbnailPtr best;
    double bestScore = 0.0;
    for (const auto& thumbnail : *list) {
        const int w = thumbnail->getWidth();
        const int h = thumbnail->getHeight();
        double score = (static_cast<double>(w) - width) * (static_cast<double>(w) - width)
            + (static_cast<double>(h) - height) * (static_cast<double>(h) - height);
        if (w < width || h < height)
            score += 100000.0;
        if (!best || score < bestScore) {
            best = thumbnail.get();
            bestScore = score;
        }
    }
    return best;
}

std::filesystem::path MaterialDescriptor::getFileName() const
{
    const FileOrigin* file = fileOrigin(m_origin);
    return file ? file->getPath().filename() : std::filesystem::path();
}

bool MaterialDescriptor::isFromFile(const std::filesystem::path& path) const
{
    const FileOrigin* file = fileOrigin(m_origin);
    return file && MIRAVEL::utils::isSamePathIgnoringCase(file->getPath(), path);
}

// Compares whole path elements from the start, so files in subfolders count too, while C:/mat does
// not match a file in C:/materials. An empty folder path matches whatever has a file origin.
// Elements are compared as written, without the case folding of isFromFile.
bool MaterialDescriptor::isInFolder(const std::filesystem::path& folder) const
{
    const FileOrigin* file = fileOrigin(m_origin);
    if (!file)
        return false;
    const std::filesystem::path fileFolder = file->getPath().parent_path();
    auto inner = fileFolder.begin();
    for (const std::filesystem::path& element : folder) {
        if (inner == fileFolder.end() || *inner != element)
            return false;
        ++inner;
    }
    return true;
}

// Starts from the constructor with the SingleMaterial code because copySingleFrom does not
// transfer one; copying a layered descriptor this way therefore gives a plain single one.
SingleMaterialDescriptor::SingleMaterialDescriptor(const SingleMaterialDescriptor& other)
    : SingleMaterialDescriptor(SingleMaterial)
{
    copySingleFrom(other);
}

void SingleMaterialDescriptor::copySingleFrom(const SingleMaterialDescriptor& other)
{
    copyFrom(other);
    m_document = other.m_document;
    m_materialName = other.m_materialName;
    m_representations = other.m_representations;
    m_measurementSummaries = other.m_measurementSummaries;
    m_representationIndex = other.m_representationIndex;
    m_materialData = other.m_materialData;
    m_approved = other.m_approved;
    m_inMultiMaterialFile = other.m_inMultiMaterialFile;
}

MaterialDescriptorPtr SingleMaterialDescriptor::clone() const
{
    return std::make_shared<SingleMaterialDescriptor>(*this);
}

// Scene-file origins compare equal to one another, so for them the material data has to tell two
// materials apart. The base call comes first because it rejects null, and isSingleFamily guards
// the static_cast.
bool SingleMaterialDescriptor::equals(const MaterialDescriptor* other) const
{
    if (!MaterialDescriptor::equals(other))
        return false;
    if (!hasOriginType(MaterialOrigin::SceneFile) || !isSingleFamily(*other))
        return true;
    return static_cast<const SingleMaterialDescriptor*>(other)->m_materialData == m_materialData;
}

// Call this before setRepresentationIndex, which checks its argument against the list stored here;
// an index set earlier is not checked again.
void SingleMaterialDescriptor::setMaterialDescription(
    const lumf::resource::MaterialDescription& description)
{
    m_materialName = description.name;
    m_representations = description.representations;
}

// An index outside the list falls back to 0: with three representations 2 is kept, while 3 and -1
// both become 0. An empty list also gives 0, which the getter below answers with nullopt.
void SingleMaterialDescriptor::setRepresentationIndex(std::int32_t index)
{
    const bool inside = index >= 0 && static_cast<std::size_t>(index) < m_representations.size();
    m_representationIndex = inside ? index : 0;
}

std::optional<lumf::resource::RootRepresentationDescription>
SingleMaterialDescriptor::getSelectedRepresentationDescription() const
{
    if (m_representationIndex < 0
        || static_cast<std::size_t>(m_representationIndex) >= m_representations.size())
        return std::nullopt;
    return m_representations[static_cast<std::size_t>(m_representationIndex)];
}

std::map<std::wstring, int> SingleMaterialDescriptor::getInstrumentCounts() const
{
    std::map<std::wstring, int> counts;
    for (const lumf::MeasurementInfo& summary : m_measurementSummaries)
        ++counts[summary.instrument];
    return counts;
}

UnsupportedMaterialDescriptor::UnsupportedMaterialDescriptor(const std::filesystem::path& path)
    : MaterialDescriptor(UnsupportedMaterial)
{
    setName(ov::path_to_display_wstring(path.stem()));
    setOrigin(std::make_shared<UnsupportedFileOrigin>(path));
}

MaterialDescriptorPtr UnsupportedMaterialDescriptor::clone() const
{
    auto copy = std::shared_ptr<UnsupportedMaterialDescriptor>(new UnsupportedMaterialDescriptor());
    copy->copyFrom(*this);
    return copy;
}

MaterialDescriptorPtr MaterialCatalogDescriptor::clone() const
{
    auto copy = std::make_shared<MaterialCatalogDescriptor>();
    copy->copyFrom(*this);
    copy->m_materialCount = m_materialCount;
    return copy;
}

MaterialDescriptorPtr LayeredCombinedMaterialDescriptor::clone() const
{
    auto copy = std::make_shared<LayeredCombinedMaterialDescriptor>();
    copy->copySingleFrom(*this);
    return copy;
}

MaterialDescriptorPtr MultiLayeredMaterialDescriptor::clone() const
{
    auto copy = std::make_shared<MultiLayeredMaterialDescriptor>();
    copy->copySingleFrom(*this);
    copy->m_layers = m_layers;
    return copy;
}

// The copy first carries a clone of the multi-layered origin, which is then swapped for a
// file-material origin with the same path and material name, so the result can equal a descriptor
// made for the combined material alone. Version and write time are not passed to the new origin.
std::shared_ptr<LayeredCombinedMaterialDescriptor>
MultiLayeredMaterialDescriptor::toLayeredCombinedDescriptor() const
{
    auto combined = std::make_shared<LayeredCombinedMaterialDescriptor>();
    combined->copySingleFrom(*this);
    if (const auto* multiLayered
        = dynamic_cast<const LumfMultiLayeredFileOrigin*>(getOrigin().get())) {
        combined->setOrigin(std::make_shared<LumfFileMaterialOrigin>(
            multiLayered->getPath(), multiLayered->getMaterialName()));
    }
    return combined;
}

MaterialDescriptorPtr LayeredPartialMaterialDescriptor::clone() const
{
    auto copy = std::make_shared<LayeredPartialMaterialDescriptor>();
    copy->copySingleFrom(*this);
    return copy;
}

MaterialDescriptorPtr MaterialSlotDescriptor::clone() const
{
    auto copy = std::make_shared<MaterialSlotDescriptor>();
    copy->copyFrom(*this);
    copy->m_albedo = m_albedo;
    copy->m_material = m_material;
    return copy;
}

// Slots compare by m_material and not by origin, so slots without an origin can be equal.
bool MaterialSlotDescriptor::equals(const MaterialDescriptor* other) const
{
    if (!other || other->getTypeCode() != getTypeCode())
        return false;
    const auto* slot = dynamic_cast<const MaterialSlotDescriptor*>(other);
    return !slot || slot->m_material == m_material;
}

MaterialDescriptorPtr FileSystemFolderDescriptor::clone() const
{
    auto copy = std::make_shared<FileSystemFolderDescriptor>();
    copy->copyFrom(*this);
    return copy;
}

void registerDescriptorMetaTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<MaterialDescriptorPtr>(
            "Libraries::Materials::Descriptor::MaterialDescriptorPtr");
        qRegisterMetaType<MaterialDescriptorListPtr>(
            "Libraries::Materials::Descriptor::MaterialDescriptorListPtr");
        return true;
    }();
    (void)registered;
}

} // namespace Libraries::Materials::Descriptor
