#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "host/class_library.h"
#include "host/kernel.h"
#include "workbench/class_names.h"

namespace wb {

// How one argument of a host call is shown.
struct RefArg {
    std::string name;
    std::int32_t kind;
    friend bool operator==(const RefArg&, const RefArg&) = default;
};
struct ObjectArg {
    std::string className;
    friend bool operator==(const ObjectArg&, const ObjectArg&) = default;
};
using IntList = std::vector<std::int64_t>;
using CallArg = std::variant<std::nullptr_t, std::int64_t, double, bool, std::string, RefArg,
                             ObjectArg, IntList>;

struct Call {
    std::string operation; // "Class.Member", or "new Class"
    std::vector<CallArg> args;
    friend bool operator==(const Call&, const Call&) = default;
};

// The log of every host call the server makes, in order, while recording.
class Recorder {
public:
    bool recording() const { return recording_; }
    void start() { recording_ = true; }
    void stop() { recording_ = false; }
    const std::vector<Call>& calls() const { return calls_; }
    void clear() { calls_.clear(); }

    // The calls some work makes, recorded whether or not the log is on; a log
    // that was off stays as it was. Given an operation ("Kernel",
    // "FindVariable"), only its calls are returned; the others are not even
    // kept while the log is off, which makes watching cheap.
    template <class Work>
    std::vector<Call> capture(Work&& work, std::string_view onlyClass = {}, std::string_view onlyMember = {}) {
        const bool was = recording_;
        const auto from = calls_.size();
        recording_ = true;
        if (!was) only_ = {onlyClass, onlyMember};
        try {
            work();
        } catch (...) {
            recording_ = was;
            only_ = {};
            throw;
        }
        recording_ = was;
        only_ = {};
        std::vector<Call> captured;
        for (auto call = calls_.begin() + static_cast<std::ptrdiff_t>(from); call != calls_.end(); ++call)
            if (onlyClass.empty() || isOperation(*call, onlyClass, onlyMember))
                captured.push_back(was ? *call : std::move(*call));
        if (!was) calls_.resize(from);
        return captured;
    }

    template <class... Args>
    void record(std::string_view className, std::string_view member, const Args&... args) {
        if (!recording_) return;
        if (!only_.first.empty() && (className != only_.first || member != only_.second)) return;
        std::string operation(className);
        operation += '.';
        operation += member;
        calls_.push_back({std::move(operation), {toArg(args)...}});
    }

    void recordNew(std::string_view className) {
        if (recording_ && only_.first.empty()) calls_.push_back({"new " + std::string(className), {}});
    }

    // Host-internal work (evaluating an array on first need) is not the
    // server's call and stays out of the log.
    class Pause {
    public:
        explicit Pause(Recorder& recorder) : recorder_(recorder), was_(recorder.recording_) {
            recorder_.recording_ = false;
        }
        ~Pause() { recorder_.recording_ = was_; }
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

    private:
        Recorder& recorder_;
        bool was_;
    };

private:
    static CallArg toArg(bool v) { return v; }
    static CallArg toArg(double v) { return v; }
    static CallArg toArg(const std::string& v) { return v; }
    static CallArg toArg(std::string_view v) { return std::string(v); }
    static CallArg toArg(const char* v) { return std::string(v); }
    static CallArg toArg(const host::Variant& v);
    static CallArg toArg(const host::ItemIds& ids);
    template <class Int, std::enable_if_t<std::is_integral_v<Int>, int> = 0>
    static CallArg toArg(Int v) {
        return static_cast<std::int64_t>(v);
    }
    static CallArg toArg(const host::Ptr<host::ItemRef>& ref);
    template <class T>
    static CallArg toArg(const host::Ptr<T>& object) {
        if (!object) return nullptr;
        return ObjectArg{std::string(className<T>())};
    }

    static bool isOperation(const Call& call, std::string_view className, std::string_view member) {
        const std::string_view operation = call.operation;
        return operation.size() == className.size() + 1 + member.size() && operation.starts_with(className) &&
               operation[className.size()] == '.' && operation.ends_with(member);
    }

    bool recording_ = false;
    std::pair<std::string_view, std::string_view> only_; // while capturing one operation with the log off
    std::vector<Call> calls_;
};

} // namespace wb
