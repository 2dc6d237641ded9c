#ifndef KELVANE_KELVANEC_H
#define KELVANE_KELVANEC_H

/* The C interface of Kelvane: colour conversions, colour differences and best
 * match, centroid colour names, colour harmonies, dominant colours of an
 * image, and LUT objects built from ICC display profiles.
 *
 * Every function catches every failure inside the library (out of memory,
 * failed checks, Little CMS) and answers its failure value: 0 for the
 * conversions and the int harmonies, -1.0 for the colour differences, -1 for
 * the searches, null for handles and pointers, 0 for the LUT getters and
 * release functions; the void functions then write nothing (or a count of 0).
 * Nothing is printed or logged: the reason of a failure is kept as the
 * calling thread's last error text (KVGetLastErrorText below).
 *
 * Colours are caller-owned arrays of doubles. A conversion answers 0, writing
 * nothing, for an input or a result that is not finite (NaN, infinity, or a
 * value so large that the result overflows).
 *
 * Threads: every function may be called from several threads at once. Each
 * thread converts with translation chains of its own (built on the thread's
 * first call of a conversion and released when the thread ends); the centroid
 * index is built once, on first use. LUT objects are immutable. */

#include <kelvane/Export.h>

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* --- last error ---------------------------------------------------------- */
/* Why the calling thread's last call of a function below answered its
 * failure value, as readable text; "" when that call succeeded (every
 * function that has a failure value clears the text on entry). The text
 * belongs to the thread and stays valid until its next call of a function of
 * this interface; never null, never to be freed. */
KELVANE_EXPORT const char* KVGetLastErrorText(void);

/* --- conversions: 1 on success, 0 on failure or a null pointer ----------- */
KELVANE_EXPORT int KVConvert36BandSpectral2LabD502(const double* in, double* out);
KELVANE_EXPORT int KVConvert36BandSpectral2AdobeRGB(const double* in, double* out);
KELVANE_EXPORT int KVConvert43Band0To1RangeSpectral2sRGB(const double* in, double* out);
KELVANE_EXPORT int KVConvert36BandEmissiveSpectral2LabD502(const double* in, double* out);
KELVANE_EXPORT int KVConvert36BandEmissiveSpectral2XYZ(const double* in, double* out);
KELVANE_EXPORT int KVConvertsXYZ2Lab(const double* in, double* out);
KELVANE_EXPORT int KVConvertsXYZ2Yxy(const double* in, double* out);
KELVANE_EXPORT int KVConvertsYxy2XYZ(const double* in, double* out);
KELVANE_EXPORT int KVConvertsXYZ2RGB(const double* in, double* out);
KELVANE_EXPORT int KVConvertsRGB2Lab(const double* in, double* out);
KELVANE_EXPORT int KVConvertsRGB2LCh(const double* in, double* out);
KELVANE_EXPORT int KVConvertLab2sRGB(const double* in, double* out);
KELVANE_EXPORT int KVConvertLab2LCh(const double* in, double* out);
KELVANE_EXPORT int KVConvertLCh2Lab(const double* in, double* out);

/* --- colour differences: -1.0 for a null pointer ------------------------- */
KELVANE_EXPORT double KVCalculateDeltaE(const double* reference, const double* sample);
KELVANE_EXPORT double KVCalculateDeltaECMC(
    const double* reference, const double* sample, double l, double c);
KELVANE_EXPORT double KVCalculateDeltaE94(
    const double* reference, const double* sample, double kL, double kC, double kH);
KELVANE_EXPORT double KVCalculateDeltaE2000(
    const double* reference, const double* sample, double kL, double kC, double kH);
KELVANE_EXPORT double KVCalculateDistanceSquared(const double* lab1, const double* lab2);
/* The 0-based index of the candidate spectrum (36 bands, 380 to 730 nm) with
 * the smallest mean CIE94 difference to the targets, each seen under its own
 * illuminant and observer; -1, writing nothing, when a count is not positive
 * or an array is null. */
KELVANE_EXPORT int KVComputeBestMatchUsingDeltaE94(const double* targetLab, int targetCount,
    const int* illuminantCodes, const int* observerCodes, int candidateCount,
    const double* candidateSpectra, double kL, double kC, double kH, double* sortedDifferences,
    int* order);

/* --- centroid colour names (numbers 1-based, clamped into the table) ----- */
KELVANE_EXPORT int KVCentroidGetCount(void);
KELVANE_EXPORT int KVCentroidGetCategoryCount(void);
KELVANE_EXPORT int KVCentroidGetCategory(int centroid);
KELVANE_EXPORT const char* KVCentroidGetName(int centroid);
KELVANE_EXPORT const char* KVCentroidGetCategoryName(int category);
KELVANE_EXPORT const double* KVCentroidGetLab(int centroid);
/* The nearest centroid in the colour's octant, or -1 (also for null). */
KELVANE_EXPORT int KVCentroidGetForLab(const double* lab);

/* --- harmonies: Lab in; the int forms answer the last conversion's result,
 * 0 (writing nothing) for a null pointer ----------------------------------- */
KELVANE_EXPORT int KVHarmonyGetMonochromatic(const double* lab, double* first, double* second);
KELVANE_EXPORT void KVHarmonyGetMonochromaticLCh(const double* lab, double* first, double* second);
KELVANE_EXPORT int KVHarmonyGetNearNeighbor(const double* lab, double* first, double* second);
KELVANE_EXPORT void KVHarmonyGetNearNeighborLCh(const double* lab, double* first, double* second);
KELVANE_EXPORT int KVHarmonyGetFarNeighbor(const double* lab, double* first, double* second);
KELVANE_EXPORT void KVHarmonyGetFarNeighborLCh(const double* lab, double* first, double* second);
KELVANE_EXPORT int KVHarmonyGetTriadic(const double* lab, double* first, double* second);
KELVANE_EXPORT void KVHarmonyGetTriadicLCh(const double* lab, double* first, double* second);
KELVANE_EXPORT int KVHarmonyGetComplement(const double* lab, double* out);
KELVANE_EXPORT void KVHarmonyGetComplementLCh(const double* lab, double* out);

/* --- dominant colours of a 4-byte-per-pixel image ------------------------ */
/* labOut receives n Lab colours (n = colourCount, or 10 when it is not
 * positive); countOut, when not null, n, or 0 when nothing was written: for a
 * null labOut, and for an image without pixels (width or height 0 or less). */
KELVANE_EXPORT void KVImageExtractLab(const unsigned char* pixels, int width, int height,
    int colourCount, double* labOut, int* countOut);
KELVANE_EXPORT void KVImageExtractLabFromBGRA(const unsigned char* pixels, int width, int height,
    int colourCount, double* labOut, int* countOut);

/* --- LUT objects ---------------------------------------------------------- */
typedef struct KVToneMapSettingsCell* KVToneMapSettingsHandle;
typedef struct KVLUTObjectSettingsCell* KVLUTObjectSettingsHandle;
typedef struct KVLUTObjectCell* KVLUTObjectHandle;

KELVANE_EXPORT KVToneMapSettingsHandle KVCreateSimpleHSVToneMapSettings(
    double knee, double scale, double shape);
KELVANE_EXPORT unsigned char KVReleaseToneMapSettings(KVToneMapSettingsHandle settings);
/* Null for a null gridSize. The type and option are kept and not consulted. */
KELVANE_EXPORT KVLUTObjectSettingsHandle createLUTObjectSettings(
    int lutType, int option, const int gridSize[3]);
KELVANE_EXPORT unsigned char releaseLUTObjectSettings(KVLUTObjectSettingsHandle settings);
/* A LUT object from exactly one ICC display profile with a "chad" tag, or
 * null. Only the low 32 bits of each size count. Entry 0 of the per-profile
 * arrays also serves the XYZ profile heading the chain. Interpolation kinds
 * are accepted and not used. Tone-map settings that make no curve (not
 * finite, knee < 0, scale or shape <= 0, no headroom above the knee) give
 * null. */
KELVANE_EXPORT KVLUTObjectHandle createLUTObject(int profileCount, const void* const profileData[],
    const uint64_t profileSize[], KVLUTObjectSettingsHandle settings,
    KVToneMapSettingsHandle toneMap, const int renderingIntent[], const int interpolation[],
    const unsigned char blackPointCompensation[]);
KELVANE_EXPORT unsigned char releaseLUTObject(KVLUTObjectHandle lut);
KELVANE_EXPORT int getLUTType(KVLUTObjectHandle lut);
KELVANE_EXPORT const float* getLUTPointer(KVLUTObjectHandle lut);
/* 0 outside the grid or for a channel outside 0 to 2. */
KELVANE_EXPORT float getLUTValue(KVLUTObjectHandle lut, int i0, int i1, int i2, int channel);
KELVANE_EXPORT int getLUTSize(KVLUTObjectHandle lut, int axis);
KELVANE_EXPORT float getGamma(KVLUTObjectHandle lut, int position);
KELVANE_EXPORT int getMatrixSize(KVLUTObjectHandle lut, int which);
KELVANE_EXPORT float getMatrixValue(KVLUTObjectHandle lut, int row, int column);
/* count XYZ triples (D65, white Y = 1) to device values; 0 for a null handle,
 * null arrays with a positive count, or a negative count. */
KELVANE_EXPORT unsigned char applyLUTObject(
    KVLUTObjectHandle lut, const double* source, double* destination, int count);

#ifdef __cplusplus
}
#endif

#endif /* KELVANE_KELVANEC_H */
