/*
 * Answers one navigation request by reading material descriptors from a file and passing them to
 * the control's signals in batches. execute() picks the job by request type, both jobs feed
 * addToBatch(), and deliver() sends the pending list whenever the batch time has run out. What is
 * left at the end is sent by execute(). Errors go through reportError(), where a listener can ask
 * for the run to be canceled.
 */
#include <Libraries/Materials/Control/NavigationController.h>

#include <Libraries/Basics/ElapsedTime.h>
#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/Files/LumfMaterialHandler.h>

#include <miravel/utils/Paths.h>

namespace Libraries::Materials::Control {

using Descriptor::FileOrigin;
using Descriptor::LumfFileMaterialOrigin;

NavigationController::NavigationController(NavigationRequestPtr request,
    std::shared_ptr<NavigationSignals> signalsOfControl, double batchMilliseconds)
    : m_request(std::move(request))
    , m_signals(std::move(signalsOfControl))
    , m_batchMilliseconds(batchMilliseconds)
{
}

NavigationController::~NavigationController() = default;

void NavigationController::execute()
{
    if (m_request->type == NavigationRequest::OpenContainer)
        openContainer();
    else if (m_request->type == NavigationRequest::AddMaterial)
        addMaterial();
    // Also reached after an error or a cancellation, so descriptors read before it still go out.
    // When nothing is pending, no empty list is sent.
    if (m_pendingMaterials && !m_pendingMaterials->empty())
        deliver();
}

void NavigationController::openContainer()
{
    const auto origin = m_request->container
        ? std::dynamic_pointer_cast<FileOrigin>(m_request->container->getOrigin())
        : nullptr;
    if (!origin)
        return;
    // Encloses the whole loop: the first material that throws ends the reading, unlike a null
    // descriptor, which addToBatch() merely skips.
    try {
        Files::LumfMaterialHandler handler(origin->getPath(), true, true);
        if (handler.isFormatNoLongerSupported()) {
            // Wrapped without being thrown, so that it takes the same way through reportError() as
            // a caught exception.
            reportError(std::make_exception_ptr(
                Basics::Exceptions::LumfException(Basics::Exceptions::FormatNotSupported,
                    Libraries::Basics::toWString(origin->getPath()))));
            return;
        }
        const std::vector<std::string> names = handler.getMaterialNames();
        const int count = static_cast<int>(names.size());
        // Cancellation is noticed between materials, not during a read. Progress is sent before
        // each read with a zero-based index: three names give 0, 1 and 2 of 3.
        for (int i = 0; i < count && !isCanceled(); ++i) {
            reportProgress(i, count);
            addToBatch(handler.createMaterialDescriptor(names[static_cast<std::size_t>(i)]));
        }
    } catch (...) {
        reportError(std::current_exception());
    }
}

void NavigationController::addMaterial()
{
    if (!m_request->material || !m_request->container)
        return;
    const auto container = std::dynamic_pointer_cast<FileOrigin>(m_request->container->getOrigin());
    const auto material
        = std::dynamic_pointer_cast<LumfFileMaterialOrigin>(m_request->material->getOrigin());
    // The material must come from the container's own file, compared without regard to case.
    // Otherwise the request ends with no materials and no error message.
    if (!container || !material
        || !MIRAVEL::utils::isSamePathIgnoringCase(container->getPath(), material->getPath()))
        return;
    try {
        Files::LumfMaterialHandler handler(material->getPath(), true, true);
        if (handler.isFormatNoLongerSupported()) {
            reportError(std::make_exception_ptr(
                Basics::Exceptions::LumfException(Basics::Exceptions::FormatNotSupported,
                    Libraries::Basics::toWString(material->getPath()))));
            return;
        }
        addToBatch(handler.createMaterialDescriptor(material->getMaterialName()));
    } catch (...) {
        reportError(std::current_exception());
    }
}

void NavigationController::addToBatch(const Descriptor::MaterialDescriptorPtr& descriptor)
{
    if (!descriptor)
        return;
    if (!m_pendingMaterials)
        m_pendingMaterials = std::make_shared<std::vector<Descriptor::MaterialDescriptorPtr>>();
    m_pendingMaterials->push_back(descriptor);
    // The time is checked only when a descriptor arrives. With a limit of 200 ms and reads of 90
    // ms from a fresh start, the checks at 90 and 180 ms pass and the one at 270 ms delivers three
    // descriptors. The timer restarts after the delivery, so time spent in the slots does not
    // count towards the next batch.
    if (Basics::elapsedMilliseconds(m_timer) >= m_batchMilliseconds) {
        deliver();
        m_timer.start();
    }
}

void NavigationController::deliver()
{
    // The delivered list belongs to the receivers from now on.
    Descriptor::MaterialDescriptorListPtr delivered = std::move(m_pendingMaterials);
    // addToBatch() takes a null pointer as the sign to begin a new list, which keeps later
    // descriptors out of the delivered one.
    m_pendingMaterials.reset();
    m_signals->materialsLoaded(m_request, delivered, m_continued);
    // Later batches of this request carry true, which tells them apart as continuations.
    m_continued = true;
}

// Dereferences the request's container without a test, so it may be called only after a check such
// as the one at the start of openContainer().
void NavigationController::reportProgress(int index, int count)
{
    auto status = std::make_shared<NavigationStatus>(ControlStatus::Progress);
    status->current = index;
    status->total = count;
    if (const auto origin
        = std::dynamic_pointer_cast<FileOrigin>(m_request->container->getOrigin()))
        status->path = Libraries::Basics::toWString(origin->getPath());
    m_signals->navigationStatusChanged(status);
}

void NavigationController::reportError(std::exception_ptr error)
{
    // A silent request drops the error here, so no listener sees it or can ask to abort because of
    // it.
    if (m_request->silent)
        return;
    auto message = std::make_shared<Libraries::Control::Messages::ErrorMessage>(
        std::move(error), true, false);
    // The message is shared with the slots, and abortRequested is read as soon as the signal
    // returns. A listener must therefore set it during the call; setting it later has no effect.
    m_signals->errorOccurred(message);
    if (message->abortRequested)
        cancel();
}

} // namespace Libraries::Materials::Control
