/*
 * Builds messages from a text or a captured exception and stamps them through a replaceable clock.
 * The clock is an atomic function pointer that is never null, so now can call it unchecked while
 * another thread swaps it.
 */
#include <Libraries/Control/Messages/LogMessage.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/TextConversion.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/filesystem/exception.hpp>

#include <atomic>
#include <filesystem>

namespace Libraries::Control::Messages {

namespace {

boost::posix_time::ptime localClock()
{
    return boost::posix_time::microsec_clock::local_time();
}

std::atomic<LogMessage::Clock> g_clock { &localClock };

boost::posix_time::ptime now()
{
    return g_clock.load()();
}

std::wstring textOf(const std::exception_ptr& error)
{
    namespace Exceptions = Basics::Exceptions;
    if (!error)
        return {};
    // Rethrowing gives access to the exception's type. The order of the handlers matters: both
    // file-system errors derive from std::exception, whose handler would catch them if it came
    // first.
    try {
        std::rethrow_exception(error);
    } catch (const Exceptions::Exception& exception) {
        return exception.message();
    } catch (const boost::filesystem::filesystem_error& exception) {
        return Exceptions::FilesystemException(Exceptions::SystemErrorOnly, &exception).message();
    } catch (const std::filesystem::filesystem_error& exception) {
        return Exceptions::FilesystemException(Exceptions::SystemErrorOnly, &exception).message();
    } catch (const std::exception& exception) {
        return Basics::utf8ToWString(exception.what());
    } catch (...) {
        return L"Unhandled Exception";
    }
}

} // namespace

void LogMessage::setClock(Clock clock) noexcept
{
    g_clock = clock ? clock : &localClock;
}

LogMessage::LogMessage(Type messageType, const std::wstring& messageText)
    : time(now())
    , type(messageType)
    , text(messageText)
{
}

// Members are initialised in declaration order, so the text is read from the error before the move
// hands the pointer to exception.
LogMessage::LogMessage(Type messageType, std::exception_ptr error)
    : time(now())
    , type(messageType)
    , text(textOf(error))
    , exception(std::move(error))
{
}

} // namespace Libraries::Control::Messages
