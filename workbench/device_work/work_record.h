#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/variant.h"

namespace wb {

class DeviceSession;
struct DeviceExchange;
struct WriteResult;
struct Configuration;
enum class WriteKind;

// What a piece of device work leaves in the history. A write (and a method
// run) is recorded as attempted before anything goes out and completed by an
// Outcome record, so that work cut short still shows, its outcome unknown.
enum class WorkKind { Connect, Upload, Write, Download, Run, Outcome };

// One record of the work; the host adds who, where, when and which device.
struct WorkRecord {
    WorkKind kind = WorkKind::Connect;
    std::optional<std::int64_t> refersTo; // an Outcome: the attempt it completes
    nlohmann::json content = nlohmann::json::object();
};

// Commits a record before the work goes on and gives its number, by which an
// outcome refers to it; throws when it cannot.
using RecordWork = std::function<std::int64_t(const WorkRecord&)>;

// A value as the history keeps it: an access code only as "***".
nlohmann::json recordedValue(const std::string& variable, const host::Variant& value);

// The device's identity (the reply of command 0), the status of its last
// reply and the additional status variables given, as the store holds them.
WorkRecord connectRecord(DeviceSession& session, const std::vector<std::string>& additionalStatus);

// The whole configuration, as its file holds it.
WorkRecord uploadRecord(const Configuration& configuration);

// A write about to go out: the variable with its label and unit, what the
// device held and what is written.
WorkRecord writeAttempt(DeviceSession& session, const std::string& variable, const host::Variant& before,
                        const host::Variant& value, WriteKind kind);

// How the write came out: the response code and its text, the value read
// back, and what the write left stale as read again.
WorkRecord writeOutcome(DeviceSession& session, std::int64_t attempt, const std::string& variable,
                        const WriteResult& result);

// A write cut short before its reply: when sent, it may have reached the
// device ("no reply"); otherwise it did not ("not sent").
WorkRecord writeCutShort(std::int64_t attempt, const std::string& why, bool sent);

// A method run against a device, about to start.
WorkRecord runAttempt(const std::string& method);

// How the run ended ("ended", "aborted" or why it failed), every send with
// the device's response code, and the user's answers to the dialogs as the
// run's transcript shows them (access codes as "***").
WorkRecord runOutcome(std::int64_t attempt, const std::string& result, const std::vector<DeviceExchange>& exchanges,
                      const std::vector<nlohmann::ordered_json>& transcript);

} // namespace wb
