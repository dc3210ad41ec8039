#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "workbench/device.h"
#include "workbench/device_work/catalog.h"
#include "workbench/transaction_fields.h"
#include "workbench/variable_objects.h"

namespace testing_support {

// A device that answers every transaction of the description from a table
// of values, as a transmitter would that agrees with the description exactly:
// reads send the table's values, writes take the request's values into it.
class FakeDevice : public wb::Device {
public:
    explicit FakeDevice(wb::Workbench& bench) : catalog_(bench) {}

    std::map<std::string, host::Variant> values;
    std::vector<std::pair<std::int32_t, std::int32_t>> sent; // command, transaction
    std::uint8_t pollingAddress = 0;
    std::optional<std::size_t> answers;                           // then silent
    std::function<std::int32_t(const wb::CatalogEntry&)> responseCode; // 0 unless it says otherwise

    void setPollingAddress(std::uint8_t address) override { pollingAddress = address; }

    using wb::Device::send;
    wb::DeviceReply send(wb::Workbench& bench, std::int32_t command, std::int32_t transaction,
                         const hart::Values& assigned) override {
        const auto* entry = catalog_.find(command, transaction);
        sent.emplace_back(command, transaction);
        figures_.transactions++;
        figures_.bytesSent += kFrameBytes + entry->requestBytes;
        figures_.bytesReceived += kFrameBytes + entry->replyBytes;
        if (answers && sent.size() > *answers) return {};
        wb::DeviceReply reply;
        reply.answered = true;
        reply.responseCode = responseCode ? responseCode(*entry) : 0;
        if (reply.responseCode != 0) return reply;
        if (entry->operation == wb::kWriteOperation) {
            for (const auto& [name, value] : wb::currentValues(bench, entry->request)) values[name] = value;
            for (const auto& [name, value] : assigned)
                if (std::find(entry->requested.begin(), entry->requested.end(), name) != entry->requested.end())
                    values[name] = value;
        }
        for (std::size_t i = 2; i < entry->reply.size(); ++i)
            if (auto value = memberValue(*entry, i)) reply.values[entry->reply[i].variable] = *value;
        wb::storeValues(bench, reply.values);
        return reply;
    }

    wb::LinkFigures figures() const override { return figures_; }

    // The transactions sent, from the first of that command and transaction on.
    bool wasSent(std::int32_t command, std::int32_t transaction) const {
        return std::find(sent.begin(), sent.end(), std::pair{command, transaction}) != sent.end();
    }
    std::ptrdiff_t position(std::int32_t command, std::int32_t transaction) const {
        return std::find(sent.begin(), sent.end(), std::pair{command, transaction}) - sent.begin();
    }

    const wb::Catalog& catalog() const { return catalog_; }

private:
    // The value at a reply's field: the field's variable's, or, as a device
    // answers the same request the same way, that of the variable another
    // transaction with the same request has there.
    std::optional<host::Variant> memberValue(const wb::CatalogEntry& entry, std::size_t field) const {
        if (entry.reply[field].kind != hart::FieldKind::Variable) return std::nullopt;
        if (auto own = values.find(entry.reply[field].variable); own != values.end()) return own->second;
        for (const auto& other : catalog_.entries()) {
            if (other.operation != entry.operation || !other.sameRequestAs(entry)) continue;
            if (field >= other.reply.size() || other.reply[field].kind != hart::FieldKind::Variable) continue;
            if (auto value = values.find(other.reply[field].variable); value != values.end()) return value->second;
        }
        return std::nullopt;
    }

    static constexpr std::size_t kFrameBytes = 14; // preambles, delimiter, long address, command, count, checksum
    wb::Catalog catalog_;
    wb::LinkFigures figures_;
};

} // namespace testing_support
