/*
 * Holds a duration as a whole number over a power of ten, so sums, differences and segment counts
 * involve no rounding of the time itself. parse() builds that pair from text, plus() and minus()
 * bring two values to one scale first, and text() prints the pair back. These three builders check
 * each 64-bit step for overflow and give an empty result when one fails. segmentsFrom() multiplies
 * in 128 bits instead and limits only the final count.
 */
#include "core/media/playlist/dash/DashDuration.h"

#include <cstdint>
#include <iterator>
#include <limits>

namespace yv::core::media::playlist::dash {

namespace {

// 10^19 is the largest power of ten that 64 bits hold, so powerOfTen() cannot overflow for a scale
// of 0 to 19.
constexpr int MaxScale = 19;
constexpr unsigned long long Max = std::numeric_limits<unsigned long long>::max();

// Unsigned 128-bit arithmetic, written out because not every target compiler has a 128-bit type.
struct U128 {
    uint64_t hi = 0;
    uint64_t lo = 0;
};

// Multiplies by 32-bit halves. The middle sum adds three values below 2^32, so it cannot overflow,
// and its upper half is the carry into hi.
U128 multiply(uint64_t a, uint64_t b) {
    const uint64_t a0 = a & 0xffffffffu, a1 = a >> 32, b0 = b & 0xffffffffu, b1 = b >> 32;
    const uint64_t p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const uint64_t middle = (p00 >> 32) + (p01 & 0xffffffffu) + (p10 & 0xffffffffu);
    U128 result;
    result.lo = (middle << 32) | (p00 & 0xffffffffu);
    result.hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
    return result;
}

bool less(const U128& a, const U128& b) {
    return a.hi != b.hi ? a.hi < b.hi : a.lo < b.lo;
}

U128 add(const U128& a, const U128& b) {
    U128 sum;
    sum.lo = a.lo + b.lo;
    sum.hi = a.hi + b.hi + (sum.lo < a.lo ? 1 : 0);
    return sum;
}

U128 subtract(const U128& a, const U128& b) {
    U128 difference;
    difference.lo = a.lo - b.lo;
    difference.hi = a.hi - b.hi - (a.lo < b.lo ? 1 : 0);
    return difference;
}

// ceil(numerator / denominator) for a denominator below 2^127, saturated to 64 bits.
unsigned long long divideRoundingUp(const U128& numerator, const U128& denominator) {
    U128 quotient;
    U128 remainder;
    // Binary long division from the top bit down. The remainder is below the denominator after
    // each step, so with a denominator below 2^127 the next left shift loses no bit.
    for (int bit = 127; bit >= 0; --bit) {
        remainder.hi = (remainder.hi << 1) | (remainder.lo >> 63);
        remainder.lo = (remainder.lo << 1) | ((bit >= 64 ? numerator.hi >> (bit - 64) : numerator.lo >> bit) & 1u);
        if (!less(remainder, denominator)) {
            remainder = subtract(remainder, denominator);
            if (bit >= 64) {
                quotient.hi |= uint64_t{1} << (bit - 64);
            } else {
                quotient.lo |= uint64_t{1} << bit;
            }
        }
    }
    if (remainder.hi != 0 || remainder.lo != 0) quotient = add(quotient, U128{0, 1});
    return quotient.hi != 0 ? Max : quotient.lo;
}

// Tests before multiplying, since unsigned arithmetic would wrap silently; on false the value is
// left as it was.
bool multiplyInto(unsigned long long& value, unsigned long long factor) {
    if (factor != 0 && value > Max / factor) return false;
    value *= factor;
    return true;
}

bool addInto(unsigned long long& value, unsigned long long addend) {
    if (value > Max - addend) return false;
    value += addend;
    return true;
}

unsigned long long powerOfTen(int exponent) {
    unsigned long long power = 1;
    for (int i = 0; i < exponent; ++i) power *= 10;
    return power;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

DashDuration::DashDuration(unsigned long long value, int decimals) : mantissa(value), scale(decimals) {}

std::optional<DashDuration> DashDuration::parse(const std::string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    if (begin == end || text[begin] != 'P') return std::nullopt;

    // Listed in the order in which components must appear. M occurs twice, so timePart tells the
    // month of P1M from the minute of PT1M.
    static const struct {
        char designator;
        bool timePart;
        unsigned long long seconds;
    } units[] = {{'Y', false, 365ull * 86400},
                 {'M', false, 30ull * 86400},
                 {'W', false, 7ull * 86400},
                 {'D', false, 86400},
                 {'H', true, 3600},
                 {'M', true, 60},
                 {'S', true, 1}};
    unsigned long long whole = 0;
    std::string fraction;
    size_t nextUnit = 0;
    bool inTimePart = false, sawComponent = false, sawTimeComponent = false;
    size_t i = begin + 1;
    while (i < end) {
        if (text[i] == 'T') {
            if (inTimePart) return std::nullopt;
            inTimePart = true;
            ++i;
            continue;
        }
        unsigned long long number = 0;
        const size_t digitsBegin = i;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            if (!multiplyInto(number, 10) || !addInto(number, static_cast<unsigned long long>(text[i] - '0'))) {
                return std::nullopt;
            }
            ++i;
        }
        // A component must start with a digit, which also refuses a sign.
        if (i == digitsBegin) return std::nullopt;
        std::string digitsAfterPoint;
        if (i < end && text[i] == '.') {
            ++i;
            while (i < end && text[i] >= '0' && text[i] <= '9') digitsAfterPoint += text[i++];
            if (digitsAfterPoint.empty()) return std::nullopt;
        }
        if (i == end) return std::nullopt;
        const char designator = text[i++];
        // The search resumes after the last unit matched, so a unit that repeats or comes out of
        // order runs off the table: PT1S1M is refused.
        while (nextUnit < std::size(units) &&
               (units[nextUnit].designator != designator || units[nextUnit].timePart != inTimePart)) {
            ++nextUnit;
        }
        if (nextUnit == std::size(units)) return std::nullopt;
        if (!digitsAfterPoint.empty() && units[nextUnit].designator != 'S') return std::nullopt;
        if (!multiplyInto(number, units[nextUnit].seconds) || !addInto(whole, number)) return std::nullopt;
        // Only S may carry a fraction and no component can follow it, so a stored fraction is not
        // overwritten.
        fraction = digitsAfterPoint;
        sawComponent = true;
        sawTimeComponent = sawTimeComponent || inTimePart;
        ++nextUnit;
    }
    if (!sawComponent || (inTimePart && !sawTimeComponent)) return std::nullopt;

    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (fraction.size() > MaxScale) return std::nullopt;
    // PT1H2M3.50S arrives here with whole 3723 and fraction 5, giving 37230 + 5 = 37235 at scale
    // 1.
    unsigned long long value = whole;
    if (!multiplyInto(value, powerOfTen(static_cast<int>(fraction.size())))) return std::nullopt;
    unsigned long long decimals = 0;
    for (char digit : fraction) decimals = decimals * 10 + static_cast<unsigned long long>(digit - '0');
    if (!addInto(value, decimals)) return std::nullopt;
    return DashDuration(value, static_cast<int>(fraction.size()));
}

std::optional<DashDuration> DashDuration::minus(const DashDuration& other) const {
    // Both mantissas move to the finer scale: 6.5 less 0.25 is 650 - 25 = 625 at scale 2.
    const int common = scale > other.scale ? scale : other.scale;
    unsigned long long a = mantissa, b = other.mantissa;
    if (!multiplyInto(a, powerOfTen(common - scale)) || !multiplyInto(b, powerOfTen(common - other.scale))) {
        return std::nullopt;
    }
    if (b > a) return std::nullopt;
    return DashDuration(a - b, common);
}

std::string DashDuration::text() const {
    const unsigned long long power = powerOfTen(scale);
    std::string fraction = std::to_string(mantissa % power);
    // Must return before the padding: at scale 0 the fraction is one digit longer than the scale,
    // and the unsigned subtraction below would wrap.
    if (scale == 0) return "PT" + std::to_string(mantissa) + "S";
    // The remainder has lost its leading zeros: 1005 at scale 3 leaves 5, padded to 005 for
    // PT1.005S.
    fraction.insert(0, static_cast<size_t>(scale) - fraction.size(), '0');
    return "PT" + std::to_string(mantissa / power) + "." + fraction + "S";
}

std::optional<DashDuration> DashDuration::plus(const DashDuration& other) const {
    const int common = scale > other.scale ? scale : other.scale;
    unsigned long long a = mantissa, b = other.mantissa;
    if (!multiplyInto(a, powerOfTen(common - scale)) || !multiplyInto(b, powerOfTen(common - other.scale)) ||
        !addInto(a, b)) {
        return std::nullopt;
    }
    return DashDuration(a, common);
}

unsigned long long DashDuration::segmentsFrom(long long startTicks, long long segmentTicks,
                                              unsigned int timescale) const {
    if (segmentTicks <= 0) return 0;
    const unsigned long long power = powerOfTen(scale);
    // Both sides are kept in ticks times 10^scale, so nothing is divided before the end. For 6.5
    // seconds at timescale 1000 and segments of 2000 ticks from 0, 65000 over 20000 rounds up to
    // 4.
    U128 remaining = multiply(mantissa, timescale);
    // The magnitude of a negative start, taken without overflowing at the smallest value.
    const unsigned long long startMagnitude = startTicks < 0 ? 0ull - static_cast<unsigned long long>(startTicks)
                                                             : static_cast<unsigned long long>(startTicks);
    const U128 start = multiply(startMagnitude, power);
    if (startTicks >= 0) {
        if (!less(start, remaining)) return 0;
        remaining = subtract(remaining, start);
    } else {
        // A start before zero lengthens the span to cover.
        remaining = add(remaining, start);
    }
    // segmentTicks is below 2^63 and power at most 10^19, so the denominator stays under the 2^127
    // the division needs.
    return divideRoundingUp(remaining, multiply(static_cast<unsigned long long>(segmentTicks), power));
}

}  // namespace yv::core::media::playlist::dash
