#include <lumf/node/DataType.h>

template class ov::SmartEnum<lumf::DataTypeBase>;
