#pragma once

namespace lumf::resource::detail {

/// The layer selector of LumfRepresentationItem::selectLayer that takes the
/// item itself rather than one of its layers.
constexpr int wholeItem = 2;

} // namespace lumf::resource::detail
