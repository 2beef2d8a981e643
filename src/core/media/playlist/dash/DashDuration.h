#pragma once

/// An ISO 8601 duration ("PT1H2M3.5S") read exactly, as a decimal number of seconds, so that
/// counting the segments of a Period neither adds nor drops one through rounding.
///
/// A plain value; safe on any thread. A year counts 365 days and a month 30, as players count them.

#include <optional>
#include <string>

namespace yv::core::media::playlist::dash {

class DashDuration {
public:
    /// Nothing for a text that is not a duration of this form, is negative, or is too long or too
    /// precise to hold exactly (beyond about 584 billion years, or beyond 19 decimal places).
    static std::optional<DashDuration> parse(const std::string& text);

    static DashDuration zero() { return DashDuration(0, 0); }

    /// This duration less the other; nothing when the other is longer or the difference cannot be held.
    std::optional<DashDuration> minus(const DashDuration& other) const;

    /// This duration and the other together; nothing when the sum cannot be held.
    std::optional<DashDuration> plus(const DashDuration& other) const;

    /// How many segments of segmentTicks each, laid end to end from startTicks, it takes to reach
    /// the end of this duration at the given timescale (ticks per second). 0 when the segments have
    /// no length or the start is already at or past the end; saturates at the largest value.
    unsigned long long segmentsFrom(long long startTicks, long long segmentTicks, unsigned int timescale) const;

    /// The duration in seconds as an ISO 8601 text that parse reads back as the same ("PT6S", "PT0.25S").
    std::string text() const;

private:
    DashDuration(unsigned long long mantissa, int scale);

    // The duration is mantissa / 10^scale seconds.
    unsigned long long mantissa;
    int scale;
};

}  // namespace yv::core::media::playlist::dash
