// The style sheet of the cloud's own account pages (sign-in, code, consent, registration, the
// hub page), built from the front end's files: its fonts, theme tokens, base style and shared
// components. The cloud compiles the output folder in, so the pages read as the app itself.
// Those pages carry no script, so the light tokens follow the system setting by media query
// instead of the attribute the app's early boot script sets.
import type { Plugin as CssPlugin } from 'postcss';
import { defineConfig, type Plugin } from 'vite';

const accountRoot = new URL('.', import.meta.url).pathname;
const LIGHT_SELECTOR = ":root[data-theme='light']";

/** Moves the light token set from the data-theme attribute to the system's colour scheme. */
export function lightBySystem(): CssPlugin {
  return {
    postcssPlugin: 'light-by-system',
    Rule(rule, { AtRule }) {
      if (rule.selector !== LIGHT_SELECTOR) return;
      const media = new AtRule({ name: 'media', params: '(prefers-color-scheme: light)' });
      const moved = rule.clone();
      moved.selector = ':root';
      media.append(moved);
      rule.replaceWith(media);
    },
  };
}

/** Drops the empty script chunk a style-sheet-only entry leaves behind. */
function styleSheetOnly(): Plugin {
  return {
    name: 'style-sheet-only',
    generateBundle(_options, bundle) {
      for (const name of Object.keys(bundle)) {
        if (name.endsWith('.js')) delete bundle[name];
      }
    },
  };
}

export default defineConfig({
  root: accountRoot,
  base: '/auth/assets/',
  publicDir: false,
  plugins: [styleSheetOnly()],
  css: { postcss: { plugins: [lightBySystem()] } },
  build: {
    outDir: new URL('../dist-account', import.meta.url).pathname,
    emptyOutDir: true,
    target: 'es2022',
    assetsInlineLimit: 0,
    rolldownOptions: {
      input: { account: `${accountRoot}account.css` },
      output: { assetFileNames: '[name][extname]', entryFileNames: '[name].js' },
    },
  },
});
