#pragma once

#include <miravel/brdf/LambertBasedBrdfModel.h>

// The lobe and parameter operations every concrete model must have, while
// their formulas are not built yet: each throws the "MISSING IMPLEMENTATION"
// error of the family. Placed in the body of a family's class template; the
// families replace them one by one.
#define MIRAVEL_BRDF_PENDING_LOBE_OPERATIONS(T)                                                    \
    T getSpecularNormalization(const T*) const override                                            \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("getSpecularNormalization");                   \
    }                                                                                              \
    T evaluateSpecularUnnormalized(const T*, T, const T*, const T*, const T*, T) const override    \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("evaluateSpecularUnnormalized");               \
    }                                                                                              \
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
    void scaleSpecularLobeParameters(T*, T) const override                                         \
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
    }                                                                                              \
    void restoreParametersFromBoundedOptimization(const T*, T*, T*) const override                 \
    {                                                                                              \
        ::MIRAVEL::brdf::throwMissingImplementation("restoreParametersFromBoundedOptimization");   \
    }
