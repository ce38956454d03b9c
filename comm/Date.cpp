/*
 * Reads the clock once and keeps both the seconds and their calendar fields, so the text methods
 * describe the moment of the last capture, not of the call. A new object starts in UTC; GetLocal()
 * captures again in local time.
 */
#include "comm/Date.h"

#include <cstdio>
#include <ctime>

Date::Date() {
    GetWorld();
}

void Date::GetWorld() {
    Capture(static_cast<int32_t>(std::time(nullptr)), false);
}

void Date::GetLocal() {
    Capture(static_cast<int32_t>(std::time(nullptr)), true);
}

void Date::Capture(int32_t seconds, bool local) {
    _seconds = seconds;
    std::time_t t = seconds;
    std::tm tm{};
    if (local)
        localtime_r(&t, &tm);
    else
        gmtime_r(&t, &tm);
    _fields = Fields{tm.tm_sec,  tm.tm_min,  tm.tm_hour, tm.tm_mday, tm.tm_mon,
                     tm.tm_year, tm.tm_wday, tm.tm_yday, tm.tm_isdst};
}

std::string Date::toServerString() const {
    char text[64];
    // The fields go out unadjusted: 5 March 2024, 07:08:09 becomes 01240205070809, while
    // toString() gives 2024:03:05:07:08:09.
    std::snprintf(text, sizeof text, "%04d%02d%02d%02d%02d%02d", _fields.year, _fields.mon, _fields.mday,
                  _fields.hour, _fields.min, _fields.sec);
    return text;
}

std::string Date::toString() const {
    char text[64];
    std::snprintf(text, sizeof text, "%04d:%02d:%02d:%02d:%02d:%02d", _fields.year + 1900, _fields.mon + 1,
                  _fields.mday, _fields.hour, _fields.min, _fields.sec);
    return text;
}
