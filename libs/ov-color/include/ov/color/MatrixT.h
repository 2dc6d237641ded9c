#pragma once

// ov::MatrixT lives in ov-base, shared by every library that needs small matrices.
#include <ov/base/MatrixT.h>
