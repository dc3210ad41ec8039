// Collections: the roles of the dynamic variables' variables, and the data
// the host keeps for its own device entry.
#include "items/menus/collections.h"

namespace dd {

namespace {

// Shared by the primary and the secondary variable.
constexpr std::string_view kDigitalUnitsDescription = "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni";
// The help is built from adjacent string literals, which the compiler joins with nothing in
// between. So every space inside a sentence sits at the end of a piece, and each tagged variant
// begins right after the previous period: "...Upper Sensor Limit." followed by "|fr|Unité..."
// becomes "...Limit.|fr|Unité...". This constant and the short text above it are referenced by the
// DIGITAL_UNITS entries of both meas_var and meas_var_sv, so one edit here changes both.
constexpr std::string_view kDigitalUnitsHelp =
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
// Used only by the two DIGITAL_VALUE entries. Those entries pass the empty string in the third
// position, so they carry this long text but no short text of their own. Like the units help, it
// holds a default text followed by fr, de and kt variants in that order, each introduced by its
// bar-enclosed tag.
constexpr std::string_view kDigitalValueHelp =
    "Field Device Variable Value- Digital value that changes magnitude with respect to time with no "
    "user intervention."
    "|fr|Valeur de la variable de l'appareil- Valeur numérique dont l'amplitude varie dans le temps "
    "sans intervention de l'utilisateur."
    "|de|Wert der Gerätevariablen- digitaler Wert, dessen Größe sich ohne Eingriff des Benutzers "
    "zeitlich ändert."
    "|kt|fi-rudo debaisu hennsuuti - yu-za-no sousanasini zikanntotomoni ookisaga hennkasuru "
    "dezitaruti desu.";

// Fifteen members, each given positionally: the member name, an item name, a short text and a long
// text. The member names cover every name the pv(...) items of the universal command table use, so
// a renamed member no longer matches those items. DIGITAL_UNITS and RANGE_UNITS both point at
// meas_value_units, which makes the digital unit and the range unit one item under two member
// names. The SENSOR_SERIAL_NUMBER long text ends after its de variant, with no kt section.
constexpr MemberDef kMeasVar[] = {
    {"DIGITAL_UNITS", "meas_value_units", kDigitalUnitsDescription, kDigitalUnitsHelp},
    {"DIGITAL_VALUE", "manu_meas_value_main", "", kDigitalValueHelp},
    {"ANALOG_VALUE", "meas_analog_value", "AO|fr|AO|de|Analogausgang|kt|.b.AO.e.",
     "Analog Output- Measurable physical output which changes with respect to time, without user "
     "intervention."
     "|fr|Sortie analogique- Sortie physique mesurable qui varie dans le temps sans intervention de "
     "l'utilisateur."
     "|de|Analogausgang- meßbarer physikalischer Ausgang, der sich ohne Eingriff des Benutzers "
     "zeitlich ändert."
     "|kt|anarogusyuturyoku - yu-za-no sousanasini zikanntotomoni hennkasuru sokuteikanouna "
     "buturiteki syuturyoku desu."},
    {"PERCENT_RANGE", "meas_percent_range", "% rnge|fr|% éch|de|% Meßspanne|kt|% rennzi",
     "Percent of Range- Variable that tracks the Digital Value representation with respect to the "
     "range defined by the Lower Range Value and Upper Range Value, for normal operating modes. The "
     "units of this variable are always in percent."
     "|fr|Pourcentage d'échelle- Variable qui suit la valeur numérique par rapport à l'échelle "
     "définie par la valeur basse et la valeur haute d'échelle, dans les modes de fonctionnement "
     "normaux. L'unité de cette variable est toujours le pourcentage."
     "|de|Prozent der Meßspanne- Variable, die bei normaler Betriebsart den digitalen Wert bezogen "
     "auf die durch Meßanfang und Meßende festgelegte Meßspanne wiedergibt. Die Einheit dieser "
     "Variablen ist immer Prozent."
     "|kt|rennzi pa-sennto - no-maru opere-thinngu mo-dodeno, .b.LRV.e.to.b.URV.e.de "
     "teigisareru rennzini taisuru dezitarutino wariai desu. tanniha tuneni pa-sennto desu."},
    {"SENSOR_UNITS", "meas_sensor_units", "Snsr unit|fr|Unité capt|de|Sensoreinheit|kt|sennsa-rimiltuto",
     "Sensor Limit Units and Minimum Span Units- Engineering unit to be displayed with the Upper "
     "Sensor Limit, Lower Sensor Limit, and Minimum Span."
     "|fr|Unité des limites capteur et de l'étendue minimale- Unité physique affichée avec la limite "
     "haute du capteur, la limite basse du capteur et l'étendue de mesure minimale."
     "|de|Einheit der Sensorgrenzen und der minimalen Meßspanne- physikalische Einheit, die mit "
     "oberer Sensorgrenze, unterer Sensorgrenze und minimaler Meßspanne angezeigt wird."
     "|kt|sennsa-rimiltuto tanni oyobi saisyou supann tanni - .b.USL.e., .b.LSL.e., saisyou "
     "supannto tomoni hyouzisareru kougyou tanni desu."},
    {"UPPER_SENSOR_LIMIT", "meas_upper_sensor_limit", "USL|fr|MaxG|de|Ob.Meßb.grenze|kt|.b.USL.e.",
     "Upper Sensor Limit Value- Defines the maximum usable value for the Upper Range Value."
     "|fr|Limite haute du capteur- Définit la valeur maximale utilisable pour la valeur haute "
     "d'échelle."
     "|de|Obere Sensorgrenze- legt den höchsten zulässigen Wert für das Meßende fest."
     "|kt|sennsa- zyougennti - .b.URV.e.no saidai siyoukanouti desu."},
    {"LOWER_SENSOR_LIMIT", "meas_lower_sensor_limit", "LSL|fr|MinG|de|Unt.Meßb.grenze|kt|.b.LSL.e.",
     "Lower Sensor Limit Value- Defines the minimum usable value for the Lower Range Value."
     "|fr|Limite basse du capteur- Définit la valeur minimale utilisable pour la valeur basse "
     "d'échelle."
     "|de|Untere Sensorgrenze- legt den niedrigsten zulässigen Wert für den Meßanfang fest."
     "|kt|sennsa- kagennti - .b.LRV.e.no saisyou siyoukanouti desu."},
    {"MINIMUM_SPAN", "meas_minimum_span", "Min span|fr|EMR mini|de|Min.Meßspanne|kt|saisyou supann",
     "Minimum Span Value- Defines the smallest allowable difference between the Upper Range Value "
     "and the Lower Range Value."
     "|fr|Étendue minimale- Définit le plus petit écart admissible entre la valeur haute et la "
     "valeur basse d'échelle."
     "|de|Minimale Meßspanne- legt die kleinste zulässige Differenz zwischen Meßende und Meßanfang "
     "fest."
     "|kt|saisyou supann - .b.URV.e.to.b.LRV.e.no saisyou kyoyousa desu."},
    {"SENSOR_SERIAL_NUMBER", "meas_sensor_serial_number",
     "Snsr s/n|fr|N° série capt|de|Sensor Seriennr.|kt|sennsa- .b.S/N.e.",
     "Sensor Serial Number- Uniquely identifies the sensor from which the Digital Value "
     "representation or Field Device variable is primarily derived."
     "|fr|Numéro de série du capteur- Identifie de façon unique le capteur dont dérive "
     "principalement la valeur numérique ou la variable de l'appareil."
     "|de|Sensor-Seriennummer- kennzeichnet eindeutig den Sensor, von dem der digitale Wert oder "
     "die Gerätevariable in erster Linie abgeleitet wird."},
    {"ALARM_CODE", "meas_alarm_select", "AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu",
     "Analog Output Alarm Type- Defines how the Analog Output will respond when the Field Device "
     "detects that the Analog Output may not be tracking the associated Field Device Variable. "
     "NOTE- The Digital Value representation may not be determinate."
     "|fr|Type d'alarme de la sortie analogique- Définit la réaction de la sortie analogique "
     "lorsque l'appareil détecte qu'elle ne suit peut-être plus la variable associée. REMARQUE- La "
     "valeur numérique peut être indéterminée."
     "|de|Alarmtyp des Analogausgangs- legt fest, wie der Analogausgang reagiert, wenn das Gerät "
     "erkennt, daß er der zugehörigen Gerätevariablen möglicherweise nicht folgt. HINWEIS- Der "
     "digitale Wert ist dann unter Umständen unbestimmt."
     "|kt|.b.AO .e.ara-mutaipu - .b.AO.e.ga kannrenn hennsuuni tuizyuusiteinai "
     "kanouseigaarutokino .b.AO.e.no dousa desu. tyuui - dezitarutiha huteino baaigaarimasu."},
    {"TRANSFER_FUNCTION", "meas_transfer_function",
     "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu",
     "Transfer Function- Defines the transformation function that will be applied from the Field "
     "Device Variable to the Analog Output, and Percent Range. The Transfer Function does not affect "
     "the Digital Value representation."
     "|fr|Fonction de transfert- Définit la fonction de transformation appliquée de la variable de "
     "l'appareil à la sortie analogique et au pourcentage d'échelle. La fonction de transfert "
     "n'affecte pas la valeur numérique."
     "|de|Übertragungsfunktion- legt die Funktion fest, mit der die Gerätevariable auf den "
     "Analogausgang und den Prozentwert der Meßspanne abgebildet wird. Den digitalen Wert "
     "beeinflußt sie nicht."
     "|kt|dennsou kannsuu - hennsuukara .b.AO.e.oyobi rennzi pa-sennto heno hennkann kannsuu "
     "desu. dezitarutiniha eikyousimasenn."},
    {"RANGE_UNITS", "meas_value_units", "Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni",
     "Range Unit- Engineering unit to be displayed with the Upper Range Value and Lower Range Value."
     "|fr|Unité d'échelle- Unité physique affichée avec la valeur haute et la valeur basse "
     "d'échelle."
     "|de|Einheit der Meßspanne- physikalische Einheit, die mit Meßende und Meßanfang angezeigt "
     "wird."
     "|kt|rennzi tanni - .b.URV.e.to.b.LRV.e.to tomoni hyouzisareru kougyou tanni desu."},
    {"UPPER_RANGE_VALUE", "meas_upper_range_value", "URV|fr|VHE|de|Meßende|kt|.b.URV.e.",
     "Upper Range Value- Defines the operational endpoint from which the Analog Value, and the 100% "
     "point of the Percent Range are derived. In addition, the Upper Range Value defines an "
     "operational endpoint which the alarms associated with the Analog Value, and the alarms "
     "associated with the Digital Value representation are derived."
     "|fr|Valeur haute d'échelle- Définit le point extrême de fonctionnement dont dérivent la "
     "valeur analogique et le point 100 % du pourcentage d'échelle. Elle définit en outre le point "
     "extrême dont dérivent les alarmes de la valeur analogique et celles de la valeur numérique."
     "|de|Meßende- legt den Endpunkt fest, von dem der Analogwert und der 100%-Punkt der Meßspanne "
     "abgeleitet werden. Außerdem leiten sich von ihm die Alarme des Analogwerts und des digitalen "
     "Werts ab."
     "|kt|.b.URV.e. - anaroguti oyobi rennzi pa-sennto .b.100%.e.no kizyunntonaru tanntenn desu. "
     "anaroguti to dezitaruti no ara-mu no kizyunn nimo narimasu."},
    {"LOWER_RANGE_VALUE", "meas_lower_range_value", "LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e.",
     "Lower Range Value- Defines the operational endpoint from which the Analog Value, and the 0% "
     "point of the Percent Range are derived. In addition, the Lower Range Value defines an "
     "operational endpoint which the alarms associated with the Analog Value, and the alarms "
     "associated with the Digital Value representation are derived."
     "|fr|Valeur basse d'échelle- Définit le point extrême de fonctionnement dont dérivent la "
     "valeur analogique et le point 0 % du pourcentage d'échelle. Elle définit en outre le point "
     "extrême dont dérivent les alarmes de la valeur analogique et celles de la valeur numérique."
     "|de|Meßanfang- legt den Endpunkt fest, von dem der Analogwert und der 0%-Punkt der Meßspanne "
     "abgeleitet werden. Außerdem leiten sich von ihm die Alarme des Analogwerts und des digitalen "
     "Werts ab."
     "|kt|.b.LRV.e. - anaroguti oyobi rennzi pa-sennto .b.0%.e.no kizyunntonaru tanntenn desu. "
     "anaroguti to dezitaruti no ara-mu no kizyunn nimo narimasu."},
    {"DAMPING_VALUE", "meas_damping_value", "Damp|fr|Amort|de|Dämpfung|kt|dannpinngu",
     "Damping Value- Damping time constant applied to both the Digital Value representation and "
     "Analog Value of the respective Analog Output. The units of this variable are always in "
     "seconds."
     "|fr|Amortissement- Constante de temps d'amortissement appliquée à la valeur numérique et à "
     "la valeur analogique de la sortie analogique correspondante. L'unité de cette variable est "
     "toujours la seconde."
     "|de|Dämpfung- Dämpfungszeitkonstante, die auf den digitalen Wert und den Analogwert des "
     "zugehörigen Analogausgangs wirkt. Die Einheit dieser Variablen ist immer Sekunden."
     "|kt|dannpinngu ti - dezitaruti to taiousuru anarogusyuturyoku no anaroguti no ryouhouni "
     "tekiyousareru dannpinngu zikann teisuu desu. tanniha tuneni byou desu."},
};

// Holds only the two members that the sv(...) items in command 3's reply use, each pointing at an
// _sv item instead of the primary one. Both reuse the primary entries' text constants, so the
// secondary unit and value read exactly like the primary ones. Members of meas_var such as
// RANGE_UNITS or DAMPING_VALUE have no counterpart here.
constexpr MemberDef kMeasVarSv[] = {
    {"DIGITAL_UNITS", "meas_value_units_sv", kDigitalUnitsDescription, kDigitalUnitsHelp},
    {"DIGITAL_VALUE", "manu_meas_value_sv", "", kDigitalValueHelp},
};

// Each member gives only a name and an item, so the remaining fields take their default member
// initializers or are value-initialized. The items tag and polling_address are the same names the
// universal commands carry through variable("tag") and variable("polling_address"), in commands 6,
// 11, 13 and 18.
constexpr MemberDef kDtmData[] = {
    {"TAG", "tag"},
    {"ADDRESSNr", "polling_address"},
};

// Three collections. Their order here becomes their declaration order, since collectionTable
// builds its single segment from collections() and ItemTable keeps entries in the order it reads
// them. DTMData is given no label, so that field takes its default, while the other two labels use
// the same tagged-variant format as the texts above. ItemTable::find matches these names exactly,
// case included.
constexpr CollectionDef kCollections[] = {
    {.name = "meas_var", .label = "PV|fr|VP|de|PV|kt|.b.PV.e.", .members = kMeasVar},
    {.name = "meas_var_sv", .label = "SV|fr|SV|de|SV|kt|.b.SV.e.", .members = kMeasVarSv},
    {.name = "DTMData", .members = kDtmData},
};

} // namespace

// Returns a view over the static array, so the span stays valid for the whole program.
// collectionTable stores pointers into it on first use.
std::span<const CollectionDef> collections() { return kCollections; }

} // namespace dd
