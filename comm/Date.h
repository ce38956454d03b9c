#pragma once
// The current moment, captured once, as text for requests and for log lines.

#include <cstdint>
#include <string>

class Date {
public:
    Date();
    void GetWorld();
    void GetLocal();
    // Digits only, for the server: years since 1900 (4), month from 0 (2), day, hour, minute, second.
    std::string toServerString() const;
    // Readable: year:month:day:hour:minute:second, month from 1.
    std::string toString() const;

    // Calendar reading of _seconds, in the order of the runtime's broken-down time.
    struct Fields {
        int32_t sec, min, hour, mday, mon, year, wday, yday, isdst;
    };

protected:
    // Sets _seconds and fills _fields from it, in UTC or local time.
    void Capture(int32_t seconds, bool local);

    int32_t _seconds = 0;
    Fields _fields{};
};
