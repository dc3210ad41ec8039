/*
 * Runs method bodies and gives each run its locals and its abort handling. executeMethod finds the
 * definition in methodTable and passes it to runMethodBody. A MethodRun makes its array locals at
 * construction and adds integer and id-list locals as the body declares them. It keeps all of them
 * as named references, which setLocals hands to the builtins service. aborted polls the service
 * and, outside an abort method, runs the registered abort methods back through executeMethod with
 * inAbort set.
 */
#include "items/methods/method_run.h"

#include <algorithm>

#include "common/references.h"
#include "items/methods/methods.h"

namespace dd {

// A name missing from the table is ignored, so an abort method registered under an unknown name
// ends without effect.
void executeMethod(const Context& ctx, const std::string& name, host::Ptr<host::MethodAttrs> obj,
                   bool inAbort) {
    if (const MethodDef* def = methodTable().find(name))
        runMethodBody(*def, ctx, name, std::move(obj), inAbort);
}

void clearSixMasks(host::Builtins& b) {
    b.SetResponseCodeMask(0);
    b.SetDeviceStatusMask(255, 0);
    b.SetCommErrorMask(127, 0);
    b.SetCommErrorMask2(127, 0);
    b.SetDeviceStatusMask2(255, 0);
    b.SetResponseCodeMask2(0);
}

MethodRun::MethodRun(const MethodInputs& in, std::initializer_list<ArrayLocal> arrays)
    : ctx_(in.ctx), obj_(in.obj), inAbort_(in.inAbort) {
    for (const auto& local : arrays) {
        auto chars = require(ctx_.classes.NewCharArray(), "NewCharArray");
        chars->SetSize(local.size);
        arrays_.emplace_back(std::string(local.name), chars);
        locals_.emplace_back(std::string(local.name), chars);
    }
    builtins_ = require(ctx_.model.Builtins(obj_, in.name), "ComponentModel.Builtins");
    builtins_->QueryBuiltinsExtension();
}

std::int32_t& MethodRun::integer(std::string_view name, std::int32_t initial) {
    // A deque never moves existing elements on emplace_back, so the returned reference and the
    // pointer kept in locals_ stay valid for the whole run.
    std::int32_t& local = integers_.emplace_back(initial);
    locals_.emplace_back(std::string(name), &local);
    return local;
}

std::vector<std::int32_t>& MethodRun::ids(std::string_view name) {
    auto& local = idLists_.emplace_back();
    locals_.emplace_back(std::string(name), &local);
    return local;
}

// The first match wins; an unknown name throws host::Error with kInvalidArgument.
const host::Ptr<host::CharArray>& MethodRun::array(std::string_view name) const {
    for (const auto& [n, chars] : arrays_)
        if (n == name) return chars;
    throw host::Error(host::kInvalidArgument, "MethodRun", "no array local " + std::string(name));
}

// A fresh collection is built at every call, in the current order of locals_.
void MethodRun::setLocals() {
    auto collection = require(ctx_.classes.NewKeyedCollection(), "NewKeyedCollection");
    for (const auto& [name, ref] : locals_) collection->Add(name, ref);
    builtins_->SetLocals(collection);
}

void MethodRun::setLocals(std::initializer_list<std::string_view> names) {
    auto collection = require(ctx_.classes.NewKeyedCollection(), "NewKeyedCollection");
    for (const auto& [name, ref] : locals_)
        for (auto wanted : names)
            if (name == wanted) collection->Add(name, ref);
    builtins_->SetLocals(collection);
}

// Unnamed locals rank order.size() and sort last in their old order. In the loop test, status,
// disp_string1, disp_string2, choice, var_id, use_abort_method, slen1, slen2 rank 0,4,5,1,2,3,6,7
// and become status, choice, var_id, use_abort_method, disp_string1, disp_string2, slen1, slen2.
void MethodRun::arrangeLocals(std::initializer_list<std::string_view> order) {
    auto rank = [&](const std::string& name) {
        std::size_t i = 0;
        for (auto wanted : order) {
            if (name == wanted) return i;
            ++i;
        }
        return i;
    };
    std::stable_sort(locals_.begin(), locals_.end(),
                     [&](const auto& a, const auto& b) { return rank(a.first) < rank(b.first); });
}

std::string MethodRun::display(std::string_view arrayName, std::string_view text) {
    const auto& chars = array(arrayName);
    chars->SetText(builtins_->DictionaryText(std::string(text)));
    return chars->Text();
}

// With inAbort_ set, both the abort methods and the true result are suppressed.
bool MethodRun::aborted() {
    bool requested = false;
    builtins_->AbortRequested(requested);
    // An abort method runs to its end whatever the service reports.
    if (!requested || inAbort_) return false;
    runAbortMethods();
    return true;
}

// The count is read once, so entries added while abort methods run are not run in this pass. Each
// runs with inAbort true, so it never re-enters this loop.
void MethodRun::runAbortMethods() {
    auto methods = require(builtins_->AbortMethods(), "Builtins.AbortMethods");
    const std::int32_t count = methods->Count();
    for (std::int32_t i = 1; i <= count; ++i) {
        auto ref = methods->Item(i);
        // The look-up's result is not used: a method that is not there simply
        // runs nothing through the dispatcher.
        if (auto item = require(ctx_.model.Items(), "ComponentModel.Items")->Find(ref)) item->AsMethod();
        executeMethod(ctx_, require(ref, "ItemRefList.Item")->Name(), obj_, true);
    }
    // The list may have changed while the abort methods ran; the host sees
    // each remaining one looked up once more.
    auto after = require(builtins_->AbortMethods(), "Builtins.AbortMethods");
    const std::int32_t remaining = after->Count();
    for (std::int32_t i = 1; i <= remaining; ++i) ctx_.kernel.FindMethod(after->Item(i));
}

} // namespace dd
