// Status, identification and protocol settings every HART device shares.
#include "items/variables/code_table_entries.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

using namespace status;

// Output kinds a status bit affects.
constexpr std::int32_t kDynamicVariable = 0, kAnalogOutput = 2, kAllOutputs = 3;

// Output classes attached to status bits. Each gives an output kind followed by two flags, which
// bitEnumerationPart copies into a new output class as its kind, manual setting and bad setting.
// kDynamicBad is used by device status bits 1 and 2, by the three measuring-range bits 32, 64 and
// 128 of kSpecificStatus0Bits, by the four current-range bits 1 to 8 of kSpecificStatus1Bits and
// by the frozen-signal bit 2 of kSpecificStatus3Bits.
constexpr OutputClassDef kDynamicBad[] = {{kDynamicVariable, false, true}};
// Used by device status bit 4 and by the parameter-range bits 1 and 2 of kSpecificStatus2Bits,
// which concern current outputs 1 and 2.
constexpr OutputClassDef kAnalogBad[] = {{kAnalogOutput, false, true}};
// Used only by device status bit 8, the fixed-mode bit. It is the only output class here whose
// first flag is true.
constexpr OutputClassDef kAnalogFixed[] = {{kAnalogOutput, true, false}};
// The most common choice in the specific status tables. EEPROM, calibration, software, mode, air
// pressure, service, manual mode, download, configuration and hardware-version bits all use it.
constexpr OutputClassDef kAllBad[] = {{kAllOutputs, false, true}};
// Used by the contactor set-value bits 16 to 128 of kSpecificStatus1Bits, by current simulation
// (16) in kSpecificStatus2Bits, and by the alarm-threshold and controller-check bits 4 to 32 of
// kSpecificStatus3Bits. Both flags are false.
constexpr OutputClassDef kAllGood[] = {{kAllOutputs, false, false}};

// The only static entry is 0, matching response_code's highest of 0. Descriptions here and below
// hold a default text followed by segments, each introduced by a tag between bars. enumerationPart
// copies them unchanged into the entry, so the separators reach the host as written.
constexpr EnumDef kResponseCodes[] = {
    {0, "Success|fr|Succès|de|Erfolg|kt|seikou"},
};

// Status classes shared by all five communication error bits. It is held as uint16_t because
// bitEnumerationPart turns bits 0 to 15 of an entry's status classes into the status class set and
// reads nothing above.
constexpr std::uint16_t kCommError = bits({kHardware, kCorrectable});

// Keyed by bit value, not bit position: 2, 8, 16, 32 and 64, with no entry for 1, 4 or 128. The
// largest, 64, is the highest that comm_status declares. No output classes are listed, so each
// entry gets a status class set built from kCommError and an empty output class list.
constexpr BitEnumDef kCommStatusBits[] = {
    {2, "Buffer overflow|fr|Débordement du tampon|de|Pufferüberlauf|kt|baffa-o-ba-huro-", kCommError},
    {8, "Longitudinal parity error|fr|Erreur de parité longitudinale|de|Längsparitätsfehler", kCommError},
    {16, "Framing error|fr|Erreur de trame|de|Rahmenfehler|kt|hure-minngu era-", kCommError},
    {32, "Overrun error|fr|Erreur de dépassement|de|Überlauffehler|kt|o-ba-rann era-", kCommError},
    {64, "Vertical parity error|fr|Erreur de parité verticale|de|Querparitätsfehler", kCommError},
};

// Covers all eight values 1 through 128 of the one-byte device_status, matching its highest of
// 128. The first four entries pass 0 as their status classes, so their status class set has no bit
// set and only their output classes carry their effect. The last four pass status classes and no
// output classes. Bit 64 alone adds kIgnoreInTemporaryMaster to kMiscellaneous.
constexpr BitEnumDef kDeviceStatusBits[] = {
    {1,
     "Process applied to the primary variable is outside the operating limits of the field device"
     "|fr|Le process appliqué à la variable primaire est hors des limites de fonctionnement de l'appareil"
     "|de|Der Prozeß an der Primärvariablen liegt außerhalb der Betriebsgrenzen des Feldgeräts"
     "|kt|puraimari hennsuu no purosesu ga fi-rudodebaisu no dousagennkai gai desu",
     0, kDynamicBad},
    {2,
     "Process applied to the non-primary variable is outside the operating limits of the field device"
     "|fr|Le process appliqué à une variable non primaire est hors des limites de fonctionnement de l'appareil"
     "|de|Der Prozeß an einer Nicht-Primärvariablen liegt außerhalb der Betriebsgrenzen des Feldgeräts"
     "|kt|puraimari igai no hennsuu no purosesu ga fi-rudodebaisu no dousagennkai gai desu",
     0, kDynamicBad},
    {4,
     "Analog output 1 and its digital representation are outside the operating range limits, and not "
     "responding to input"
     "|fr|La sortie analogique 1 et sa valeur numérique sont hors de la plage de fonctionnement et ne "
     "suivent plus l'entrée"
     "|de|Analogausgang 1 und sein Digitalwert liegen außerhalb des Arbeitsbereichs und folgen dem Eingang "
     "nicht"
     "|kt|anarogu syuturyoku .b.1.e. to sono dezitaru ti ga dousahanni gai de, nyuuryoku ni outou "
     "siteimasenn",
     0, kAnalogBad},
    {8,
     "Analog output 1 and its digital representation are in fixed mode, and not responsive to input "
     "changes"
     "|fr|La sortie analogique 1 et sa valeur numérique sont en mode fixe et ne suivent pas les "
     "variations de l'entrée"
     "|de|Analogausgang 1 und sein Digitalwert sind im Festwertbetrieb und folgen Eingangsänderungen "
     "nicht"
     "|kt|anarogu syuturyoku .b.1.e. to sono dezitaru ti ga koteimo-do de, nyuuryoku no hennka ni outou "
     "siteimasenn",
     0, kAnalogFixed},
    {16,
     "Field device has more status available"
     "|fr|L'appareil de terrain dispose d'autres informations d'état"
     "|de|Im Feldgerät sind weitere Statusinformationen verfügbar"
     "|kt|fi-rudodebaisu ni hoka no sute-tasu ga arimasu",
     bits({kMoreStatus})},
    {32,
     "A reset or self test of the field device has occurred, or power has been removed and reapplied"
     "|fr|Une réinitialisation ou un autotest de l'appareil a eu lieu, ou l'alimentation a été coupée "
     "puis rétablie"
     "|de|Im Feldgerät erfolgte ein Reset oder Selbsttest, oder die Versorgung wurde unterbrochen und "
     "wieder angelegt"
     "|kt|fi-rudodebaisu no risetto matawa zikosinndann ga okonawareta ka, denngenn ga saitounyuu "
     "saremasita",
     bits({kMiscellaneous})},
    {64,
     "A modification has been made to the configuration of the field device"
     "|fr|La configuration de l'appareil de terrain a été modifiée"
     "|de|Die Konfiguration des Feldgeräts wurde geändert",
     bits({kMiscellaneous, kIgnoreInTemporaryMaster})},
    {128,
     "Field device has malfunctioned due to a hardware error or failure"
     "|fr|Dysfonctionnement de l'appareil de terrain dû à une erreur ou une panne matérielle"
     "|de|Störung des Feldgeräts durch einen Hardwarefehler oder -ausfall"
     "|kt|ha-douea no era- matawa kosyou ni yori fi-rudodebaisu ga hutyou desu",
     bits({kMoreStatus})},
};

// Every device-specific status bit reports a state, plus its own two classes.
constexpr std::uint16_t specific(std::initializer_list<int> classes) {
    // Example: specific({kData, kCorrectable}) ORs the kState bits with the kData and kCorrectable
    // bits and narrows the result to the 16 bits that bitEnumerationPart reads.
    return static_cast<std::uint16_t>(bits({kState}) | bits(classes));
}

// Feeds xmtr_specific_status_0, labelled status group 1. All eight values 1 to 128 are present,
// matching its highest of 128. The hardware, data, software and mode faults use kAllBad, and the
// measuring-range bits 32 to 128 use kDynamicBad.
constexpr BitEnumDef kSpecificStatus0Bits[] = {
    {1, "EEPROM memory error|de|EEPROM-Speicherfehler", specific({kHardware, kUncorrectable}), kAllBad},
    {2,
     "Instrument not calibrated, calibration data invalid, no user data or user data invalid(EEPROM "
     "error)|de|Gerät nicht kalibriert, Kalibrierdaten ungültig, keine oder ungültige Anwenderdaten "
     "(EEPROM-Fehler)",
     specific({kData, kCorrectable}), kAllBad},
    {4,
     "Transmitter malfunction. Software does not match hardware|de|Gerätestörung. Software paßt nicht "
     "zur Hardware",
     specific({kSoftware, kUncorrectable}), kAllBad},
    {8,
     "During calibration signal outside permitted slope range 75...140 %|de|Bei Kalibrierung Signal "
     "außerhalb des zulässigen Steilheitsbereichs 75...140 %",
     specific({kMode, kCorrectable}), kAllBad},
    {16, "During calibration,sensor unstable|de|Bei Kalibrierung Sensor instabil",
     specific({kMode, kCorrectable}), kAllBad},
    {32, "Measuring range of main parameter exceeded|de|Meßbereich des Hauptparameters überschritten",
     specific({kProcess, kCorrectable}), kDynamicBad},
    {64, "Below temperature measuring range|de|Temperaturmeßbereich unterschritten",
     specific({kProcess, kCorrectable}), kDynamicBad},
    {128, "Temperature measuring range exceeded|de|Temperaturmeßbereich überschritten",
     specific({kProcess, kCorrectable}), kDynamicBad},
};

// Feeds xmtr_specific_status_1. Bits 1 to 8 are current-output range limits on kDynamicBad. Bits
// 16 to 128 are set-value alerts for contactors 1 to 4 on kAllGood. Every entry is process-class
// and correctable.
constexpr BitEnumDef kSpecificStatus1Bits[] = {
    {1, "Below current output range 1|de|Stromausgangsbereich 1 unterschritten",
     specific({kProcess, kCorrectable}), kDynamicBad},
    {2, "Current output range 1 exceeded|de|Stromausgangsbereich 1 überschritten",
     specific({kProcess, kCorrectable}), kDynamicBad},
    {4, "Below current output range 2|de|Stromausgangsbereich 2 unterschritten",
     specific({kProcess, kCorrectable}), kDynamicBad},
    {8, "Current output range 2 exceeded|de|Stromausgangsbereich 2 überschritten",
     specific({kProcess, kCorrectable}), kDynamicBad},
    {16, "Set value exceeded: contr./limit contactor 1|de|Sollwert überschritten: Regler/Grenzkontakt 1",
     specific({kProcess, kCorrectable}), kAllGood},
    {32, "Set value exceeded: contr./limit contactor 2|de|Sollwert überschritten: Regler/Grenzkontakt 2",
     specific({kProcess, kCorrectable}), kAllGood},
    {64, "Set value exceeded: contr./limit contactor 3|de|Sollwert überschritten: Regler/Grenzkontakt 3",
     specific({kProcess, kCorrectable}), kAllGood},
    {128, "Set value exceeded: contr./limit contactor 4|de|Sollwert überschritten: Regler/Grenzkontakt 4",
     specific({kProcess, kCorrectable}), kAllGood},
};

// Feeds xmtr_specific_status_2. Download (128) is the only entry in this table classed as
// self-correcting. Every other entry here is correctable, with data, process or mode as its second
// class.
constexpr BitEnumDef kSpecificStatus2Bits[] = {
    {1, "Current output 1 param. range too small|de|Stromausgang 1 param. Bereich zu klein",
     specific({kData, kCorrectable}), kAnalogBad},
    {2, "Current output 2 param. range too small|de|Stromausgang 2 param. Bereich zu klein",
     specific({kData, kCorrectable}), kAnalogBad},
    {4, "Air pressure range undershot (<500 hPa)|de|Luftdruckbereich unterschritten (<500 hPa)",
     specific({kData, kCorrectable}), kAllBad},
    {8, "Air pressure range exceeded (>1100 hPa)|de|Luftdruckbereich überschritten (>1100 hPa)",
     specific({kData, kCorrectable}), kAllBad},
    {16, "Current simulation active|de|Stromsimulation aktiv", specific({kProcess, kCorrectable}),
     kAllGood},
    {32, "Service function yes|de|Servicefunktion ein", specific({kMode, kCorrectable}), kAllBad},
    {64, "Manual mode active|de|Handbetrieb aktiv", specific({kMode, kCorrectable}), kAllBad},
    {128, "Download yes|de|Download aktiv", specific({kMiscellaneous, kSelfCorrecting}), kAllBad},
};

// Feeds xmtr_specific_status_3. The download error, invalid configuration and invalid hardware
// version bits use kAllBad. The last of these is the only uncorrectable entry in this table.
constexpr BitEnumDef kSpecificStatus3Bits[] = {
    {1, "Download error|de|Downloadfehler", specific({kMiscellaneous, kCorrectable}), kAllBad},
    {2,
     "Measuring signal of main parameter delayed or frozen (AC function/Alternation check)|de|"
     "Meßsignal des Hauptparameters verzögert oder eingefroren (AC-Funktion/Alternation check)",
     specific({kProcess, kCorrectable}), kDynamicBad},
    {4,
     "Lower alarm threshold undershot for longer than alarm delay (AT function/alarm threshold "
     "monitoring)|de|Untere Alarmschwelle länger als Alarmverzögerung unterschritten "
     "(AT-Funktion/Alarmschwellenüberwachung)",
     specific({kProcess, kCorrectable}), kAllGood},
    {8,
     "Upper alarm threshold exceeded for longer than alarm delay (AT function/alarm threshold "
     "monitoring)|de|Obere Alarmschwelle länger als Alarmverzögerung überschritten "
     "(AT-Funktion/Alarmschwellenüberwachung)",
     specific({kProcess, kCorrectable}), kAllGood},
    {16,
     "Actual value undershoots reference value for longer than the set permissible maximum period (CC "
     "function/Controller Check)|de|Istwert länger als die eingestellte zulässige Höchstdauer unter dem "
     "Sollwert (CC-Funktion/Controller Check)",
     specific({kProcess, kCorrectable}), kAllGood},
    {32,
     "Actual value exceeds reference value for longer than the set permissible maximum period (CC "
     "function/Controller Check)|de|Istwert länger als die eingestellte zulässige Höchstdauer über dem "
     "Sollwert (CC-Funktion/Controller Check)",
     specific({kProcess, kCorrectable}), kAllGood},
    {64, "Invalid configuration|de|Ungültige Konfiguration", specific({kData, kCorrectable}), kAllBad},
    {128, "Invalid hardware version|de|Ungültige Hardwareversion", specific({kHardware, kUncorrectable}),
     kAllBad},
};

// manufacturer_id declares highest 90, the value of this one entry. No help is given, so
// enumerationPart sets an empty help.
constexpr EnumDef kManufacturers[] = {
    {90, "Marvik & Tolsen|kt|.b.Marvik & Tolsen.e."},
};

// device_type declares highest 195, the value of this one entry, and like kManufacturers it
// carries no help.
constexpr EnumDef kDeviceTypes[] = {
    {195, "Solvanta MXT5Y7"},
};

// The device reports one physical layer under every code it may send.
constexpr std::string_view kBell202 = "Bell 202 current|fr|Courant Bell 202|de|Bell 202 Strom|kt|.b.Bell 202.e. dennryuu";
// Seven codes share one description. Code 3 has no entry, so the values jump from 2 to 4 while
// physical_signaling_code's highest stays at 7.
constexpr EnumDef kPhysicalSignaling[] = {
    {0, kBell202}, {1, kBell202}, {2, kBell202}, {4, kBell202},
    {5, kBell202}, {6, kBell202}, {7, kBell202},
};

// Descriptions of these come from another variable's enumeration.
constexpr BitEnumDef kDeviceFlagBits[] = {{1, ""}, {2, ""}, {4, ""}};
// burst_mode_select takes the descriptions for 0 and 1 from burst_mode_control_code. Because
// descriptionsFrom is set, these empty strings are never read and each entry's help is cleared.
constexpr EnumDef kBurstModes[] = {{0, ""}, {1, ""}};
// write_protect copies descriptions for these six values from write_protect_code. Its highest,
// 253, equals the largest value listed. A value missing from that source enumeration ends up with
// an empty description.
constexpr EnumDef kWriteProtectModes[] = {{0, ""}, {1, ""}, {250, ""}, {251, ""}, {252, ""}, {253, ""}};

// The third field is help, which enumerationPart copies because burst_command_number has no
// descriptionsFrom. Values run 1 to 3, matching highest 3, and there is no entry for 0.
constexpr EnumDef kBurstCommands[] = {
    {1, "PV|fr|VP|de|PV|kt|.b.PV.e.",
     "Primary Variable|fr|Variable primaire|de|Primärvariable|kt|puraimari hennsuu"},
    {2, "% range/current|fr|% plage/courant|de|% Bereich/Strom|kt|.b.%.e. rennzi/dennryuu",
     "Percent of Range of the Primary Variable and Analog Output 1 Current"
     "|fr|Pourcentage de la plage de la variable primaire et courant de la sortie analogique 1"
     "|de|Prozent des Meßbereichs der Primärvariablen und Strom des Analogausgangs 1"
     "|kt|puraimari hennsuu no rennzi pa-sennto to anarogu syuturyoku .b.1.e. no dennryuu"},
    {3, "Process vars/crnt|fr|Var. process/cour.|de|Prozeßvar./Strom|kt|purosesu hennsuu/dennryuu",
     "All Dynamic Process Variables and Analog Output 1 Current"
     "|fr|Toutes les variables dynamiques du process et courant de la sortie analogique 1"
     "|de|Alle dynamischen Prozeßvariablen und Strom des Analogausgangs 1"
     "|kt|subete no dainamikku purosesu hennsuu to anarogu syuturyoku .b.1.e. no dennryuu"},
};

// The four device-specific status bytes share one help; only the byte number differs.
#define DD_SPECIFIC_STATUS_HELP(N)                                                                   \
    "Field Device Specific Status Byte " #N "- Data that has Field Device status information "      \
    "relating to: failures / warnings / status of process's."                                      \
    "|fr|Octet d'état spécifique de l'appareil de terrain " #N "- Données d'état de l'appareil de "  \
    "terrain concernant: défaillances / avertissements / état des process."                         \
    "|de|Feldgerätespezifisches Statusbyte " #N "- Daten mit Statusinformationen des Feldgeräts "    \
    "zu: Ausfällen / Warnungen / Prozeßzustand."                                                     \
    "|kt|fi-rudodebaisu koyuu sute-tasu baito .b." #N ".e.- kosyou / keikoku / purosesu no zyoutai " \
    "ni kannsuru fi-rudodebaisu no sute-tasu zyouhou desu."

// Every type used here is Enumerated, BitEnumerated, Unsigned, PackedAscii or Date, so typeStep
// reuses the object's existing VariableType for each entry and the host object must arrive with
// one. Entries with order Identification run handlingStep before typeStep; the others take the
// field's default order. final_assembly_number pairs size 3 with max 16777215 (2^24 − 1), and its
// editFormat 8u replaces numericPart's %G. Entries without .handling keep the field's default.
constexpr VariableDef kHartIdentity[] = {
    {.name = "response_code",
     .help = "Command Specific Response Code- Data that is returned in the Field Device response, that "
             "indicates the relative success of the Command sent in the Host request. This information "
             "may relate to the Data of the Host request or to the command itself."
             "|fr|Code de réponse spécifique à la commande- Données renvoyées dans la réponse de "
             "l'appareil de terrain, qui indiquent dans quelle mesure la commande envoyée dans la "
             "requête de l'hôte a abouti. Cette information peut concerner les données de la requête de "
             "l'hôte ou la commande elle-même."
             "|de|Kommandospezifischer Antwortcode- Daten in der Antwort des Feldgeräts, die angeben, "
             "wie erfolgreich das in der Anfrage des Hosts gesendete Kommando war. Diese Information "
             "kann die Daten der Anfrage des Hosts oder das Kommando selbst betreffen.",
     .classBits = bits({10, 12}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 0,
     .entries = kResponseCodes},
    {.name = "comm_status",
     .help = "Communications Error Summary- The Field Device has detected the following error condition "
             "while attempting to receive the Host request. Therefore the Command was not accepted, and "
             "the Host request caused no change to occur in the Field Device."
             "|fr|Résumé des erreurs de communication- L'appareil de terrain a détecté l'erreur suivante "
             "en recevant la requête de l'hôte. La commande n'a donc pas été acceptée, et la requête de "
             "l'hôte n'a rien modifié dans l'appareil de terrain."
             "|de|Zusammenfassung der Kommunikationsfehler- Das Feldgerät hat beim Empfang der Anfrage "
             "des Hosts folgenden Fehler erkannt. Das Kommando wurde daher nicht angenommen, und die "
             "Anfrage des Hosts hat im Feldgerät nichts verändert."
             "|kt|tuusinn era- no gaiyou- fi-rudodebaisu wa hosuto no rikuesuto no zyusinntyuu ni tugi "
             "no era- wo kennsyutu simasita. sitagatte komanndo wa ukeirerarezu, hosuto no rikuesuto ni "
             "yoru fi-rudodebaisu no hennkou wa arimasenn.",
     .classBits = bits({7, 9, 10}),
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .highest = 64,
     .bitEntries = kCommStatusBits},
    {.name = "device_status",
     .order = StepOrder::Identification,
     .label = "Device status|de|Gerätestatus",
     .help = "Field Device Status- Data indicating that the Field Device has detected condition(s) in the "
             "Field Device relating to: its hardware / the validity of a variable / its operating status "
             "/ an internal process."
             "|fr|État de l'appareil de terrain- Données indiquant que l'appareil de terrain a détecté "
             "une ou plusieurs conditions concernant: son matériel / la validité d'une variable / son "
             "état de fonctionnement / un process interne."
             "|de|Feldgerätestatus- Daten, die anzeigen, daß das Feldgerät Zustände erkannt hat, die "
             "sich beziehen auf: seine Hardware / die Gültigkeit einer Variablen / seinen "
             "Betriebszustand / einen internen Prozeß."
             "|kt|fi-rudodebaisu sute-tasu- fi-rudodebaisu ga tugi ni kannsuru zyoutai wo kennsyutu sita "
             "koto wo simesu de-ta: ha-douea / hennsuu no yuukousei / dousazyoutai / naibu purosesu.",
     .classBits = bits({7, 9, 10}),
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .highest = 128,
     .bitEntries = kDeviceStatusBits,
     .handling = Handling::ReadOnly},
    {.name = "manufacturer_id",
     .order = StepOrder::Identification,
     .label = "Manufacturer|fr|Fabricant|de|Hersteller|kt|me-ka-",
     .help = "Manufacturer Identification Code- References a specific manufacturer, which is usually a "
             "company name, that is responsible for the manufacture of this Field Device."
             "|fr|Code d'identification du fabricant- Désigne un fabricant précis, généralement un nom "
             "de société, responsable de la fabrication de cet appareil de terrain."
             "|de|Herstellerkennung- Bezeichnet einen bestimmten Hersteller, meist einen Firmennamen, "
             "der für die Herstellung dieses Feldgeräts verantwortlich ist."
             "|kt|me-ka- sikibetu ko-do- kono fi-rudodebaisu no seizou ni sekininn wo motu me-ka- "
             "(tuuzyou wa kaisyamei) wo simesimasu.",
     .classBits = bits({7}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 90,
     .entries = kManufacturers,
     .handling = Handling::ReadOnly},
    {.name = "device_type",
     .order = StepOrder::Identification,
     .label = "Model|fr|Modèle|de|Modell|kt|moderu",
     .help = "Model- References the type of Field Device, usually an advertised model number, that is "
             "unique to a single manufacturer."
             "|fr|Modèle- Désigne le type d'appareil de terrain, généralement une référence commerciale, "
             "propre à un seul fabricant."
             "|de|Modell- Bezeichnet den Typ des Feldgeräts, meist eine veröffentlichte Modellnummer, "
             "die nur bei einem Hersteller vorkommt."
             "|kt|moderu- fi-rudodebaisu no syurui wo simesimasu. tuuzyou wa koukai sareta katabann de, "
             "hitotu no me-ka- no naka de yuiitu desu.",
     .classBits = bits({7}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 195,
     .entries = kDeviceTypes,
     .handling = Handling::ReadOnly},
    {.name = "request_preambles",
     .order = StepOrder::Identification,
     .label = "Num req preams|fr|Nb préamb. req.|de|Anz. Anf.-Präamb.|kt|youkyuu puriannburusuu",
     .help = "Number of Request Preambles- Number of Preambles required from the Host request by the "
             "Field Device."
             "|fr|Nombre de préambules de requête- Nombre de préambules que l'appareil de terrain exige "
             "dans la requête de l'hôte."
             "|de|Anzahl der Anfrage-Präambeln- Anzahl der Präambeln, die das Feldgerät in der Anfrage "
             "des Hosts benötigt."
             "|kt|youkyuu puriannburusuu- fi-rudodebaisu ga hosuto no rikuesuto ni hituyou to suru "
             "puriannburu no kazu.",
     .classBits = bits({7}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .min = 2,
     .max = 20,
     .handling = Handling::ReadOnly},
    {.name = "universal_revision",
     .order = StepOrder::Identification,
     .label = "Universal rev|fr|Rév. universelle|de|Universal-Rev.|kt|yuniba-saru rebizyonn",
     .help = "Universal Revision- Revision of the Universal Device Description, that the Field Device "
             "conforms to."
             "|fr|Révision universelle- Révision de la description d'appareil universelle à laquelle "
             "l'appareil de terrain est conforme."
             "|de|Universal-Revision- Revision der universellen Gerätebeschreibung, der das Feldgerät "
             "entspricht."
             "|kt|yuniba-saru rebizyonn- fi-rudodebaisu ga zyunnkyo suru yuniba-saru "
             "debaisudisukuripusyonn no rebizyonn.",
     .classBits = bits({7}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .max = 253,
     .handling = Handling::ReadOnly},
    {.name = "transmitter_revision",
     .order = StepOrder::Identification,
     .label = "Fld dev rev|fr|Rév. app. terrain|de|Feldgeräte-Rev.|kt|fi-rudodebaisu rebizyonn",
     .help = "Field Device Revision- Revision of the Field Device Specific Device Description, that the "
             "Field Device conforms to."
             "|fr|Révision de l'appareil de terrain- Révision de la description spécifique de l'appareil "
             "de terrain à laquelle celui-ci est conforme."
             "|de|Feldgeräte-Revision- Revision der feldgerätespezifischen Gerätebeschreibung, der das "
             "Feldgerät entspricht."
             "|kt|fi-rudodebaisu rebizyonn- fi-rudodebaisu ga zyunnkyo suru fi-rudodebaisu koyuu no "
             "debaisudisukuripusyonn no rebizyonn.",
     .classBits = bits({7}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .max = 253,
     .handling = Handling::ReadOnly},
    {.name = "software_revision",
     .order = StepOrder::Identification,
     .label = "Software rev|fr|Rév. logiciel|de|Software-Rev.|kt|sohutouea rebizyonn",
     .help = "Field Device Software Revision- This revision corresponds to the software or firmware, that "
             "is embedded in the Field Device."
             "|fr|Révision du logiciel de l'appareil de terrain- Cette révision correspond au logiciel ou "
             "au micrologiciel intégré dans l'appareil de terrain."
             "|de|Software-Revision des Feldgeräts- Diese Revision entspricht der im Feldgerät "
             "eingebetteten Software oder Firmware."
             "|kt|fi-rudodebaisu sohutouea rebizyonn- fi-rudodebaisu ni kumikomareta sohutouea matawa "
             "fa-muuea ni taiou suru rebizyonn.",
     .classBits = bits({8}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .max = 253,
     .handling = Handling::ReadOnly},
    {.name = "hardware_revision",
     .order = StepOrder::Identification,
     .label = "Hardware rev|fr|Rév. matériel|de|Hardware-Rev.|kt|ha-douea rebizyonn",
     .help = "Hardware Revision- Revision that corresponds to the electronics hardware of the Field "
             "Device."
             "|fr|Révision du matériel- Révision correspondant à l'électronique de l'appareil de "
             "terrain."
             "|de|Hardware-Revision- Revision der Elektronik-Hardware des Feldgeräts."
             "|kt|ha-douea rebizyonn- fi-rudodebaisu no dennsikairo ha-douea ni taiou suru rebizyonn.",
     .classBits = bits({8}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .handling = Handling::ReadOnly},
    {.name = "physical_signaling_code",
     .order = StepOrder::Identification,
     .label = "Physicl signl code|fr|Code signal phys.|de|Phys. Signalcode|kt|buturisinngou ko-do",
     .help = "Physical Signaling Code- The Physical Signaling Code describes the type of Physical Layer "
             "that has been implemented in the hardware that is responsible for the HART Communication "
             "port."
             "|fr|Code de signalisation physique- Le code de signalisation physique décrit le type de "
             "couche physique mis en œuvre dans le matériel chargé du port de communication HART."
             "|de|Physikalischer Signalcode- Der physikalische Signalcode beschreibt die Art der "
             "Bitübertragungsschicht, die in der für die HART-Schnittstelle zuständigen Hardware "
             "realisiert ist."
             "|kt|buturisinngou ko-do- .b.HART.e. tuusinnpo-to wo tanntou suru ha-douea ni zissou sareta "
             "buturisou no syurui wo simesimasu.",
     .classBits = bits({8}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 7,
     .entries = kPhysicalSignaling,
     .handling = Handling::ReadOnly},
    {.name = "device_flags",
     .order = StepOrder::Identification,
     .label = "Dev flags|fr|Indicateurs app.|de|Geräte-Flags|kt|debaisu huragu",
     .help = "Field Device Flags- Describes special features of the Field Device that affect the Data "
             "Link Layer."
             "|fr|Indicateurs de l'appareil de terrain- Décrit les particularités de l'appareil de "
             "terrain qui concernent la couche liaison de données."
             "|de|Feldgeräte-Flags- Beschreibt besondere Eigenschaften des Feldgeräts, die die "
             "Sicherungsschicht betreffen.",
     .classBits = bits({7}),
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .highest = 4,
     .bitEntries = kDeviceFlagBits,
     .descriptionsFrom = "flag_assignment",
     .withoutStatusClasses = true,
     .handling = Handling::ReadOnly},
    {.name = "device_id",
     .order = StepOrder::Identification,
     .label = "Dev id|fr|ID app.|de|Geräte-ID|kt|debaisu .b.ID.e.",
     .help = "Field Device Identification- Uniquely identifies the Field Device when combined with the "
             "Manufacturer Identification and Device Type. Therefore, this variable cannot be modified "
             "by the Host user."
             "|fr|Identification de l'appareil de terrain- Identifie l'appareil de terrain de manière "
             "unique en combinaison avec l'identification du fabricant et le type d'appareil. Cette "
             "variable ne peut donc pas être modifiée par l'utilisateur de l'hôte."
             "|de|Feldgerätekennung- Kennzeichnet das Feldgerät zusammen mit Herstellerkennung und "
             "Gerätetyp eindeutig. Diese Variable kann daher vom Benutzer des Hosts nicht geändert "
             "werden."
             "|kt|fi-rudodebaisu sikibetu- me-ka- sikibetu to debaisutaipu to kumiawasete "
             "fi-rudodebaisu wo itii ni sikibetu simasu. sitagatte kono hennsuu wa hosuto no yu-za- ga "
             "hennkou dekimasenn.",
     .classBits = bits({7}),
     .type = TypeCode::Unsigned,
     .size = 3,
     .handling = Handling::ReadOnly},
    {.name = "polling_address",
     .label = "Poll addr|fr|Adr. interrog.|de|Polling-Adr.|kt|po-rinngu adoresu",
     .help = "Polling Address- Address used by the Host to identify a Field Device, and changeable by the "
             "User to control: the Multidrop Mode for Analog Output 1), and the Analog Output Fixed Mode "
             "of Analog Output 1)."
             "|fr|Adresse d'interrogation- Adresse utilisée par l'hôte pour identifier un appareil de "
             "terrain, modifiable par l'utilisateur pour commander: le mode multipoint de la sortie "
             "analogique 1 et le mode fixe de la sortie analogique 1."
             "|de|Polling-Adresse- Adresse, mit der der Host ein Feldgerät identifiziert; vom Benutzer "
             "änderbar, um zu steuern: den Multidrop-Betrieb des Analogausgangs 1 und den "
             "Festwertbetrieb des Analogausgangs 1."
             "|kt|po-rinngu adoresu- hosuto ga fi-rudodebaisu wo sikibetu suru adoresu desu. yu-za- ga "
             "hennkou site, anarogu syuturyoku .b.1.e. no marutidoroppu mo-do to koteimo-do wo seigyo "
             "dekimasu.",
     .classBits = bits({7}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .max = 15,
     .handling = Handling::WriteOnly},
    {.name = "tag",
     .label = "Tag|fr|Repère|de|Meßstelle|kt|tagu",
     .help = "Tag- Text that is associated with the Field Device installation. This text can be used by "
             "the user in any way. A recommended use is as a unique label to a plant that correlates to "
             "a Field Device label: a plant drawing, or on a Control System. This variable is also used "
             "as a type of data link layer address handle."
             "|fr|Repère- Texte associé à l'installation de l'appareil de terrain. L'utilisateur peut "
             "l'employer librement. Il est recommandé comme repère unique dans l'installation, "
             "correspondant au repère de l'appareil de terrain: sur un plan de l'installation ou dans un "
             "système de conduite. Cette variable sert aussi d'adresse de la couche liaison de données."
             "|de|Meßstelle- Text, der der Installation des Feldgeräts zugeordnet ist. Der Benutzer kann "
             "ihn beliebig verwenden. Empfohlen ist eine eindeutige Anlagenkennzeichnung, die der "
             "Kennzeichnung des Feldgeräts entspricht: in einem Anlagenplan oder in einem Leitsystem. "
             "Diese Variable dient auch als eine Art Adresse der Sicherungsschicht."
             "|kt|tagu- fi-rudodebaisu no settibasyo ni kannrenn suru tekisuto desu. yu-za- ga ziyuu ni "
             "siyou dekimasu. suisyou sareru siyouhou wa, puranto zumenn ya seigyosisutemu zyou no "
             "fi-rudodebaisu no ra-beru ni taiou suru, puranto nai de yuiitu no ra-beru desu. kono "
             "hennsuu wa de-tarinnku sou no adoresu to site mo siyou saremasu.",
     .classBits = bits({8}),
     .type = TypeCode::PackedAscii,
     .size = 8},
    {.name = "message",
     .label = "Message|fr|Message|de|Nachricht|kt|messe-zi",
     .help = "Message- Text that is associated with the Field Device. This text can be used by the user "
             "in any way. There is no recommended use."
             "|fr|Message- Texte associé à l'appareil de terrain. L'utilisateur peut l'employer "
             "librement. Aucun usage n'est recommandé."
             "|de|Nachricht- Text, der dem Feldgerät zugeordnet ist. Der Benutzer kann ihn beliebig "
             "verwenden. Eine Verwendung wird nicht empfohlen."
             "|kt|messe-zi- fi-rudodebaisu ni kannrenn suru tekisuto desu. yu-za- ga ziyuu ni siyou "
             "dekimasu. suisyou sareru siyouhou wa arimasenn.",
     .classBits = bits({8}),
     .type = TypeCode::PackedAscii,
     .size = 32},
    {.name = "descriptor",
     .label = "Descriptor|fr|Descripteur|de|Beschreibung|kt|kizyutusi",
     .help = "Descriptor- Text that is associated with the Field Device. This text can be used by the "
             "user in any way. There is no specific recommended use."
             "|fr|Descripteur- Texte associé à l'appareil de terrain. L'utilisateur peut l'employer "
             "librement. Aucun usage particulier n'est recommandé."
             "|de|Beschreibung- Text, der dem Feldgerät zugeordnet ist. Der Benutzer kann ihn beliebig "
             "verwenden. Eine bestimmte Verwendung wird nicht empfohlen."
             "|kt|kizyutusi- fi-rudodebaisu ni kannrenn suru tekisuto desu. yu-za- ga ziyuu ni siyou "
             "dekimasu. tokuni suisyou sareru siyouhou wa arimasenn.",
     .classBits = bits({8}),
     .type = TypeCode::PackedAscii,
     .size = 16},
    {.name = "date",
     .label = "Date|fr|Date|de|Datum|kt|hiduke",
     .help = "Date- Gregorian calendar date that is stored in the Field Device. This date can be used by "
             "the user in any way. There is no specific recommended use."
             "|fr|Date- Date du calendrier grégorien enregistrée dans l'appareil de terrain. "
             "L'utilisateur peut l'employer librement. Aucun usage particulier n'est recommandé."
             "|de|Datum- Datum nach gregorianischem Kalender, das im Feldgerät gespeichert ist. Der "
             "Benutzer kann es beliebig verwenden. Eine bestimmte Verwendung wird nicht empfohlen."
             "|kt|hiduke- fi-rudodebaisu ni kiroku sareta guregorioreki no hiduke desu. yu-za- ga ziyuu "
             "ni siyou dekimasu. tokuni suisyou sareru siyouhou wa arimasenn.",
     .classBits = bits({8}),
     .type = TypeCode::Date,
     .size = 3},
    {.name = "write_protect",
     .order = StepOrder::Identification,
     .label = "Write protect|fr|Protect. écriture|de|Schreibschutz|kt|kakikomihogo",
     .help = "Write Protect Mode- Indicates whether variables can be written to the Field Device, or "
             "whether commands that cause actions, to be performed in the Field Device, can or cannot "
             "occur. Depending on the Field Device, this is a mode that is controllable by the user, "
             "either via the Field Device hardware or the HART Protocol."
             "|fr|Mode de protection en écriture- Indique si des variables peuvent être écrites dans "
             "l'appareil de terrain, et si des commandes déclenchant des actions dans l'appareil de "
             "terrain peuvent ou non être exécutées. Selon l'appareil de terrain, l'utilisateur peut "
             "commander ce mode par le matériel de l'appareil ou par le protocole HART."
             "|de|Schreibschutzmodus- Gibt an, ob Variablen in das Feldgerät geschrieben werden können "
             "und ob Kommandos, die Aktionen im Feldgerät auslösen, ausgeführt werden können oder nicht. "
             "Je nach Feldgerät kann der Benutzer diesen Modus über die Hardware des Feldgeräts oder "
             "über das HART-Protokoll steuern."
             "|kt|kakikomihogo mo-do- fi-rudodebaisu ni hennsuu wo kakikomeru ka, fi-rudodebaisu de "
             "dousa wo okonau komanndo wo zikkou dekiru ka wo simesimasu. fi-rudodebaisu ni yotte wa, "
             "kono mo-do wo fi-rudodebaisu no ha-douea matawa .b.HART.e. purotokoru de yu-za- ga seigyo "
             "dekimasu.",
     .classBits = bits({8}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 253,
     .entries = kWriteProtectModes,
     .descriptionsFrom = "write_protect_code",
     .handling = Handling::ReadOnly},
    {.name = "private_label_distributor",
     .order = StepOrder::Identification,
     .label = "Distributor|fr|Distributeur|de|Vertreiber|kt|hannbaimoto",
     .help = "Private Label Distributor- References the company that is responsible for the distribution "
             "of this Field Device to customers."
             "|fr|Distributeur sous marque propre- Désigne la société chargée de la distribution de cet "
             "appareil de terrain aux clients."
             "|de|Vertreiber- Bezeichnet die Firma, die für den Vertrieb dieses Feldgeräts an Kunden "
             "verantwortlich ist."
             "|kt|hannbaimoto- kono fi-rudodebaisu wo kokyaku ni hannbai suru sekininn wo motu kaisya wo "
             "simesimasu.",
     .classBits = bits({8}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 253,
     .entries = manufacturerCodeEntries(),
     .descriptionsFrom = "company_identification_code",
     .handling = Handling::ReadOnly},
    {.name = "final_assembly_number",
     .label = "Final asmbly num|fr|N° assemblage final|de|Endmontage-Nr.|kt|saisyuukumitate banngou",
     .help = "Final Assembly Number- Number that is used for identification purposes, and is associated "
             "with the overall Field Device."
             "|fr|Numéro d'assemblage final- Numéro servant à l'identification, associé à l'ensemble de "
             "l'appareil de terrain."
             "|de|Endmontagenummer- Nummer zur Identifikation, die dem Feldgerät als Ganzem zugeordnet "
             "ist."
             "|kt|saisyuukumitate banngou- sikibetu no tame ni siyou sareru, fi-rudodebaisu zenntai ni "
             "kannrenn suru banngou desu.",
     .classBits = bits({8}),
     .type = TypeCode::Unsigned,
     .size = 3,
     .max = 16777215,
     .editFormat = "8u"},
    {.name = "xmtr_specific_status_0",
     .order = StepOrder::Identification,
     .label = "Status group 1|fr|Groupe d'état 1|de|Statusgruppe 1|kt|sute-tasu guru-pu .b.1.e.",
     .help = DD_SPECIFIC_STATUS_HELP(1),
     .classBits = bits({8, 9, 10}),
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .highest = 128,
     .bitEntries = kSpecificStatus0Bits,
     .handling = Handling::ReadOnly},
    {.name = "xmtr_specific_status_1",
     .order = StepOrder::Identification,
     .label = "Status group 2|fr|Groupe d'état 2|de|Statusgruppe 2|kt|sute-tasu guru-pu .b.2.e.",
     .help = DD_SPECIFIC_STATUS_HELP(2),
     .classBits = bits({8, 9, 10}),
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .highest = 128,
     .bitEntries = kSpecificStatus1Bits,
     .handling = Handling::ReadOnly},
    {.name = "xmtr_specific_status_2",
     .order = StepOrder::Identification,
     .label = "Status group 3|fr|Groupe d'état 3|de|Statusgruppe 3|kt|sute-tasu guru-pu .b.3.e.",
     .help = DD_SPECIFIC_STATUS_HELP(3),
     .classBits = bits({8, 9, 10}),
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .highest = 128,
     .bitEntries = kSpecificStatus2Bits,
     .handling = Handling::ReadOnly},
    {.name = "xmtr_specific_status_3",
     .order = StepOrder::Identification,
     .label = "Status group 4|fr|Groupe d'état 4|de|Statusgruppe 4|kt|sute-tasu guru-pu .b.4.e.",
     .help = DD_SPECIFIC_STATUS_HELP(4),
     .classBits = bits({8, 9, 10}),
     .type = TypeCode::BitEnumerated,
     .size = 1,
     .highest = 128,
     .bitEntries = kSpecificStatus3Bits,
     .handling = Handling::ReadOnly},
    {.name = "response_preambles",
     .label = "Num resp preams|fr|Nb préamb. rép.|de|Anz. Antw.-Präamb.|kt|outou puriannburusuu",
     .help = "Number of Response Preambles- Number of Preambles to be sent in the response message from "
             "the Field Device to the Host."
             "|fr|Nombre de préambules de réponse- Nombre de préambules à envoyer dans le message de "
             "réponse de l'appareil de terrain à l'hôte."
             "|de|Anzahl der Antwort-Präambeln- Anzahl der Präambeln, die das Feldgerät in der Antwort "
             "an den Host sendet."
             "|kt|outou puriannburusuu- fi-rudodebaisu kara hosuto e no outou messe-zi de sousinn suru "
             "puriannburu no kazu.",
     .classBits = bits({7}),
     .type = TypeCode::Unsigned,
     .size = 1,
     .handling = Handling::WriteOnly},
    {.name = "burst_command_number",
     .label = "Burst option|fr|Option burst|de|Burst-Option|kt|ba-suto opusyonn",
     .help = "Burst Option- Selects the variable(s) that will be Bursted if Burst Mode is enabled."
             "|fr|Option burst- Sélectionne la ou les variables émises en mode burst lorsque celui-ci "
             "est activé."
             "|de|Burst-Option- Wählt die Variable(n), die bei aktiviertem Burst-Modus gesendet werden."
             "|kt|ba-suto opusyonn- ba-suto mo-do ga yuukou no toki ni ba-suto sousinn suru hennsuu wo "
             "senntaku simasu.",
     .classBits = bits({7}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 3,
     .entries = kBurstCommands,
     .handling = Handling::WriteOnly},
    {.name = "burst_mode_select",
     .label = "Burst mode|fr|Mode burst|de|Burst-Modus|kt|ba-suto mo-do",
     .help = "Burst Mode Select- Selects the mode for the Burst Mode functionality. If Burst is enabled "
             "the Field Device will generate HART messages on the Link without individual requests from "
             "the Host."
             "|fr|Sélection du mode burst- Sélectionne le mode de la fonction burst. Si le mode burst est "
             "activé, l'appareil de terrain émet des messages HART sur la liaison sans requête "
             "individuelle de l'hôte."
             "|de|Burst-Modus-Auswahl- Wählt den Modus der Burst-Funktion. Ist Burst aktiviert, erzeugt "
             "das Feldgerät HART-Nachrichten auf der Leitung ohne einzelne Anfragen des Hosts."
             "|kt|ba-suto mo-do senntaku- ba-suto mo-do kinou no mo-do wo senntaku simasu. ba-suto ga "
             "yuukou no baai, fi-rudodebaisu wa hosuto kara no kobetu no rikuesuto nasi ni rinnku zyou "
             "ni .b.HART.e. messe-zi wo sousinn simasu.",
     .classBits = bits({7}),
     .type = TypeCode::Enumerated,
     .size = 1,
     .highest = 1,
     .entries = kBurstModes,
     .descriptionsFrom = "burst_mode_control_code",
     .handling = Handling::WriteOnly},
};

#undef DD_SPECIFIC_STATUS_HELP

} // namespace

// The span views the static table, so it stays valid for the whole program and lists the variables
// in table order.
std::span<const VariableDef> hartIdentityVariables() { return kHartIdentity; }

} // namespace dd
