import js from '@eslint/js';
import tseslint from 'typescript-eslint';
import reactHooks from 'eslint-plugin-react-hooks';
import importX from 'eslint-plugin-import-x';
import { createTypeScriptImportResolver } from 'eslint-import-resolver-typescript';
import { readdirSync } from 'node:fs';
import { join } from 'node:path';

// Import zones of the front end. Paths are absolute, so the rules hold from any directory.
const web = (path) => join(import.meta.dirname, 'web', path);
const areas = readdirSync(web('screens'), { withFileTypes: true })
  .filter((entry) => entry.isDirectory())
  .map((entry) => entry.name);
const areaEntry = web('screens/*/index.ts');
const zones = [
  {
    target: ['store', 'api', 'events', 'ui', 'text', 'format', 'actions'].map((dir) =>
      web(`core/${dir}`),
    ),
    from: [web('screens'), web('core/home')],
    message: 'The foundation never imports a screen.',
  },
  {
    target: ['boot', 'frame', 'home'].map((dir) => web(`core/${dir}`)),
    from: web('screens/**/*'),
    except: [areaEntry],
    message: 'Reach a screen area only through its index.ts.',
  },
  ...areas.map((area) => ({
    target: web(`screens/${area}`),
    from: web(`screens/!(${area})/**/*`),
    except: [areaEntry],
    message: 'Reach another screen area only through its index.ts.',
  })),
];

export default tseslint.config(
  {
    ignores: [
      'node_modules/',
      'build/',
      'build-*/',
      'web/dist/',
      'web/dist-account/',
      'web/dist-desktop/',
      'web/dist-e2e/',
    ],
  },
  js.configs.recommended,
  ...tseslint.configs.recommended,
  {
    files: ['**/*.{ts,tsx}'],
    plugins: { 'react-hooks': reactHooks },
    rules: {
      ...reactHooks.configs.recommended.rules,
      '@typescript-eslint/no-explicit-any': 'error',
      '@typescript-eslint/no-unused-vars': [
        'error',
        { argsIgnorePattern: '^_', varsIgnorePattern: '^_' },
      ],
    },
  },
  {
    files: ['web/**/*.{ts,tsx}'],
    plugins: { 'import-x': importX },
    settings: {
      'import-x/extensions': ['.ts', '.tsx', '.js'],
      'import-x/parsers': { '@typescript-eslint/parser': ['.ts', '.tsx'] },
      'import-x/resolver-next': [createTypeScriptImportResolver()],
    },
    rules: {
      'import-x/no-cycle': 'error',
      'import-x/no-restricted-paths': ['error', { zones }],
      // Importing any part of it installs a hook that rewrites every element's props on every
      // render; web/core/ui has memo and Portal, and lazy parts need no Suspense.
      'no-restricted-imports': [
        'error',
        { paths: [{ name: 'preact/compat', message: 'Use web/core/ui (memo, Portal).' }] },
      ],
    },
  },
  {
    files: ['web/public/**/*.js'],
    languageOptions: {
      globals: {
        window: 'readonly',
        document: 'readonly',
        localStorage: 'readonly',
        self: 'readonly',
        location: 'readonly',
        matchMedia: 'readonly',
        URLSearchParams: 'readonly',
        clients: 'readonly',
      },
    },
  },
  {
    // The runner: a Node.js program with the built-ins of Node.js 22.
    files: ['shell/runner/resources/*.mjs'],
    languageOptions: {
      globals: Object.fromEntries(
        [
          'process',
          'fetch',
          'AbortController',
          'TextDecoder',
          'URL',
          'setTimeout',
          'clearTimeout',
          'setInterval',
          'clearInterval',
          'queueMicrotask',
        ].map((name) => [name, 'readonly']),
      ),
    },
  },
);
