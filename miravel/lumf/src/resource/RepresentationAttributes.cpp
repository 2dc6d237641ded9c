/*
 * Reads flags and named variants of a model from its node. The name readers all go through
 * readNameAttribute and differ in the attribute's name and in the default they hand over; two of
 * them choose a default of their own when the caller's is unset.
 */
#include <lumf/resource/RepresentationAttributes.h>

#include <cstdint>

namespace lumf::resource {

bool readBooleanDataset(const LumfBaseNode& node, const std::string& datasetName)
{
    std::int32_t value = 0;
    // A dataset that cannot be read counts as false, just like a stored 0.
    return node.readIntData(datasetName, &value, 1) && value != 0;
}

BrdfVariant readGeometryTermAttribute(const LumfBaseNode& node, const BrdfVariant& fallback)
{
    return readNameAttribute(node, "GeometryTerm", fallback);
}

PhaseFunction readPhaseFunctionAttribute(const LumfBaseNode& node, const PhaseFunction& fallback)
{
    return readNameAttribute(node, "PhaseFunction",
        fallback.isSet() ? fallback : PhaseFunction(PhaseFunction::HenyeyGreenstein));
}

TransmissionVariant readCoatTransmissionVariantAttribute(
    const LumfBaseNode& node, const TransmissionVariant& fallback)
{
    // A default set by the caller takes precedence, and the two flags are then not looked at.
    if (fallback.isSet())
        return readNameAttribute(node, "TransmissionVariant", fallback);
    // Older coats store how they refract as two flags instead of a variant.
    TransmissionVariant ownDefault;
    // Both flags must be false or absent for this default; if either is set, `ownDefault` stays
    // unset.
    if (!readBooleanDataset(node, "NoRefraction")
        && !readBooleanDataset(node, "UseSolidAngleCompression"))
        ownDefault = TransmissionVariant(TransmissionVariant::NoSolidAngleCompression);
    return readNameAttribute(node, "TransmissionVariant", ownDefault);
}

TransmissionVariant readTransmissionVariantAttribute(
    const LumfBaseNode& node, const TransmissionVariant& fallback)
{
    return readNameAttribute(node, "Variant", fallback);
}

} // namespace lumf::resource
