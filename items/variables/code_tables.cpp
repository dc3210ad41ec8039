// HART code tables that other variables take descriptions from.
//
// Every code table: no label, no help, handling not set, enumerated of size 1,
// with its class bits and highest value; its routine sets the type and the
// entries first and the class bits last (StepOrder::CodeTable). Entries are
// added in the order listed here. The two long tables (engineering units,
// manufacturers) live in unit_codes.cpp and manufacturer_codes.cpp.
#include <iterator>

#include "items/variables/code_table_entries.h"
#include "items/variables/variables.h"

namespace dd {

namespace {

using namespace generic_codes;

// The variable of one code table.
constexpr VariableDef codeTable(std::string_view name, std::uint16_t classBits, std::int32_t highest,
                                std::span<const EnumDef> entries) {
    // Sets name, order, class bits, type, size 1, highest and entries and nothing else, so every
    // other member keeps its default initializer and a table needing a label or handling cannot be
    // made here. The function is constexpr, so every table below is built at compile time.
    return {.name = name,
            .order = StepOrder::CodeTable,
            .classBits = classBits,
            .type = TypeCode::Enumerated,
            .size = 1,
            .highest = highest,
            .entries = entries};
}

// Codes 0, 253 and 254; the table's highest is 254, one above the generic kSpecial at 253, and it
// takes none of the other three generic codes. Entries have no help text.
constexpr EnumDef kUniqueDeviceTypes[] = {
    {0, "ASCII Term|fr|Term ASCII|kt|.b.ASCII.e. taaminaru"},
    {253, kSpecial},
    {254, "Expansion|fr|Extension|de|Erweiterung|kt|kakutyou"},
};

// Codes 1 to 6 and 11 to 20, with no entries for 7 to 10; highest 20 is the last code. Each entry
// has one string, so no help text.
constexpr EnumDef kRosemountModels[] = {
    {1, "3051|fr|3051|de|3051|kt|.b.3051.e."},
    {2, "3044 Temp|fr|3044 Temp|de|3044 Temp|kt|.b.3044.e. onndo"},
    {3, "1151|fr|1151|de|1151|kt|.b.1151.e."},
    {4, "Magmeter|fr|Débitm magn|de|MID|kt|dennzi ryuuryoukei"},
    {5, "2001|kt|.b.2001.e."},
    {6, "3051C|fr|3051C|de|3051C|kt|.b.3051C.e."},
    {11, "3001L HTG|fr|3001L HTG|de|3001L HTG|kt|.b.3001L HTG.e."},
    {12, "Mag HS|fr|Mag HS|de|Mag HS|kt|.b.Mag HS.e."},
    {13, "3044C Temp|fr|3044C Temp|de|3044C Temp|kt|.b.3044C.e. onndo"},
    {14, "3001C HTG|fr|3001C HTG|de|3001C HTG|kt|.b.3001C HTG.e."},
    {15, "3051C LP|fr|3051C LP|de|3051C LP|kt|.b.3051C LP.e."},
    {16, "Vortex|fr|Vortex|de|Vortex|kt|uzu ryuuryoukei"},
    {17, "3201 SAM|fr|3201 SAM|de|3201 SAM|kt|.b.3201 SAM.e."},
    {18, "1152|fr|1152|de|1152|kt|.b.1152.e."},
    {19, "3202 SAM|fr|3202 SAM|de|3202 SAM|kt|.b.3202 SAM.e."},
    {20, "3001S HTG|fr|3001S HTG|de|3001S HTG|kt|.b.3001S HTG.e."},
};

// Four codes, 6, 7, 10 and 11, with gaps between; highest 11. Codes 6 and 11 also occur in
// kRosemountModels, so a code means a model only within its own table.
constexpr EnumDef kRosemountAnalyticalModels[] = {
    {6, "2081 pH|fr|2081 pH|de|2081 pH|kt|.b.2081 pH.e."},
    {7, "2081 Cond|fr|2081 Cond|de|2081 Leitf|kt|.b.2081.e. denndoudo"},
    {10, "2054 pH|fr|2054 pH|de|2054 pH|kt|.b.2054 pH.e."},
    {11, "2054 Cond|fr|2054 Cond|de|2054 Leitf|kt|.b.2054.e. denndoudo"},
};

// Codes 8, 9 and 15; the table's highest of 15 matches the last. Entry 8 has no French or German
// text.
constexpr EnumDef kKayrayModels[] = {
    {8, "4050|kt|.b.4050.e."},
    {9, "3680 Dens|fr|3680 Dens|de|3680 Dichte|kt|.b.3680.e. mitudo"},
    {15, "3280 Steam qual|fr|3280 Titre vap|de|3280 Dampfgehalt|kt|.b.3280.e. zyouki kawakido"},
};

// Two codes, 7 and 21, so highest 21 leaves 8 to 20 with no entry.
constexpr EnumDef kMicroMotionModels[] = {
    {7, "9712 Mass flo|fr|9712 Débit mass|de|9712 Massedurchfl|kt|.b.9712.e. situryou ryuuryou"},
    {21, "9739 Mass flo|fr|9739 Débit mass|de|9739 Massedurchfl|kt|.b.9739.e. situryou ryuuryou"},
};

// Entries give a short description and then a longer help text; codes run 0-4, 231-233 and the
// four generic codes 250-253, so highest is 253. The generic entries reuse the shared strings and
// have one string only.
constexpr EnumDef kTransferFunctions[] = {
    {0, "Linear|fr|Linéaire|de|Linear|kt|sennkei", "Linear|fr|Linéaire|kt|sennkei"},
    {1, "Sq root|fr|Rac carrée|de|Radiziert|kt|heihoukonn",
     "Square root|fr|Racine carrée|de|Quadratwurzel|kt|heihoukonn"},
    {2, "Sq root to 3rd powr|fr|Rac car puiss 3|de|Wurzel hoch 3|kt|heihoukonn no 3 zyou",
     "Square Root to the Third Power|fr|Racine carrée à la puissance trois|de|Quadratwurzel hoch drei"
     "|kt|heihoukonn no 3 zyou"},
    {3, "Sq root to 5th powr|fr|Rac car puiss 5|de|Wurzel hoch 5|kt|heihoukonn no 5 zyou",
     "Square Root to the Fifth Power|fr|Racine carrée à la puissance cinq|de|Quadratwurzel hoch fünf"
     "|kt|heihoukonn no 5 zyou"},
    {4, "Spcl curve|fr|Courbe spéc|de|Sonderkurve|kt|tokusyu kyokusenn",
     "Special curve|fr|Courbe spéciale|de|Sonderkurve|kt|tokusyu kyokusenn"},
    {231, "Sq root+ spcl curve|fr|Rac car+ courbe spéc|de|Wurzel+ Sonderkurve|kt|heihoukonn + tokusyu kyokusenn",
     "Square Root Plus Special Curve|fr|Racine carrée plus courbe spéciale|de|Quadratwurzel plus Sonderkurve"
     "|kt|heihoukonn + tokusyu kyokusenn"},
    {232, "Sq R to 3rd P+SCurv|fr|Rac puiss 3+CSpéc|de|Wurz hoch 3+SKurve|kt|heihoukonn no 3 zyou + tokusyu kyokusenn",
     "Square Root to the Third Power Plus Special Curve|fr|Racine carrée à la puissance trois plus courbe spéciale"
     "|de|Quadratwurzel hoch drei plus Sonderkurve|kt|heihoukonn no 3 zyou + tokusyu kyokusenn"},
    {233, "Sq R to 5th P+SC|fr|Rac puiss 5+CSpéc|de|Wurz hoch 5+SKurve|kt|heihoukonn no 5 zyou + tokusyu kyokusenn",
     "Square Root to the Fifth Power Plus Special Curve|fr|Racine carrée à la puissance cinq plus courbe spéciale"
     "|de|Quadratwurzel hoch fünf plus Sonderkurve|kt|heihoukonn no 5 zyou + tokusyu kyokusenn"},
    {250, kNotUsed},
    {251, kNone},
    {252, kUnknown},
    {253, kSpecial},
};

// Codes 0-26, 30, 239 and 250-253: 27 + 1 + 1 + 4 = 33 entries, the count the static_assert below
// holds to. Each specific entry pairs a short description with a longer help text; entry 15's help
// names only the first material of its description.
constexpr EnumDef kMaterials[] = {
    {0, "Carbon Steel|fr|Acier au carbone|de|Kohlenstoffstahl|kt|tannso kou",
     "Carbon Steel|fr|Acier au carbone|de|Kohlenstoffstahl|kt|tannso kou"},
    {1, "304 SST|fr|Inox 304|de|Edelstahl 304|kt|.b.304 SST.e.",
     "304 Stainless Steel|fr|Acier inoxydable 304|de|Edelstahl 304|kt|sutennresu kou .b.304.e."},
    {2, "316 SST|fr|Inox 316|de|Edelstahl 316|kt|.b.316 SST.e.",
     "316 Stainless Steel|fr|Acier inoxydable 316|de|Edelstahl 316|kt|sutennresu kou .b.316.e."},
    {3, "Hast-C|fr|Hast-C|de|Hast-C|kt|.b.Hast-C.e.",
     "Hastelloy C|fr|Hastelloy C|de|Hastelloy C|kt|.b.Hastelloy C.e."},
    {4, "Monel|fr|Monel|de|Monel|kt|.b.Monel.e.", "Monel|fr|Monel|de|Monel|kt|.b.Monel.e."},
    {5, "Tantalum|fr|Tantale|de|Tantal|kt|tanntaru", "Tantalum|fr|Tantale|de|Tantal|kt|tanntaru"},
    {6, "Titanium|fr|Titane|de|Titan|kt|titann", "Titanium|fr|Titane|de|Titan|kt|titann"},
    {7, "Pt-Ir|fr|Pt-Ir|de|Pt-Ir|kt|.b.Pt-Ir.e.",
     "Platinum-Iridium|fr|Platine-iridium|de|Platin-Iridium|kt|hakkinn iridiumu"},
    {8, "Alloy 20|fr|Alliage 20|de|Legierung 20|kt|gokinn .b.20.e.",
     "Alloy 20|fr|Alliage 20|de|Legierung 20|kt|gokinn .b.20.e."},
    {9, "Co-Cr-Ni|fr|Co-Cr-Ni|de|Co-Cr-Ni|kt|.b.Co-Cr-Ni.e.",
     "Cobalt-Chromium-Nickel|fr|Cobalt-chrome-nickel|de|Kobalt-Chrom-Nickel|kt|kobaruto kuromu nikkeru"},
    {10, "PTFE|fr|PTFE|de|PTFE|kt|.b.PTFE.e.", "PTFE(Teflon)|fr|PTFE(Téflon)|de|PTFE(Teflon)|kt|.b.PTFE.e.(tehuronn)"},
    {11, "Viton|fr|Viton|de|Viton|kt|.b.Viton.e.", "Viton|fr|Viton|de|Viton|kt|.b.Viton.e."},
    {12, "Buna-N|fr|Buna-N|de|Buna-N|kt|.b.Buna-N.e.", "Buna-N|fr|Buna-N|de|Buna-N|kt|.b.Buna-N.e."},
    {13, "Ethyl-Prop|fr|Éthyl-prop|de|Ethyl-Prop|kt|etirenn puropirenn",
     "Ethyl-Prop|fr|Éthyl-prop|de|Ethyl-Prop|kt|etirenn puropirenn"},
    {14, "Urethane|fr|Uréthane|de|Urethan|kt|uretann", "Urethane|fr|Uréthane|de|Urethan|kt|uretann"},
    {15, "Gold/Monel|fr|Or/Monel|de|Gold/Monel|kt|kinn/.b.Monel.e.", "Gold|fr|Or|de|Gold|kt|kinn"},
    {16, "Tefzel|fr|Tefzel|de|Tefzel|kt|.b.Tefzel.e.", "Tefzel|fr|Tefzel|de|Tefzel|kt|.b.Tefzel.e."},
    {17, "Ryton|fr|Ryton|de|Ryton|kt|.b.Ryton.e.", "Ryton|fr|Ryton|de|Ryton|kt|.b.Ryton.e."},
    {18, "Ceramic|fr|Céramique|de|Keramik|kt|seramikku", "Ceramic|fr|Céramique|de|Keramik|kt|seramikku"},
    {19, "316L|fr|316L|de|316L|kt|.b.316L.e.",
     "316L Stainless Steel|fr|Acier inoxydable 316L|de|Edelstahl 316L|kt|sutennresu kou .b.316L.e."},
    {20, "PVC|fr|PVC|de|PVC|kt|.b.PVC.e.", "PVC|fr|PVC|de|PVC|kt|.b.PVC.e."},
    {21, "Nitrile Rubber|fr|Caoutchouc nitrile|de|Nitrilkautschuk|kt|nitoriru gomu",
     "Nitrile Rubber|fr|Caoutchouc nitrile|de|Nitrilkautschuk|kt|nitoriru gomu"},
    {22, "Kalrez|fr|Kalrez|de|Kalrez|kt|.b.Kalrez.e.", "Kalrez|fr|Kalrez|de|Kalrez|kt|.b.Kalrez.e."},
    {23, "Inconel|fr|Inconel|de|Inconel|kt|.b.Inconel.e.", "Inconel|fr|Inconel|de|Inconel|kt|.b.Inconel.e."},
    {24, "Kynar|fr|Kynar|de|Kynar|kt|.b.Kynar.e.", "Kynar|fr|Kynar|de|Kynar|kt|.b.Kynar.e."},
    {25, "Al|fr|Al|de|Al|kt|.b.Al.e.", "Aluminum|fr|Aluminium|de|Aluminium|kt|aruminiumu"},
    {26, "Nickel|fr|Nickel|de|Nickel|kt|nikkeru", "Nickel|fr|Nickel|de|Nickel|kt|nikkeru"},
    {30, "Hast-C276|fr|Hast-C276|de|Hast-C276|kt|.b.Hast-C276.e.",
     "Hastelloy C 276|fr|Hastelloy C 276|de|Hastelloy C 276|kt|.b.Hastelloy C 276.e."},
    {239, "Monel-400|fr|Monel-400|de|Monel-400|kt|.b.Monel-400.e.",
     "Monel 400|fr|Monel 400|de|Monel 400|kt|.b.Monel 400.e."},
    {250, kNotUsed},
    {251, kNone},
    {252, kUnknown},
    {253, kSpecial},
};

// Codes 0, 1, 239 and the generic 250-253, so highest is 253. The short forms of 0 and 1 carry no
// text after the German one, while their help does.
constexpr EnumDef kAlarmSelections[] = {
    {0, "Hi|fr|Haut|de|Hoch", "High|fr|Haut|de|Hoch|kt|zyougenn"},
    {1, "Lo|fr|Bas|de|Tief", "Low|fr|Bas|de|Tief|kt|kagenn"},
    {239, "Hold last out valu|fr|Maint dern val sort|de|Letzt Ausg.wert halt|kt|saigo no syuturyokuti hozi",
     "Hold Last Output Value|fr|Maintien de la dernière valeur de sortie|de|Letzten Ausgangswert halten"
     "|kt|saigo no syuturyokuti o hozi"},
    {250, kNotUsed},
    {251, kNone},
    {252, kUnknown},
    {253, kSpecial},
};

// Codes 0 and 1 with description and help, then the generic 250-253; highest 253 though only two
// codes are specific.
constexpr EnumDef kWriteProtectCodes[] = {
    {0, "No|fr|Non|de|Nein|kt|iie",
     "Not Write Protected|fr|Non protégé en écriture|de|Nicht schreibgeschützt|kt|kakikomi hogo nasi"},
    {1, "Yes|fr|Oui|de|Ja|kt|hai", "Write Protected|fr|Protégé en écriture|de|Schreibgeschützt|kt|kakikomi hogo ari"},
    {250, kNotUsed},
    {251, kNone},
    {252, kUnknown},
    {253, kSpecial},
};

// Codes 0 and 1 plus the generic 250-253, description only, so highest is 253 though only two
// codes are specific.
constexpr EnumDef kBurstModeControls[] = {
    {0, "Off|fr|Arrêt|de|Aus|kt|ohu"},
    {1, "On|fr|Marche|de|Ein|kt|onn"},
    {250, kNotUsed},
    {251, kNone},
    {252, kUnknown},
    {253, kSpecial},
};

// Codes 0 to 2 and nothing generic, so this table's highest is 2 rather than 253. Entry 2 has no
// German text.
constexpr EnumDef kPhysicalSignalings[] = {
    {0, "Bell 202 current|fr|Bell 202 courant|de|Bell 202 Strom|kt|.b.Bell 202.e. dennryuu"},
    {1, "Bell 202 voltage|fr|Bell 202 tension|de|Bell 202 Spannung|kt|.b.Bell 202.e. denatu"},
    {2, "RS-485|fr|RS-485|kt|.b.RS-485.e."},
};

// Codes 1, 2 and 4, each a single bit; highest 4 is the largest, and 3 has no entry. Entries 2 and
// 4 carry no help text.
constexpr EnumDef kFlagAssignments[] = {
    {1, "Multisnsr dev|fr|App multicapteur|de|Multisensorgerät|kt|maruti sennsa kiki",
     "Multi Sensor Field Device|fr|Appareil de terrain multicapteur|de|Multisensor-Feldgerät"
     "|kt|maruti sennsa huirudo debaisu"},
    {2, "Command #39, EEPROM cntrl, required|fr|Commande n°39, contrôle EEPROM, requise"
        "|de|Kommando #39, EEPROM-Steuerung, erforderlich|kt|komanndo .b.#39.e., .b.EEPROM.e. seigyo, hituyou"},
    {4, "Protocol bridge dev|fr|App pont protocole|de|Protokoll-Brückengerät|kt|purotokoru burizzi kiki"},
};

// A single entry, code 0, so highest is 0; this table uses bits({8}) instead of the bits({12})
// most tables use.
constexpr EnumDef kOperatingModes[] = {
    {0, "Normal|fr|Normal|kt|tuuzyou"},
};

// Codes 1 to 4, each with a short description and a full help text; highest 4, and no code 0
// exists.
constexpr EnumDef kAnalogOutputNumbers[] = {
    {1, "AO1|fr|SA1|de|AA1|kt|.b.AO1.e.",
     "Analog Output 1|fr|Sortie analogique 1|de|Analogausgang 1|kt|anarogu syuturyoku 1"},
    {2, "AO2|fr|SA2|de|AA2|kt|.b.AO2.e.",
     "Analog Output 2|fr|Sortie analogique 2|de|Analogausgang 2|kt|anarogu syuturyoku 2"},
    {3, "AO3|fr|SA3|de|AA3|kt|.b.AO3.e.",
     "Analog Output 3|fr|Sortie analogique 3|de|Analogausgang 3|kt|anarogu syuturyoku 3"},
    {4, "AO4|fr|SA4|de|AA4|kt|.b.AO4.e.",
     "Analog Output 4|fr|Sortie analogique 4|de|Analogausgang 4|kt|anarogu syuturyoku 4"},
};

// Array order is the order the tables are listed and added. Each highest equals the largest code
// in its entries: 254 for device types, 253 for tables ending in the generic codes, the last
// specific code otherwise; it is set by hand beside each list, and nothing here checks it. Most
// use bits({12}); unique_device_type_code uses bits({7}) and operating_mode_code bits({8}).
// units_code and company_identification_code reach the long tables through constexpr accessors,
// usable in a constant initialiser because they only take the address of a declared array.
constexpr VariableDef kCodeTables[] = {
    codeTable("unique_device_type_code", bits({7}), 254, kUniqueDeviceTypes),
    codeTable("rosemount_model_code", bits({12}), 20, kRosemountModels),
    codeTable("rosemount_analytical_model_code", bits({12}), 11, kRosemountAnalyticalModels),
    codeTable("kayray_model_code", bits({12}), 15, kKayrayModels),
    codeTable("micro_motion_model_code", bits({12}), 21, kMicroMotionModels),
    codeTable("units_code", bits({12}), 253, unitCodeEntries()),
    codeTable("transfer_function_code", bits({12}), 253, kTransferFunctions),
    codeTable("material_code", bits({12}), 253, kMaterials),
    codeTable("alarm_selection_code", bits({12}), 253, kAlarmSelections),
    codeTable("write_protect_code", bits({12}), 253, kWriteProtectCodes),
    codeTable("company_identification_code", bits({12}), 253, manufacturerCodeEntries()),
    codeTable("burst_mode_control_code", bits({12}), 253, kBurstModeControls),
    codeTable("physical_signaling_codes", bits({12}), 2, kPhysicalSignalings),
    codeTable("flag_assignment", bits({12}), 4, kFlagAssignments),
    codeTable("operating_mode_code", bits({8}), 0, kOperatingModes),
    codeTable("analog_output_numbers_code", bits({12}), 4, kAnalogOutputNumbers),
};

// Catches an entry added to or dropped from kMaterials at compile time; the count has to change
// together with the list.
static_assert(std::size(kMaterials) == 33, "material_code has 33 entries");

} // namespace

// Sixteen code tables in declaration order, over static storage that outlives every caller.
std::span<const VariableDef> codeTableVariables() { return kCodeTables; }

} // namespace dd
