/*
 * Formats positioned trace lines and walks array-member references: a value array found by name,
 * an element by index, then a member of that element by name. Each failed step writes a message to
 * the component model's trace sink. resolveArrayMember hands back the member's reference, checked
 * against a MemberTarget, while resolveArrayMemberName hands back the member's name or
 * kNothingName.
 */
#include "common/reference_checks.h"

#include <cstdio>

#include "common/item_kind.h"
#include "common/references.h"
#include "host/array.h"
#include "host/kernel.h"

namespace dd {

std::string traceMessage(const SourcePosition& at, std::string_view text) {
    char position[32];
    std::snprintf(position, sizeof position, ":%4d,%3d: ", static_cast<int>(at.line),
                  static_cast<int>(at.column));
    std::string message(at.source);
    message += position;
    message += text;
    return message;
}

void trace(const Context& ctx, const SourcePosition& at, std::string_view text) {
    ctx.model.Trace()->Write(traceMessage(at, text));
}

namespace {

bool accepts(MemberTarget target, std::int32_t kind) {
    if (target == MemberTarget::Variable) return kind == kVariable;
    // MenuEntry accepts variables, menus, edit displays and methods; every other kind, collections
    // and value arrays included, fails.
    return kind == kVariable || kind == kMenu || kind == kEditDisplay || kind == kMethod;
}

} // namespace

host::Ptr<host::ItemRef> resolveArrayMember(const Context& ctx, std::string_view array,
                                            std::int32_t index, std::string_view member,
                                            MemberTarget target, const SourcePosition& at) {
    auto found = ctx.kernel.FindArray(makeRef(ctx.classes, array, kValueArray));
    // Unlike the name variant, a missing array is not traced: require ends the call with the
    // object-not-set error naming Kernel.FindArray.
    auto arrayView = require(found, "Kernel.FindArray")->AsItem()->AsArray();
    auto element = ctx.kernel.ElementOf(arrayView, index);
    host::Ptr<host::ItemAttrs> memberView;
    if (!element) {
        trace(ctx, at, message::kNothing);
    } else {
        memberView = ctx.kernel.MemberOf(element->AsCollection(), std::string(member));
    }
    if (!memberView) {
        trace(ctx, at, message::kNothing);
        return nullptr;
    }
    auto ref = memberView->Ref();
    if (!accepts(target, ref->Kind())) {
        trace(ctx, at, target == MemberTarget::Variable ? message::kNotVariable
                                                        : message::kNotMenuTarget);
        return nullptr;
    }
    return ref;
}

std::string resolveArrayMemberName(const Context& ctx, std::string_view array,
                                   std::int32_t index, std::string_view member,
                                   const SourcePosition& collectionAt,
                                   const SourcePosition& memberAt) {
    auto arrayAttrs = ctx.kernel.FindArray(makeRef(ctx.classes, array, kValueArray));
    if (!arrayAttrs) return std::string(kNothingName);
    auto element = ctx.kernel.ElementOf(arrayAttrs, index);
    if (!element) return std::string(kNothingName);
    // Only a collection element is searched for the member; any other kind is traced at
    // collectionAt.
    if (element->Ref()->Kind() != kCollection) {
        trace(ctx, collectionAt, message::kNotCollection);
        return std::string(kNothingName);
    }
    auto memberView = ctx.kernel.MemberOf(element->AsCollection(), std::string(member));
    if (!memberView) {
        trace(ctx, memberAt, message::kNothing);
        return std::string(kNothingName);
    }
    auto ref = memberView->Ref();
    // Only variables qualify here, whatever a MemberTarget would allow for the reference variant.
    if (ref->Kind() != kVariable) {
        trace(ctx, memberAt, message::kNotVariableInMethod);
        return std::string(kNothingName);
    }
    return ref->Name();
}

} // namespace dd
