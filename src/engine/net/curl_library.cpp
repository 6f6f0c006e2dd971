/*
 * Fills the table that curl's redefined names call through, trying once and remembering a failure
 * as well.
 */
#include "engine/net/curl_library.h"

namespace qf::curl {

Functions functions;

bool Load() {
  static const bool ok = DynamicLibrary::Load(QF_SONAME_CURL, "no web requests (the ad configuration, house ads)",
                                              [](DynamicLibrary& library) { QF_CURL_FUNCTIONS(QF_DYNAMIC_BIND) });
  return ok;
}

}  // namespace qf::curl
