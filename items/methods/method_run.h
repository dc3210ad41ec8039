#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/context.h"
#include "host/builtins.h"
#include "host/method.h"

namespace dd {

// What the host hands to a method body, unchanged from ExecuteMethodBody.
struct MethodInputs {
    const Context& ctx;
    const std::string& name;
    host::Ptr<host::MethodAttrs> obj;
    bool inAbort;
};

// Runs the body of the method of that name, or nothing for an unknown name;
// the one dispatcher for the host's calls and for abort methods.
void executeMethod(const Context& ctx, const std::string& name, host::Ptr<host::MethodAttrs> obj,
                   bool inAbort);

// Response codes and device status come back to the method instead of
// ending it, in both mask sets.
void clearSixMasks(host::Builtins& builtins);

// An array local of a body: its name and its size in bytes.
struct ArrayLocal {
    std::string_view name;
    std::int32_t size;
};

inline constexpr std::int32_t kStatusSize = 3;
inline constexpr std::int32_t kDisplaySize = 60;

// One run of a method body. Constructing it is the prologue every body
// starts with: the array locals, then the service of the run and the query
// for its extension.
class MethodRun {
public:
    explicit MethodRun(const MethodInputs& in, std::initializer_list<ArrayLocal> arrays = {});
    MethodRun(const MethodRun&) = delete;
    MethodRun& operator=(const MethodRun&) = delete;

    host::Builtins& builtins() { return *builtins_; }

    // A 32-bit local, starting at the given value; it is handed to the service
    // under its name, after the locals declared before it.
    std::int32_t& integer(std::string_view name, std::int32_t initial = 0);
    // The array of item identifiers some bodies show values through.
    std::vector<std::int32_t>& ids(std::string_view name);
    const host::Ptr<host::CharArray>& array(std::string_view name) const;

    // Hands a new collection of references to the locals to SetLocals: all of
    // them, or the ones named, in declaration order.
    void setLocals();
    void setLocals(std::initializer_list<std::string_view> names);
    // Puts the locals in the order given, for bodies whose array locals are
    // handed over among the integers; locals not named keep their order after them.
    void arrangeLocals(std::initializer_list<std::string_view> order);

    // Stores the text in the user's language into an array local and gives
    // what the local holds, as dialogs show display strings.
    std::string display(std::string_view arrayName, std::string_view text);

    // The abort check. True when the body must end now: an abort was
    // requested outside an abort method and the abort methods have run.
    [[nodiscard]] bool aborted();

private:
    void runAbortMethods();

    const Context& ctx_;
    host::Ptr<host::MethodAttrs> obj_;
    bool inAbort_;
    std::vector<std::pair<std::string, host::Ptr<host::CharArray>>> arrays_;
    std::deque<std::int32_t> integers_;          // stable addresses for references
    std::deque<std::vector<std::int32_t>> idLists_;
    std::vector<std::pair<std::string, host::LocalRef>> locals_; // in declaration order
    host::Ptr<host::Builtins> builtins_;
};

} // namespace dd
