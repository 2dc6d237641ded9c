#pragma once

#include <lumf/ResourceOperatorType.h>
#include <lumf/node/LumfRegularNode.h>
#include <lumf/node/NodeClassesFwd.h>

#include <cstddef>
#include <string>

// Resource operators: how a representation reaches its resources. They are
// neither representations nor resources. Like every node class they add no
// data: see LumfBaseNode for ownership and threads. Every query reads the
// file again and creates nothing, so all of them work on read-only files; a
// location that is empty, malformed or names no resource counts as
// unresolved and is never an error.

namespace lumf {

class LumfResourceNode;

/// Base of the resource operators; element key "com.orvane.ResourceOperator"
/// only.
class LumfResourceOperatorNode : public LumfRegularNode {
    LUMF_ELEMENT_TYPE_KEY()

    // --- resource operators: what every operator answers ------------------------------
    /// "lookup", "chunklookup", or the stored "Operation" of an arithmetic one.
    virtual ResourceOperatorType getOperatorType() const = 0;
    /// Size in pixels: the componentwise maximum over the resources or operands.
    virtual bool getPixelSize(int& width, int& height) const = 0;
    /// Physical size in millimetres, found as the pixel size is.
    virtual bool getSizeMM(double& width, double& height) const = 0;
    virtual bool isSpectral() const = 0;
    /// Whether the data can be turned into spectra; `ignoreColorSpec` lets
    /// every colour resource pass.
    virtual bool isSpectralConvertible(bool ignoreColorSpec) const = 0;
};

/// Key "com.orvane.ArithmeticResourceOperator": combines the operators of its
/// enumeration "Operands" by its "Operation". A missing operand fails the
/// size queries; without operands the sizes are (0, 0) and valid, but no
/// spectral query passes.
class LumfArithmeticResourceOperatorNode final : public LumfResourceOperatorNode {
    LUMF_NODE_TYPE_KEY()
    static const std::string& staticTypeName() { return staticTypeKey(); }

    // --- resource operators -----------------------------------------------------------
    ResourceOperatorType getOperatorType() const override;
    bool getPixelSize(int& width, int& height) const override;
    bool getSizeMM(double& width, double& height) const override;
    bool isSpectral() const override;
    bool isSpectralConvertible(bool ignoreColorSpec) const override;

    // --- operands ---------------------------------------------------------------------
    /// The child "Operands" as an enumeration of resource operators. When it
    /// is missing or of another class: with `create`, a new enumeration
    /// replacing any child of that name (null when the file refuses it);
    /// otherwise null.
    LumfEnumerationNode<LumfResourceOperatorNode, LumfBaseNode>* getOperandsEnumeration(
        bool create);
};

/// Base of the operators that look resources up by location; no key. Their
/// sizes fall back to the representation info of the top representation.
class LumfAbstractLookupOperatorNode : public LumfResourceOperatorNode {
    LUMF_NO_TYPE_KEY()

    // --- resource operators -----------------------------------------------------------
    /// One of the operator's resources picked by a label; null when the label
    /// is malformed or picks nothing.
    virtual LumfResourceNode* getResourceForLabel(const std::string& label) const = 0;

    /// "WidthMM" and "HeightMM" of the top representation's info, both
    /// non-negative; false otherwise.
    bool getRepresentationSizeMM(double& width, double& height) const;
    /// "WidthPixel" and "HeightPixel" of the top representation's info, both
    /// non-negative; false otherwise.
    bool getRepresentationPixelSize(int& width, int& height) const;

protected:
    /// Both sizes of a resource asked with the "unknown" default, or false
    /// when one of them is negative (a NaN counts as negative).
    static bool readResourcePixelSize(const LumfResourceNode& resource, int& width, int& height);
    static bool readResourceSizeMM(const LumfResourceNode& resource, double& width, double& height);
};

/// Key "com.orvane.ResourceLookupOperator": names its resources by the paths
/// of "ResourceLocations" (older files: "Sources").
class LumfResourceLookupOperatorNode final : public LumfAbstractLookupOperatorNode {
    LUMF_NODE_TYPE_KEY()

    // --- resource operators -----------------------------------------------------------
    ResourceOperatorType getOperatorType() const override;
    bool getPixelSize(int& width, int& height) const override;
    bool getSizeMM(double& width, double& height) const override;
    /// False without locations; true unless a resolved resource is not
    /// spectral (so also when no location resolves).
    bool isSpectral() const override;
    /// True without locations.
    bool isSpectralConvertible(bool ignoreColorSpec) const override;
    /// "" picks location 0, "[i]" location i; anything else, and a negative
    /// index, gives null.
    LumfResourceNode* getResourceForLabel(const std::string& label) const override;
};

/// Key "com.orvane.ChunkLookupOperator": one resource per (channel, chunk),
/// kept flat ("ResourceLocations" beside the table "ChannelChunkPairs" of
/// 32-bit columns "Channel" and "Chunk") or nested (enumeration
/// "com.orvane.ResourceLocations" of channels, each an enumeration of
/// resource lookup operators, one per chunk). A "ChannelChunkPairs" table
/// without those columns makes the channel and chunk counts and the table
/// read throw the table reader's type-access exception.
class LumfChunkLookupOperatorNode final : public LumfAbstractLookupOperatorNode {
    LUMF_NODE_TYPE_KEY()

    // --- resource operators -----------------------------------------------------------
    ResourceOperatorType getOperatorType() const override;
    /// The first chunk resource's size, else the representation info's.
    bool getPixelSize(int& width, int& height) const override;
    bool getSizeMM(double& width, double& height) const override;
    bool isSpectral() const override;
    bool isSpectralConvertible(bool ignoreColorSpec) const override;
    /// "(channel,chunk)" picks that chunk; anything else gives null.
    LumfResourceNode* getResourceForLabel(const std::string& label) const override;

    /// The number of distinct channels.
    unsigned getNumChannels() const;
    /// The number of distinct chunks of `channel`.
    unsigned getNumChunks(int channel) const;
    /// Null for a channel or chunk out of range, an unreadable table, or a
    /// location that resolves to nothing.
    LumfResourceNode* getChannelChunkResource(int channel, int chunk) const;
    /// The first resource any location of the operator resolves to.
    LumfResourceNode* findFirstChunkResource() const;
};

} // namespace lumf
