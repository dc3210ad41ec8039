#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/builtins.h"
#include "host/kernel.h"
#include "host/server.h"
#include "workbench/class_library.h"
#include "workbench/item_objects.h"
#include "workbench/recorder.h"

namespace wb {

// Bad input from the user of the host: an unknown name, a malformed value.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Makes the store behave as if an array element or a collection member were
// missing, or as if its reference had another kind.
struct Without {
    std::string container;
    std::optional<std::int32_t> index; // an array's element
    std::string member;                // a collection's member
    std::optional<std::int32_t> kind;  // the reference's kind instead of a missing entry
};

class VariableObject;

// The reference host: one store of declared items with the server loaded,
// the kernel and component model the server is called with, the trace sink
// and the call recorder.
class Workbench {
public:
    Workbench();
    ~Workbench();
    Workbench(const Workbench&) = delete;
    Workbench& operator=(const Workbench&) = delete;

    host::DDDataModel& server() { return *server_; }
    host::Kernel& kernel();
    host::ComponentModel& model();
    host::ClassLibrary& classes() { return classes_; }
    Recorder& recorder() { return recorder_; }

    // Runs the eight Init operations.
    void declareAll();

    ItemListObject& items() { return *items_; }
    ItemRefListObject& commandList() { return *commandList_; }
    ItemRefListObject& relationList() { return *relationList_; }
    const std::vector<std::string>& trace() const { return trace_; }

    // The declared item of that name and kind, or null.
    template <class Object>
    std::shared_ptr<Object> find(const std::string& name, std::int32_t kind) const {
        return std::dynamic_pointer_cast<Object>(items_->find(name, kind));
    }

    // Gives a declared variable its current value; throws UsageError for an
    // undeclared name.
    void setValue(const std::string& variable, host::Variant value);

    // Checks that the element or member exists, then hides it or changes its
    // kind; throws UsageError where it names nothing or names an entry a
    // second time.
    void addWithout(const Without& without);
    const Without* without(const std::string& container, std::optional<std::int32_t> index,
                           const std::string& member) const;

    // The service handed to method bodies; none until one is set.
    void setBuiltins(host::Ptr<host::Builtins> builtins) { builtins_ = std::move(builtins); }
    host::Ptr<host::Builtins> builtins() const { return builtins_; }

    // Has the server fill a variable, array, collection or command the first
    // time the host needs it, outside the log; later look-ups use what it holds.
    void ensureEvaluated(StoredItem& item);

    void writeTrace(const std::string& text) { trace_.push_back(text); }

private:
    class KernelObject;
    class ComponentModelObject;

    Recorder recorder_;
    ClassLibraryObject classes_{recorder_};
    host::Ptr<host::DDDataModel> server_;
    std::shared_ptr<ItemListObject> items_;
    std::shared_ptr<ItemRefListObject> commandList_;
    std::shared_ptr<ItemRefListObject> relationList_;
    std::unique_ptr<KernelObject> kernel_;
    std::unique_ptr<ComponentModelObject> model_;
    std::vector<std::string> trace_;
    std::vector<Without> withouts_;
    host::Ptr<host::Builtins> builtins_;
};

} // namespace wb
