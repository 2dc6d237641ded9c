#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/SpectralCorrectionMode.h>
#include <ov/options/MultipleChoiceOption.h>

namespace ov::measurement::metadata {

/// The spectral correction mode as a choice between None and Altair98,
/// identified as "Correction/Correction Mode".
class OV_MEASUREMENT_EXPORT CorrectionMode final
    : public ov::options::MultipleChoiceOption<SpectralCorrectionMode> {
public:
    /// No selection.
    CorrectionMode();
    /// Selects the mode; a mode that is not one of the choices selects
    /// nothing.
    explicit CorrectionMode(SpectralCorrectionMode mode);

    LocalizableString getName() const override;
    LocalizableString getGroup() const override;
    ov::options::OptionPtr clone() const override;

protected:
    /// "None", "Altair98", or the empty text for other values.
    LocalizableString getValueString(const SpectralCorrectionMode& mode) const override;
};

} // namespace ov::measurement::metadata
