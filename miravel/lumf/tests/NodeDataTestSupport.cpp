/*
 * Gives the node data tests their HDF5 files, a capture of logged warnings and a way to run an
 * external check. The scratch and fixture classes each own a file and one node over its group
 * "node", and release the node first because it is attached to a pointer to that file. The log
 * capture hangs a filtering sink on the shared logging core while it lives.
 */
#include "NodeDataTestSupport.h"

#include <miravel/utils/Logger.h>

#include <boost/log/attributes/value_extraction.hpp>
#include <boost/log/sinks/basic_sink_backend.hpp>
#include <boost/log/sinks/sync_frontend.hpp>

#include <array>
#include <cstdio>
#include <mutex>
#include <sstream>

namespace lumf::test {

const std::string& TestNode::getTypeKey() const
{
    static const std::string key = "com.orvane.Test";
    return key;
}

std::unique_ptr<TestNode> openGroupNode(LumfFile& file, const std::string& path)
{
    const hid_t group = H5Gopen2(file.getFileId(), path.c_str(), H5P_DEFAULT);
    if (group < 0)
        return nullptr;
    auto node = std::make_unique<TestNode>();
    node->attach(&file, path);
    node->setGroupId(group);
    return node;
}

// m_folder is declared before m_file, so path() already has its folder when the initializer list
// calls it.
ScratchNodeFile::ScratchNodeFile()
    : m_file(std::make_unique<LumfFile>(path(), true, false, false))
{
    const hid_t group = H5Gcreate2(
        m_file->getFileId(), "node", H5P_DEFAULT, m_file->getGroupCreationPlist(), H5P_DEFAULT);
    H5Gclose(group);
    m_node = openGroupNode(*m_file, "node");
}

ScratchNodeFile::~ScratchNodeFile()
{
    close();
}

void ScratchNodeFile::setCompression(int level)
{
    // A failed ASSERT leaves only this function: the failure is recorded, but the calling test
    // runs on.
    ASSERT_TRUE(m_file->setCompressionLevel(level));
    ASSERT_EQ(m_file->getCompressionLevel(), level);
}

// References taken from file() or node() before the call dangle afterwards, as both objects are
// replaced.
void ScratchNodeFile::reopen(bool readOnly, bool lazy)
{
    close();
    m_file = std::make_unique<LumfFile>(path(), false, readOnly, lazy);
    m_node = openGroupNode(*m_file, "node");
}

void ScratchNodeFile::close()
{
    m_node.reset();
    m_file.reset();
}

FixtureNodeFile::FixtureNodeFile(bool lazy)
    : m_file(std::make_unique<LumfFile>(LUMF_NODE_DATA_FIXTURE, false, true, lazy))
    , m_node(openGroupNode(*m_file, "node"))
{
}

FixtureNodeFile::~FixtureNodeFile()
{
    m_node.reset();
    m_file.reset();
}

struct LumfWarnings::Sink {
    class Backend final
        : public boost::log::sinks::basic_sink_backend<boost::log::sinks::synchronized_feeding> {
    public:
        void consume(const boost::log::record_view& record)
        {
            // An extracted value is empty when the record lacks the attribute or holds it in
            // another type, hence the tests before each dereference.
            const auto channel = boost::log::extract<base::logging::Channel>("Channel", record);
            const auto severity = boost::log::extract<base::logging::Severity>("Severity", record);
            const auto message = boost::log::extract<std::wstring>("Message", record);
            if (channel && severity && message && *channel == base::logging::Channel::Lumf
                && *severity == base::logging::Severity::warning) {
                // The frontend serializes consume, but texts() reads past it, so the vector needs
                // a lock of its own.
                std::lock_guard lock(mutex);
                texts.push_back(*message);
            }
        }

        mutable std::mutex mutex;
        std::vector<std::wstring> texts;
    };
    using Frontend = boost::log::sinks::synchronous_sink<Backend>;

    boost::shared_ptr<Backend> backend = boost::make_shared<Backend>();
    boost::shared_ptr<Frontend> frontend = boost::make_shared<Frontend>(backend);
};

// Use one instance at a time: destruction switches logging off altogether, whatever other sinks
// remain.
LumfWarnings::LumfWarnings()
    : m_sink(std::make_unique<Sink>())
{
    base::logging::getCore()->add_sink(m_sink->frontend);
    base::logging::getCore()->set_logging_enabled(true);
}

LumfWarnings::~LumfWarnings()
{
    base::logging::getCore()->set_logging_enabled(false);
    base::logging::getCore()->remove_sink(m_sink->frontend);
}

std::vector<std::wstring> LumfWarnings::texts() const
{
    std::lock_guard lock(m_sink->backend->mutex);
    return m_sink->backend->texts;
}

std::string checkWrittenFile(const std::string& path)
{
    const std::string command = std::string("'") + LUMF_PYTHON + "' '" + LUMF_CHECK_WRITTEN_SCRIPT
        + "' '" + path + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "cannot run the check";
    std::string output;
    std::array<char, 4096> chunk {};
    for (std::size_t n; (n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        output.append(chunk.data(), n);
    const int status = pclose(pipe);
    // Output is returned only when the status is not zero, and a silent failure still yields a
    // text, so an empty result means success.
    return status == 0 ? std::string() : output.empty() ? std::string("check failed") : output;
}

} // namespace lumf::test
