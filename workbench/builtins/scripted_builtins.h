#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/builtins.h"
#include "workbench/builtins/script.h"
#include "workbench/device.h"
#include "workbench/host_object.h"

namespace wb {

class Workbench;

// The builtins service of a method run, answered from a script instead of a
// user and a device.
//
// Values: the five assignments (and an entry through GetDeviceVariableValue)
// are held as pending until SaveValues writes them to the store, so that a
// method that ends without saving leaves the store as it was. Within the run
// IntegerValue, NumericValue, AssignFromVariable and the %0 placeholders of
// dialogs see the pending value where there is one, else the store's. An
// assignment to a name that is no variable fails with 1 and holds nothing.
// Values a reply carries go to the store at once, as a device upload does,
// and replace a pending assignment of the same variable.
//
// Masks: every mask starts at 0, so no failed send requests an abort. On 1,
// a send whose condition is masked on requests an abort: a response code
// other than 0 (response-code mask), device status bits (device-status mask),
// no answer at all (no-device mask), communication errors a device reports
// (communication-error mask; scripted replies carry none). The first set governs sends until an abort is requested; from
// then on, the sends of the abort methods, the second set governs.
//
// Dialogs take the script's answers in order; when they are used up every
// dialog is cancelled. A cancelled dialog requests an abort, as does
// ProcessAbort; the request lasts for the rest of the run. A user interrupt
// (Ctrl-C) cancels the dialog under way, or the next one; during a send it
// makes the send go unanswered and requests an abort.
//
// Who answers is a matter of two hooks, answer() and reply(): a service that
// asks a person overrides answer() and keeps all the rest. A device, once
// attached, answers the sends in place of reply().
class ScriptedBuiltins : public HostObject<host::Builtins> {
public:
    // Dialog texts (their segment in the language, English by default) go to
    // display where one is given.
    ScriptedBuiltins(Workbench& bench, Script script, std::ostream* display = nullptr,
                     std::string language = "en");

    // Starts the next method run of the same host session: the abort request,
    // the abort list, the masks, pending assignments and the last result start
    // afresh; the answers and replies go on where the last run left them, and
    // the transcript keeps growing.
    void beginRun();

    // From now on the device answers the sends: a request carries the run's
    // assignments not saved yet, the reply's values go to the store.
    void attachDevice(std::shared_ptr<Device> device) { device_ = std::move(device); }

    // One JSON array per call: "Builtins.<Operation>", the arguments, then
    // the result where there is one. Arguments passed by reference (a status,
    // an entered local, the abort flag) show what the call left in them.
    // No access code shows: the values of the variables that hold one, and a
    // local entry equal to one, are written as "***".
    const std::vector<nlohmann::ordered_json>& transcript() const { return transcript_; }
    bool abortWasRequested() const { return abortRequested_; }

    // Where user interrupts come from: true once for each interrupt not yet
    // taken. None by default.
    void setInterrupts(std::function<bool()> takeInterrupt) { takeInterrupt_ = std::move(takeInterrupt); }

    host::Ptr<host::BuiltinsExtension> QueryBuiltinsExtension() override;

    std::int32_t Acknowledge(const std::string& text, const host::ItemIds& ids) override;
    std::int32_t DelayWithMessage(std::int32_t seconds, const std::string& text,
                                  const host::ItemIds& ids) override;
    std::int32_t GetLocalVariableValue(const std::string& text, const host::ItemIds& ids,
                                       std::int32_t& local) override;
    std::int32_t GetDeviceVariableValue(const std::string& text, const host::ItemIds& ids,
                                        const std::string& variable) override;
    std::int32_t SelectFromList(const std::string& text, const host::ItemIds& ids,
                                const std::string& options) override;
    std::string DictionaryText(const std::string& text) override;
    void SetLocals(host::Ptr<host::KeyedCollection> locals) override;

    std::int32_t IntegerValue(const std::string& variable) override;
    double NumericValue(const std::string& variable) override;
    std::int32_t AssignInteger(const std::string& variable, std::int32_t value) override;
    std::int32_t AssignCode(const std::string& variable, std::int32_t value) override;
    std::int32_t PutInteger(const std::string& variable, std::int32_t value) override;
    std::int32_t AssignFloat(const std::string& variable, double value) override;
    std::int32_t AssignFromVariable(const std::string& destination, const std::string& source) override;
    std::int32_t ItemIdOf(const std::string& variable) override;
    void SaveValues() override;

    std::int32_t SendCommand(std::int32_t command, host::Ptr<host::CharArray> status) override;
    std::int32_t SendTransaction(std::int32_t command, std::int32_t transaction) override;
    std::int32_t SendTransactionWithStatus(std::int32_t command, std::int32_t transaction,
                                           host::Ptr<host::CharArray> status) override;
    std::int32_t DisplayResponseStatus(std::int32_t command, std::int32_t responseCode) override;
    std::int32_t LastCommandResult() override;

    void SetCommErrorMask(std::int32_t bits, std::int32_t on) override;
    void SetDeviceStatusMask(std::int32_t bits, std::int32_t on) override;
    void SetResponseCodeMask(std::int32_t on) override;
    void SetNoDeviceMask(std::int32_t on) override;
    void SetCommErrorMask2(std::int32_t bits, std::int32_t on) override;
    void SetDeviceStatusMask2(std::int32_t bits, std::int32_t on) override;
    void SetResponseCodeMask2(std::int32_t on) override;
    void SetNoDeviceMask2(std::int32_t on) override;

    std::int32_t AddAbortMethod(const std::string& method) override;
    std::int32_t RemoveAbortMethod(const std::string& method) override;
    host::Ptr<host::ItemRefList> AbortMethods() override;
    void ProcessAbort() override;
    void AbortRequested(bool& requested) override;

protected:
    enum class Dialog { Acknowledge, Delay, LocalEntry, DeviceEntry, List };

    // The answer to a dialog whose text has just been shown; none cancels.
    // choices: a list's options in the language; seconds: a delay's length.
    virtual std::optional<ScriptAnswer> answer(Dialog dialog, const std::vector<std::string>& choices,
                                               std::int32_t seconds);
    // The device's reply to the next send.
    virtual ScriptReply reply();

    std::ostream* display_;
    std::string language_;
    std::string entryVariable_; // the variable a device entry asks for, while it asks

private:
    struct Masks {
        std::int32_t commErrors = 0;
        std::int32_t deviceStatus = 0;
        bool responseCode = false;
        bool noDevice = false;
    };

    template <class... Args> void log(const std::string& operation, const Args&... args);
    const ScriptAnswer* nextAnswer();
    std::optional<ScriptAnswer> ask(Dialog dialog, const std::vector<std::string>& choices = {},
                                    std::int32_t seconds = 0);
    bool interrupted() { return takeInterrupt_ && takeInterrupt_(); }
    [[noreturn]] void misfit(const std::string& dialog) const;
    void show(const std::string& text, const host::ItemIds& ids);
    host::Variant valueOf(const std::string& variable, const char* operation);
    host::Variant* pendingValue(const std::string& variable);
    std::int32_t assign(const char* operation, const std::string& variable, host::Variant value);
    std::int32_t send(std::int32_t command, std::int32_t transaction, host::Ptr<host::CharArray> status);
    ScriptReply deviceReply(std::int32_t command, std::int32_t transaction);
    Masks& masks() { return abortRequested_ ? masks_[1] : masks_[0]; }

    Workbench& bench_;
    Script script_;
    std::size_t answersUsed_ = 0;
    std::size_t repliesUsed_ = 0;
    std::vector<nlohmann::ordered_json> transcript_;
    std::vector<std::pair<std::string, host::Variant>> pending_;
    std::vector<std::string> abortList_;
    Masks masks_[2];
    std::int32_t lastResult_ = 0;
    bool abortRequested_ = false;
    host::Ptr<host::BuiltinsExtension> extension_;
    std::function<bool()> takeInterrupt_;
    std::shared_ptr<Device> device_;
};

// Runs a method of the description with the service, which the store takes
// as its builtins: true when it ran to its end, false when it ended through
// its abort methods. Throws UsageError for a name that is no method.
bool runMethodBody(Workbench& bench, const std::shared_ptr<ScriptedBuiltins>& service, const std::string& method);

} // namespace wb
