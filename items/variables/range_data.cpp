// Range data of the primary value.
#include "items/variables/code_table_entries.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

// Shared label of the three unit variables meas_value_units, meas_value_units_sv and
// meas_sensor_units, which also share kPvUnitHelp, so editing it renames all three. Like the other
// labels, it is a default text followed by pairs of a language tag and its text, separated by '|'.
constexpr std::string_view kPvUnit = "PV unit|fr|Unité VP|de|PV Einheit|kt|.b.PV.e. tanni";
// Adjacent string literals are joined at compile time into a single string. The language markers
// therefore sit at the start of literals, and each language's text runs on across literals until
// the next marker. The same joining builds every multi-line help text in this file, so a marker
// dropped or mistyped would merge two languages into one segment.
constexpr std::string_view kPvUnitHelp =
    "Field Device Variable Unit- Engineering unit to be displayed with the Digital Value "
    "representation, Minimum Span, Upper Range Value, Lower Range Value, Lower Sensor Limit, and "
    "Upper Sensor Limit."
    "|fr|Unité de la variable de l'appareil- Unité physique affichée avec la valeur numérique, "
    "l'étendue de mesure minimale, la valeur haute d'échelle, la valeur basse d'échelle, la limite "
    "basse du capteur et la limite haute du capteur."
    "|de|Einheit der Gerätevariablen- physikalische Einheit, die mit dem digitalen Wert, der "
    "minimalen Meßspanne, dem Meßende, dem Meßanfang, der unteren und der oberen Sensorgrenze "
    "angezeigt wird."
    "|kt|fi-rudo debaisu hennsuu tanni - dezitaruti, saisyou supann, .b.URV.e., .b.LRV.e., "
    ".b.LSL.e., .b.USL.e.to tomoni hyouzisareru kougyou tanni desu.";

// The primary value's units in each operating mode (mg/l also as ppm and ppb).
constexpr EnumDef kPvUnits[] = {
    {240, "mg/l"}, {242, "%SAT"}, {241, "hPa"}, {206, "ppm"}, {213, "ppb"},
};

// Units the secondary value may carry, whatever it is assigned.
constexpr EnumDef kSvUnits[] = {
    {32, "°C"},  {33, "°F"},  {39, "mA"},  {57, "%"},  {240, "mg/l"},
    {241, "hPa"}, {242, "%SAT"}, {243, "nA"}, {251, ""},
};

// One entry, described as the engineering unit table describes the same code.
constexpr EnumDef kSensorUnits[] = {{250, ""}};

// Codes 0 and 1 are the two transfer functions with their own texts. 253 takes its text from
// generic_codes::kSpecial, and highest = 253 on meas_transfer_function equals this largest code.
constexpr EnumDef kTransferFunctions[] = {
    {0, "Linear|fr|Linéaire|de|Linear|kt|sennkei"},
    {1, "Sq root|fr|Rac carrée|de|Radiziert|kt|heihoukonn"},
    {253, generic_codes::kSpecial},
};

// Codes 0 and 1 carry their own texts, while 251 and 253 take theirs from generic_codes, shared
// with the other tables that use those codes. The largest code, 253, is the highest allowed on
// meas_alarm_select.
constexpr EnumDef kAlarmSelections[] = {
    {0, "Hi|fr|Haut|de|Hoch"},
    {1, "Lo|fr|Bas|de|Tief"},
    {251, generic_codes::kNone},
    {253, generic_codes::kSpecial},
};

// In each enumerated entry, highest equals the largest code of its list: 242 in kPvUnits, 251 in
// kSvUnits, 250 in kSensorUnits, and 253 in both kAlarmSelections and kTransferFunctions. A code
// added above these would lie beyond highest. Nine entries are read-only. The two unit selections,
// the upper and lower range values and the damping value set no handling and keep VariableDef's
// default. No entry names a method to run after an edit, read or write. meas_sensor_units gives
// its single code no text and takes descriptions from units_code. The 3-byte serial number holds
// at most 16777215.
constexpr VariableDef kRangeData[] = {
    {.name = "meas_value_units",
     .label = kPvUnit,
     .help = kPvUnitHelp,
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 242,
     .entries = kPvUnits},
    {.name = "meas_value_units_sv",
     .label = kPvUnit,
     .help = kPvUnitHelp,
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 251,
     .entries = kSvUnits},
    {.name = "meas_analog_value",
     .label = "AO1|fr|SA1|de|AA1|kt|.b.AO1.e.",
     .help = "Analog Output Value- Value that tracks the Digital Value representation, under normal "
             "operating modes."
             "|fr|Valeur de la sortie analogique- Valeur qui suit la valeur numérique dans les modes "
             "de fonctionnement normaux."
             "|de|Wert des Analogausgangs- Wert, der bei normaler Betriebsart dem digitalen Wert "
             "folgt."
             "|kt|anarogu syuturyokuti - no-maru opere-thinngu mo-do de dezitaruti ni tuizyuu suru "
             "ti desu.",
     .classBits = bits({4, 9}),
     .constantUnit = "mA|kt|.b.mA.e.",
     .type = TypeCode::Float,
     .displayFormat = ".2f",
     .handling = Handling::ReadOnly},
    {.name = "meas_percent_range",
     .label = "PV % rnge|fr|% éch VP|de|PV % Meßspanne|kt|.b.PV %.e. rennzi",
     .help = "Percent of Range- Variable that tracks the Digital Value representation with respect to "
             "the range defined by the Lower Range Value and Upper Range Value, for normal operating "
             "modes. The units of this variable are always in percent."
             "|fr|Pourcentage d'échelle- Variable qui suit la valeur numérique par rapport à "
             "l'échelle définie par la valeur basse et la valeur haute d'échelle, dans les modes de "
             "fonctionnement normaux. L'unité de cette variable est toujours le pourcentage."
             "|de|Prozent der Meßspanne- Variable, die bei normaler Betriebsart den digitalen Wert "
             "bezogen auf die durch Meßanfang und Meßende festgelegte Meßspanne wiedergibt. Die "
             "Einheit dieser Variablen ist immer Prozent."
             "|kt|rennzi pa-sennto - no-maru opere-thinngu mo-dodeno, .b.LRV.e.to.b.URV.e.de "
             "teigisareru rennzini taisuru dezitarutino wariai desu. tanniha tuneni pa-sennto desu.",
     .classBits = bits({2, 9}),
     .constantUnit = "%|kt|.b.%.e.",
     .type = TypeCode::Float,
     .displayFormat = ".2f",
     .handling = Handling::ReadOnly},
    {.name = "meas_sensor_units",
     .label = kPvUnit,
     .help = kPvUnitHelp,
     .classBits = bits({2}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 250,
     .entries = kSensorUnits,
     .descriptionsFrom = "units_code",
     .handling = Handling::ReadOnly},
    {.name = "meas_upper_sensor_limit",
     .label = "PV USL|fr|MaxG VP|de|PV Ob.Meßb.grenze|kt|.b.PV USL.e.",
     .help = "Upper Sensor Limit Value- Defines the maximum usable value for the Upper Range Value."
             "|fr|Limite haute du capteur- Définit la valeur maximale utilisable pour la valeur haute "
             "d'échelle."
             "|de|Obere Sensorgrenze- legt den höchsten zulässigen Wert für das Meßende fest."
             "|kt|sennsa- zyougennti - .b.URV.e.no saidai siyoukanouti desu.",
     .classBits = bits({0}),
     .type = TypeCode::Float,
     .displayFormat = ".2f",
     .editFormat = ".2f",
     .handling = Handling::ReadOnly},
    {.name = "meas_lower_sensor_limit",
     .label = "PV LSL|fr|MinG VP|de|PV Unt.Meßb.grenze|kt|.b.PV LSL.e.",
     .help = "Lower Sensor Limit Value- Defines the minimum usable value for the Lower Range Value."
             "|fr|Limite basse du capteur- Définit la valeur minimale utilisable pour la valeur basse "
             "d'échelle."
             "|de|Untere Sensorgrenze- legt den niedrigsten zulässigen Wert für den Meßanfang fest."
             "|kt|sennsa- kagennti - .b.LRV.e.no saisyou siyoukanouti desu.",
     .classBits = bits({0}),
     .type = TypeCode::Float,
     .displayFormat = ".2f",
     .editFormat = ".2f",
     .handling = Handling::ReadOnly},
    {.name = "meas_minimum_span",
     .label = "PV Min span|fr|EMR mini VP|de|PV Min.Meßspanne|kt|.b.PV.e. saisyou supann",
     .help = "Minimum Span Value- Defines the smallest allowable difference between the Upper Range "
             "Value and the Lower Range Value."
             "|fr|Étendue minimale- Définit le plus petit écart admissible entre la valeur haute et "
             "la valeur basse d'échelle."
             "|de|Minimale Meßspanne- legt die kleinste zulässige Differenz zwischen Meßende und "
             "Meßanfang fest."
             "|kt|saisyou supann - .b.URV.e.to.b.LRV.e.no saisyou kyoyousa desu.",
     .classBits = bits({2}),
     .type = TypeCode::Float,
     .displayFormat = ".2f",
     .editFormat = ".2f",
     .handling = Handling::ReadOnly},
    {.name = "meas_sensor_serial_number",
     .label = "PV Snsr s/n|fr|N° série capt VP|de|PV Sensor Seriennr.|kt|.b.PV.e. sennsa- .b.S/N.e.",
     .help = "Sensor Serial Number- Uniquely identifies the sensor from which the Digital Value "
             "representation or Field Device variable is primarily derived."
             "|fr|Numéro de série du capteur- Identifie de façon unique le capteur dont dérive "
             "principalement la valeur numérique ou la variable de l'appareil."
             "|de|Sensor-Seriennummer- kennzeichnet eindeutig den Sensor, von dem der digitale Wert "
             "oder die Gerätevariable in erster Linie abgeleitet wird.",
     .classBits = bits({8}),
     .type = TypeCode::Unsigned,
     .size = 3,
     .displayFormat = "7d",
     .editFormat = "7d",
     .handling = Handling::ReadOnly},
    {.name = "meas_alarm_select",
     .label = "AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu",
     .help = "Analog Output Alarm Type- Defines how the Analog Output will respond when the Field "
             "Device detects that the Analog Output may not be tracking the associated Field Device "
             "Variable. NOTE- The Digital Value representation may not be determinate."
             "|fr|Type d'alarme de la sortie analogique- Définit la réaction de la sortie analogique "
             "lorsque l'appareil détecte qu'elle ne suit peut-être plus la variable associée. "
             "REMARQUE- La valeur numérique peut être indéterminée."
             "|de|Alarmtyp des Analogausgangs- legt fest, wie der Analogausgang reagiert, wenn das "
             "Gerät erkennt, daß er der zugehörigen Gerätevariablen möglicherweise nicht folgt. "
             "HINWEIS- Der digitale Wert ist dann unter Umständen unbestimmt."
             "|kt|.b.AO .e.ara-mutaipu - .b.AO.e.ga kannrenn hennsuuni tuizyuusiteinai "
             "kanouseigaarutokino .b.AO.e.no dousa desu. tyuui - dezitarutiha huteino baaigaarimasu.",
     .classBits = bits({4}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 253,
     .entries = kAlarmSelections,
     .handling = Handling::ReadOnly},
    {.name = "meas_transfer_function",
     .label = "Xfer fnctn|fr|Fonct tr|de|Übertr.funkt.|kt|dennsou taipu",
     .help = "Transfer Function- Defines the transformation function that will be applied from the "
             "Field Device Variable to the Analog Output, and Percent Range. The Transfer Function does "
             "not affect the Digital Value representation."
             "|fr|Fonction de transfert- Définit la fonction de transformation appliquée de la "
             "variable de l'appareil à la sortie analogique et au pourcentage d'échelle. La fonction "
             "de transfert n'affecte pas la valeur numérique."
             "|de|Übertragungsfunktion- legt die Funktion fest, mit der die Gerätevariable auf den "
             "Analogausgang und den Prozentwert der Meßspanne abgebildet wird. Den digitalen Wert "
             "beeinflußt sie nicht."
             "|kt|dennsou kannsuu - hennsuukara .b.AO.e.oyobi rennzi pa-sennto heno hennkann kannsuu "
             "desu. dezitarutiniha eikyousimasenn.",
     .classBits = bits({4}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 253,
     .entries = kTransferFunctions,
     .handling = Handling::ReadOnly},
    {.name = "meas_upper_range_value",
     .label = "PV URV|fr|VHE VP|de|PV Meßende|kt|.b.PV URL.e.",
     .help = "Upper Range Value- Defines the operational endpoint from which the Analog Value, and the "
             "100% point of the Percent Range are derived. In addition, the Upper Range Value defines "
             "an operational endpoint which the alarms associated with the Analog Value, and the "
             "alarms associated with the Digital Value representation are derived."
             "|fr|Valeur haute d'échelle- Définit le point extrême de fonctionnement dont dérivent la "
             "valeur analogique et le point 100 % du pourcentage d'échelle. Elle définit en outre le "
             "point extrême dont dérivent les alarmes de la valeur analogique et celles de la valeur "
             "numérique."
             "|de|Meßende- legt den Endpunkt fest, von dem der Analogwert und der 100%-Punkt der "
             "Meßspanne abgeleitet werden. Außerdem leiten sich von ihm die Alarme des Analogwerts "
             "und des digitalen Werts ab."
             "|kt|.b.URV.e. - anaroguti oyobi rennzi pa-sennto .b.100%.e.no kizyunntonaru tanntenn "
             "desu. anaroguti to dezitaruti no ara-mu no kizyunn nimo narimasu.",
     .classBits = bits({2}),
     .type = TypeCode::Float,
     .displayFormat = ".2f",
     .editFormat = ".2f"},
    {.name = "meas_lower_range_value",
     .label = "PV LRV|fr|VBE VP|de|PV Meßanfang|kt|.b.PV LRL.e.",
     .help = "Lower Range Value- Defines the operational endpoint from which the Analog Value, and the "
             "0% point of the Percent Range are derived. In addition, the Lower Range Value defines an "
             "operational endpoint which the alarms associated with the Analog Value, and the alarms "
             "associated with the Digital Value representation are derived."
             "|fr|Valeur basse d'échelle- Définit le point extrême de fonctionnement dont dérivent la "
             "valeur analogique et le point 0 % du pourcentage d'échelle. Elle définit en outre le "
             "point extrême dont dérivent les alarmes de la valeur analogique et celles de la valeur "
             "numérique."
             "|de|Meßanfang- legt den Endpunkt fest, von dem der Analogwert und der 0%-Punkt der "
             "Meßspanne abgeleitet werden. Außerdem leiten sich von ihm die Alarme des Analogwerts "
             "und des digitalen Werts ab."
             "|kt|.b.LRV.e. - anaroguti oyobi rennzi pa-sennto .b.0%.e.no kizyunntonaru tanntenn "
             "desu. anaroguti to dezitaruti no ara-mu no kizyunn nimo narimasu.",
     .classBits = bits({2}),
     .type = TypeCode::Float,
     .displayFormat = ".2f",
     .editFormat = ".2f"},
    {.name = "meas_damping_value",
     .label = "PV Damp|fr|Amort VP|de|PV Dämpfung|kt|.b.PV.e. dannpinngu",
     .help = "Damping Value- Damping time constant applied to both the Digital Value representation "
             "and Analog Value of the respective Analog Output. The units of this variable are always "
             "in seconds."
             "|fr|Amortissement- Constante de temps d'amortissement appliquée à la valeur numérique "
             "et à la valeur analogique de la sortie analogique correspondante. L'unité de cette "
             "variable est toujours la seconde."
             "|de|Dämpfung- Dämpfungszeitkonstante, die auf den digitalen Wert und den Analogwert des "
             "zugehörigen Analogausgangs wirkt. Die Einheit dieser Variablen ist immer Sekunden."
             "|kt|dannpinngu ti - dezitaruti to taiousuru anarogusyuturyoku no anaroguti no ryouhouni "
             "tekiyousareru dannpinngu zikann teisuu desu. tanniha tuneni byou desu.",
     .classBits = bits({2}),
     .constantUnit = "s|kt|.b.s.e.",
     .type = TypeCode::Float,
     .displayFormat = ".2f",
     .editFormat = ".2f"},
};

} // namespace

// Returns a view of the constant table with static storage, so the span stays valid for the whole
// program and nothing is copied. The entries keep the order written in kRangeData, from the
// primary and secondary units through the analog output, sensor limits and range values to the
// damping.
std::span<const VariableDef> rangeDataVariables() { return kRangeData; }

} // namespace dd
