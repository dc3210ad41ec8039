#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "fake_device.h"
#include "hart/field_codec.h"
#include "workbench/device_work/session.h"
#include "workbench/device_work/writing.h"

namespace {

using testing_support::FakeDevice;

// A value within the variable's type, limits and entries.
host::Variant plausibleValue(const wb::VariableObject& variable) {
    const auto& type = dynamic_cast<const wb::VariableTypeObject&>(*variable.type);
    auto bounded = [&](double fallback) {
        const auto min = type.minValues.find(0), max = type.maxValues.find(0);
        if (min != type.minValues.end() && max != type.maxValues.end())
            return (min->second.toNumber() + max->second.toNumber()) / 2;
        return fallback;
    };
    switch (type.code.value_or(-1)) {
    case hart::kFloat: return bounded(1.5);
    case hart::kEnumerated: return type.enums.entries.empty() ? 0 : type.enums.entries.front().first;
    case hart::kBitEnumerated: return 0;
    case hart::kAscii:
    case hart::kPackedAscii: return "ABC";
    case hart::kDate: return "01/02/2024";
    default: return static_cast<std::int32_t>(bounded(1));
    }
}

struct DeviceFixture : testing::Test {
    wb::Workbench bench;
    std::unique_ptr<FakeDevice> device;

    DeviceFixture() {
        bench.declareAll();
        device = std::make_unique<FakeDevice>(bench);
        for (const auto& name : device->catalog().deviceVariables())
            device->values[name] = plausibleValue(*bench.find<wb::VariableObject>(name, dd::kVariable));
        // One relay, working as a controller in pulse-length mode; the current input present.
        device->values["manu_relay_number"] = 1;
        device->values["manu_relay_function"] = 3;
        device->values["manu_relay_PID_mode"] = 0;
        device->values["current_input_enabled"] = 1;
        device->values["manu_mode"] = 1;
    }

    host::Variant held(const std::string& name) {
        return bench.find<wb::VariableObject>(name, dd::kVariable)->currentValue;
    }
    void unlock() { device->values["manu_alarm_enable_code"] = dd::accessCodes().unlock; }
};

TEST_F(DeviceFixture, ReadingTheWholeDeviceBringsEachApplicableVariableOnce) {
    wb::DeviceSession session(bench, *device);
    session.connect(0);
    const auto report = session.readAll();

    std::set<std::string> brought;
    for (const auto& [command, transaction] : device->sent) {
        const auto* entry = device->catalog().find(command, transaction);
        bool fresh = false;
        for (const auto& name : entry->carried) fresh |= device->catalog().isDeviceVariable(name) && brought.insert(name).second;
        EXPECT_TRUE(fresh) << "command " << command << " transaction " << transaction << " brought nothing new";
    }
    for (const auto& name : report.read) {
        SCOPED_TRACE(name);
        EXPECT_EQ(held(name), device->values[name]);
    }
    EXPECT_TRUE(report.unavailable.empty());
    for (const auto& name : device->catalog().deviceVariables()) {
        SCOPED_TRACE(name);
        const bool applies = std::find(report.notApplicable.begin(), report.notApplicable.end(), name) ==
                             report.notApplicable.end();
        EXPECT_EQ(session.isFresh(name), applies);
    }
}

TEST_F(DeviceFixture, WhatAVariableMeansIsReadBeforeIt) {
    wb::DeviceSession session(bench, *device);
    session.connect(0);
    const auto report = session.readAll();

    // Member 64 is the controller's set point under this relay function; the
    // other readings of member 64 are not sent.
    EXPECT_TRUE(device->wasSent(144, 832));
    for (std::int32_t other : {576, 1856, 2368, 4160}) EXPECT_FALSE(device->wasSent(144, other)) << other;
    EXPECT_LT(device->position(144, 425), device->position(144, 305)); // relay number, then its function
    EXPECT_LT(device->position(144, 305), device->position(144, 832));
    EXPECT_LT(device->position(144, 2117), device->position(144, 2118)); // controller mode, then pulse period
    EXPECT_FALSE(device->wasSent(144, 2119));                            // pulse frequency: the other mode
    EXPECT_NE(std::find(report.notApplicable.begin(), report.notApplicable.end(), "manu_relay_PID_pulse_freq"),
              report.notApplicable.end());
}

TEST_F(DeviceFixture, OneReplyServesTransactionsThatAskTheSame) {
    wb::DeviceSession session(bench, *device);
    session.connect(0);
    session.readAll();
    EXPECT_EQ(held("manu_mode_cached"), host::Variant(1)); // from the reply to member 2
    EXPECT_FALSE(device->wasSent(144, 4864));
}

TEST_F(DeviceFixture, ADeviceThatStopsAnsweringEndsTheRead) {
    device->answers = 5;
    wb::DeviceSession session(bench, *device);
    session.connect(0);
    try {
        session.readAll();
        FAIL() << "no stop";
    } catch (const wb::SessionStopped& e) {
        const auto& [command, transaction] = device->sent.back();
        EXPECT_EQ(std::string(e.what()), "the device did not answer command " + std::to_string(command) +
                                             (transaction ? " transaction " + std::to_string(transaction) : ""));
    }
}

TEST_F(DeviceFixture, ARefusedReadLeavesItsVariablesWithoutValueAndGoesOn) {
    device->responseCode = [](const wb::CatalogEntry& entry) { return entry.transaction == 272 ? 5 : 0; };
    wb::DeviceSession session(bench, *device);
    session.connect(0);
    const auto report = session.readAll();
    ASSERT_EQ(report.unavailable.count("manu_salinity"), 1u);
    EXPECT_EQ(report.unavailable.at("manu_salinity"),
              "the device answered response code 5 \"Too few data bytes received\"");
    EXPECT_TRUE(held("manu_salinity").isEmpty());
    EXPECT_TRUE(session.isFresh("manu_temperature_offset"));
}

} // namespace
