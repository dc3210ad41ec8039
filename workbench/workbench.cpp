/*
 * Connects to the data-model server and plays the host side for it: the workbench holds the item
 * list the server declares into, and hands the server a kernel for lookups by reference and a
 * component model for items, builtins and trace output. declareAll fills the store; after it, each
 * item is computed lazily by ensureEvaluated the first time something needs its attributes. Kernel
 * lookups evaluate what they find, and elements or members named by a --without entry are answered
 * with detached references instead of stored items. The host objects share recorder_, so their
 * calls go into one record.
 */
#include "workbench/workbench.h"

#include "common/item_kind.h"
#include "workbench/array_objects.h"
#include "workbench/input_text.h"
#include "workbench/command_objects.h"
#include "workbench/menu_objects.h"
#include "workbench/server_connection.h"
#include "workbench/variable_objects.h"

namespace wb {

namespace {

// Each trace line the server writes is recorded and then passed to the workbench.
class TraceSinkObject final : public HostObject<host::TraceSink> {
public:
    TraceSinkObject(Recorder& recorder, Workbench& bench) : HostObject(recorder), bench_(bench) {}
    void Write(const std::string& text) override {
        record("Write", text);
        bench_.writeTrace(text);
    }

private:
    Workbench& bench_;
};

// An array with no element list, or a list or element of another class, contributes nothing.
std::vector<std::shared_ptr<ArrayElementObject>> elementsOf(const ArrayObject& array) {
    std::vector<std::shared_ptr<ArrayElementObject>> result;
    if (!array.elements) return result;
    if (auto list = std::dynamic_pointer_cast<ArrayElementListObject>(*array.elements))
        for (const auto& e : list->entries)
            if (auto element = std::dynamic_pointer_cast<ArrayElementObject>(e)) result.push_back(element);
    return result;
}

// Same rules as elementsOf, for a collection's members.
std::vector<std::shared_ptr<CollectionMemberObject>> membersOf(const CollectionObject& collection) {
    std::vector<std::shared_ptr<CollectionMemberObject>> result;
    if (!collection.members) return result;
    if (auto list = std::dynamic_pointer_cast<CollectionMemberListObject>(*collection.members))
        for (const auto& m : list->entries)
            if (auto member = std::dynamic_pointer_cast<CollectionMemberObject>(m)) result.push_back(member);
    return result;
}

host::Ptr<host::ItemRef> elementRef(const ArrayObject& array, std::int32_t index) {
    for (const auto& element : elementsOf(array))
        if (element->index == index) return element->ref.value_or(nullptr);
    return nullptr;
}

host::Ptr<host::ItemRef> memberRef(const CollectionObject& collection, const std::string& name) {
    for (const auto& member : membersOf(collection))
        if (member->name == name) return member->ref.value_or(nullptr);
    return nullptr;
}

} // namespace

class Workbench::KernelObject final : public HostObject<host::Kernel> {
public:
    KernelObject(Recorder& recorder, Workbench& bench) : HostObject(recorder), bench_(bench) {}

    host::Ptr<host::VariableAttrs> FindVariable(host::Ptr<host::ItemRef> ref) override {
        record("FindVariable", ref);
        return findAs<host::VariableAttrs>(ref);
    }
    host::Ptr<host::ArrayAttrs> FindArray(host::Ptr<host::ItemRef> ref) override {
        record("FindArray", ref);
        return findAs<host::ArrayAttrs>(ref);
    }
    host::Ptr<host::CollectionAttrs> FindCollection(host::Ptr<host::ItemRef> ref) override {
        record("FindCollection", ref);
        return findAs<host::CollectionAttrs>(ref);
    }
    host::Ptr<host::MethodAttrs> FindMethod(host::Ptr<host::ItemRef> ref) override {
        record("FindMethod", ref);
        return findAs<host::MethodAttrs>(ref);
    }

    host::Ptr<host::ItemAttrs> ElementOf(host::Ptr<host::ArrayAttrs> array, std::int32_t index) override {
        record("ElementOf", array, index);
        // An array of another class has no elements known here, so the result is null.
        auto own = std::dynamic_pointer_cast<ArrayObject>(array);
        if (!own) return nullptr;
        // Elements exist only once the array is evaluated.
        bench_.ensureEvaluated(*own);
        // An empty member name is passed since, with an index, without ignores the member.
        return resolve(elementRef(*own, index), bench_.without(own->name(), index, ""));
    }

    host::Ptr<host::ItemAttrs> MemberOf(host::Ptr<host::CollectionAttrs> collection,
                                        const std::string& member) override {
        record("MemberOf", collection, member);
        auto own = std::dynamic_pointer_cast<CollectionObject>(collection);
        if (!own) return nullptr;
        bench_.ensureEvaluated(*own);
        // No index is passed, so without matches on the member name alone.
        return resolve(memberRef(*own, member), bench_.without(own->name(), std::nullopt, member));
    }

private:
    template <class View>
    host::Ptr<View> findAs(const host::Ptr<host::ItemRef>& ref) {
        // The item is looked up by name and kind and evaluated before the cast, so the caller sees
        // computed attributes; an unknown name or a view the item lacks gives null.
        auto [name, kind] = refOf(ref);
        auto item = bench_.items().find(name, kind);
        if (item) bench_.ensureEvaluated(*item);
        return std::dynamic_pointer_cast<View>(item);
    }

    // The item an element or member designates, as the user's --without shows it.
    host::Ptr<host::ItemAttrs> resolve(const host::Ptr<host::ItemRef>& ref, const Without* without) {
        // A missing reference gives null, and so does a --without entry with no kind, which
        // removes the element or member outright.
        if (!ref || (without && !without->kind)) return nullptr;
        auto [name, kind] = refOf(ref);
        // A --without with a kind answers with a detached item naming the same item under that
        // kind, whatever kind the stored reference had.
        if (without) {
            return std::make_shared<DetachedItem>(
                recorder_, std::make_shared<ItemRefObject>(recorder_, name, *without->kind));
        }
        // Otherwise the stored item, or, for a name not in the store, a detached item keeping the
        // reference as it came.
        if (auto item = bench_.items().find(name, kind)) return item;
        return std::make_shared<DetachedItem>(recorder_, ref);
    }

    Workbench& bench_;
};

class Workbench::ComponentModelObject final : public HostObject<host::ComponentModel> {
public:
    ComponentModelObject(Recorder& recorder, Workbench& bench)
        : HostObject(recorder), bench_(bench),
          trace_(std::make_shared<TraceSinkObject>(recorder, bench)) {}

    host::Ptr<host::ItemList> Items() override {
        record("Items");
        // Hands out the shared list itself, so what the server declares lands in items_.
        return bench_.items_;
    }
    host::Ptr<host::Builtins> Builtins(host::Ptr<host::MethodAttrs> run,
                                       const std::string& method) override {
        record("Builtins", run, method);
        // run and method are not used: every call gets the same builtins.
        return bench_.builtins();
    }
    host::Ptr<host::TraceSink> Trace() override {
        record("Trace");
        return trace_;
    }

private:
    Workbench& bench_;
    host::Ptr<host::TraceSink> trace_;
};

Workbench::Workbench()
    : server_(connectDataModel(classes_)),
      items_(std::make_shared<ItemListObject>(recorder_)),
      commandList_(std::make_shared<ItemRefListObject>(recorder_)),
      relationList_(std::make_shared<ItemRefListObject>(recorder_)),
      kernel_(std::make_unique<KernelObject>(recorder_, *this)),
      model_(std::make_unique<ComponentModelObject>(recorder_, *this)) {}

Workbench::~Workbench() = default;

host::Kernel& Workbench::kernel() { return *kernel_; }
host::ComponentModel& Workbench::model() { return *model_; }

void Workbench::declareAll() {
    // Each declaring step gets the same command and relation lists, so they accumulate across all
    // eight calls.
    server_->InitVariables(*model_, *commandList_, *relationList_);
    server_->InitCommands(*model_, *commandList_, *relationList_);
    server_->InitMenus(*model_, *commandList_, *relationList_);
    server_->InitMethods(*model_, *commandList_, *relationList_);
    server_->InitArrays(*model_, *commandList_, *relationList_);
    server_->InitCollections(*model_, *commandList_, *relationList_);
    server_->InitRelations(*model_, *commandList_, *relationList_);
    server_->InitEditDisplays(*model_, *commandList_, *relationList_);
}

void Workbench::setValue(const std::string& variable, host::Variant value) {
    auto object = find<VariableObject>(variable, dd::kVariable);
    // No evaluation or type check happens: the value is stored as given, and only an unknown name
    // is refused.
    if (!object) throw UsageError("unknown variable " + inQuotes(variable));
    object->currentValue = std::move(value);
}

void Workbench::ensureEvaluated(StoredItem& item) {
    if (item.evaluated) return;
    item.evaluated = true; // before evaluating: a routine may look itself up
    // The guard is held for the whole computation until return.
    Recorder::Pause pause(recorder_);
    // Requires that the item is owned by a shared_ptr.
    auto self = item.shared_from_this();
    // Only variables, arrays, collections and commands are computed; an item of any other kind is
    // just marked evaluated.
    if (auto variable = std::dynamic_pointer_cast<VariableObject>(self))
        server_->ComputeVarAttrs(*kernel_, *model_, variable->name(), variable);
    else if (auto array = std::dynamic_pointer_cast<ArrayObject>(self))
        server_->ComputeArrayAttrs(*kernel_, *model_, array->name(), array);
    else if (auto collection = std::dynamic_pointer_cast<CollectionObject>(self))
        server_->ComputeCollectionAttrs(*kernel_, *model_, collection->name(), collection);
    else if (auto command = std::dynamic_pointer_cast<CommandObject>(self))
        server_->ComputeCmdAttrs(*kernel_, *model_, command->name(), command);
}

void Workbench::addWithout(const Without& w) {
    if (w.index) {
        auto array = find<ArrayObject>(w.container, dd::kValueArray);
        if (!array) throw UsageError("unknown array " + inQuotes(w.container));
        ensureEvaluated(*array);
        // The container must exist and, once evaluated, have the element or member; otherwise
        // UsageError names what is missing.
        if (!elementRef(*array, *w.index))
            throw UsageError("array " + inQuotes(w.container) + " has no element " + std::to_string(*w.index));
    } else {
        auto collection = find<CollectionObject>(w.container, dd::kCollection);
        if (!collection) throw UsageError("unknown collection " + inQuotes(w.container));
        ensureEvaluated(*collection);
        if (!memberRef(*collection, w.member))
            throw UsageError("collection " + inQuotes(w.container) + " has no member " + inQuotes(w.member));
    }
    // Duplicates are checked only after the name is known to be valid.
    if (without(w.container, w.index, w.member))
        throw UsageError("--without names " + inQuotes(w.container + ":" + (w.index ? std::to_string(*w.index) : w.member)) +
                         " twice");
    withouts_.push_back(w);
}

const Without* Workbench::without(const std::string& container, std::optional<std::int32_t> index,
                                  const std::string& member) const {
    for (const auto& w : withouts_)
        if (w.container == container && w.index == index && (index || w.member == member)) return &w;
    return nullptr;
}

} // namespace wb
