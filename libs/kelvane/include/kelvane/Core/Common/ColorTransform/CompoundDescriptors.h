#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>
#include <kelvane/Export.h>

#include <memory>

namespace kelvane {

/// A colour given as two triples (type codes 44 to 53): the first in the
/// base space of its code under this descriptor's white, the second
/// (normally CIELAB) under `m_secondIlluminant`, with linear maps to and from
/// the spectrum of `m_reference`. Six values.
/// Ownership: owns its matrices, reference and illuminant; copies are deep.
/// Thread safety: none.
class KELVANE_EXPORT ColorSpaceStructLabLab : public ColorSpaceStruct {
public:
    ColorSpaceStructLabLab();
    ColorSpaceStructLabLab(const ColorSpaceStructLabLab& other);
    ColorSpaceStructLabLab& operator=(const ColorSpaceStructLabLab& other);
    ~ColorSpaceStructLabLab() override;

    std::unique_ptr<DescriptionStruct> clone() const override;
    int getNumberOfDataElements() const override;
    bool isEqual(const DescriptionStruct* other) const override;
    /// Accepts 44 to 53 only.
    bool setType(int code) override;
    bool sharesModelWith(const ColorSpaceStruct& other) const override;
    int getNumberOfIlluminants() const override;
    /// which 0: the first triple's space; 1: the second's, under the second
    /// illuminant; other values a default descriptor.
    ColorSpaceStruct& getBaseSpace(ColorSpaceStruct& out, int which) const override;
    ColorSpaceStruct& getSpectralSpace(ColorSpaceStruct& out) const override;
    void copyFrom(const ColorSpaceStructLabLab& other);

    /// Copies of the model matrices.
    cMatrixDC getSpectralToValues() const { return m_spectralToValues; }
    cMatrixDC getValuesToSpectral() const { return m_valuesToSpectral; }

    cMatrixDC m_spectralToValues; ///< 6 x bands
    cMatrixDC m_valuesToSpectral; ///< bands x 6
    ColorSpaceStruct m_reference;
    SpectralDefinition m_secondIlluminant;
};

/// A colour triple in the base space of its code (35 to 43) plus residual
/// (PQR) coordinates carrying the rest of a spectrum: 3 + the column count
/// of `m_spectralToPQR` values.
/// Ownership: owns its matrices and reference; copies are deep. Thread
/// safety: none.
class KELVANE_EXPORT ColorSpaceStructLabPQR : public ColorSpaceStruct {
public:
    ColorSpaceStructLabPQR();
    ColorSpaceStructLabPQR(const ColorSpaceStructLabPQR& other);
    ColorSpaceStructLabPQR& operator=(const ColorSpaceStructLabPQR& other);
    ~ColorSpaceStructLabPQR() override;

    std::unique_ptr<DescriptionStruct> clone() const override;
    int getNumberOfDataElements() const override;
    bool isEqual(const DescriptionStruct* other) const override;
    /// Accepts 35 to 43 only.
    bool setType(int code) override;
    bool sharesModelWith(const ColorSpaceStruct& other) const override;
    ColorSpaceStruct& getBaseSpace(ColorSpaceStruct& out, int which) const override;
    ColorSpaceStruct& getSpectralSpace(ColorSpaceStruct& out) const override;
    void copyFrom(const ColorSpaceStructLabPQR& other);

    /// Copies of the model matrices.
    cMatrixDC getLabToSpectral() const { return m_labToSpectral; }
    cMatrixDC getSpectralToLab() const { return m_spectralToLab; }
    cMatrixDC getSpectralToPQR() const { return m_spectralToPQR; }
    cMatrixDC getPQRToSpectral() const { return m_pqrToSpectral; }

    cMatrixDC m_labToSpectral; ///< bands x 3
    cMatrixDC m_spectralToLab; ///< 3 x bands
    cMatrixDC m_spectralToPQR; ///< bands x k
    cMatrixDC m_pqrToSpectral; ///< k x bands
    ColorSpaceStruct m_reference;
    int m_modelTag = 0;
};

} // namespace kelvane
