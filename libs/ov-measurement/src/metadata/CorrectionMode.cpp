/*
 * Offers the spectral correction mode as a metadata option with two choices, None and Altair98.
 * Its name, group and value labels are localizable strings that share one context.
 */
#include <ov/measurement/metadata/CorrectionMode.h>

namespace ov::measurement::metadata {

namespace {

constexpr const char* correctionModeContext = "ov::measurement::metadata::CorrectionMode";

} // namespace

CorrectionMode::CorrectionMode()
{
    setChoices({ SpectralCorrectionMode::None, SpectralCorrectionMode::Altair98 });
}

CorrectionMode::CorrectionMode(SpectralCorrectionMode mode)
    : CorrectionMode()
{
    // Runs after the delegated constructor, so the choices are already in place when the value is
    // set.
    setValue(mode);
}

LocalizableString CorrectionMode::getName() const
{
    return LocalizableString(correctionModeContext, "Correction Mode");
}

LocalizableString CorrectionMode::getGroup() const
{
    return LocalizableString(correctionModeContext, "Correction");
}

ov::options::OptionPtr CorrectionMode::clone() const
{
    return ov::make_not_null_shared<CorrectionMode>(*this);
}

LocalizableString CorrectionMode::getValueString(const SpectralCorrectionMode& mode) const
{
    switch (mode) {
    case SpectralCorrectionMode::None:
        return LocalizableString(correctionModeContext, "None");
    case SpectralCorrectionMode::Altair98:
        return LocalizableString(correctionModeContext, "Altair98");
    }
    // Reached only for a mode that neither case names; the label is then a default-constructed
    // string.
    return LocalizableString();
}

} // namespace ov::measurement::metadata
