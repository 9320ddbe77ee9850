#pragma once

#include "platform/Status.h"

namespace Quorvel {

// The user's default locale as a locale id, from the C library's locale settings
// (LC_ALL, LC_MESSAGES, LANG): ja_JP gives 0x0411, en_US 0x0409; a locale without an id
// here gives LOCALE_USER_DEFAULT (0x0400).
LCID GetUserDefaultLCID();

constexpr LCID LOCALE_USER_DEFAULT = 0x0400;

// The id of a locale name such as "ja_JP.UTF-8" or "de".
LCID LocaleIdOf(const char* Name);

} // namespace Quorvel
