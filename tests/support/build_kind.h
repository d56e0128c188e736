// Whether the tests run in a build with the address sanitizer, for tests that
// do less work, or skip what its address space cannot hold, under it.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool address_sanitizer_build = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool address_sanitizer_build = true;
#else
inline constexpr bool address_sanitizer_build = false;
#endif
#else
inline constexpr bool address_sanitizer_build = false;
#endif

// Whether the tests run in a build with the thread sanitizer, whose shadow
// memory needs as much address space as the address sanitizer's.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool thread_sanitizer_build = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
inline constexpr bool thread_sanitizer_build = true;
#else
inline constexpr bool thread_sanitizer_build = false;
#endif
#else
inline constexpr bool thread_sanitizer_build = false;
#endif

// Whether the tests and the programs they start run under a user-mode
// emulator (cross-built for another processor, run by qemu-user): the emulator
// keeps an address-space limit to itself (a limit set for the program is
// taken and ignored), and it writes a line of its own on standard error when
// a signal's default action ends the program.
#if defined(SUMERR_EMULATED)
inline constexpr bool emulated_build = true;
#else
inline constexpr bool emulated_build = false;
#endif
