#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "store/history_store.h"

namespace store {

// The content as stored: compact JSON, keys in order, invalid UTF-8 replaced,
// so that the same content always gives the same text.
std::string storedContent(const nlohmann::json& content);

// Hex SHA-256 over the canonical serialisation of a record (all but its
// number and hashes) with the hash of the record before it. The content is
// taken as stored; text that is not JSON still hashes, as itself.
std::string recordHash(const Record& record, const std::string& contentText);

// Walks a chain in the order of the records' numbers and names the first
// record changed, removed or inserted. The chain's head (its last number and
// hash, kept apart from the records) tells records removed or added at the end.
class ChainWalker {
public:
    ChainWalker(std::int64_t headNumber, std::string headHash);

    // The next record, with whether its hash matches its content, and the
    // record after it (where there is one). False once a fault is found.
    bool visit(const Record& record, bool hashMatches, const Record* next);
    ChainCheck finish();

private:
    void fail(ChainCheck::Fault fault, std::int64_t number, std::string message);

    std::int64_t headNumber_;
    std::string headHash_;
    std::int64_t expectedNumber_ = 1;
    std::string expectedPrevious_;   // the hash of the record before
    std::string previousOfPrevious_; // the hash of the one before that
    std::string lastHash_;
    ChainCheck check_;
};

} // namespace store
