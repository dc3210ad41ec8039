/*
 * Tests how access codes are parsed and read from the environment, and how one language's part is
 * picked from a text that holds several. ScopedSetting sets or clears an environment variable for
 * one block and restores its old value afterwards, so each block of the settings test sees only
 * the settings it names.
 */
#include <cstdlib>

#include <gtest/gtest.h>

#include "common/access_codes.h"
#include "workbench/language.h"

namespace {

TEST(AccessCodes, CodesHaveExactlyTheirNumberOfDigits) {
    // The digit count must match exactly, and leading zeros count: '07' for 2 digits, '0815' for
    // 4.
    EXPECT_EQ(dd::parseCode("07", 2), 7);
    EXPECT_EQ(dd::parseCode("0815", 4), 815);
    // Refused in turn: empty text, too few digits, too many digits, a letter, a leading space and
    // a sign.
    for (const char* bad : {"", "7", "007", "1a", " 7", "-7"}) EXPECT_FALSE(dd::parseCode(bad, 2)) << bad;
    EXPECT_FALSE(dd::parseCode("12345", 4));
}

// Restores a setting of the environment when the test ends.
class ScopedSetting {
public:
    // Only the pointer to name is kept, so it must outlive the object. A null value removes the
    // variable.
    ScopedSetting(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~ScopedSetting() {
        // Puts back the old value, or removes the variable if it was unset before.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(AccessCodes, SettingsReplaceTheDefaultsAndMalformedOnesAreRejected) {
    {
        ScopedSetting unlock(dd::kUnlockCodeSetting, nullptr);
        ScopedSetting lock(dd::kLockCodeSetting, nullptr);
        // With both settings removed, the defaults fit two digits for unlock and four for lock.
        const auto defaults = dd::accessCodes();
        EXPECT_GE(defaults.unlock, 0);
        EXPECT_LE(defaults.unlock, 99);
        EXPECT_GE(defaults.lock, 0);
        EXPECT_LE(defaults.lock, 9999);
    }
    {
        ScopedSetting unlock(dd::kUnlockCodeSetting, "31");
        ScopedSetting lock(dd::kLockCodeSetting, "2024");
        EXPECT_EQ(dd::accessCodes().unlock, 31);
        EXPECT_EQ(dd::accessCodes().lock, 2024);
    }
    {
        // Five digits for the four-digit lock code make accessCodes throw, naming the setting but
        // not the value.
        ScopedSetting lock(dd::kLockCodeSetting, "98765");
        try {
            dd::accessCodes();
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("DD_LOCK_CODE"), std::string::npos);
            EXPECT_EQ(std::string(e.what()).find("98765"), std::string::npos) << "never shows the code";
        }
    }
}

TEST(Languages, PicksTheSegmentOfTheLanguageOrEnglish) {
    struct Case {
        const char* text;
        const char* language;
        const char* shown;
    };
    // Segments are split by '|': the first is English, then language and text pairs follow, and a
    // leading '|en|' names English explicitly. A missing language falls back to English. For kt,
    // '.b.' and '.e.' marks are removed only from the kt segment, and 'a|b|c' is shown unchanged.
    const std::vector<Case> cases = {
        {"Tag", "de", "Tag"},
        {"Oper.mode|de|Betriebsart", "de", "Betriebsart"},
        {"Oper.mode|de|Betriebsart", "fr", "Oper.mode"},
        {"Date|fr|Date|de|Datum|kt|hiduke", "kt", "hiduke"},
        {"PV URV|fr|VHE VP|de|PV Meßende|kt|.b.PV URL.e.", "de", "PV Meßende"},
        // kt shows the Latin passages without their marks
        {"PV URV|fr|VHE VP|de|PV Meßende|kt|.b.PV URL.e.", "kt", "PV URL"},
        {"4mA;20mA;Other;End|kt|4.b.mA;20mA;.e.sonota;syuuryou", "kt", "4mA;20mA;sonota;syuuryou"},
        {"NOTE|kt|.b.NOTE - .e.ru-puwo", "kt", "NOTE - ru-puwo"},
        {"x.b.y", "kt", "x.b.y"},
        {"|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO", "en", "UN-/LOCKING"},
        {"|en|UN-/LOCKING|de|ENT/VERRIEGELUNG|fr|VER/DEVEROUIL.|it|BLOCCO/SBLOCCO", "it", "BLOCCO/SBLOCCO"},
        {"|en|UN-/LOCKING|de|ENT/VERRIEGELUNG", "kt", "UN-/LOCKING"},
        {"a|b|c", "de", "a|b|c"},
    };
    for (const auto& c : cases) EXPECT_EQ(wb::selectLanguage(c.text, c.language), c.shown) << c.text;
}

} // namespace
