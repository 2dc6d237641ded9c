#pragma once

#include <map>
#include <memory>
#include <string>

namespace lumf {

class LumfBaseNode;

/// Makes an empty, unattached node of one class; the caller owns it.
using NodeFactory = LumfBaseNode* (*)();
using NodeRegistry = std::map<std::string, NodeFactory>;

/// The process-wide registry of node classes by type key, filled before
/// `main` and only read afterwards (no lock needed).
const NodeRegistry& getNodeRegistry();
/// Every node class under its type key. Throws std::invalid_argument "name
/// already registered" for a key given twice.
NodeRegistry registerNodeTypes();
/// A new node of the class registered under `key`, or null.
LumfBaseNode* createNodeByTypeKey(const NodeRegistry& registry, const std::string& key);
/// True when `key` is registered, possibly after translating a legacy key
/// into `key`; false leaves `key` unchanged.
bool isKnownTypeKey(const NodeRegistry& registry, std::string& key);

} // namespace lumf
