// Whether this test binary is built with a sanitizer: such a build runs several
// times slower, and tests that race the program's fixed limits slow their clock.
#pragma once

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
