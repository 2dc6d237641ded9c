#pragma once

// ov::SmartEnum lives in ov-base, shared with the other libraries.
#include <ov/base/SmartEnum.h>
