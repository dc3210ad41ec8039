#include <string>

#include "common/item_kind.h"
#include "common/references.h"
#include "items/menus/collections.h"

namespace dd {

// Every call replaces the member list with a new one of the same contents;
// each member is added to the list the collection hands back.
host::Ptr<host::CollectionAttrs> evaluateCollection(const CollectionDef& def, const Context& ctx,
                                                    host::Ptr<host::CollectionAttrs> obj) {
    auto& collection = *require(obj, "CollectionAttrs");
    if (def.label) collection.Label(std::string(*def.label));
    collection.Members(ctx.classes.NewCollectionMemberList());
    for (const MemberDef& m : def.members) {
        auto member = ctx.classes.NewCollectionMember();
        member->Name(std::string(m.name));
        member->Ref(makeRef(ctx.classes, m.variable, kVariable));
        member->Description(std::string(m.description));
        member->Help(std::string(m.help));
        require(collection.Members(), "CollectionAttrs.Members")->Add(member);
    }
    return obj;
}

} // namespace dd
