/*
 * Gathers every variable segment into one table, built on the first call and kept for the
 * program's life, with the segments in the order the header declares them.
 */
#include "items/variables/variables.h"

namespace dd {

const ItemTable<VariableDef>& variableTable() {
    static const ItemTable<VariableDef> table{
        accessAndModeVariables(),    codeTableVariables(),   hartIdentityVariables(),
        measurementVariables(),      controllerInputVariables(), outputVariables(),
        relayVariables(),            processCheckVariables(), alarmVariables(),
        holdVariables(),             deviceInfoVariables(),  indicesAndUnitsVariables(),
        rangeDataVariables(),        hostSettingsVariables(),
    };
    return table;
}

} // namespace dd
