#pragma once

#include <Libraries/Control/Base/Controller.h>
#include <Viewer/Control/BatchClock.h>
#include <Viewer/Control/ListingSignals.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace Vistrel::Viewer::Control {

/// The pattern the three listing controllers share: a request body that
/// reports `Started`, lists its path, sends what is pending and ends with
/// `Finished` (an exception out of the listing becomes this listing's error
/// message, and the list still gets its answer and its end);
/// descriptors batched by time (a batch with the first descriptor found
/// 500 ms or more after the request or the previous batch; the rest at the
/// end; one empty list when nothing was sent); abortable error messages;
/// and a one-level folder scan that hands every regular file whose whole
/// name matches the pattern (ignoring case) to `listFile` and every other
/// entry to `listOtherEntry`. Runs once on a control thread; the
/// constructor runs on the caller's.
template <class Descriptor> class ListingController : public Libraries::Control::Base::Controller {
public:
    using Signals = ListingSignals<Descriptor>;
    using DescriptorPtr = typename Signals::DescriptorPtr;
    using ListPtr = typename Signals::ListPtr;

    ~ListingController() override;

protected:
    /// `clock` runs from the request on.
    ListingController(std::filesystem::path path, std::shared_ptr<Signals> signalsOfControl,
        std::shared_ptr<BatchClock> clock, std::wstring fileNamePattern);

    void execute() final;

    /// The branch on the path's status: scans a folder; anything else lists
    /// nothing.
    virtual void listPath(const std::filesystem::file_status& status);
    /// The per-file step for a matching regular file of a scanned folder.
    virtual void listFile(const std::filesystem::path& file) = 0;
    /// Every other entry of a scanned folder (status follows links).
    virtual void listOtherEntry(
        const std::filesystem::path& entry, const std::filesystem::file_status& status);

    void reportStatus(const std::filesystem::path& path);
    /// An abortable message; an abort answer cancels this controller.
    void reportError(std::exception_ptr error);
    /// Null adds nothing.
    void addDescriptor(const DescriptorPtr& descriptor);
    /// The per-file step of the object and environment listings: reports
    /// the file, then an error when it is gone, else adds what `describe`
    /// makes of it; whatever `describe` throws becomes an error message.
    void listExistingFile(const std::filesystem::path& file,
        const std::function<DescriptorPtr(const std::filesystem::path&)>& describe);
    void scanFolder(const std::filesystem::path& folder);

    const std::filesystem::path& path() const noexcept { return m_path; }

private:
    void emitPending();

    std::filesystem::path m_path;
    std::shared_ptr<Signals> m_signals;
    ListPtr m_pendingDescriptors;
    std::shared_ptr<BatchClock> m_batchClock;
    std::wstring m_fileNamePattern;
    bool m_listEmitted = false;
};

} // namespace Vistrel::Viewer::Control
