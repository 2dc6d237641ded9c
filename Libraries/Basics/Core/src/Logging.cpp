#include <Libraries/Basics/Logging.h>

#include <boost/filesystem/path.hpp>

namespace base::logging {

const boost::shared_ptr<boost::log::core>& getCore()
{
    static const boost::shared_ptr<boost::log::core> core = [] {
        // Path conversion sets up its facet on first use; doing it here keeps
        // that initialisation out of later, possibly concurrent, log lines.
        (void)boost::filesystem::path::codecvt();
        boost::shared_ptr<boost::log::core> c = boost::log::core::get();
        c->set_logging_enabled(false);
        return c;
    }();
    return core;
}

} // namespace base::logging
