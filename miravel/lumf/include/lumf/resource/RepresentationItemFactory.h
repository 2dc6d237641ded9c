#pragma once

#include <lumf/LumfVersion.h>

#include <memory>

namespace lumf::resource {

class LumfItem;
class LumfRepresentationItem;

/// Makes representation items of one class for code that knows only the
/// item interface.
class RepresentationItemFactory {
public:
    virtual ~RepresentationItemFactory() = default;
    virtual std::unique_ptr<LumfRepresentationItem> create(
        int itemType, const LumfVersion& version) const = 0;
    /// A shallow copy of `from`, which must be a representation item
    /// (std::invalid_argument otherwise).
    virtual std::unique_ptr<LumfRepresentationItem> createCopy(const LumfItem& from) const = 0;
};

/// The factory of `LumfRepresentationItem` itself; stateless.
class LumfRepresentationItemFactory final : public RepresentationItemFactory {
public:
    std::unique_ptr<LumfRepresentationItem> create(
        int itemType, const LumfVersion& version) const override;
    std::unique_ptr<LumfRepresentationItem> createCopy(const LumfItem& from) const override;
};

} // namespace lumf::resource
