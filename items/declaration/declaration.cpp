/*
 * Declares every item of each kind to the host by walking that kind's table in order. For each
 * entry it creates a fresh attribute object from the class library and hands it to declareItem
 * along with the entry's name and kind. Variables go through declareVariable, with no object
 * created here, and relations pick their object per entry. Commands and relations are also added
 * to a list the caller supplies.
 */
#include "items/declaration/declaration.h"

#include "common/item_kind.h"
#include "common/shared_steps.h"
#include "items/commands/commands.h"
#include "items/menus/arrays.h"
#include "items/menus/collections.h"
#include "items/menus/menus.h"
#include "items/methods/methods.h"
#include "items/relations/relations.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

// newObject is called once per entry, so no two items share an attribute object. alsoListedIn
// stays null for kinds that are not also listed elsewhere.
template <class Def, class NewObject>
void declareAll(const ItemTable<Def>& table, host::ClassLibrary& classes,
                host::ComponentModel& model, ItemKind kind, NewObject newObject,
                host::ItemRefList* alsoListedIn = nullptr) {
    for (const Def* def : table.entries())
        declareItem(classes, model, newObject(), def->name, kind, alsoListedIn);
}

} // namespace

void declareVariables(host::ClassLibrary& classes, host::ComponentModel& model) {
    for (const VariableDef* def : variableTable().entries())
        declareVariable(classes, model, def->name);
}

void declareCommands(host::ClassLibrary& classes, host::ComponentModel& model,
                     host::ItemRefList& commandList) {
    // The lambda captures classes by reference and runs only inside declareAll, while that
    // reference is live.
    declareAll(commandTable(), classes, model, kCommand,
               [&] { return classes.NewCommandAttrs(); }, &commandList);
}

void declareMenus(host::ClassLibrary& classes, host::ComponentModel& model) {
    declareAll(menuTable(), classes, model, kMenu, [&] { return classes.NewMenuAttrs(); });
}

void declareMethods(host::ClassLibrary& classes, host::ComponentModel& model) {
    declareAll(methodTable(), classes, model, kMethod, [&] { return classes.NewMethodAttrs(); });
}

void declareArrays(host::ClassLibrary& classes, host::ComponentModel& model) {
    declareAll(arrayTable(), classes, model, kValueArray,
               [&] { return classes.NewArrayAttrs(); });
}

void declareCollections(host::ClassLibrary& classes, host::ComponentModel& model) {
    declareAll(collectionTable(), classes, model, kCollection,
               [&] { return classes.NewCollectionAttrs(); });
}

void declareRelations(host::ClassLibrary& classes, host::ComponentModel& model,
                      host::ItemRefList& relationList) {
    for (const RelationDef* def : relationTable().entries()) {
        host::Ptr<host::Attrs> object;
        // Any relation kind other than kUnitRelation gets a refresh relation object. The entry's
        // own kind, not a fixed one, is what gets declared.
        if (def->kind == kUnitRelation) object = classes.NewUnitRelation();
        else object = classes.NewRefreshRelation();
        declareItem(classes, model, object, def->name, def->kind, &relationList);
    }
}

} // namespace dd
