#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "host/array.h"
#include "host/item.h"
#include "host/method.h"
#include "host/variable.h"
#include "workbench/host_object.h"

namespace wb {

class ItemRefObject final : public HostObject<host::ItemRef> {
public:
    using HostObject::HostObject;
    // A reference the host makes for itself, without a logged Set.
    ItemRefObject(Recorder& recorder, std::string name, std::int32_t kind)
        : HostObject(recorder), name_(std::move(name)), kind_(kind) {}

    void Set(const std::string& name, std::int32_t kind) override {
        record("Set", name, kind);
        name_ = name;
        kind_ = kind;
    }
    std::string Name() const override {
        record("Name");
        return name_;
    }
    std::int32_t Kind() const override {
        record("Kind");
        return kind_;
    }

    const std::string& name() const { return name_; }
    std::int32_t kind() const { return kind_; }

private:
    std::string name_;
    std::int32_t kind_ = -1;
};

// Name and kind of any reference, read without logging.
std::pair<std::string, std::int32_t> refOf(const host::Ptr<host::ItemRef>& ref);

using ItemRefListObject = CountedList<host::ItemRefList, host::Ptr<host::ItemRef>>;

// A declared item of the host's store: what every attribute object shares.
class StoredItem : public host::ItemAttrs, public std::enable_shared_from_this<StoredItem> {
public:
    explicit StoredItem(Recorder& recorder) : recorder_(recorder) {}

    host::Ptr<host::ItemRef> Ref() override {
        recorder_.record("ItemAttrs", "Ref");
        return ref_;
    }
    host::Ptr<host::VariableAttrs> AsVariable() override { return view<host::VariableAttrs>("AsVariable"); }
    host::Ptr<host::ArrayAttrs> AsArray() override { return view<host::ArrayAttrs>("AsArray"); }
    host::Ptr<host::CollectionAttrs> AsCollection() override {
        return view<host::CollectionAttrs>("AsCollection");
    }
    host::Ptr<host::MethodAttrs> AsMethod() override { return view<host::MethodAttrs>("AsMethod"); }

    const host::Ptr<host::ItemRef>& ref() const { return ref_; }
    const std::string& name() const {
        static const std::string none;
        return ownRef_ ? ownRef_->name() : none;
    }
    std::int32_t kind() const { return ownRef_ ? ownRef_->kind() : -1; }

    // Whether the host has had the server fill this item yet.
    bool evaluated = false;

protected:
    template <class View>
    host::Ptr<View> view(std::string_view member) {
        recorder_.record("ItemAttrs", member);
        return std::dynamic_pointer_cast<View>(shared_from_this());
    }

    void setRef(host::Ptr<host::ItemRef> ref) {
        ref_ = std::move(ref);
        ownRef_ = dynamic_cast<const ItemRefObject*>(ref_.get());
    }

    Recorder& recorder_;
    host::Ptr<host::ItemRef> ref_;
    // The same reference where it is the host's own, which names and kinds
    // are read from without a cast each time: evaluation asks all the time.
    const ItemRefObject* ownRef_ = nullptr;
};

// An attribute object of one item kind, bound to its item by SetRef.
template <class Interface>
class Declared : public Interface, public StoredItem {
public:
    explicit Declared(Recorder& recorder) : StoredItem(recorder) {}

    void SetRef(host::Ptr<host::ItemRef> ref) override {
        record("SetRef", ref);
        setRef(std::move(ref));
    }
    host::Ptr<host::ItemAttrs> AsItem() override {
        record("AsItem");
        return shared_from_this();
    }

protected:
    template <class... Args>
    void record(std::string_view member, const Args&... args) const {
        recorder_.record(className<Interface>(), member, args...);
    }
};

// An item view the host makes for a reference of its own (an element or a
// member whose kind the user overrode); its typed views find nothing.
class DetachedItem final : public host::ItemAttrs {
public:
    DetachedItem(Recorder& recorder, host::Ptr<host::ItemRef> ref)
        : recorder_(recorder), ref_(std::move(ref)) {}

    host::Ptr<host::ItemRef> Ref() override {
        recorder_.record("ItemAttrs", "Ref");
        return ref_;
    }
    host::Ptr<host::VariableAttrs> AsVariable() override { return none<host::VariableAttrs>("AsVariable"); }
    host::Ptr<host::ArrayAttrs> AsArray() override { return none<host::ArrayAttrs>("AsArray"); }
    host::Ptr<host::CollectionAttrs> AsCollection() override {
        return none<host::CollectionAttrs>("AsCollection");
    }
    host::Ptr<host::MethodAttrs> AsMethod() override { return none<host::MethodAttrs>("AsMethod"); }

private:
    template <class View>
    host::Ptr<View> none(std::string_view member) {
        recorder_.record("ItemAttrs", member);
        return nullptr;
    }

    Recorder& recorder_;
    host::Ptr<host::ItemRef> ref_;
};

// The component model's item list, in the order of declaration.
class ItemListObject final : public HostObject<host::ItemList> {
public:
    using HostObject::HostObject;

    void Add(host::Ptr<host::ItemAttrs> item) override;
    host::Ptr<host::ItemAttrs> Find(host::Ptr<host::ItemRef> ref) override;

    // The first item declared under that name and kind, or null.
    std::shared_ptr<StoredItem> find(const std::string& name, std::int32_t kind) const;
    const std::vector<std::shared_ptr<StoredItem>>& items() const { return items_; }

private:
    std::vector<std::shared_ptr<StoredItem>> items_;
    // By name, then kind: a name rarely has more than one kind, and the
    // lookup, which evaluation does all the time, copies no name.
    std::unordered_map<std::string, std::vector<std::pair<std::int32_t, std::shared_ptr<StoredItem>>>> byName_;
};

} // namespace wb
