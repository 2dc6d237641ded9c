#include "DatasetHeaderCheck.h"

#include "ChunkFilters.h"
#include "FormatStructures.h"
#include "MessageFields.h"
#include "ObjectHeaderMessages.h"
#include "SharedMessage.h"
#include "StoredFile.h"
#include "StoredShape.h"

#include <cstring>
#include <optional>
#include <vector>

namespace lumf::hdf5 {

namespace {

constexpr unsigned oldFillValueMessageType = 0x04;
constexpr unsigned newFillValueMessageType = 0x05;
constexpr unsigned layoutMessageType = 0x08;
constexpr unsigned filterPipelineMessageType = 0x0B;

/// HDF5's limits: dimensions of a chunk (the dataspace's and one for the
/// element), filters of one pipeline.
constexpr std::size_t largestLayoutRank = 33;
constexpr std::size_t largestFilterCount = 32;
constexpr std::uint64_t deflateFilterId = 1;
/// Filters below this number are HDF5's own, and a pipeline of version 2
/// stores no name for them.
constexpr std::uint64_t firstNamedFilterId = 256;

// The classes of a layout.
constexpr unsigned compactLayout = 0;
constexpr unsigned contiguousLayout = 1;
constexpr unsigned chunkedLayout = 2;
constexpr unsigned virtualLayout = 3;

/// The data of a message as stored, and whether it is shared: whether it
/// names where HDF5 finds the message.
struct StoredMessage {
    std::vector<unsigned char> data;
    bool shared = false;
};

/// The data of a message as HDF5 decodes it: the message's own, or that of
/// the message a shared one names.
using MessageData = std::vector<unsigned char>;

/// The messages of a dataset's header that its opening copies: the first
/// of each type, in the order HDF5 finds them.
template <typename Message> struct DatasetMessages {
    std::optional<Message> datatype;
    std::optional<Message> dataspace;
    std::optional<Message> fillValue;
    /// Decoded only where there is no fillValue.
    std::optional<Message> oldFillValue;
    std::optional<Message> layout;
    std::optional<Message> pipeline;

    /// Where a message of `type` is kept; null for another type.
    std::optional<Message>* slotOf(unsigned type)
    {
        switch (type) {
        case datatypeMessageType:
            return &datatype;
        case dataspaceMessageType:
            return &dataspace;
        case newFillValueMessageType:
            return &fillValue;
        case oldFillValueMessageType:
            return &oldFillValue;
        case layoutMessageType:
            return &layout;
        case filterPipelineMessageType:
            return &pipeline;
        default:
            return nullptr;
        }
    }
};

/// The messages of the header at `address` as stored; nothing when the
/// header is damaged.
std::optional<DatasetMessages<StoredMessage>> storedMessages(
    const StoredFile& file, std::uint64_t address)
{
    DatasetMessages<StoredMessage> messages;
    const bool sound = visitHeaderMessages(file, address, [&](const HeaderMessage& message) {
        std::optional<StoredMessage>* slot = messages.slotOf(message.type);
        if (slot && !*slot)
            slot->emplace(StoredMessage { { message.data, message.data + message.size },
                (message.flags & sharedMessageFlag) != 0 });
        return true;
    });
    return sound ? std::optional(std::move(messages)) : std::nullopt;
}

/// The data HDF5 decodes for the stored message of `type` in `stored`:
/// shared ones followed. Nothing, with the reason in `fault`, when a
/// reference is damaged or leads nowhere sound.
std::optional<MessageData> decodedData(const StoredFile& file, unsigned type,
    const std::optional<StoredMessage>& stored, std::string& fault)
{
    if (!stored || !fault.empty())
        return std::nullopt;
    if (!stored->shared)
        return stored->data;
    const HeaderMessage reference { type, sharedMessageFlag, stored->data.data(),
        stored->data.size() };
    return sharedMessageData(file, reference, fault);
}

/// The messages HDF5 decodes from those of `stored` (decodedData).
std::optional<DatasetMessages<MessageData>> decodedMessages(
    const StoredFile& file, const DatasetMessages<StoredMessage>& stored, std::string& fault)
{
    DatasetMessages<MessageData> decoded;
    decoded.datatype = decodedData(file, datatypeMessageType, stored.datatype, fault);
    decoded.dataspace = decodedData(file, dataspaceMessageType, stored.dataspace, fault);
    decoded.fillValue = decodedData(file, newFillValueMessageType, stored.fillValue, fault);
    if (!decoded.fillValue)
        decoded.oldFillValue
            = decodedData(file, oldFillValueMessageType, stored.oldFillValue, fault);
    decoded.layout = decodedData(file, layoutMessageType, stored.layout, fault);
    decoded.pipeline = decodedData(file, filterPipelineMessageType, stored.pipeline, fault);
    return fault.empty() ? std::optional(std::move(decoded)) : std::nullopt;
}

/// A view of `data` as the message of `type` it is.
HeaderMessage asMessage(unsigned type, const MessageData& data)
{
    return { type, 0, data.data(), data.size() };
}

/// The value a fill-value message stores, as HDF5 decodes it: versions 1
/// and 2 give it when their "defined" byte is set, version 3 when its flags
/// say it has one (and not that it is undefined). Nothing where it stores
/// none; `fault` set where the message cannot be decoded or declares more
/// bytes than it holds.
std::optional<std::uint64_t> storedFillSize(const MessageData& data, std::string& fault)
{
    constexpr unsigned undefinedValue = 0x10;
    constexpr unsigned holdsValue = 0x20;
    MessageFields fields(data.data(), data.size());
    const std::optional<std::uint64_t> version = fields.number(1);
    bool defined = false;
    if (version == 1 || version == 2) {
        // The times of allocation and of writing, then whether it is defined.
        const std::optional<std::uint64_t> definedByte
            = fields.skip(2) ? fields.number(1) : std::nullopt;
        if (!definedByte) {
            fault = "a damaged fill value message";
            return std::nullopt;
        }
        defined = *definedByte != 0;
    } else if (version == 3) {
        const std::optional<std::uint64_t> flags = fields.number(1);
        if (!flags) {
            fault = "a damaged fill value message";
            return std::nullopt;
        }
        defined = (*flags & undefinedValue) == 0 && (*flags & holdsValue) != 0;
    } else {
        fault = "a fill value message of unknown version";
        return std::nullopt;
    }
    if (!defined)
        return std::nullopt;
    const std::optional<std::uint64_t> size = fields.number(4);
    if (!size) {
        fault = "a damaged fill value message";
        return std::nullopt;
    }
    // Versions 1 and 2 store the size signed, and HDF5 copies nothing for
    // a negative one.
    constexpr std::uint64_t signBit = 0x80000000u;
    if (version != 3 && (*size & signBit) != 0)
        return std::nullopt;
    if (*size > fields.left()) {
        fault = "a fill value message declaring " + std::to_string(*size) + " bytes and holding "
            + std::to_string(fields.left());
        return std::nullopt;
    }
    return size;
}

/// Why HDF5 would copy a fill value of `size` bytes out of other bytes than
/// it holds, a dataset's elements being `elementSize` bytes: a value of
/// another size than the elements, which HDF5 copies by the datatype's size
/// wherever no data is written. HDF5 takes a value of no bytes for zeros.
std::string fillSizeFault(std::uint64_t size, std::uint64_t elementSize)
{
    if (size == 0 || size == elementSize)
        return {};
    return "a fill value of " + std::to_string(size) + " bytes for elements of "
        + std::to_string(elementSize) + " bytes";
}

/// Why HDF5 would copy the fill value `data` out of other bytes than it
/// holds: a message that declares more bytes than it holds, or a value of
/// another size than the elements (fillSizeFault). Empty when it is sound,
/// or stores no value.
std::string fillValueFault(const MessageData& data, std::uint64_t elementSize)
{
    std::string fault;
    const std::optional<std::uint64_t> size = storedFillSize(data, fault);
    return size ? fillSizeFault(*size, elementSize) : fault;
}

/// fillValueFault for a fill value message of the old kind, which HDF5
/// decodes where a dataset has none of the new: the value's size, four
/// bytes, then the value.
std::string oldFillValueFault(const MessageData& data, std::uint64_t elementSize)
{
    MessageFields fields(data.data(), data.size());
    const std::optional<std::uint64_t> size = fields.number(4);
    if (!size)
        return "a damaged fill value message of the old kind";
    if (*size > fields.left())
        return "a fill value message of the old kind declaring " + std::to_string(*size)
            + " bytes and holding " + std::to_string(fields.left());
    return fillSizeFault(*size, elementSize);
}

/// The class of the layout message `data`; nothing, with the reason in
/// `fault`, when its fields run past it: for a compact layout, its data.
std::optional<unsigned> layoutClass(
    const MessageData& data, const StoredFile& file, std::string& fault)
{
    MessageFields fields(data.data(), data.size());
    const std::optional<std::uint64_t> version = fields.number(1);
    std::optional<std::uint64_t> layout;
    bool sound = false;
    if (version == 1 || version == 2) {
        // The rank, the class, five reserved bytes; an address but for a
        // compact layout; an extent per dimension; a compact one's data.
        const std::optional<std::uint64_t> rank = fields.number(1);
        layout = fields.number(1);
        sound = rank && layout && *rank <= largestLayoutRank && fields.skip(5)
            && (*layout == compactLayout || fields.skip(file.addressSize))
            && fields.skip(*rank * 4);
        if (sound && *layout == compactLayout) {
            const std::optional<std::uint64_t> size = fields.number(4);
            sound = size && fields.skip(*size);
        }
    } else if (version == 3 || version == 4) {
        layout = fields.number(1);
        if (layout == compactLayout) {
            const std::optional<std::uint64_t> size = fields.number(2);
            sound = size && fields.skip(*size);
        } else if (layout == contiguousLayout) {
            sound = fields.skip(file.addressSize + file.lengthSize);
        } else if (layout == chunkedLayout && version == 3) {
            const std::optional<std::uint64_t> rank = fields.number(1);
            sound = rank && *rank <= largestLayoutRank && fields.skip(file.addressSize + *rank * 4);
        } else if (layout == chunkedLayout) {
            // Flags, rank and the width of each extent, the extents, the
            // kind of index and what it needs, the index's address.
            const std::optional<std::uint64_t> flags = fields.number(1);
            const std::optional<std::uint64_t> rank = fields.number(1);
            const std::optional<std::uint64_t> width = fields.number(1);
            const std::optional<std::uint64_t> index
                = rank && width && *rank <= largestLayoutRank && fields.skip(*rank * *width)
                ? fields.number(1)
                : std::nullopt;
            constexpr unsigned filteredSingleChunk = 0x02;
            const std::uint64_t indexFields[] = { 0,
                flags && (*flags & filteredSingleChunk) ? file.lengthSize + 4 : 0, 0, 1, 5, 6 };
            // Kind 0 is no index; value_or keeps GCC's optimiser from seeing
            // an unset optional read.
            const std::uint64_t indexKind = index.value_or(0);
            sound = indexKind >= 1 && indexKind <= 5 && fields.skip(indexFields[indexKind])
                && fields.skip(file.addressSize);
        } else if (layout == virtualLayout && version == 4) {
            sound = fields.skip(file.addressSize + 4);
        }
    }
    if (!sound) {
        fault = layout == compactLayout ? "a compact layout holding less data than it declares"
                                        : "a damaged layout message";
        return std::nullopt;
    }
    return static_cast<unsigned>(*layout);
}

/// True when the filter pipeline `data` deflates; `fault` set when its
/// fields run past it, as a filter's name without its end would.
bool pipelineDeflates(const MessageData& data, std::string& fault)
{
    MessageFields fields(data.data(), data.size());
    const std::optional<std::uint64_t> version = fields.number(1);
    const std::optional<std::uint64_t> count = fields.number(1);
    bool deflates = false;
    bool sound = (version == 1 || version == 2) && count && *count <= largestFilterCount
        && (version == 2 || fields.skip(6));
    for (std::uint64_t filter = 0; sound && filter < *count; ++filter) {
        const std::optional<std::uint64_t> id = fields.number(2);
        const std::optional<std::uint64_t> nameLength
            = id && version == 2 && *id < firstNamedFilterId ? 0 : fields.number(2);
        // The flags, then the count of values.
        const std::optional<std::uint64_t> values
            = fields.skip(2) ? fields.number(2) : std::nullopt;
        sound = id && nameLength && values && *nameLength <= fields.left()
            && (*nameLength == 0 || std::memchr(fields.next(), 0, *nameLength) != nullptr)
            && fields.skip(*nameLength)
            && fields.skip((*values + (version == 1 ? *values % 2 : 0)) * 4);
        deflates = deflates || (id && *id == deflateFilterId);
    }
    if (!sound)
        fault = "a damaged filter pipeline message";
    return deflates;
}

/// Why the dataset of `messages` cannot be opened (datasetMessagesFault).
std::string messagesFault(const StoredFile& file, const DatasetMessages<MessageData>& messages)
{
    const std::optional<std::uint64_t> elementSize = messages.datatype
        ? storedElementSize(asMessage(datatypeMessageType, *messages.datatype))
        : std::nullopt;
    if (!elementSize)
        return "a datatype that does not decode";
    if (*elementSize == 0)
        return "a datatype of elements of no bytes";
    if (!messages.dataspace
        || !storedElementCount(
            asMessage(dataspaceMessageType, *messages.dataspace), file.lengthSize))
        return "a dataspace that does not decode";
    std::string fault;
    const std::optional<unsigned> layout = layoutClass(*messages.layout, file, fault);
    if (!layout)
        return fault;
    if (*layout == virtualLayout)
        return refusalOf(Structure::virtualDatasetMapping);
    const bool deflates = messages.pipeline && pipelineDeflates(*messages.pipeline, fault);
    if (!fault.empty())
        return fault;
    // Every element a read takes comes out of the file, stored or the fill
    // value: one larger than the file holds, deflated as far as deflate
    // goes, is a size the file declares but does not store. HDF5 sizes its
    // buffers by it, for a dataset of no elements too.
    const std::uint64_t expansion = deflates && *layout == chunkedLayout ? maxDeflateExpansion : 1;
    if (*elementSize / expansion > file.size)
        return "elements of " + std::to_string(*elementSize) + " bytes, more than its file of "
            + std::to_string(file.size) + " bytes holds";
    if (messages.fillValue)
        return fillValueFault(*messages.fillValue, *elementSize);
    return messages.oldFillValue ? oldFillValueFault(*messages.oldFillValue, *elementSize) : "";
}

} // namespace

std::string datasetMessagesFault(const StoredFile& file, std::uint64_t address)
{
    const std::optional<DatasetMessages<StoredMessage>> stored = storedMessages(file, address);
    if (!stored)
        return "damaged object header";
    if (!stored->layout)
        return {};
    std::string fault;
    const std::optional<DatasetMessages<MessageData>> decoded
        = decodedMessages(file, *stored, fault);
    return decoded ? messagesFault(file, *decoded) : fault;
}

} // namespace lumf::hdf5
