#pragma once

#include <lumf/node/NodeClassesFwd.h>

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The stored locations and operands of resource operators, and the resources
// they name. Locations are resource paths, resolved from the operator in its
// resource scopes. "Sources" is the older name of "ResourceLocations": it is
// read when "ResourceLocations" is missing or empty, and never written.
// Node arguments are borrowed; results are borrowed nodes of the same tree,
// null when absent. Nothing here creates or writes anything.

namespace lumf {

/// The number of entries of "ResourceLocations", or of "Sources" when that is 0.
std::size_t getNumResourceLocations(const LumfBaseNode& op);
/// Entry `index` of the location list; empty past its end.
std::string getResourceLocation(const LumfBaseNode& op, std::size_t index);
/// Clears `out` and fills it with the location list.
void getResourceLocations(const LumfBaseNode& op, std::vector<std::string>& out);

/// The channel-chunk table of a chunk lookup operator: entry k of
/// `locations` serves the (channel, chunk) pair k of `pairs`. Flat form
/// (the table "ChannelChunkPairs" beside "ResourceLocations"): true when both
/// have as many entries. Nested form: true when every channel is an
/// enumeration of resource lookup operators and at least one location was
/// collected; a chunk operator without locations adds an empty one. Both
/// lists are cleared first. Throws the table reader's type-access exception
/// for a "ChannelChunkPairs" without 32-bit columns "Channel" and "Chunk".
bool readResourceLocations(const LumfBaseNode& op, std::vector<std::string>& locations,
    std::vector<std::pair<int, int>>& pairs);

/// The resource that entry `index` of the location list resolves to; null
/// for an empty or unresolvable entry or an index past the end.
LumfResourceNode* findResourceAtLocation(const LumfBaseNode& op, std::size_t index);
/// The data resource (data, image or compressed data) that entry `index`
/// names (findDataResource); null as above or for another class.
LumfDataNode* findDataResourceAt(const LumfBaseNode& op, std::size_t index);
/// The uniform resource that entry `index` names (findUniformNodeByPath).
LumfUniformNode* findUniformResourceAt(const LumfBaseNode& op, std::size_t index);

/// The number of children of the operand enumeration "Operands"; 0 without it.
std::size_t getNumOperands(const LumfBaseNode& op);
/// The operand named by the decimal `index`, when it is a resource operator.
LumfResourceOperatorNode* getOperand(const LumfBaseNode& op, std::size_t index);
/// The child named by the decimal `index`, when it is a regular node.
LumfRegularNode* getIndexedChild(const LumfBaseNode& node, std::size_t index);

} // namespace lumf
