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
class cColorSpaceSpectral;
class ColorSpaceStructLabLab;
class ColorSpaceStructLabPQR;
class ColorSpaceStructUVOnOff;
class CCalcFunction;
class CPolynomialFunction;
class CLinearCalculation;
class CMultiLinearCalculation;
struct AdaptationMatrix;
struct IlluminantEntry;
struct MatrixPair;

// translation chain, colour differences, radial tetrahedra
class ColorTranslationChain;
class cDeltaEBase;
class cRadialTetrahedron;
struct cRadialCell;
class cLinearHueModel;

// lookup tables and their flat descriptions
class TableObject;
class TableObject1D;
class TableObject3D;
class TableObject4D;
class TableObjectCurves;
class TableObjectRGB;
class TableObjectLAB;
class TableObjectCMYK;
class TableStruct;
struct TableObjectInterpolationData;

} // namespace kelvane
