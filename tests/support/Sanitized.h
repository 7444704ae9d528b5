#pragma once
// Whether this build runs under the address sanitizer: whole races played through `tracklayer
// sim` take many times longer there, so the tests that play many of them skip in that build.

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif
