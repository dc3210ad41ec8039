/*
 * Hashes store records into a chain and checks a stored chain. recordHash builds a JSON object
 * from the record's fields, including the previous record's hash, and takes the SHA-256 hex of its
 * compact dump, so each hash also covers its predecessor. ChainWalker gets the records in order
 * through visit, together with whether each stored hash matched and the record that follows. It
 * classifies the first break as inserted, removed or changed and then refuses further records.
 * finish compares where the walk ended with the head's number and hash.
 */
#include "store/chain.h"

#include <openssl/evp.h>

#include <array>
#include <utility>

namespace store {

namespace {

std::string sha256Hex(const std::string& text) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    // EVP_Digest returns 1 on success; anything else is raised as a StoreError.
    if (EVP_Digest(text.data(), text.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1)
        throw StoreError("cannot compute SHA-256");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    // Two lowercase hex digits per byte, high nibble first: SHA-256's 32 bytes give 64 characters.
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

} // namespace

std::string storedContent(const nlohmann::json& content) {
    // Compact output with no indent and non-ASCII kept as is; invalid UTF-8 is replaced instead of
    // making the dump throw.
    return content.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string recordHash(const Record& record, const std::string& contentText) {
    nlohmann::json content = nlohmann::json::parse(contentText, nullptr, false);
    // Content that is not valid JSON is hashed as a JSON string, so any stored text can be hashed.
    if (content.is_discarded()) content = contentText;
    // Absent parts become null, so the keys are always present in the hashed object.
    nlohmann::json device = nullptr;
    if (record.device)
        device = {{"manufacturer", record.device->manufacturer},
                  {"device_type", record.device->deviceType},
                  {"device_id", record.device->deviceId},
                  {"tag", record.device->tag}};
    nlohmann::json refersTo = nullptr;
    if (record.refersTo) refersTo = *record.refersTo;
    // nlohmann's objects keep their keys sorted: the dump is canonical.
    const nlohmann::json canonical{
        {"kind", kindName(record.kind)},  {"refers_to", refersTo},      {"time", utcText(record.time)},
        {"user", record.origin.user},     {"host", record.origin.host}, {"version", record.origin.version},
        {"link", record.origin.link},     {"device", device},           {"content", content},
        {"previous", record.previousHash}};
    return sha256Hex(storedContent(canonical));
}

ChainWalker::ChainWalker(std::int64_t headNumber, std::string headHash)
    : headNumber_(headNumber), headHash_(std::move(headHash)) {}

void ChainWalker::fail(ChainCheck::Fault fault, std::int64_t number, std::string message) {
    check_.fault = fault;
    check_.firstBad = number;
    check_.message = std::move(message);
}

bool ChainWalker::visit(const Record& record, bool hashMatches, const Record* next) {
    using Fault = ChainCheck::Fault;
    const auto number = record.number;
    const auto named = [](std::int64_t n) { return "record " + std::to_string(n); };
    // A number beyond the head, or one already passed (expected 5, got 4), means an extra record.
    if (number > headNumber_ || number < expectedNumber_) {
        fail(Fault::Inserted, number, named(number) + " was inserted");
    } else if (number > expectedNumber_) {
        // A gap (expected 5, got 7) names the first missing number, 5.
        fail(Fault::Removed, expectedNumber_, named(expectedNumber_) + " was removed");
    } else if (!hashMatches || record.previousHash != expectedPrevious_) {
        // If the next record links to the hash this one should have linked to, this record sits in
        // between and was inserted.
        if (next && next->previousHash == expectedPrevious_)
            fail(Fault::Inserted, number, named(number) + " was inserted");
        else if (record.previousHash == previousOfPrevious_ && number > 1 && hashMatches)
            fail(Fault::Inserted, number - 1, named(number - 1) + " was inserted");
        else if (!hashMatches)
            fail(Fault::Changed, number, named(number) + " was changed");
        else
            fail(Fault::Removed, number,
                 "a record before " + named(number) + " was removed or replaced: it does not follow " +
                     named(number - 1));
    }
    // After the first fault the walk stops; false tells the caller to stop feeding records.
    if (!check_.intact()) return false;
    ++check_.records;
    // Shifts the expected links forward: the old expected hash becomes the one before the
    // previous.
    previousOfPrevious_ = std::exchange(expectedPrevious_, record.hash);
    expectedNumber_ = number + 1;
    lastHash_ = record.hash;
    return true;
}

ChainCheck ChainWalker::finish() {
    using Fault = ChainCheck::Fault;
    if (check_.intact()) {
        const auto last = expectedNumber_ - 1;
        // A chain that ends before the head number lost its last records; the first missing one is
        // reported.
        if (last < headNumber_)
            fail(Fault::Removed, last + 1, "record " + std::to_string(last + 1) + " was removed");
        else if (lastHash_ != headHash_)
            fail(Fault::Changed, last, "record " + std::to_string(last) + " was changed");
        else
            check_.message = "the chain of " + std::to_string(check_.records) + " records is intact";
    }
    return check_;
}

} // namespace store
