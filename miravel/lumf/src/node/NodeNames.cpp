#include <lumf/NodeNames.h>

#include <miravel/utils/EscapedString.h>

namespace lumf {

std::string makeValidNodeName(const std::wstring& name)
{
    static const std::vector<std::string> invalidSequences { "$(", "." };
    return MIRAVEL::utils::encodeEscapedString(name, false, "\"*/:<>?\\|", invalidSequences);
}

} // namespace lumf
