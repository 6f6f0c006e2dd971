#pragma once
// libcurl, opened at run time by the first web request (with the TLS, compression and name
// libraries it brings along); a start that sends nothing never loads it. Include this instead
// of <curl/curl.h>; curl's names then call through the table curl::Load() fills.
#include <curl/curl.h>

#include "engine/platform/dynamic_library.h"

#define QF_CURL_FUNCTIONS(X)                                                                             \
  X(curl_easy_cleanup) X(curl_easy_getinfo) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_strerror)  \
  X(curl_global_cleanup) X(curl_global_init) X(curl_multi_add_handle) X(curl_multi_cleanup)              \
  X(curl_multi_info_read) X(curl_multi_init) X(curl_multi_perform) X(curl_multi_poll)                    \
  X(curl_multi_remove_handle) X(curl_multi_strerror) X(curl_multi_wakeup)

namespace qf::curl {

struct Functions {
  QF_CURL_FUNCTIONS(QF_DYNAMIC_SLOT)
};
extern Functions functions;

// Opens libcurl once; false, with an error in the log, when it or a function is missing.
bool Load();

}  // namespace qf::curl

// curl.h defines these two as macros of themselves (the place of its C type checks).
#undef curl_easy_getinfo
#undef curl_easy_setopt
#define curl_easy_cleanup ::qf::curl::functions.curl_easy_cleanup_
#define curl_easy_getinfo ::qf::curl::functions.curl_easy_getinfo_
#define curl_easy_init ::qf::curl::functions.curl_easy_init_
#define curl_easy_setopt ::qf::curl::functions.curl_easy_setopt_
#define curl_easy_strerror ::qf::curl::functions.curl_easy_strerror_
#define curl_global_cleanup ::qf::curl::functions.curl_global_cleanup_
#define curl_global_init ::qf::curl::functions.curl_global_init_
#define curl_multi_add_handle ::qf::curl::functions.curl_multi_add_handle_
#define curl_multi_cleanup ::qf::curl::functions.curl_multi_cleanup_
#define curl_multi_info_read ::qf::curl::functions.curl_multi_info_read_
#define curl_multi_init ::qf::curl::functions.curl_multi_init_
#define curl_multi_perform ::qf::curl::functions.curl_multi_perform_
#define curl_multi_poll ::qf::curl::functions.curl_multi_poll_
#define curl_multi_remove_handle ::qf::curl::functions.curl_multi_remove_handle_
#define curl_multi_strerror ::qf::curl::functions.curl_multi_strerror_
#define curl_multi_wakeup ::qf::curl::functions.curl_multi_wakeup_
