// Universal and common-practice commands.
#include "items/commands/commands.h"
#include "items/commands/response_codes.h"

namespace dd {

namespace {

using enum Operation;
using namespace response;

// Where the navigated fields stand in the description files they come from.
constexpr SourcePosition universal(std::int32_t line, std::int32_t column) {
    // Each helper only attaches one source constant to a line and column. universal() positions
    // the replies of commands 1, 2, 14 and 15, common() the items of commands 34, 35, 40 and 44,
    // and device() only the reply of command 3.
    return {source::kUniversal, line, column};
}
constexpr SourcePosition common(std::int32_t line, std::int32_t column) {
    return {source::kCommon, line, column};
}
constexpr SourcePosition device(std::int32_t line, std::int32_t column) {
    return {source::kDevice, line, column};
}

// Identity of the device, as commands 0 and 11 return it. Hardware revision
// and physical signalling code share one byte.
constexpr DataItemDef kIdentity[] = {
    constant(254),
    variable("manufacturer_id"),
    variable("device_type"),
    variable("request_preambles"),
    variable("universal_revision"),
    variable("transmitter_revision"),
    variable("software_revision"),
    variable("hardware_revision", 0xF8),
    variable("physical_signaling_code", 0x07),
    variable("device_flags"),
    variable("device_id"),
};

// One-item payloads. Each write command below passes the same array as request and reply, so its
// reply is defined with exactly the fields it sent.
constexpr DataItemDef kPollingAddress[] = {variable("polling_address")};
constexpr DataItemDef kTag[] = {variable("tag")};
constexpr DataItemDef kMessage[] = {variable("message")};
// These three fields, in this order, form the reply of command 13 and both the request and the
// reply of command 18.
constexpr DataItemDef kTagDescriptorDate[] = {variable("tag"), variable("descriptor"), variable("date")};
constexpr DataItemDef kFinalAssemblyNumber[] = {variable("final_assembly_number")};
constexpr DataItemDef kResponsePreambles[] = {variable("response_preambles")};
// Used by commands 108 and 109, which take kSelectionCodes rather than the value-range codes.
constexpr DataItemDef kBurstCommandNumber[] = {variable("burst_command_number")};
constexpr DataItemDef kBurstModeSelect[] = {variable("burst_mode_select")};

constexpr DataItemDef kPvReply[] = {
    pv("DIGITAL_UNITS", universal(668, 94)),
    pv("DIGITAL_VALUE", universal(668, 132)),
};

// Loop current, then percent of range. Used only by command 2.
constexpr DataItemDef kPvCurrentReply[] = {
    pv("ANALOG_VALUE", universal(694, 94)),
    pv("PERCENT_RANGE", universal(694, 131)),
};

// The device's own version: loop current, primary and secondary variable only.
constexpr DataItemDef kDynamicVariablesReply[] = {
    pv("ANALOG_VALUE", device(345, 64)),
    pv("DIGITAL_UNITS", device(346, 64)),
    pv("DIGITAL_VALUE", device(346, 102)),
    sv("DIGITAL_UNITS", device(347, 64)),
    sv("DIGITAL_VALUE", device(347, 102)),
};

constexpr DataItemDef kSensorInfoReply[] = {
    pv("SENSOR_SERIAL_NUMBER", universal(928, 64)),
    pv("SENSOR_UNITS", universal(928, 109)),
    pv("UPPER_SENSOR_LIMIT", universal(929, 64)),
    pv("LOWER_SENSOR_LIMIT", universal(929, 107)),
    pv("MINIMUM_SPAN", universal(930, 64)),
};

// The last two items are plain variables, not primary-variable members, so they are given no
// source position.
constexpr DataItemDef kOutputInfoReply[] = {
    pv("ALARM_CODE", universal(997, 64)),
    pv("TRANSFER_FUNCTION", universal(997, 99)),
    pv("RANGE_UNITS", universal(998, 64)),
    pv("UPPER_RANGE_VALUE", universal(998, 100)),
    pv("LOWER_RANGE_VALUE", universal(998, 142)),
    pv("DAMPING_VALUE", universal(999, 64)),
    variable("write_protect"),
    variable("private_label_distributor"),
};

constexpr DataItemDef kDampingRequest[] = {pv("DAMPING_VALUE", common(130, 48))};
constexpr DataItemDef kDampingReply[] = {pv("DAMPING_VALUE", common(135, 78))};

// Request and reply differ only in source line, 162 against 168, with matching columns 48, 90 and
// 132. In both, only the units item is wrapped in withInfo.
constexpr DataItemDef kRangeRequest[] = {
    withInfo(pv("RANGE_UNITS", common(162, 48))),
    pv("UPPER_RANGE_VALUE", common(162, 90)),
    pv("LOWER_RANGE_VALUE", common(162, 132)),
};
constexpr DataItemDef kRangeReply[] = {
    withInfo(pv("RANGE_UNITS", common(168, 48))),
    pv("UPPER_RANGE_VALUE", common(168, 90)),
    pv("LOWER_RANGE_VALUE", common(168, 132)),
};

constexpr DataItemDef kFixedCurrentRequest[] = {pv("ANALOG_VALUE", common(331, 48))};
constexpr DataItemDef kFixedCurrentReply[] = {pv("ANALOG_VALUE", common(335, 78))};

constexpr DataItemDef kUnitsRequest[] = {pv("DIGITAL_UNITS", common(440, 48))};
constexpr DataItemDef kUnitsReply[] = {pv("DIGITAL_UNITS", common(445, 78))};

// Four status items, returned by command 48 in this order.
constexpr DataItemDef kAdditionalStatus[] = {
    variable("xmtr_specific_status_0"),
    variable("xmtr_specific_status_1"),
    variable("xmtr_specific_status_2"),
    variable("xmtr_specific_status_3"),
};

// Every list opens with kNoSpecificError and closes with kAccessRestricted, and no list holds two
// codes of the same value, which keeps the reused values 8 and 11 unambiguous within a command.
// kReadCodes serves commands 0, 12 to 16 and 42.
constexpr ResponseCodeDef kReadCodes[] = {kNoSpecificError, kDeviceSpecificError, kAccessRestricted};
constexpr ResponseCodeDef kReadWithTagCodes[] = {kNoSpecificError, kTooFewDataBytes, kDeviceSpecificError,
                                                 kAccessRestricted};
// kReadCodes plus kUpdateFailed, so for commands 1, 2 and 3 value 8 reads as a failed update.
constexpr ResponseCodeDef kReadPvCodes[] = {kNoSpecificError, kDeviceSpecificError, kUpdateFailed,
                                            kAccessRestricted};
// Shared by commands 6, 44, 108 and 109. A rejected value is reported with kInvalidSelection, not
// with the too high or too low codes.
constexpr ResponseCodeDef kSelectionCodes[] = {kNoSpecificError,     kInvalidSelection, kTooFewDataBytes,
                                               kDeviceSpecificError, kWriteProtected,   kAccessRestricted};
// The text writes, commands 17, 18 and 19, report no range codes.
constexpr ResponseCodeDef kTextWriteCodes[] = {kNoSpecificError, kTooFewDataBytes, kDeviceSpecificError,
                                               kWriteProtected, kAccessRestricted};
// Only command 59 uses this list.
constexpr ResponseCodeDef kValueWriteCodes[] = {kNoSpecificError, kValueTooHigh,        kValueTooLow,
                                                kTooFewDataBytes, kDeviceSpecificError, kWriteProtected,
                                                kAccessRestricted};
// kValueWriteCodes plus kSetToNearestValue, so in command 34 value 8 is a data entry warning.
constexpr ResponseCodeDef kDampingCodes[] = {kNoSpecificError, kValueTooHigh,        kValueTooLow,
                                             kTooFewDataBytes, kDeviceSpecificError, kWriteProtected,
                                             kSetToNearestValue, kAccessRestricted};
// Twelve codes for command 35. This is the only list holding the range codes from
// kLowerRangeTooHigh through kSpanTooSmall.
constexpr ResponseCodeDef kRangeCodes[] = {kNoSpecificError,   kInvalidSelection,  kTooFewDataBytes,
                                           kDeviceSpecificError, kWriteProtected,  kLowerRangeTooHigh,
                                           kLowerRangeTooLow,  kUpperRangeTooHigh, kUpperRangeTooLow,
                                           kRangeOutOfLimits,  kSpanTooSmall,      kAccessRestricted};
// Lacks kTooFewDataBytes, matching command 38, which has no request.
constexpr ResponseCodeDef kResetFlagCodes[] = {kNoSpecificError, kDeviceSpecificError, kWriteProtected,
                                               kAccessRestricted};
// Here value 11 is kMultidropMode, a mode error, not kUpperRangeTooHigh.
constexpr ResponseCodeDef kFixedCurrentCodes[] = {kNoSpecificError, kValueTooHigh,        kValueTooLow,
                                                  kTooFewDataBytes, kDeviceSpecificError, kWriteProtected,
                                                  kMultidropMode,   kAccessRestricted};
// In command 48, value 8 is kUpdateInProgress.
constexpr ResponseCodeDef kAdditionalStatusCodes[] = {kNoSpecificError, kDeviceSpecificError, kUpdateInProgress,
                                                      kAccessRestricted};

// Commands are listed in ascending number order. Read entries give only a reply, Write entries
// give both a request and a reply, and Command covers the rest. Examples are 11, which sends a tag
// and gets kIdentity back, and 38 and 42, which carry neither request nor reply. Commands 0 and 11
// share kIdentity, whose hardware revision and signalling code fields use masks 0xF8 and 0x07: the
// top five and the bottom three bits of their shared byte.
constexpr CommandDef kUniversalCommands[] = {
    {.name = "read_unique_identifier", .number = 0, .operation = Read,
     .reply = kIdentity, .responseCodes = kReadCodes},
    {.name = "read_pv", .number = 1, .operation = Read,
     .reply = kPvReply, .responseCodes = kReadPvCodes},
    {.name = "read_pv_current_and_percent_range", .number = 2, .operation = Read,
     .reply = kPvCurrentReply, .responseCodes = kReadPvCodes},
    {.name = "read_dynamic_variables_and_pv_current", .number = 3, .operation = Read,
     .reply = kDynamicVariablesReply, .responseCodes = kReadPvCodes},
    {.name = "write_polling_address", .number = 6, .operation = Write,
     .request = kPollingAddress, .reply = kPollingAddress, .responseCodes = kSelectionCodes},
    {.name = "read_unique_identifier_with_tag", .number = 11, .operation = Command,
     .request = kTag, .reply = kIdentity, .responseCodes = kReadWithTagCodes},
    {.name = "read_message", .number = 12, .operation = Read,
     .reply = kMessage, .responseCodes = kReadCodes},
    {.name = "read_tag_descriptor_date", .number = 13, .operation = Read,
     .reply = kTagDescriptorDate, .responseCodes = kReadCodes},
    {.name = "read_pv_sensor_info", .number = 14, .operation = Read,
     .reply = kSensorInfoReply, .responseCodes = kReadCodes},
    {.name = "read_pv_output_info", .number = 15, .operation = Read,
     .reply = kOutputInfoReply, .responseCodes = kReadCodes},
    {.name = "read_final_assembly_number", .number = 16, .operation = Read,
     .reply = kFinalAssemblyNumber, .responseCodes = kReadCodes},
    {.name = "write_message", .number = 17, .operation = Write,
     .request = kMessage, .reply = kMessage, .responseCodes = kTextWriteCodes},
    {.name = "write_tag_descriptor_date", .number = 18, .operation = Write,
     .request = kTagDescriptorDate, .reply = kTagDescriptorDate, .responseCodes = kTextWriteCodes},
    {.name = "write_final_assembly_number", .number = 19, .operation = Write,
     .request = kFinalAssemblyNumber, .reply = kFinalAssemblyNumber, .responseCodes = kTextWriteCodes},
    {.name = "write_pv_damping_value", .number = 34, .operation = Write,
     .request = kDampingRequest, .reply = kDampingReply, .responseCodes = kDampingCodes},
    {.name = "write_pv_range_values", .number = 35, .operation = Write,
     .request = kRangeRequest, .reply = kRangeReply, .responseCodes = kRangeCodes},
    {.name = "reset_configuration_change_flag", .number = 38, .operation = Command,
     .responseCodes = kResetFlagCodes},
    {.name = "enter_exit_fixed_pv_current_mode", .number = 40, .operation = Command,
     .request = kFixedCurrentRequest, .reply = kFixedCurrentReply, .responseCodes = kFixedCurrentCodes},
    {.name = "perform_master_reset", .number = 42, .operation = Command,
     .responseCodes = kReadCodes},
    {.name = "write_pv_units", .number = 44, .operation = Write,
     .request = kUnitsRequest, .reply = kUnitsReply, .responseCodes = kSelectionCodes},
    {.name = "read_additional_transmitter_status", .number = 48, .operation = Read,
     .reply = kAdditionalStatus, .responseCodes = kAdditionalStatusCodes},
    {.name = "write_number_of_response_preambles", .number = 59, .operation = Write,
     .request = kResponsePreambles, .reply = kResponsePreambles, .responseCodes = kValueWriteCodes},
    {.name = "write_burst_command_number", .number = 108, .operation = Write,
     .request = kBurstCommandNumber, .reply = kBurstCommandNumber, .responseCodes = kSelectionCodes},
    {.name = "burst_mode_control", .number = 109, .operation = Write,
     .request = kBurstModeSelect, .reply = kBurstModeSelect, .responseCodes = kSelectionCodes},
};

// Checked at compile time: an entry that fails wellFormed stops the build instead of reaching run
// time.
static_assert(std::ranges::all_of(kUniversalCommands, wellFormed));

} // namespace

// The span views the static constexpr array, so it stays valid for the program's lifetime.
std::span<const CommandDef> universalCommands() { return kUniversalCommands; }

} // namespace dd
