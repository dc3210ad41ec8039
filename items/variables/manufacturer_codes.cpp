// HART Common Table 8, manufacturer identification codes: the 79 entries of
// `company_identification_code`, which `private_label_distributor` reuses.
// Description: the manufacturer's name, with a kt segment only.
// Source of codes and names: shared/hart-tables/manufacturers.tsv.
#include "items/variables/code_table_entries.h"

namespace dd {

namespace {

// Evaluated by the static_assert below at compile time: returns false at the first entry with an
// empty description, and true both for an empty span and for a fully described one.
constexpr bool allDescribed(std::span<const EnumDef> entries) {
    // Only emptiness is checked; a description made of spaces alone, or one lacking a kt segment,
    // still passes.
    for (const EnumDef& e : entries)
        if (e.description.empty()) return false;
    return true;
}

} // namespace

// The bound 79 must equal the codes listed: 1 to 74 (74), 100 (1) and 250 to 253 (4) make 79. More
// initializers fail to compile; fewer would leave trailing elements value-initialized, which the
// assert below catches only if that leaves their description empty. Codes 75 to 99 and 101 to 249
// have no entry. The four codes from 250 take the shared generic_codes texts instead of a name.
// Some names recur under different codes, as at 5 and 18 or 22 and 26; only the codes are
// distinct.
constexpr EnumDef kManufacturerCodeEntries[79] = {
    {1, "Acromag|kt|.b.Acromag.e."},
    {2, "Allen Bradley|kt|.b.Allen Bradley.e."},
    {3, "Ametek|kt|.b.Ametek.e."},
    {4, "Analog Devices|kt|.b.Analog Devices.e."},
    {5, "Elsag Bailey|kt|.b.Elsag Bailey.e."},
    {6, "Beckman|kt|.b.Beckman.e."},
    {7, "Bell Microsensor|kt|.b.Bell Microsensor.e."},
    {8, "Bourns|kt|.b.Bourns.e."},
    {9, "Bristol Babcock|kt|.b.Bristol Babcock.e."},
    {10, "Brooks Instrument|kt|.b.Brooks Instrument.e."},
    {11, "Chessell|kt|.b.Chessell.e."},
    {12, "Combustion Engineering|kt|.b.Combustion Engineering.e."},
    {13, "Daniel Industries|kt|.b.Daniel Industries.e."},
    {14, "Delta|kt|.b.Delta.e."},
    {15, "Dieterich Standard|kt|.b.Dieterich Standard.e."},
    {16, "Dohrmann|kt|.b.Dohrmann.e."},
    {17, "Endress & Hauser|kt|.b.Endress & Hauser.e."},
    {18, "Elsag Bailey|kt|.b.Elsag Bailey.e."},
    {19, "Fisher Controls|kt|.b.Fisher Controls.e."},
    {20, "Foxboro|kt|.b.Foxboro.e."},
    {21, "Fuji|kt|.b.Fuji.e."},
    {22, "ABB Automation|kt|.b.ABB Automation.e."},
    {23, "Honeywell|kt|.b.Honeywell.e."},
    {24, "ITT Barton|kt|.b.ITT Barton.e."},
    {25, "Kay Ray/Sensall|kt|.b.Kay Ray/Sensall.e."},
    {26, "ABB Automation|kt|.b.ABB Automation.e."},
    {27, "Leeds & Northrup|kt|.b.Leeds & Northrup.e."},
    {28, "Leslie|kt|.b.Leslie.e."},
    {29, "M-System Co.|kt|.b.M-System Co..e."},
    {30, "Measurex|kt|.b.Measurex.e."},
    {31, "Micro Motion|kt|.b.Micro Motion.e."},
    {32, "Moore Industries|kt|.b.Moore Industries.e."},
    {33, "Moore Products|kt|.b.Moore Products.e."},
    {34, "Ohkura Electric|kt|.b.Ohkura Electric.e."},
    {35, "Paine|kt|.b.Paine.e."},
    {36, "Rochester Instrument Systems|kt|.b.Rochester Instrument Systems.e."},
    {37, "Ronan|kt|.b.Ronan.e."},
    {38, "Rosemount|kt|.b.Rosemount.e."},
    {39, "Peek Measurement|kt|.b.Peek Measurement.e."},
    {40, "Schlumberger|kt|.b.Schlumberger.e."},
    {41, "Sensall|kt|.b.Sensall.e."},
    {42, "Siemens|kt|.b.Siemens.e."},
    {43, "Weed|kt|.b.Weed.e."},
    {44, "Toshiba|kt|.b.Toshiba.e."},
    {45, "Transmation|kt|.b.Transmation.e."},
    {46, "Rosemount Analytic|kt|.b.Rosemount Analytic.e."},
    {47, "Metso Automation|kt|.b.Metso Automation.e."},
    {48, "Flowserve|kt|.b.Flowserve.e."},
    {49, "Varec|kt|.b.Varec.e."},
    {50, "Viatran|kt|.b.Viatran.e."},
    {51, "Delta/Weed|kt|.b.Delta/Weed.e."},
    {52, "Westinghouse|kt|.b.Westinghouse.e."},
    {53, "Xomox|kt|.b.Xomox.e."},
    {54, "Yamatake|kt|.b.Yamatake.e."},
    {55, "Yokogawa|kt|.b.Yokogawa.e."},
    {56, "Nuovo Pignone|kt|.b.Nuovo Pignone.e."},
    {57, "Promac|kt|.b.Promac.e."},
    {58, "Exac Corporation|kt|.b.Exac Corporation.e."},
    {59, "Meggitt Mobrey|kt|.b.Meggitt Mobrey.e."},
    {60, "Arcom Control System|kt|.b.Arcom Control System.e."},
    {61, "Princo|kt|.b.Princo.e."},
    {62, "Smar|kt|.b.Smar.e."},
    {63, "Foxboro Eckardt|kt|.b.Foxboro Eckardt.e."},
    {64, "Measurement Technology|kt|.b.Measurement Technology.e."},
    {65, "Applied System Technologies|kt|.b.Applied System Technologies.e."},
    {66, "Samson|kt|.b.Samson.e."},
    {67, "Sparling Instruments|kt|.b.Sparling Instruments.e."},
    {68, "Fireye|kt|.b.Fireye.e."},
    {69, "Krohne|kt|.b.Krohne.e."},
    {70, "Betz|kt|.b.Betz.e."},
    {71, "Druck|kt|.b.Druck.e."},
    {72, "SOR|kt|.b.SOR.e."},
    {73, "Elcon Instruments|kt|.b.Elcon Instruments.e."},
    {74, "EMCO|kt|.b.EMCO.e."},
    {100, "Oval|kt|.b.Oval.e."},
    {250, generic_codes::kNotUsed},
    {251, generic_codes::kNone},
    {252, generic_codes::kUnknown},
    {253, generic_codes::kSpecial},
};

// Fails the build if any of the 79 entries, including the four taken from generic_codes, has an
// empty description; this works only because the array and allDescribed are both constexpr.
static_assert(allDescribed(kManufacturerCodeEntries), "every manufacturer code has a description");

} // namespace dd
