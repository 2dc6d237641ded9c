#include "SymbolTableGroup.h"

namespace lumf::hdf5 {

std::string symbolTableFault(const StoredFile&, const HeaderMessage&)
{
    return {};
}

} // namespace lumf::hdf5
