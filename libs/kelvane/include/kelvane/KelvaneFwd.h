#pragma once

// Forward declarations of the colour core's classes, for headers that only
// pass them around.

namespace kelvane {

class CheckFailure;

class cDataCollection;
class cDataCollectionInt;

class cMatrixDC;
class cMathEngine;
class cMatrixLC;

class DescriptionStruct;
class ColorSpaceStruct;
struct SpectralDefinition;

class cColorSpace;
class cColorSpaceCIECAM02;

} // namespace kelvane
