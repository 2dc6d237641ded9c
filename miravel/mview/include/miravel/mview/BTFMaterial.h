#pragma once

#include <miravel/mview/LegacyMaterial.h>

#include <memory>

namespace MIRAVEL::mview {

/// A legacy texture-function material without additions.
class BTFMaterial final : public LegacyMaterial {
public:
    ~BTFMaterial() override;
    /// Shares the decoder, the source and its temporary copy.
    std::shared_ptr<Material> clone() const override;
};

} // namespace MIRAVEL::mview
