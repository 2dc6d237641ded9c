/*
 * Reads a list of material descriptors again from their files and sends the new ones back in
 * batches, each paired with the old ones it answers. execute() walks the list, reload() picks the
 * way of reading by type code, and addToBatch() and flush() group the results. Old and new are
 * matched by position alone, so every entry that is reached must add exactly one result, null when
 * it cannot be read. Failures show up as such nulls, not as error messages.
 */
#include <Libraries/Materials/Control/ReloadController.h>

#include <Libraries/Basics/ElapsedTime.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/Files/LumfMaterialHandler.h>

namespace Libraries::Materials::Control {

using Descriptor::MaterialDescriptor;
using Descriptor::MaterialDescriptorPtr;

namespace {

// Null when the origin is missing or of another kind, which the callers treat as nothing to
// reload.
template <class Origin> std::shared_ptr<Origin> originAs(const MaterialDescriptor& material)
{
    return std::dynamic_pointer_cast<Origin>(material.getOrigin());
}

} // namespace

// A null list becomes an empty one, so the other methods can dereference m_materials without a
// test.
ReloadController::ReloadController(const void* requester,
    Descriptor::MaterialDescriptorListPtr materials, bool allowCatalog,
    std::shared_ptr<ReloadSignals> signalsOfControl, double batchMilliseconds)
    : m_requester(requester)
    , m_materials(
          materials ? std::move(materials) : std::make_shared<std::vector<MaterialDescriptorPtr>>())
    , m_allowCatalog(allowCatalog)
    , m_signals(std::move(signalsOfControl))
    , m_batchMilliseconds(batchMilliseconds)
{
}

ReloadController::~ReloadController() = default;

void ReloadController::execute()
{
    for (std::size_t i = 0;; ++i) {
        // Cancellation and the end of the list share this exit, so finished results always go out.
        // Canceled at i = 5 with a batch begun at 3, entries 3 and 4 are still answered and those
        // from 5 on get no answer.
        if (isCanceled() || i >= m_materials->size()) {
            flush();
            return;
        }
        const MaterialDescriptorPtr& material = (*m_materials)[i];
        MaterialDescriptorPtr result;
        if (material) {
            reportProgress(*material, i);
            result = reload(*material);
            // The sync parameters are carried over from the old descriptor as a copy, so changing
            // them on one descriptor leaves the other alone.
            if (result && material->getSyncParameters()) {
                result->setSyncParameters(std::make_shared<Descriptor::MaterialSyncParameters>(
                    *material->getSyncParameters()));
            }
        }
        // Called for null entries and failed reloads too; skipping one would shift every later
        // result in the batch against its old descriptor.
        addToBatch(result, i);
    }
}

MaterialDescriptorPtr ReloadController::reload(const MaterialDescriptor& material) const
{
    // Catching here, per entry, lets the loop in execute() go on with the next material.
    try {
        switch (material.getTypeCode()) {
        case MaterialDescriptor::SingleMaterial:
        case MaterialDescriptor::LayeredCombinedMaterial:
        case MaterialDescriptor::LayeredPartialMaterial:
            return reloadMaterial(material);
        case MaterialDescriptor::MultiLayeredMaterial:
            return reloadMultiLayered(material);
        case MaterialDescriptor::MaterialCatalog:
            return reloadCatalog(material);
        case MaterialDescriptor::FileSystemFolder:
            return reloadFolder(material);
        default:
            return nullptr;
        }
    } catch (...) {
        // A file that is gone, damaged or locked: an empty answer, no message.
        return nullptr;
    }
}

MaterialDescriptorPtr ReloadController::reloadMaterial(const MaterialDescriptor& material) const
{
    const auto origin = originAs<Descriptor::LumfFileMaterialOrigin>(material);
    if (!origin)
        return nullptr;
    Files::LumfMaterialHandler handler(origin->getPath(), true, true);
    // The answer can differ in type from the question: when catalogs are allowed and the file now
    // holds two or more materials, the whole file is described instead of the named material.
    if (m_allowCatalog && handler.getNumMaterials() > 1)
        return handler.createCatalogDescriptor();
    return handler.createMaterialDescriptor(origin->getMaterialName());
}

MaterialDescriptorPtr ReloadController::reloadMultiLayered(const MaterialDescriptor& material) const
{
    const auto origin = originAs<Descriptor::LumfMultiLayeredFileOrigin>(material);
    if (!origin)
        return nullptr;
    Files::LumfMaterialHandler handler(origin->getPath(), true, true);
    // The file may have changed its kind since the old descriptor was made, so what it is now
    // decides the result.
    return handler.isMultiLayeredFile() ? handler.createMultiLayeredDescriptor()
                                        : handler.createCatalogDescriptor();
}

MaterialDescriptorPtr ReloadController::reloadCatalog(const MaterialDescriptor& material) const
{
    const auto origin = originAs<Descriptor::LumfCatalogFileOrigin>(material);
    if (!origin)
        return nullptr;
    Files::LumfMaterialHandler handler(origin->getPath(), true, true);
    // A catalog needs at least two materials. A file that has shrunk below that is answered with a
    // material descriptor instead.
    if (handler.getNumMaterials() < 2)
        return handler.createMaterialDescriptor({});
    return handler.isMultiLayeredFile() ? handler.createMultiLayeredDescriptor()
                                        : handler.createCatalogDescriptor();
}

MaterialDescriptorPtr ReloadController::reloadFolder(const MaterialDescriptor& material) const
{
    const auto origin = originAs<Descriptor::FileOrigin>(material);
    if (!origin)
        return nullptr;
    return Files::createFolderDescriptor(origin->getPath());
}

void ReloadController::addToBatch(const MaterialDescriptorPtr& descriptor, std::size_t index)
{
    // A null list marks the start of a batch, and its first index is kept for flush(). After
    // entries 0 to 2 have been flushed, entry 3 creates a new list and sets m_batchStart to 3.
    if (!m_pendingMaterials) {
        m_pendingMaterials = std::make_shared<std::vector<MaterialDescriptorPtr>>();
        m_batchStart = index;
    }
    m_pendingMaterials->push_back(descriptor);
    // Checked after the push, so a batch holds at least one entry however short the limit is.
    if (Basics::elapsedMilliseconds(m_timer) >= m_batchMilliseconds) {
        flush();
        m_timer.start();
    }
}

void ReloadController::flush()
{
    if (!m_pendingMaterials || m_pendingMaterials->empty())
        return;
    const std::size_t count = m_pendingMaterials->size();
    // Keeps the iterators below within the list. With a start of 3, two results and five
    // materials, 3 + 2 <= 5 holds and the old entries 3 and 4 are copied out to go with the
    // results.
    if (m_batchStart + count <= m_materials->size()) {
        const auto first = m_materials->begin() + static_cast<std::ptrdiff_t>(m_batchStart);
        auto materialsToReload = std::make_shared<std::vector<MaterialDescriptorPtr>>(
            first, first + static_cast<std::ptrdiff_t>(count));
        m_signals->materialsReloaded(m_requester, materialsToReload, m_pendingMaterials);
    }
    // Gives up only this controller's reference; receivers that kept the list still own it, and
    // the next entry starts a new one.
    m_pendingMaterials.reset();
}

void ReloadController::reportProgress(const MaterialDescriptor& material, std::size_t index)
{
    auto status = std::make_shared<ReloadStatus>(ControlStatus::Progress);
    // Zero-based and sent before the read, so four materials report 0 to 3 of 4. Null entries send
    // no progress, which leaves gaps in the sequence.
    status->current = static_cast<int>(index);
    status->total = static_cast<int>(m_materials->size());
    if (const auto origin = originAs<Descriptor::FileOrigin>(material))
        status->path = Libraries::Basics::toWString(origin->getPath());
    m_signals->reloadStatusChanged(status);
}

} // namespace Libraries::Materials::Control
