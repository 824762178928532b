#include <gtest/gtest.h>

#include "conversion/text/regional_settings.h"

namespace tsca {
namespace {

constexpr CalendarDate kJan5th2027{2027, 1, 5, 2};

TEST(RegionalSettingsTest, FollowsTheLocale) {
  const struct {
    const char* locale;
    const char* expected;
  } kCases[] = {
      {"C", "01/05/27"},
      {"POSIX", "01/05/27"},
      {"en_US.UTF-8", "01/05/2027"},
      {"de_DE.UTF-8", "05.01.2027"},
      {"en_GB.UTF-8", "05/01/27"},
      // glibc's flag forms: %-d.%-m.%Y, %-d.%-m.%y, %y/%-m/%-d, %d/%m/%Ey, %Od-%Om-%Oy.
      {"cs_CZ.UTF-8", "5.1.2027"},
      {"sq_AL.UTF-8", "5.1.27"},
      {"ne_NP", "27/1/5"},
      // Eras and the locale's own digits, as `date +%x` writes them: %d/%m/%Ey
      // in the Buddhist era, %Od-%Om-%Oy, and %OC in lzh_TW.
      {"lo_LA.UTF-8", "05/01/2570"},
      {"th_TH.UTF-8", "05/01/2570"},
      {"or_IN", "\u0B6B-\u0B67-\u0B68\u0B6D"},
      {"fa_IR", "\u06F2\u06F7/\u06F0\u06F1/\u06F0\u06F5"},
      {"my_MM",
       "\u1042\u1040\u1042\u1047 \u1007\u1014\u103A \u1040\u1045 "
       "\u1021\u1004\u103A\u1039\u1002\u102B"},
      {"lzh_TW", "\u5EFF\u5EFF\u4E03\u5E74\u4E00\u6708\u4E94\u65E5"},
      {"ja_JP.UTF-8", "2027\u5E7401\u670805\u65E5"},
  };
  for (const auto& c : kCases) {
    std::optional<RegionalSettings> settings = RegionalSettingsOf(c.locale);
    ASSERT_TRUE(settings) << c.locale << " is not installed";
    EXPECT_EQ(RegionalShortDate(*settings, kJan5th2027), c.expected) << c.locale;
  }
}

}  // namespace
}  // namespace tsca
