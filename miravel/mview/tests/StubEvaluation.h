#pragma once

#include <miravel/mview/Material.h>

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>
#include <string>

namespace MIRAVEL::mview::test {

/// Completes a test material whose test neither clones nor evaluates it:
/// `clone` throws std::logic_error, `evaluate` gives three zeros and
/// coverage 1.
template <typename Base> class StubEvaluation : public Base {
public:
    using Base::Base;

    std::shared_ptr<Material> clone() const override
    {
        throw std::logic_error("This test material is not cloned");
    }
    void evaluate(float* colorOut, float* alphaOut, const std::array<float, 3>&,
        const std::array<float, 3>&, const std::array<float, 2>&, int) const override
    {
        std::fill_n(colorOut, 3, 0.0f);
        if (alphaOut)
            *alphaOut = 1.0f;
    }
};

/// A material that only has a name.
class NamedMaterial : public StubEvaluation<Material> {
public:
    explicit NamedMaterial(const std::wstring& name) { setName(name); }
};

} // namespace MIRAVEL::mview::test
