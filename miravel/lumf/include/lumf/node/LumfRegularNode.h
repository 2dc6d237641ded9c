#pragma once

#include <lumf/node/LumfBaseNode.h>

namespace lumf {

/// Plain node: the class of the root, of groups without a type key and of
/// groups whose key no class is registered for.
class LumfRegularNode : public LumfBaseNode {
public:
    static const std::string& staticTypeKey();
    const std::string& getTypeKey() const override;
};

} // namespace lumf
