#pragma once

#include <optional>
#include <string>
#include <string_view>

// Checks and takes apart the texts of a configuration file. The host's locale plays no part, and
// bytes from 0x80 up are neither whitespace, digits nor letters.
namespace novram {

/// Keeps the first run of characters that are not whitespace.
void FirstWord(std::string& text);
void RemoveSpaces(std::string& text);

/// Splits "text,factor" at the first single comma that has characters on both sides. A doubled
/// comma stands for a comma and a space in the text.
void SplitEntry(std::string value, std::string& text, std::string& factor);

/// The value of "h" or "H" and hexadecimal digits; -1 for any other text, or one too large for an int.
/// A character that is neither digit nor letter counts as the digit 0.
int ParseHex(std::string_view text);

/// The value of a text of decimal digits; nothing for any other text, or one too large for an int.
std::optional<int> ParseDecimal(std::string_view text);

/// The value of a text that passes IsFloat; 0 when it has no digit.
float ParseFloat(std::string_view text);

/// Digits with at most one point and an optional leading minus. No digit is required.
bool IsFloat(std::string_view text);
bool IsDigits(std::string_view text);
bool InRange(int value, int low, int high);

/// Whether a '[' is followed, somewhere later, by a ']'.
bool HasBracket(std::string_view text);

/// The first word between the first '[' and the next ']'; the whole text when there is no such pair.
std::string BracketContent(std::string_view text);

/// Puts `value` in place of the last bracketed name of a text that passes HasBracket. The text
/// around it loses its whitespace.
std::string ReplaceBracket(std::string text, std::string_view value);

struct Fraction {
    std::string_view numerator;
    std::string_view denominator;

    /// The one form that a factor may have: a number over a bracketed parameter name.
    bool IsValid() const { return IsFloat(numerator) && HasBracket(denominator); }
};

/// Splits at the last '/', unless that is the first or the last character.
std::optional<Fraction> SplitFraction(std::string_view factor);

} // namespace novram
