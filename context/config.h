#pragma once

// The configuration values the program carries as constants, in one place: used by the
// context, the navigation policy and the sign-in window. The product's name, version,
// identifier and domains come from cmake/Product.cmake, which the page scripts share.

#include <array>
#include <string_view>

#include "product/product.h"

namespace brenvo::context {

inline constexpr std::string_view kProductName = product::kName;
inline constexpr std::string_view kVersionText = product::kVersion;
inline constexpr std::string_view kIdentifier = product::kIdentifier;
inline constexpr std::string_view kPackageName = product::kPackageName;

// The folder whose files are embedded as the shell's local pages, and the packaging icons.
inline constexpr std::string_view kFrontendDir = "../frontend-stub";
inline constexpr std::array<std::string_view, 5> kBundleIcons = {
    "icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns", "icons/icon.ico"};

// The maker's two domains.
inline constexpr std::string_view kMakerFirstDomain = product::kMakerFirstDomain;
inline constexpr std::string_view kMakerSecondDomain = product::kMakerSecondDomain;

inline constexpr std::string_view DEFAULT_APP_URL = product::kDefaultAppUrl;

// Hosts that may load inside window "main" besides the maker's: the OAuth sign-in providers
// (with their sub-domains) and the bot-check widget's frame host (exactly).
inline constexpr std::array<std::string_view, 2> kOAuthProviderHosts = {"accounts.google.com",
                                                                        "login.microsoftonline.com"};
inline constexpr std::array<std::string_view, 1> EXACT_ALLOWED_HOSTS = {"challenges.cloudflare.com"};

// The program's own URL scheme.
inline constexpr std::string_view kUrlScheme = "brenvo";

// The labels of the program's two windows: the web application and the sign-in window.
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kOAuthWindowLabel = "oauth";

}  // namespace brenvo::context
