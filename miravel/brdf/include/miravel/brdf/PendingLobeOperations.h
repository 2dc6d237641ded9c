#pragma once

#include <miravel/brdf/LambertBasedBrdfModel.h>

// Operations every concrete model must have, while their formulas are not
// built yet: each throws the "MISSING IMPLEMENTATION" error of the family.
// Placed in the body of a family's class template; the families replace
// them one by one.

/// The lobe's value and its normalisation.
#define MIRAVEL_BRDF_PENDING_LOBE_EVALUATION(T)                                                    \
    T getSpecularNormalization(const T*) const override                                            \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("getSpecularNormalization");                   \
    }                                                                                              \
    T evaluateSpecularUnnormalized(const T*, T, const T*, const T*, const T*, T) const override    \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("evaluateSpecularUnnormalized");               \
    }

/// The lobe and Fresnel parameters back from a bounded optimiser's variables.
#define MIRAVEL_BRDF_PENDING_BOUNDED_RESTORE(T)                                                    \
    void restoreParametersFromBoundedOptimization(const T*, T*, T*) const override                 \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("restoreParametersFromBoundedOptimization");   \
    }

/// Widths, start values, scaling and the normalised scale of the lobe parameters.
#define MIRAVEL_BRDF_PENDING_LOBE_PARAMETERS(T)                                                    \
    T getLobeWidth(const T*) const override                                                        \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("getLobeWidth");                               \
    }                                                                                              \
    T lobeParameterFromWidth(T) const override                                                     \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("lobeParameterFromWidth");                     \
    }                                                                                              \
    using ::MIRAVEL::brdf::LambertBasedBrdfModel<T>::initSpecularLobeParameters;                   \
    void initSpecularLobeParameters(T*) const override                                             \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("initSpecularLobeParameters");                 \
    }                                                                                              \
    void scaleSpecularLobeParameters(T*, T, int) const override                                    \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("scaleSpecularLobeParameters");                \
    }                                                                                              \
    T lobeParameterFromSharpness(T) const override                                                 \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("lobeParameterFromSharpness");                 \
    }                                                                                              \
    T sharpnessFromLobeParameter(T) const override                                                 \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("sharpnessFromLobeParameter");                 \
    }                                                                                              \
    T getNormalizedUpperBound(int) const override                                                  \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("getNormalizedUpperBound");                    \
    }                                                                                              \
    T getNormalizedLowerBound(int) const override                                                  \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("getNormalizedLowerBound");                    \
    }

/// Every operation above.
#define MIRAVEL_BRDF_PENDING_LOBE_OPERATIONS(T)                                                    \
    MIRAVEL_BRDF_PENDING_LOBE_EVALUATION(T)                                                        \
    MIRAVEL_BRDF_PENDING_BOUNDED_RESTORE(T)                                                        \
    MIRAVEL_BRDF_PENDING_LOBE_PARAMETERS(T)
