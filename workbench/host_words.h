#pragma once

#include <string>
#include <string_view>

namespace wb {

// ddhost's own words, beside the description's texts.
enum class Word {
    Locked,
    Unlocked,
    None,
    NotApplicable,
    NoValue,        // {}: why
    NotRead,
    StatusHeading,
    StatusInline,
    StatusOk,
    DeviceAtAddress, // {}: the polling address
    TheDevice,       // {}: how it is reached
    NoDifferences,
    OneDiffers,
    SomeDiffer,      // {}: how many
    CtrlCEnds,
    // The headings and words of a variable's attributes
    Label,
    Help,
    Unit,
    ClassBits,
    Type,
    Range,
    Formats,
    DisplayFormat,
    EditFormat,
    Highest,
    HighestBit,
    Entries,
    Bits,
    Indexes,
    Handling,
    Validity,
    Actions,
    ReadAndWrite,
    ReadOnly,
    WriteOnly,
    NoneListed,
    AsTheHostHasIt,
    Valid,
    NotValid,
    // Marks of a menu's variables
    ReadOnlyMark,
    NotValidMark,
};

// A word in a language: English, French or German; any other language reads
// it in English. "{}" in the word is replaced by the argument.
std::string word(Word word, std::string_view language, std::string_view argument = {});

} // namespace wb
