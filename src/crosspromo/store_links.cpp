/*
 * Builds store page addresses, percent-encoding the package id but inserting the host as given.
 */
#include "crosspromo/store_links.h"

namespace StoreLinks {

std::string UrlEncode(std::string_view text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // Reading bytes as unsigned keeps both hex indexes within 0 to 15: a space, 0x20, becomes "%20".
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '_' || c == '.' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string AppDetails(std::string_view host, std::string_view packageId) {
  return "https://" + std::string(host) + "/store/apps/details?id=" + UrlEncode(packageId);
}

}  // namespace StoreLinks
