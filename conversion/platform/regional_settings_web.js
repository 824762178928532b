// The imports of regional_settings_web.cpp: the browser's Intl and clock.
mergeInto(LibraryManager.library, {
  tsca_intl_short_date: function (locale, year, month, day, text, size) {
    try {
      var name = UTF8ToString(locale);
      var format = new Intl.DateTimeFormat(name || undefined, { dateStyle: "short" });
      var when = new Date(year, month - 1, day);
      when.setFullYear(year);  // years below 100 are not taken as 19xx
      var date = format.format(when);
      if (lengthBytesUTF8(date) >= size) return -1;
      return stringToUTF8(date, text, size);
    } catch (error) {
      return -1;
    }
  },
  tsca_intl_has_locale: function (locale) {
    try {
      return Intl.DateTimeFormat.supportedLocalesOf([UTF8ToString(locale)]).length > 0 ? 1 : 0;
    } catch (error) {
      return 0;
    }
  },
  tsca_local_date: function (parts) {
    var now = new Date();
    HEAP32[parts >> 2] = now.getFullYear();
    HEAP32[(parts >> 2) + 1] = now.getMonth() + 1;
    HEAP32[(parts >> 2) + 2] = now.getDate();
    HEAP32[(parts >> 2) + 3] = now.getDay();
  },
});
