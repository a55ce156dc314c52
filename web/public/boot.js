// Early boot: runs before the first paint, from its own file because the page's content
// security policy refuses inline scripts. Applies the theme and the language the person chose
// (a shared link may preset both with ?theme= and ?lang=). Nothing here may stop the page.
(function () {
  var root = document.documentElement;
  var THEMES = ['light', 'dark', 'system'];
  var LANGS = ['de', 'en'];

  function read(key) {
    try {
      return localStorage.getItem(key);
    } catch {
      return null;
    }
  }

  function write(key, value) {
    try {
      localStorage.setItem(key, value);
    } catch {
      // storage refused: the preset still applies to this page below
    }
  }

  var presetTheme = null;
  var presetLang = null;
  try {
    var query = new URLSearchParams(location.search);
    var theme = query.get('theme');
    var lang = query.get('lang');
    if (THEMES.indexOf(theme) >= 0) {
      presetTheme = theme;
      write('murra.theme', theme);
    }
    if (LANGS.indexOf(lang) >= 0) {
      presetLang = lang;
      write('murra.lang', lang);
    }
  } catch {
    // no usable address: keep what is stored
  }

  try {
    var chosen = presetTheme || read('murra.theme');
    if (THEMES.indexOf(chosen) < 0) chosen = 'system';
    var dark = chosen === 'dark';
    if (chosen === 'system') {
      try {
        dark = matchMedia('(prefers-color-scheme: dark)').matches;
      } catch {
        dark = false;
      }
    }
    root.setAttribute('data-theme', dark ? 'dark' : 'light');
  } catch {
    // the start page's dark theme stays
  }

  try {
    var language = presetLang || read('murra.lang');
    if (LANGS.indexOf(language) >= 0) root.setAttribute('lang', language);
  } catch {
    // the start page's German stays
  }
})();
