#pragma once

#include <string>
#include <vector>

namespace ov::detail {

/// Orders the channel names of an OpenEXR header (given in the header's
/// byte order) so that colour channels come first and in R, G, B order:
/// the channels of each layer form a group, the layer "color" goes first,
/// the others follow in name order, and the channels that belong to no
/// layer come last. A group that holds colour channels (R, G and B, or Y,
/// or L) is sorted stably by letter in the order R, G, B, Y, L, A, others;
/// any other group keeps its order. Every name is listed exactly once: a
/// channel of a nested layer ("a.b.R") belongs to its own layer ("a.b") only.
std::vector<std::string> orderChannelNames(const std::vector<std::string>& names);

} // namespace ov::detail
