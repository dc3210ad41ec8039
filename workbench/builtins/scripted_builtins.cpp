/*
 * Runs a method's builtins against a Script, or against a connected device_ where one is set,
 * recording each call and appending one JSON line per call to transcript_. Dialogs print their
 * text with show, then take an answer through ask and the virtual answer, which a subclass can
 * override. No answer or a cancelling answer requests an abort, and an answer of the wrong kind
 * throws UsageError. Assignments wait in pending_ until SaveValues or a device reply writes values
 * to the store, and reads see them first. runMethodBody installs the service and resets its
 * per-run state with beginRun; the answer and reply positions and the transcript carry on across
 * runs.
 */
#include "workbench/builtins/scripted_builtins.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "common/access_codes.h"
#include "common/item_kind.h"
#include "host/error.h"
#include "workbench/command_objects.h"
#include "workbench/export.h"
#include "workbench/input_text.h"
#include "workbench/item_objects.h"
#include "workbench/language.h"
#include "workbench/local_objects.h"
#include "workbench/menu_objects.h"
#include "workbench/value_input.h"
#include "workbench/variable_objects.h"
#include "workbench/workbench.h"

namespace wb {

namespace {

using Json = nlohmann::ordered_json;

// Result of a dialog the user cancelled, or one left without an answer.
constexpr std::int32_t kCancelled = 1;
// Result of a send nobody answered; it is also kept as lastResult_.
constexpr std::int32_t kNoAnswer = -3;
// Result of an assignment to a name that is no declared variable.
constexpr std::int32_t kNoVariable = 1;

// Carries no members; QueryBuiltinsExtension returns the same instance, made once in the
// constructor, on every call.
class ExtensionObject final : public host::BuiltinsExtension {};

// These overloads let log turn any mix of arguments into transcript cells in one fold expression.
Json toJson(const std::string& v) { return v; }
Json toJson(std::int32_t v) { return v; }
Json toJson(bool v) { return v; }
Json toJson(const Json& v) { return v; }
Json toJson(const host::ItemIds& ids) { return Json(ids); }
Json toJson(const std::vector<std::string>& v) { return Json(v); }
Json toJson(const host::Variant& v) { return valueJson(v); }

// Text stays as it is and an empty value shows as nothing; any other kind shows as its JSON text.
std::string textOf(const host::Variant& v) {
    if (v.kind() == host::VariantKind::Text) return *v.get<std::string>();
    if (v.isEmpty()) return "";
    return toJson(v).dump();
}

// The bytes of a status local: response code, device status, communication errors.
Json statusJson(const host::Ptr<host::CharArray>& status) {
    Json bytes = Json::array();
    // A status that is not the workbench's own char array, or a null one, logs as an empty array.
    if (const auto* own = dynamic_cast<const CharArrayObject*>(status.get()))
        for (unsigned char c : own->text) bytes.push_back(static_cast<int>(c));
    return bytes;
}

void fillStatus(const host::Ptr<host::CharArray>& status, const ScriptReply& reply) {
    // Three bytes in this order. An own array keeps as many as its size, so a size of 2 drops the
    // communication errors. A null status is left untouched.
    const std::string bytes{static_cast<char>(reply.responseCode), static_cast<char>(reply.deviceStatus),
                            static_cast<char>(reply.commErrors)};
    if (auto* own = dynamic_cast<CharArrayObject*>(status.get()))
        own->text = bytes.substr(0, static_cast<std::size_t>(own->size));
    else if (status)
        status->SetText(bytes);
}

// A transcript is a log: it never holds an access code. Values of the
// variables that hold one, and entries equal to one, show as this.
constexpr const char* kHidden = "***";

Json logged(const std::string& variable, const Json& value) {
    return dd::isAccessCodeVariable(variable) ? Json(kHidden) : value;
}

Json loggedEntry(std::int32_t local) { return dd::isAccessCode(local) ? Json(kHidden) : Json(local); }

// For example, mask 0b0101 with bits 0b0011 becomes 0b0111 when on is nonzero and 0b0100 when on
// is zero.
std::int32_t maskWith(std::int32_t mask, std::int32_t bits, std::int32_t on) {
    return on ? (mask | bits) : (mask & ~bits);
}

} // namespace

ScriptedBuiltins::ScriptedBuiltins(Workbench& bench, Script script, std::ostream* display,
                                   std::string language)
    : HostObject(bench.recorder()), display_(display), language_(std::move(language)), bench_(bench),
      script_(std::move(script)), extension_(std::make_shared<ExtensionObject>()) {
    // Checks every scripted reply value up front: its name must be a declared variable and the
    // value must fit the declared type. send can then write reply values to the store without
    // checking them. Answers are not checked here; an entry is checked when its dialog takes it.
    for (std::size_t i = 0; i < script_.replies.size(); ++i)
        for (const auto& [name, value] : script_.replies[i].values) {
            const std::string where = "script: replies[" + std::to_string(i) + "]: ";
            if (!bench_.find<VariableObject>(name, dd::kVariable))
                throw UsageError(where + "unknown variable " + inQuotes(name));
            if (auto why = wb::misfit(declaredType(name), value)) throw UsageError(where + shown(name) + " " + *why);
        }
}

template <class... Args>
void ScriptedBuiltins::log(const std::string& operation, const Args&... args) {
    // A line looks like ["Builtins.AssignInteger", "x", 5, 0]: the operation, then its arguments
    // and result in call order.
    Json line = Json::array({"Builtins." + operation});
    (line.push_back(toJson(args)), ...);
    transcript_.push_back(std::move(line));
}

const ScriptAnswer* ScriptedBuiltins::nextAnswer() {
    // Each call consumes one answer; once all are used it returns null, which the dialogs treat as
    // a cancel.
    if (answersUsed_ >= script_.answers.size()) return nullptr;
    return &script_.answers[answersUsed_++];
}

void ScriptedBuiltins::beginRun() {
    // The answer and reply positions are not reset here, so a second run continues where the first
    // stopped in the same script.
    pending_.clear();
    abortList_.clear();
    masks_[0] = masks_[1] = Masks{};
    lastResult_ = 0;
    abortRequested_ = false;
}

std::optional<ScriptAnswer> ScriptedBuiltins::answer(Dialog dialog, const std::vector<std::string>& choices,
                                                     std::int32_t) {
    // Choices are numbered from 0, the numbering a scripted "choice" uses. The seconds of a delay
    // are ignored here.
    if (dialog == Dialog::List && display_)
        for (std::size_t i = 0; i < choices.size(); ++i) *display_ << "  " << i << ": " << choices[i] << "\n";
    const auto* next = nextAnswer();
    if (!next) return std::nullopt;
    return *next;
}

// The answer, unless the user interrupted the dialog (or what came before it).
std::optional<ScriptAnswer> ScriptedBuiltins::ask(Dialog dialog, const std::vector<std::string>& choices,
                                                  std::int32_t seconds) {
    auto given = answer(dialog, choices, seconds);
    // An interrupt discards even an answer already taken, so the dialog counts as cancelled.
    if (interrupted()) return std::nullopt;
    return given;
}

ScriptReply ScriptedBuiltins::reply() {
    // Returns a copy. Once the scripted replies are used up, every further send gets afterReplies.
    return repliesUsed_ < script_.replies.size() ? script_.replies[repliesUsed_++] : script_.afterReplies;
}

void ScriptedBuiltins::misfit(const std::string& dialog) const {
    // answersUsed_ was advanced when the answer was taken, so the answer just used is at
    // answersUsed_ - 1.
    throw UsageError("script: answers[" + std::to_string(answersUsed_ - 1) + "] does not answer " +
                     dialog);
}

// The segment in the language, with %0, %1 ... showing the values of the variables
// whose ids the dialog passes.
void ScriptedBuiltins::show(const std::string& text, const host::ItemIds& ids) {
    if (!display_) return;
    const std::string english = selectLanguage(text, language_);
    std::string shown;
    const auto& items = bench_.items().items();
    for (std::size_t i = 0; i < english.size(); ++i) {
        // Only one digit is read, so "%12" shows the value for %1 followed by a literal "2".
        const bool placeholder = english[i] == '%' && i + 1 < english.size() &&
                                 std::isdigit(static_cast<unsigned char>(english[i + 1]));
        if (placeholder) {
            const auto n = static_cast<std::size_t>(english[i + 1] - '0');
            // Ids count from 1 among all declared items. For "Level %0" with ids {7}, item 7
            // (index 6) is used if it is a variable; otherwise the "%0" stays literal.
            if (n < ids.size() && ids[n] > 0 && static_cast<std::size_t>(ids[n]) <= items.size()) {
                const auto& item = items[static_cast<std::size_t>(ids[n] - 1)];
                if (auto v = std::dynamic_pointer_cast<VariableObject>(item)) {
                    // Uses valueOf, so a value assigned in this run but not yet saved is what the
                    // user sees.
                    shown += textOf(valueOf(v->name(), "show"));
                    ++i;
                    continue;
                }
            }
        }
        shown += english[i];
    }
    *display_ << shown << "\n";
}

// What the run sees: its own assignment where it made one, else the store's value.
host::Variant ScriptedBuiltins::valueOf(const std::string& variable, const char* operation) {
    auto object = bench_.find<VariableObject>(variable, dd::kVariable);
    if (!object)
        throw host::Error(host::kInvalidArgument, std::string("Builtins.") + operation,
                          "unknown variable '" + variable + "'");
    // A pending assignment wins over the stored value.
    if (const auto* pending = pendingValue(variable)) return *pending;
    return object->currentValue;
}

host::Variant* ScriptedBuiltins::pendingValue(const std::string& variable) {
    // A linear search; pending_ holds at most one entry per variable. The returned pointer stays
    // valid only until pending_ changes.
    for (auto& [name, value] : pending_)
        if (name == variable) return &value;
    return nullptr;
}

std::int32_t ScriptedBuiltins::assign(const char* /*operation*/, const std::string& variable,
                                      host::Variant value) {
    // A name that is no variable (a failed reference in the body) fails the
    // assignment, as a host refuses it, and the method goes on.
    if (!bench_.find<VariableObject>(variable, dd::kVariable)) return kNoVariable;
    // A later assignment to the same variable replaces the earlier one and keeps its place, so
    // SaveValues writes variables in the order they were first assigned.
    if (auto* pending = pendingValue(variable)) *pending = std::move(value);
    else pending_.emplace_back(variable, std::move(value));
    return 0;
}

host::Ptr<host::BuiltinsExtension> ScriptedBuiltins::QueryBuiltinsExtension() {
    record("QueryBuiltinsExtension");
    return extension_;
}

std::int32_t ScriptedBuiltins::Acknowledge(const std::string& text, const host::ItemIds& ids) {
    // Handles all four answer kinds: Ok gives 0; none or Cancel requests an abort and gives
    // kCancelled; Value or Choice throws. The transcript line is written only when no throw
    // happened.
    record("Acknowledge", text, ids);
    show(text, ids);
    const auto given = ask(Dialog::Acknowledge);
    std::int32_t result = 0;
    if (!given || given->kind == ScriptAnswer::Kind::Cancel) {
        abortRequested_ = true;
        result = kCancelled;
    } else if (given->kind != ScriptAnswer::Kind::Ok) {
        misfit("Acknowledge");
    }
    log("Acknowledge", text, ids, result);
    return result;
}

std::int32_t ScriptedBuiltins::DelayWithMessage(std::int32_t seconds, const std::string& text,
                                                const host::ItemIds& ids) {
    record("DelayWithMessage", seconds, text, ids);
    show(text, ids);
    // The seconds reach answer so an interactive wait can use them; the scripted answer ignores
    // them.
    const auto given = ask(Dialog::Delay, {}, seconds);
    std::int32_t result = 0;
    if (!given || given->kind == ScriptAnswer::Kind::Cancel) {
        abortRequested_ = true;
        result = kCancelled;
    } else if (given->kind != ScriptAnswer::Kind::Ok) {
        misfit("DelayWithMessage");
    }
    log("DelayWithMessage", seconds, text, ids, result);
    return result;
}

std::int32_t ScriptedBuiltins::GetLocalVariableValue(const std::string& text, const host::ItemIds& ids,
                                                     std::int32_t& local) {
    // The incoming local is recorded as given; on a cancel it is left unchanged.
    record("GetLocalVariableValue", text, ids, local);
    show(text, ids);
    const auto given = ask(Dialog::LocalEntry);
    std::int32_t result = 0;
    if (!given || given->kind == ScriptAnswer::Kind::Cancel) {
        abortRequested_ = true;
        result = kCancelled;
    } else if (given->kind != ScriptAnswer::Kind::Value ||
               given->value.kind() != host::VariantKind::Int32) {
        misfit("GetLocalVariableValue (an integer value)");
    } else {
        local = *given->value.get<std::int32_t>();
    }
    // The logged value is hidden when it equals an access code.
    log("GetLocalVariableValue", text, ids, loggedEntry(local), result);
    return result;
}

std::int32_t ScriptedBuiltins::GetDeviceVariableValue(const std::string& text, const host::ItemIds& ids,
                                                      const std::string& variable) {
    record("GetDeviceVariableValue", text, ids, variable);
    show(text, ids);
    // Stored before asking, so the variable being entered is known while the dialog is answered.
    entryVariable_ = variable;
    const auto given = ask(Dialog::DeviceEntry);
    std::int32_t result = 0;
    if (!given || given->kind == ScriptAnswer::Kind::Cancel) {
        abortRequested_ = true;
        result = kCancelled;
    } else if (given->kind != ScriptAnswer::Kind::Value) {
        misfit("GetDeviceVariableValue");
    } else if (auto why = wb::misfit(declaredType(variable), given->value)) {
        // A value that does not fit the declared type stops the run with UsageError instead of
        // being assigned.
        throw UsageError("the value entered for " + shown(variable) + " does not fit: it " + *why);
    } else {
        // The entry only becomes pending; the store changes at SaveValues or at a device reply
        // that carries it.
        result = assign("GetDeviceVariableValue", variable, given->value);
    }
    log("GetDeviceVariableValue", text, ids, variable, result);
    return result;
}

std::int32_t ScriptedBuiltins::SelectFromList(const std::string& text, const host::ItemIds& ids,
                                              const std::string& options) {
    record("SelectFromList", text, ids, options);
    show(text, ids);
    std::vector<std::string> choices;
    const std::string english = selectLanguage(options, language_);
    // Options are split at every ';'. For example, "Low;High;" gives three choices, the last one
    // empty, and "" gives one empty choice, so choices is never empty.
    for (std::size_t start = 0;;) {
        const auto end = english.find(';', start);
        choices.push_back(english.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    const auto given = ask(Dialog::List, choices);
    // -1 stays the result of a cancel, alongside the abort request.
    std::int32_t result = -1;
    if (!given || given->kind == ScriptAnswer::Kind::Cancel) {
        abortRequested_ = true;
    } else if (given->kind != ScriptAnswer::Kind::Choice ||
               static_cast<std::size_t>(given->choice) >= choices.size()) {
        // choices.size() - 1 cannot wrap, since the split always yields at least one choice.
        misfit("SelectFromList (a choice from 0 to " + std::to_string(choices.size() - 1) + ")");
    } else {
        result = given->choice;
    }
    log("SelectFromList", text, ids, options, result);
    return result;
}

std::string ScriptedBuiltins::DictionaryText(const std::string& text) {
    record("DictionaryText", text);
    std::string result = selectLanguage(text, language_);
    log("DictionaryText", text, result);
    return result;
}

void ScriptedBuiltins::SetLocals(host::Ptr<host::KeyedCollection> locals) {
    record("SetLocals", locals);
    std::vector<std::string> names;
    // Only the names of the workbench's own collection are logged; any other collection logs as an
    // empty list.
    if (const auto* own = dynamic_cast<const KeyedCollectionObject*>(locals.get()))
        for (const auto& entry : own->entries) names.push_back(entry.first);
    log("SetLocals", names);
}

std::int32_t ScriptedBuiltins::IntegerValue(const std::string& variable) {
    record("IntegerValue", variable);
    // Truncates toward zero: 3.9 gives 3, -3.9 gives -3.
    const double n = std::trunc(valueOf(variable, "IntegerValue").toNumber());
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. 2147483648.0 is refused as well.
    if (!(n >= std::numeric_limits<std::int32_t>::min() && n <= std::numeric_limits<std::int32_t>::max()))
        throw host::Error(host::kInvalidArgument, "Builtins.IntegerValue",
                          "the value of " + variable + " is no 32-bit integer");
    const auto result = static_cast<std::int32_t>(n);
    log("IntegerValue", variable, logged(variable, result));
    return result;
}

double ScriptedBuiltins::NumericValue(const std::string& variable) {
    record("NumericValue", variable);
    const double result = valueOf(variable, "NumericValue").toNumber();
    // No range check: the value is returned as the double that toNumber gives.
    log("NumericValue", variable, logged(variable, result));
    return result;
}

std::int32_t ScriptedBuiltins::AssignInteger(const std::string& variable, std::int32_t value) {
    record("AssignInteger", variable, value);
    // The assignment builtins below all share one path through assign; their result is 0, or
    // kNoVariable for an unknown name.
    const auto result = assign("AssignInteger", variable, value);
    log("AssignInteger", variable, logged(variable, value), result);
    return result;
}

std::int32_t ScriptedBuiltins::AssignCode(const std::string& variable, std::int32_t value) {
    record("AssignCode", variable, value);
    const auto result = assign("AssignCode", variable, value);
    log("AssignCode", variable, logged(variable, value), result);
    return result;
}

std::int32_t ScriptedBuiltins::PutInteger(const std::string& variable, std::int32_t value) {
    record("PutInteger", variable, value);
    const auto result = assign("PutInteger", variable, value);
    log("PutInteger", variable, logged(variable, value), result);
    return result;
}

std::int32_t ScriptedBuiltins::AssignFloat(const std::string& variable, double value) {
    record("AssignFloat", variable, value);
    const auto result = assign("AssignFloat", variable, value);
    log("AssignFloat", variable, logged(variable, value), result);
    return result;
}

std::int32_t ScriptedBuiltins::AssignFromVariable(const std::string& destination,
                                                  const std::string& source) {
    record("AssignFromVariable", destination, source);
    // The source is read first, so an unknown source throws host::Error before the destination is
    // looked at.
    const auto result = assign("AssignFromVariable", destination, valueOf(source, "AssignFromVariable"));
    log("AssignFromVariable", destination, source, result);
    return result;
}

// A variable's id is its position among the declared items, from 1; a name
// that is no variable has none and requests an abort.
std::int32_t ScriptedBuiltins::ItemIdOf(const std::string& variable) {
    record("ItemIdOf", variable);
    std::int32_t result = 0;
    const auto& items = bench_.items().items();
    // Counts every item, not just variables, so with items [a menu, variable v] v has id 2. The
    // first variable of that name wins.
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto v = std::dynamic_pointer_cast<VariableObject>(items[i]);
        if (v && v->name() == variable) {
            result = static_cast<std::int32_t>(i + 1);
            break;
        }
    }
    if (result == 0) abortRequested_ = true;
    log("ItemIdOf", variable, result);
    return result;
}

void ScriptedBuiltins::SaveValues() {
    record("SaveValues");
    // Moves each pending value into the store, then empties pending_, so a second SaveValues
    // writes nothing.
    for (auto& [name, value] : pending_) bench_.setValue(name, std::move(value));
    pending_.clear();
    log("SaveValues");
}

ScriptReply ScriptedBuiltins::deviceReply(std::int32_t command, std::int32_t transaction) {
    hart::Values assigned;
    // The device gets the run's unsaved assignments, so a command can carry values the run has not
    // saved yet.
    for (const auto& [name, value] : pending_) assigned[name] = value;
    const DeviceReply got = device_->send(bench_, command, transaction, assigned);
    ScriptReply reply;
    reply.silent = !got.answered;
    reply.commErrors = got.commErrors;
    reply.responseCode = got.responseCode;
    reply.deviceStatus = got.deviceStatus;
    // The device's answer is put in the form of a scripted reply, so send handles both sources the
    // same way.
    reply.values.assign(got.values.begin(), got.values.end());
    return reply;
}

// Takes the next reply; values it carries go to the store, replacing what the
// run assigned to them, and a condition masked on in the masks that govern
// now requests an abort. An interrupted send is not answered and requests one.
std::int32_t ScriptedBuiltins::send(std::int32_t command, std::int32_t transaction,
                                    host::Ptr<host::CharArray> status) {
    // The scripted reply is taken before the interrupt check, so an interrupted send still uses up
    // one reply.
    const ScriptReply got = device_ ? deviceReply(command, transaction) : reply();
    const Masks& m = masks();
    const bool cancelled = interrupted();
    if (got.silent || cancelled) {
        fillStatus(status, ScriptReply{});
        // A silent reply requests an abort only when the no-device mask is on in the governing
        // masks; an interrupt always requests one. The status bytes read as zeros either way.
        if (m.noDevice || cancelled) abortRequested_ = true;
        lastResult_ = kNoAnswer;
        return lastResult_;
    }
    for (const auto& [name, value] : got.values) {
        bench_.setValue(name, value);
        // A value from the device replaces any pending assignment of that variable, so a later
        // SaveValues cannot overwrite it with the older value.
        std::erase_if(pending_, [&name = name](const auto& p) { return p.first == name; });
    }
    fillStatus(status, got);
    // The response-code mask is a switch: any nonzero code aborts. The other two are bitmaps, so a
    // device-status mask of 0x10 with a status of 0x30 shares bit 0x10 and aborts.
    if ((m.responseCode && got.responseCode != 0) || (m.deviceStatus & got.deviceStatus) != 0 ||
        (m.commErrors & got.commErrors) != 0)
        abortRequested_ = true;
    lastResult_ = 0;
    return lastResult_;
}

std::int32_t ScriptedBuiltins::SendCommand(std::int32_t command, host::Ptr<host::CharArray> status) {
    record("SendCommand", command, status);
    const auto result = send(command, 0, status);
    log("SendCommand", command, statusJson(status), result);
    return result;
}

std::int32_t ScriptedBuiltins::SendTransaction(std::int32_t command, std::int32_t transaction) {
    record("SendTransaction", command, transaction);
    // No status object here, so fillStatus writes nothing and the transcript omits the status
    // bytes.
    const auto result = send(command, transaction, nullptr);
    log("SendTransaction", command, transaction, result);
    return result;
}

std::int32_t ScriptedBuiltins::SendTransactionWithStatus(std::int32_t command, std::int32_t transaction,
                                                         host::Ptr<host::CharArray> status) {
    record("SendTransactionWithStatus", command, transaction, status);
    const auto result = send(command, transaction, status);
    log("SendTransactionWithStatus", command, transaction, statusJson(status), result);
    return result;
}

// Shows the description of the code among the command's response codes.
std::int32_t ScriptedBuiltins::DisplayResponseStatus(std::int32_t command, std::int32_t responseCode) {
    record("DisplayResponseStatus", command, responseCode);
    std::string text = "Response code " + std::to_string(responseCode);
    // Each command is evaluated before its number is read. The search stops at the first command
    // with this number and response codes. Within its list the last matching entry with a
    // description wins; with none, the text stays "Response code N".
    for (const auto& item : bench_.items().items()) {
        auto cmd = std::dynamic_pointer_cast<CommandObject>(item);
        if (!cmd) continue;
        bench_.ensureEvaluated(*cmd);
        if (cmd->number != command || !cmd->responseCodes) continue;
        if (auto list = std::dynamic_pointer_cast<ResponseCodeListObject>(*cmd->responseCodes))
            for (const auto& entry : list->entries)
                if (auto code = std::dynamic_pointer_cast<ResponseCodeObject>(entry);
                    code && code->value == responseCode && code->description)
                    text = *code->description;
        break;
    }
    show(text, {});
    log("DisplayResponseStatus", command, responseCode, 0);
    return 0;
}

std::int32_t ScriptedBuiltins::LastCommandResult() {
    record("LastCommandResult");
    // 0 or kNoAnswer from the last send of this run; beginRun sets it back to 0.
    log("LastCommandResult", lastResult_);
    return lastResult_;
}

void ScriptedBuiltins::SetCommErrorMask(std::int32_t bits, std::int32_t on) {
    record("SetCommErrorMask", bits, on);
    // The plain setters change masks_[0]; the ones ending in 2 change masks_[1]. Which set a send
    // checks comes from masks().
    masks_[0].commErrors = maskWith(masks_[0].commErrors, bits, on);
    log("SetCommErrorMask", bits, on);
}

void ScriptedBuiltins::SetDeviceStatusMask(std::int32_t bits, std::int32_t on) {
    record("SetDeviceStatusMask", bits, on);
    masks_[0].deviceStatus = maskWith(masks_[0].deviceStatus, bits, on);
    log("SetDeviceStatusMask", bits, on);
}

void ScriptedBuiltins::SetResponseCodeMask(std::int32_t on) {
    record("SetResponseCodeMask", on);
    masks_[0].responseCode = on != 0;
    log("SetResponseCodeMask", on);
}

void ScriptedBuiltins::SetNoDeviceMask(std::int32_t on) {
    record("SetNoDeviceMask", on);
    masks_[0].noDevice = on != 0;
    log("SetNoDeviceMask", on);
}

void ScriptedBuiltins::SetCommErrorMask2(std::int32_t bits, std::int32_t on) {
    record("SetCommErrorMask2", bits, on);
    masks_[1].commErrors = maskWith(masks_[1].commErrors, bits, on);
    log("SetCommErrorMask2", bits, on);
}

void ScriptedBuiltins::SetDeviceStatusMask2(std::int32_t bits, std::int32_t on) {
    record("SetDeviceStatusMask2", bits, on);
    masks_[1].deviceStatus = maskWith(masks_[1].deviceStatus, bits, on);
    log("SetDeviceStatusMask2", bits, on);
}

void ScriptedBuiltins::SetResponseCodeMask2(std::int32_t on) {
    record("SetResponseCodeMask2", on);
    masks_[1].responseCode = on != 0;
    log("SetResponseCodeMask2", on);
}

void ScriptedBuiltins::SetNoDeviceMask2(std::int32_t on) {
    record("SetNoDeviceMask2", on);
    masks_[1].noDevice = on != 0;
    log("SetNoDeviceMask2", on);
}

// Only declared methods join the list; 1 where the name is none.
std::int32_t ScriptedBuiltins::AddAbortMethod(const std::string& method) {
    record("AddAbortMethod", method);
    std::int32_t result = 1;
    // A method may be added more than once; each add appends another entry.
    if (bench_.items().find(method, dd::kMethod)) {
        abortList_.push_back(method);
        result = 0;
    }
    log("AddAbortMethod", method, result);
    return result;
}

// Removes the first entry of that name; 1 where there is none.
std::int32_t ScriptedBuiltins::RemoveAbortMethod(const std::string& method) {
    record("RemoveAbortMethod", method);
    std::int32_t result = 1;
    // Only the first matching entry goes, so a method added twice stays listed once.
    if (auto it = std::find(abortList_.begin(), abortList_.end(), method); it != abortList_.end()) {
        abortList_.erase(it);
        result = 0;
    }
    log("RemoveAbortMethod", method, result);
    return result;
}

host::Ptr<host::ItemRefList> ScriptedBuiltins::AbortMethods() {
    record("AbortMethods");
    // A new list each call, filled from abortList_ as it is now; later adds and removes do not
    // change it.
    auto list = std::make_shared<ItemRefListObject>(recorder_);
    {
        Recorder::Pause pause(recorder_); // the service's own filling is no call of the server
        for (const auto& name : abortList_)
            list->Add(std::make_shared<ItemRefObject>(recorder_, name, dd::kMethod), 0, 0);
    }
    log("AbortMethods", abortList_);
    return list;
}

void ScriptedBuiltins::ProcessAbort() {
    record("ProcessAbort");
    // Only sets the flag; the run's caller reads it after the body returns.
    abortRequested_ = true;
    log("ProcessAbort");
}

void ScriptedBuiltins::AbortRequested(bool& requested) {
    record("AbortRequested", requested);
    // The flag is reported through the reference argument; the builtin itself returns nothing.
    requested = abortRequested_;
    log("AbortRequested", requested);
}

bool runMethodBody(Workbench& bench, const std::shared_ptr<ScriptedBuiltins>& service, const std::string& method) {
    auto object = bench.find<MethodObject>(method, dd::kMethod);
    // An unknown method throws before the service is installed or its state reset.
    if (!object) throw UsageError("unknown method " + inQuotes(method));
    bench.setBuiltins(service);
    service->beginRun();
    bench.server().ExecuteMethodBody(bench.kernel(), bench.model(), method, object, false);
    // True when the body finished with no abort requested; a cancelled dialog, a masked condition
    // or ProcessAbort makes it false.
    return !service->abortWasRequested();
}

} // namespace wb
