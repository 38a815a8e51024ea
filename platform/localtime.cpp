#include "platform/localtime.h"

#include <time.h>
#include <mutex>
#include <stdexcept>

namespace {

std::mutex g_sourceMutex;
std::function<SYSTEMTIME()> g_source;

}  // namespace

std::tm LocalCalendarTime(std::time_t when) {
    std::tm local{};
    if (!localtime_r(&when, &local))
        throw std::invalid_argument("time not convertible to local time");
    return local;
}

SYSTEMTIME GetLocalTime() {
    {
        std::lock_guard lock(g_sourceMutex);
        if (g_source) return g_source();
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const std::tm local = LocalCalendarTime(now.tv_sec);
    SYSTEMTIME st{};
    st.wYear = static_cast<WORD>(local.tm_year + 1900);
    st.wMonth = static_cast<WORD>(local.tm_mon + 1);
    st.wDayOfWeek = static_cast<WORD>(local.tm_wday);
    st.wDay = static_cast<WORD>(local.tm_mday);
    st.wHour = static_cast<WORD>(local.tm_hour);
    st.wMinute = static_cast<WORD>(local.tm_min);
    st.wSecond = static_cast<WORD>(local.tm_sec);
    st.wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
    return st;
}

void SetLocalTimeSourceForTesting(std::function<SYSTEMTIME()> source) {
    std::lock_guard lock(g_sourceMutex);
    g_source = std::move(source);
}
