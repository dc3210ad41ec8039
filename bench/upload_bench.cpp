// A full upload from the simulated transmitter over the in-process link at
// 1200 bit/s: transactions, bytes on the wire and link time, against the
// least any upload of the same variables must send: each variable's bytes
// once, each transaction with no more than its own frame around it.
#include <algorithm>
#include <chrono>
#include <memory>
#include <set>
#include <string>

#include <benchmark/benchmark.h>

#include "common/item_kind.h"
#include "hart/frame.h"
#include "hart/link_settings.h"
#include "sim/in_process_link.h"
#include "sim/simulator.h"
#include "workbench/builtins/scripted_builtins.h"
#include "workbench/device_work/read_plan.h"
#include "workbench/device_work/session.h"
#include "workbench/device_work/variable_state.h"
#include "workbench/link_device.h"
#include "workbench/menu_objects.h"

namespace {

// The device's reply starts this many characters after the request ends.
constexpr double kTurnaround = 2;

// Cost of the cheapest read plan for a set of variables, filled in by lowerBound; the upload's own
// figures are reported against it.
struct Bound {
    std::size_t transactions = 0;
    std::size_t bytes = 0;
    std::chrono::microseconds time{0};
    bool provedMinimal = true; // every exchange of the bound carries a variable no other can
};

// Sizes one exchange. The request is encoded with requestBytes data bytes; the same frame, turned
// into a reply with replyBytes, is encoded again, and the two sizes are added.
std::size_t frameBytes(const wb::CatalogEntry& entry) {
    hart::Frame frame;
    // Command 0 keeps the frame's default address; every other command is sized with a long unique
    // address.
    if (entry.command != 0) frame.address.unique = hart::LongAddress{};
    frame.command = static_cast<std::uint8_t>(entry.command);
    frame.data.resize(entry.requestBytes);
    const auto request = hart::encodedSize(frame);
    frame.type = hart::FrameType::Reply;
    frame.data.resize(entry.replyBytes);
    return request + hart::encodedSize(frame);
}

// Bytes of reply fields whose variables an earlier transaction already carried.
std::size_t carriedAgain(const wb::PlannedRead& read) {
    std::size_t bytes = 0;
    const auto& fields = read.sent->reply;
    // Only fields from index 2 on are counted; the first two never count as carried again.
    for (std::size_t i = 2; i < fields.size(); ++i) {
        const auto& field = fields[i];
        if (field.kind != hart::FieldKind::Variable) continue;
        // A variable that this read carries first is needed here, not repeated.
        if (std::find(read.fresh.begin(), read.fresh.end(), field.variable) != read.fresh.end()) continue;
        // Masked fields next to each other share a byte, which is counted once, at the first field
        // of the run. With field 4 unmasked and fields 5 and 6 masked, and neither of them fresh,
        // field 5 adds its width and field 6 adds nothing.
        const bool sharesByte = field.mask != 0 && i > 2 && fields[i - 1].mask != 0;
        if (!sharesByte) bytes += hart::fieldWidth(field.type).value();
    }
    return bytes;
}

// The cheapest plan that reads the variables under the values the upload
// found, each variable carried once.
Bound lowerBound(wb::DeviceSession& session, const std::set<std::string>& variables) {
    auto& bench = session.bench();
    // An entry is usable only while every variable it carries evaluates as valid under the values
    // the upload read.
    auto usable = [&](const wb::CatalogEntry& entry) {
        return std::all_of(entry.carried.begin(), entry.carried.end(),
                           [&](const std::string& name) { return wb::evaluateVariable(bench, name).valid; });
    };
    const auto plan = wb::planReads(session.catalog(), variables, usable);
    const hart::LinkSettings line;
    Bound bound;
    bound.transactions = plan.size();
    for (const auto& read : plan) {
        // Each read costs its whole exchange, less the bytes of variables that an earlier read
        // already carried.
        bound.bytes += frameBytes(*read.sent) - carriedAgain(read);
        // A read is forced when one of its fresh variables has no usable carrier other than this
        // same request. The bound is proved minimal only if every read is forced.
        const bool forced = std::any_of(read.fresh.begin(), read.fresh.end(), [&](const std::string& name) {
            const auto carriers = session.catalog().readsOf(name);
            return std::all_of(carriers.begin(), carriers.end(), [&](const wb::CatalogEntry* other) {
                return other->sameRequestAs(*read.sent) || !usable(*other);
            });
        });
        bound.provedMinimal = bound.provedMinimal && forced;
    }
    // Each transaction adds the turnaround and rt2, in characters, to its bytes: 300 bytes over 10
    // transactions make 300 + 10 × (2 + rt2) characters.
    const double characters = static_cast<double>(bound.bytes) +
                              static_cast<double>(bound.transactions) * (kTurnaround + line.rt2);
    // duration_cast truncates the time to whole microseconds.
    bound.time = std::chrono::duration_cast<std::chrono::microseconds>(line.characters(characters));
    return bound;
}

double seconds(std::chrono::microseconds time) { return static_cast<double>(time.count()) / 1e6; }

void FullUploadFromSimulator(benchmark::State& state) {
    wb::LinkFigures figures;
    Bound bound;
    // Each iteration starts cold, with a new workbench, simulator, link and session, so every
    // timed upload connects and reads everything anew.
    for (auto _ : state) {
        wb::Workbench bench;
        bench.declareAll();
        auto device = std::make_shared<wb::LinkDevice>(std::make_unique<sim::InProcessLink>(
            std::make_unique<sim::Simulator>(), hart::LinkSettings{}, kTurnaround));
        auto service = std::make_shared<wb::ScriptedBuiltins>(bench, wb::Script{});
        service->attachDevice(device);
        bench.setBuiltins(service);
        wb::SessionHooks hooks;
        // The session runs device methods through this hook. beginRun is called before each body,
        // and the hook reports failure when the service saw an abort request.
        hooks.runMethod = [&](const std::string& method) {
            service->beginRun();
            bench.server().ExecuteMethodBody(bench.kernel(), bench.model(), method,
                                             bench.find<wb::MethodObject>(method, dd::kMethod), false);
            return !service->abortWasRequested();
        };
        wb::DeviceSession session(bench, *device, hooks);
        session.connect(0);
        session.readAll();
        figures = session.figures();

        // The bound is computed outside the timed part, and only variables that are fresh after
        // readAll go into it.
        state.PauseTiming();
        std::set<std::string> read;
        for (const auto& name : session.catalog().deviceVariables())
            if (session.isFresh(name)) read.insert(name);
        bound = lowerBound(session, read);
        state.ResumeTiming();
    }
    const auto bytes = figures.bytesSent + figures.bytesReceived;
    state.counters["transactions"] = static_cast<double>(figures.transactions);
    state.counters["transactions_bound"] = static_cast<double>(bound.transactions);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["bytes_bound"] = static_cast<double>(bound.bytes);
    // For example, 1,100 bytes against a bound of 1,000 gives 10.
    state.counters["bytes_over_bound_pct"] = 100.0 * (static_cast<double>(bytes) / static_cast<double>(bound.bytes) - 1);
    state.counters["link_s"] = seconds(figures.linkTime);
    state.counters["link_bound_s"] = seconds(bound.time);
    state.counters["link_over_bound_pct"] =
        100.0 * (seconds(figures.linkTime) / seconds(bound.time) - 1);
    state.counters["bound_proved_minimal"] = bound.provedMinimal ? 1 : 0;
}

} // namespace

BENCHMARK(FullUploadFromSimulator)->Unit(benchmark::kMillisecond);
