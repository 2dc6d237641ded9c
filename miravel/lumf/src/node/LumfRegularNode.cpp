#include <lumf/node/LumfRegularNode.h>

namespace lumf {

const std::string& LumfRegularNode::staticTypeKey()
{
    static const std::string key = "com.orvane.Regular";
    return key;
}

const std::string& LumfRegularNode::getTypeKey() const
{
    return staticTypeKey();
}

} // namespace lumf
