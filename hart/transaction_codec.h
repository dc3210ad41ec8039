#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "hart/field_codec.h"
#include "hart/result.h"
#include "host/variant.h"

namespace hart {

enum class FieldKind {
    Constant,   // a fixed byte
    Variable,   // a variable's value in its declared type
    Unresolved, // a data item whose reference did not resolve: no field can be built for it
};

// One data item of a request or a reply, in frame order.
struct Field {
    FieldKind kind = FieldKind::Unresolved;
    std::int32_t value = 0;  // constants
    std::string variable;    // variables
    std::uint32_t mask = 0;  // variables: the bits of a shared byte; 0 for a whole field
    FieldType type;          // variables: as declared
};

using Values = std::map<std::string, host::Variant, std::less<>>;

// Bytes of the data the items fix.
Result<std::size_t> dataLength(std::span<const Field> fields);

// The data of a request (or of a reply, as a device builds it) from the
// variables' values; a variable without a value is an error.
Result<std::vector<std::uint8_t>> encodeData(std::span<const Field> fields, const Values& values);

// The variables' values carried by received data. Constants must come back
// as sent, bits of a shared field outside its masks clear, and a variable that
// two items carry the same both times, so that the values encode back to the
// data; bytes beyond the items are ignored, as a newer device may append
// fields this description does not know.
Result<Values> decodeData(std::span<const Field> fields, std::span<const std::uint8_t> data);

} // namespace hart
