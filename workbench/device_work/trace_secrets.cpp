/*
 * Finds, for each catalog entry whose command fits in one byte, the access-code variables in its
 * request and reply field lists, and describes each one as a hart::SecretField that a frame trace
 * can hide. A secret is located by frame type and command byte. It also carries where and how the
 * leading constants that tell this transaction apart are encoded, and the byte offset and length
 * of the field itself. The overload without a catalog declares everything into a new Workbench and
 * builds a catalog from it first.
 */
#include "workbench/device_work/trace_secrets.h"

#include <span>

#include "common/access_codes.h"

namespace wb {

namespace {

// Replies begin with the response code and the device status.
constexpr std::size_t kStatusItems = 2;

void addSecrets(const CatalogEntry& entry, hart::FrameType type, const std::vector<hart::Field>& fields,
                std::vector<hart::SecretField>& secrets) {
    // In a reply, the response code and device status come first, so the distinguishing constants
    // start after them. The min keeps a reply with fewer than two fields in range.
    const std::size_t leadFrom = type == hart::FrameType::Reply ? std::min(kStatusItems, fields.size()) : 0;
    // The constants in front, a member index, tell this transaction's frames from others of its command.
    std::size_t leadTo = leadFrom;
    while (leadTo < fields.size() && fields[leadTo].kind == hart::FieldKind::Constant) ++leadTo;
    const std::span<const hart::Field> all(fields);
    auto lead = hart::encodeData(all.subspan(leadFrom, leadTo - leadFrom), {});
    auto leadAt = hart::dataLength(all.first(leadFrom));
    // Where the lead's encoding or position cannot be computed, the whole field list is skipped
    // and none of its secrets are reported.
    if (!lead || !leadAt) return;
    for (std::size_t i = leadTo; i < fields.size(); ++i) {
        if (fields[i].kind != hart::FieldKind::Variable || !dd::isAccessCodeVariable(fields[i].variable)) continue;
        // A field's offset is the data length of the fields in front of it. After fields of 1, 1
        // and 2 bytes, field 3 starts at 4. A field whose length cannot be computed is skipped on
        // its own.
        auto offset = hart::dataLength(all.first(i));
        auto end = hart::dataLength(all.first(i + 1));
        if (!offset || !end) continue;
        secrets.push_back({type, static_cast<std::uint8_t>(entry.command), leadAt.value(), lead.value(),
                           offset.value(), end.value() - offset.value()});
    }
}

} // namespace

std::vector<hart::SecretField> accessCodeFields(const Catalog& catalog) {
    std::vector<hart::SecretField> secrets;
    for (const auto& entry : catalog.entries()) {
        // The command goes into each secret as a single byte, so entries outside 0..255 are left
        // out.
        if (entry.command < 0 || entry.command > 255) continue;
        addSecrets(entry, hart::FrameType::Request, entry.request, secrets);
        addSecrets(entry, hart::FrameType::Reply, entry.reply, secrets);
    }
    return secrets;
}

std::vector<hart::SecretField> accessCodeFields() {
    Workbench bench;
    bench.declareAll();
    return accessCodeFields(Catalog(bench));
}

} // namespace wb
