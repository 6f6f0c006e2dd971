#pragma once
// Addresses of the app store's pages that the game opens.
#include <string>
#include <string_view>

namespace StoreLinks {

// The store's host; a setting of the components that open store pages.
inline constexpr const char* kDefaultHost = "play.google.com";

// https://HOST/store/apps/details?id=PACKAGE, with the package id URL-encoded.
std::string AppDetails(std::string_view host, std::string_view packageId);
std::string UrlEncode(std::string_view text);

}  // namespace StoreLinks
