// The libcurl functions the update check calls, defined here and passed on
// to the library, which is opened when the first check runs: libcurl and
// its protocol libraries were a noticeable part of the program's start.
// Without the library the check fails as an unreachable server does.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#undef curl_easy_setopt

#include <cstdarg>

#include "OnDemandLibrary.h"

namespace {

const OnDemandLibrary &Curl()
{
    static const OnDemandLibrary library("libcurl.so.4");
    return library;
}

using AnyFunction = void (*)();

}  // namespace

CURLcode curl_global_init(long flags)
{
    static const auto real = Curl().Find<decltype(&curl_global_init)>("curl_global_init");
    return real ? real(flags) : CURLE_FAILED_INIT;
}

CURL *curl_easy_init(void)
{
    static const auto real = Curl().Find<decltype(&curl_easy_init)>("curl_easy_init");
    return real ? real() : nullptr;
}

CURLcode curl_easy_setopt(CURL *curl, CURLoption option, ...)
{
    static const auto real = Curl().Find<decltype(&curl_easy_setopt)>("curl_easy_setopt");
    if (!real)
        return CURLE_FAILED_INIT;
    // An option's number says the type of its value, as the library reads it.
    va_list values;
    va_start(values, option);
    CURLcode result;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        result = real(curl, option, va_arg(values, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        result = real(curl, option, va_arg(values, void *));
    else if (option < CURLOPTTYPE_OFF_T)
        result = real(curl, option, va_arg(values, AnyFunction));
    else if (option < CURLOPTTYPE_BLOB)
        result = real(curl, option, va_arg(values, curl_off_t));
    else
        result = real(curl, option, va_arg(values, void *));
    va_end(values);
    return result;
}

CURLcode curl_easy_perform(CURL *curl)
{
    static const auto real = Curl().Find<decltype(&curl_easy_perform)>("curl_easy_perform");
    return real ? real(curl) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL *curl)
{
    static const auto real = Curl().Find<decltype(&curl_easy_cleanup)>("curl_easy_cleanup");
    if (real)
        real(curl);
}

CURLU *curl_url(void)
{
    static const auto real = Curl().Find<decltype(&curl_url)>("curl_url");
    return real ? real() : nullptr;
}

void curl_url_cleanup(CURLU *url)
{
    static const auto real = Curl().Find<decltype(&curl_url_cleanup)>("curl_url_cleanup");
    if (real)
        real(url);
}

CURLUcode curl_url_set(CURLU *url, CURLUPart what, const char *part, unsigned int flags)
{
    static const auto real = Curl().Find<decltype(&curl_url_set)>("curl_url_set");
    return real ? real(url, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

CURLUcode curl_url_get(CURLU *url, CURLUPart what, char **part, unsigned int flags)
{
    static const auto real = Curl().Find<decltype(&curl_url_get)>("curl_url_get");
    return real ? real(url, what, part, flags) : CURLUE_OUT_OF_MEMORY;
}

void curl_free(void *pointer)
{
    static const auto real = Curl().Find<decltype(&curl_free)>("curl_free");
    if (real)
        real(pointer);
}
