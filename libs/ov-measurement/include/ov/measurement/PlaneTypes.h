#pragma once

// The plane types live in ov-base, shared with the other libraries.
#include <ov/base/PlaneTypes.h>
