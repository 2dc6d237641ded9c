#pragma once

#include <ov/measurement/Export.h>
#include <ov/options/OptionsFwd.h>

#include <cstddef>
#include <vector>

namespace ov::measurement::metadata {

/// The open metadata of a measurement: typed options in insertion order.
/// Appending stores a copy of the caller's option; copies of the container
/// share the stored options.
class OV_MEASUREMENT_EXPORT ExtendedMetadata {
public:
    using List = std::vector<ov::options::OptionPtr>;
    using iterator = List::iterator;
    using const_iterator = List::const_iterator;

    /// Appends a clone of the option.
    void append(const ov::options::Option& option);
    void clear() { m_options.clear(); }
    bool empty() const { return m_options.empty(); }
    std::size_t size() const { return m_options.size(); }

    iterator begin() { return m_options.begin(); }
    iterator end() { return m_options.end(); }
    const_iterator begin() const { return m_options.begin(); }
    const_iterator end() const { return m_options.end(); }

private:
    List m_options;
};

} // namespace ov::measurement::metadata
