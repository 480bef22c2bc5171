#include "novram_manager/text/text_routines.h"

#include <charconv>
#include <limits>

namespace novram {
namespace {

constexpr std::string_view kWhitespace = " \t\n\v\f\r";
constexpr std::string_view kDigits = "0123456789";
constexpr std::size_t kNotFound = std::string_view::npos;

/// Letters continue the digits: 'a' is 10 and 'z' is 35.
int DigitValue(char c)
{
    if (InRange(c, '0', '9')) {
        return c - '0';
    }
    if (InRange(c, 'a', 'z')) {
        return c - 'a' + 10;
    }
    return InRange(c, 'A', 'Z') ? c - 'A' + 10 : 0;
}

} // namespace

void FirstWord(std::string& text)
{
    text.erase(0, text.find_first_not_of(kWhitespace));
    text = text.substr(0, text.find_first_of(kWhitespace));
}

void RemoveSpaces(std::string& text)
{
    std::erase_if(text, [](char c) { return kWhitespace.find(c) != kNotFound; });
}

void SplitEntry(std::string value, std::string& text, std::string& factor)
{
    factor.clear();
    for (std::size_t i = 0; i + 1 < value.size(); ++i) {
        if (value[i] != ',') {
            continue;
        }
        if (value[i + 1] == ',') {
            value[i + 1] = ' ';
        } else if (i > 0) {
            factor = value.substr(i + 1);
            value.resize(i);
        }
    }
    text = std::move(value);
}

int ParseHex(std::string_view text)
{
    if (!text.starts_with('h') && !text.starts_with('H')) {
        return -1;
    }
    int value = 0;
    for (const char c : text.substr(1)) {
        const int digit = DigitValue(c);
        if (digit >= 16 || value > std::numeric_limits<int>::max() / 16) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

std::optional<int> ParseDecimal(std::string_view text)
{
    int value = 0;
    if (!IsDigits(text) || std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc{}) {
        return std::nullopt;
    }
    return value;
}

float ParseFloat(std::string_view text)
{
    double value = 0.0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec == std::errc::result_out_of_range) {
        const bool tooLarge = text.find_first_not_of("-0") < text.find('.');
        value = tooLarge ? std::numeric_limits<double>::infinity() : 0.0;
        value = text.starts_with('-') ? -value : value;
    }
    return static_cast<float>(value);
}

bool IsFloat(std::string_view text)
{
    if (text.starts_with('-')) {
        text.remove_prefix(1);
    }
    const std::size_t point = text.find('.');
    return IsDigits(text.substr(0, point)) && (point == kNotFound || IsDigits(text.substr(point + 1)));
}

bool IsDigits(std::string_view text)
{
    return text.find_first_not_of(kDigits) == kNotFound;
}

bool InRange(int value, int low, int high)
{
    return low <= value && value <= high;
}

bool HasBracket(std::string_view text)
{
    return text.find(']', text.find('[')) != kNotFound;
}

std::string BracketContent(std::string_view text)
{
    if (!HasBracket(text)) {
        return std::string(text);
    }
    const std::size_t first = text.find('[') + 1;
    std::string content(text.substr(first, text.find(']', first) - first));
    FirstWord(content);
    return content;
}

std::string ReplaceBracket(std::string text, std::string_view value)
{
    RemoveSpaces(text);
    return text.substr(0, text.rfind('[')).append(value).append(text.substr(text.rfind(']') + 1));
}

std::optional<Fraction> SplitFraction(std::string_view factor)
{
    const std::size_t slash = factor.rfind('/');
    if (slash == kNotFound || slash == 0 || slash + 1 == factor.size()) {
        return std::nullopt;
    }
    return Fraction{factor.substr(0, slash), factor.substr(slash + 1)};
}

} // namespace novram
