/*
 * Maps the user's locale name to a numeric locale id. UserLocaleName picks the name, from the
 * environment first and then from the C library, and LocaleIdOf looks it up in a fixed table, by
 * full name and then by language.
 */
#include "platform/Locale.h"

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace Quorvel {

namespace {

struct TLocaleId {
  std::string_view Name;
  LCID Id;
};

// Full names first: a language alone matches its first entry.
constexpr TLocaleId LocaleIds[] = {
    {"ja_JP", 0x0411}, {"en_US", 0x0409}, {"en_GB", 0x0809}, {"en_AU", 0x0C09}, {"en_CA", 0x1009},
    {"zh_CN", 0x0804}, {"zh_TW", 0x0404}, {"zh_HK", 0x0C04}, {"ko_KR", 0x0412}, {"de_DE", 0x0407},
    {"de_AT", 0x0C07}, {"de_CH", 0x0807}, {"fr_FR", 0x040C}, {"fr_CA", 0x0C0C}, {"es_ES", 0x0C0A},
    {"es_MX", 0x080A}, {"it_IT", 0x0410}, {"pt_BR", 0x0416}, {"pt_PT", 0x0816}, {"ru_RU", 0x0419},
    {"nl_NL", 0x0413}, {"sv_SE", 0x041D}, {"pl_PL", 0x0415}, {"tr_TR", 0x041F}, {"C", 0x0409},
    {"POSIX", 0x0409},
};

std::string_view LocaleOnly(std::string_view Name) {
  return Name.substr(0, Name.find_first_of(".@"));
}

const char* UserLocaleName() {
  // The first variable that is set and not empty decides, even if its locale has no entry in the
  // table.
  for (const char* Variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* Value = std::getenv(Variable);
    if (Value != nullptr && Value[0] != '\0')
      return Value;
  }
  // A null locale only asks for the current setting and changes nothing.
  const char* Current = std::setlocale(LC_MESSAGES, nullptr);
  return Current != nullptr ? Current : "C";
}

} // namespace

LCID LocaleIdOf(const char* Name) {
  const std::string_view Wanted = LocaleOnly(Name != nullptr ? Name : "C");
  for (const TLocaleId& Entry : LocaleIds)
    if (Entry.Name == Wanted)
      return Entry.Id;
  // For "fr_BE.UTF-8" the first pass seeks "fr_BE" and finds nothing; the second compares "fr" and
  // stops at fr_FR, 0x040C. The table's order thus decides which country stands for a language.
  const std::string_view Language = Wanted.substr(0, Wanted.find('_'));
  for (const TLocaleId& Entry : LocaleIds)
    if (Entry.Name.substr(0, Entry.Name.find('_')) == Language)
      return Entry.Id;
  return LOCALE_USER_DEFAULT;
}

LCID GetUserDefaultLCID() {
  return LocaleIdOf(UserLocaleName());
}

} // namespace Quorvel
