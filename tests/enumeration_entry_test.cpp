// An enumeration's entry named by its description: exactly, or without regard
// to case where only one entry matches so; the same for write, --set and edit.
#include <gtest/gtest.h>

#include <cstdio>

#include "common/access_codes.h"
#include "support.h"
#include "workbench/enumeration_entry.h"
#include "workbench/variable_objects.h"

namespace {

using testing_support::ddhost;

// Pads to at least two digits, so 5 gives "05".
std::string unlockCode() {
    char code[8];
    std::snprintf(code, sizeof code, "%02d", static_cast<int>(dd::accessCodes().unlock));
    return code;
}

// The values an export was given.
std::string stateOf(const std::string& exported) {
    // Parses with exceptions turned off and serialises the "state" member compactly, so it can be
    // compared with a literal text.
    return testing_support::Json::parse(exported, nullptr, false)["state"].dump();
}

TEST(EnumerationEntries, TheSameSpellingsAreTakenByWriteSetAndEdit) {
    const std::string unlock = "manu_alarm_enable_code=" + unlockCode();
    // Exact, lower, mixed and numeric spellings must all choose entry 1.
    for (const char* mode : {"manu_mode=%SAT", "manu_mode=%sat", "manu_mode=%Sat", "manu_mode=1"}) {
        auto r = ddhost({"write", unlock, mode});
        EXPECT_EQ(r.status, 0) << mode << ": " << r.err;
        EXPECT_NE(r.out.find("Oper.mode (manu_mode): mg/l -> %SAT\n"), std::string::npos) << mode << ": " << r.out;
        // Resets the simulator so the next spelling's write again starts from mg/l.
        EXPECT_EQ(ddhost({"sim", "--reset"}).status, 0);

        // The exported state holds the numeric value 1 whatever spelling was given.
        r = ddhost({"export", "--set", mode});
        EXPECT_EQ(r.status, 0) << mode << ": " << r.err;
        EXPECT_EQ(stateOf(r.out), R"({"manu_mode":1})") << mode;

        // The first output line shows the value as a number, not a description.
        r = ddhost({"edit", mode, "--set", unlock});
        EXPECT_EQ(r.status, 0) << mode << ": " << r.err;
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "manu_mode = 1") << mode;
    }
    // In the language chosen, and in no other.
    auto r = ddhost({"edit", "manu_alarm_contact_enabled=ja", "--set", unlock, "--lang", "de"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "manu_alarm_contact_enabled = 1");
    EXPECT_EQ(ddhost({"edit", "manu_alarm_contact_enabled=ja", "--set", unlock}).status, 2);
}

// The outputs' entries are described "1" and "2" with the values 0 and 1: a
// value given as a number is the number, as a device would upload it.
TEST(EnumerationEntries, ANumberIsTakenAsTheValueWhereADescriptionReadsAsOne) {
    // If "1" were matched as a description it would give 0; the expected state holds 1 itself.
    for (const auto& [given, held] : {std::pair{"manu_output_select_output=1", R"({"manu_output_select_output":1})"},
                                      std::pair{"manu_output_select_output=0", R"({"manu_output_select_output":0})"}}) {
        const auto r = ddhost({"export", "--set", given});
        EXPECT_EQ(r.status, 0) << given << ": " << r.err;
        EXPECT_EQ(stateOf(r.out), held) << given;
    }
}

TEST(EnumerationEntries, WhatNamesNoEntryIsRefusedWithOneLine) {
    // "%SA" is only a prefix, "sat%" is reversed and "%s at" has a space, so none matches exactly
    // or ignoring case. Each must produce exactly this one line on stderr.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"export", "--set", "manu_mode=%SA"},
         "ddhost: --set 'manu_mode=%SA': manu_mode takes a whole number from 0 to 255 or one of the entries 'mg/l', '%SAT', 'hPa'\n"},
        {{"edit", "manu_mode=sat%"},
         "ddhost: edit 'manu_mode=sat%': manu_mode takes a whole number from 0 to 255 or one of the entries 'mg/l', '%SAT', 'hPa'\n"},
        {{"write", "manu_mode=%s at"},
         "ddhost: write 'manu_mode=%s at': manu_mode takes a whole number from 0 to 255 or one of the entries 'mg/l', '%SAT', 'hPa'\n"},
        // A long list of entries is counted, not spelled out.
        {{"export", "--set", "company_identification_code=x"},
         "ddhost: --set 'company_identification_code=x': company_identification_code takes a whole number from 0 to 255 "
         "or one of its 79 entries ('ddhost show company_identification_code' lists them)\n"},
    };
    // Status 2, and the message must match in full.
    for (const auto& [args, err] : cases) {
        const auto r = ddhost(args);
        EXPECT_EQ(r.status, 2) << args.back();
        EXPECT_EQ(r.err, err);
    }
}

TEST(EnumerationEntries, CaseAloneDoesNotChooseBetweenTwoEntries) {
    // Adds a second entry, value 9 described "%Sat", so that two entries differ only in letter
    // case.
    testing_support::CodecBench t;
    auto variable = t.bench.find<wb::VariableObject>("manu_mode", dd::kVariable);
    auto& type = dynamic_cast<wb::VariableTypeObject&>(*variable->type);
    auto twin = std::make_shared<wb::EnumEntryObject>(t.bench.recorder());
    twin->Description("%Sat");
    type.enums.put(9, twin);

    // An exact match wins over a case-blind one, so "%SAT" gives 1 and "%Sat" gives 9. "HPA"
    // matches only hPa ignoring case and gives 2. No match at all gives nullopt rather than an
    // exception.
    EXPECT_EQ(wb::enumerationEntry(*variable, "%SAT", "en"), 1);
    EXPECT_EQ(wb::enumerationEntry(*variable, "%Sat", "en"), 9);
    EXPECT_EQ(wb::enumerationEntry(*variable, "HPA", "en"), 2);
    EXPECT_EQ(wb::enumerationEntry(*variable, "%SATURATION", "en"), std::nullopt);
    // "%sat" matches both entries when case is ignored, so a UsageError naming the candidates is
    // expected.
    try {
        wb::enumerationEntry(*variable, "%sat", "en");
        ADD_FAILURE() << "an ambiguous entry was taken";
    } catch (const wb::UsageError& e) {
        EXPECT_STREQ(e.what(), "'%sat' matches several entries of manu_mode when letter case is ignored ('%SAT', "
                               "'%Sat'): write it as shown");
    }
}

} // namespace
