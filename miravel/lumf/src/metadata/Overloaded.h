#pragma once

namespace lumf::detail {

/// One visitor out of several lambdas, for std::visit over metadata values.
template <typename... Lambdas> struct Overloaded : Lambdas... {
    using Lambdas::operator()...;
};
template <typename... Lambdas> Overloaded(Lambdas...) -> Overloaded<Lambdas...>;

} // namespace lumf::detail
