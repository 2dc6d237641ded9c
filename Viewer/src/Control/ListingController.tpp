// The definitions of ListingController, instantiated by the controllers'
// sources for their descriptor types.
#pragma once

#include <Viewer/Control/ListingController.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/PathText.h>

#include <boost/regex.hpp>

#include <system_error>

namespace Vistrel::Viewer::Control {

template <class Descriptor>
ListingController<Descriptor>::ListingController(std::filesystem::path path,
    std::shared_ptr<Signals> signalsOfControl, std::shared_ptr<BatchClock> clock,
    std::wstring fileNamePattern)
    : m_path(std::move(path))
    , m_signals(std::move(signalsOfControl))
    , m_batchClock(std::move(clock))
    , m_fileNamePattern(std::move(fileNamePattern))
{
}

template <class Descriptor> ListingController<Descriptor>::~ListingController()
{
    m_pendingDescriptors.reset();
}

template <class Descriptor> void ListingController<Descriptor>::execute()
{
    m_signals->loadStatusChanged(std::make_shared<Data::LoadStatus>(Data::LoadStatus::Started));
    try {
        listPath(std::filesystem::status(m_path));
        if (m_pendingDescriptors && !m_pendingDescriptors->empty() && !isCanceled())
            emitPending();
    } catch (...) {
        // Whatever the listing did not expect is this listing's error: the
        // list still gets its answer and its end, so it leaves its loading
        // state.
        reportError(std::current_exception());
    }
    if (!m_listEmitted) {
        m_signals->listLoaded(std::make_shared<typename Signals::List>(), false);
        m_listEmitted = true;
    }
    m_signals->loadStatusChanged(std::make_shared<Data::LoadStatus>(Data::LoadStatus::Finished));
}

template <class Descriptor>
void ListingController<Descriptor>::listPath(const std::filesystem::file_status& status)
{
    if (std::filesystem::is_directory(status))
        scanFolder(m_path);
}

template <class Descriptor>
void ListingController<Descriptor>::listOtherEntry(
    const std::filesystem::path&, const std::filesystem::file_status&)
{
}

template <class Descriptor>
void ListingController<Descriptor>::reportStatus(const std::filesystem::path& path)
{
    m_signals->loadStatusChanged(std::make_shared<Data::LoadStatus>(
        Data::LoadStatus::Processing, Libraries::Basics::toWString(path)));
}

template <class Descriptor>
void ListingController<Descriptor>::reportError(std::exception_ptr error)
{
    auto message = std::make_shared<Libraries::Control::Messages::ErrorMessage>(
        std::move(error), true, false);
    m_signals->errorOccurred(message);
    if (message->abortRequested)
        cancel();
}

template <class Descriptor>
void ListingController<Descriptor>::listExistingFile(const std::filesystem::path& file,
    const std::function<DescriptorPtr(const std::filesystem::path&)>& describe)
{
    reportStatus(file);
    try {
        std::error_code error;
        if (!std::filesystem::exists(file, error)) {
            reportError(std::make_exception_ptr(Libraries::Basics::Exceptions::FilesystemException(
                Libraries::Basics::Exceptions::FileNotFound, file)));
            return;
        }
        addDescriptor(describe(file));
    } catch (...) {
        reportError(std::current_exception());
    }
}

template <class Descriptor>
void ListingController<Descriptor>::addDescriptor(const DescriptorPtr& descriptor)
{
    if (!descriptor)
        return;
    if (!m_pendingDescriptors)
        m_pendingDescriptors = std::make_shared<typename Signals::List>();
    m_pendingDescriptors->push_back(descriptor);
    if (m_batchClock->elapsedMilliseconds() >= batchIntervalMilliseconds && !isCanceled()) {
        emitPending();
        m_batchClock->restart();
    }
}

template <class Descriptor> void ListingController<Descriptor>::emitPending()
{
    // The receivers keep the emitted vector; later finds go into a new one.
    ListPtr batch = std::move(m_pendingDescriptors);
    m_pendingDescriptors.reset();
    m_signals->listLoaded(batch, m_listEmitted);
    m_listEmitted = true;
}

template <class Descriptor>
void ListingController<Descriptor>::scanFolder(const std::filesystem::path& folder)
{
    reportStatus(folder);
    const boost::wregex pattern(m_fileNamePattern, boost::regex::perl | boost::regex::icase);
    try {
        for (std::filesystem::directory_iterator entry(folder), end; entry != end && !isCanceled();
             ++entry) {
            // The entry knows its type from the listing unless it is a
            // symbolic link, so a regular file costs no look of its own.
            if (entry->is_regular_file()
                && boost::regex_match(
                    Libraries::Basics::toWString(entry->path().filename()), pattern))
                listFile(entry->path());
            else
                listOtherEntry(entry->path(), entry->status());
        }
    } catch (const std::filesystem::filesystem_error& error) {
        reportError(std::make_exception_ptr(Libraries::Basics::Exceptions::FilesystemException(
            Libraries::Basics::Exceptions::SystemErrorOnly, &error)));
    }
}

} // namespace Vistrel::Viewer::Control
