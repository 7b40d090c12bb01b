// The system's Chromium, driven by playwright-core (installed by scripts/web.sh into the
// build folder, PPL_WEB_NODE_MODULES), on one of its two software rasterisers: SwiftShader,
// or Mesa's llvmpipe through ANGLE. Playwright passes --no-sandbox itself.
import { accessSync, constants } from 'node:fs';
import { createRequire } from 'node:module';
import { delimiter, join, resolve } from 'node:path';

const modules = process.env.PPL_WEB_NODE_MODULES;
if (!modules) throw new Error('PPL_WEB_NODE_MODULES must name the folder playwright-core is installed in');
const { chromium } = createRequire(join(resolve(modules), 'index.js'))('playwright-core');

export const rasterisers = {
  swiftshader: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  llvmpipe: ['--use-angle=gl-egl', '--ignore-gpu-blocklist'],
};

// Nothing that would reach out of the machine, and no first-run work.
const quiet = ['--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--disable-quic', '--no-first-run', '--no-default-browser-check', '--disable-domain-reliability',
  '--metrics-recording-only'];

// PPL_CHROMIUM, or the first chromium on PATH.
export function findChromium() {
  if (process.env.PPL_CHROMIUM) return process.env.PPL_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = join(folder, name);
      try {
        accessSync(candidate, constants.X_OK);
        return candidate;
      } catch {
        // not here
      }
    }
  }
  throw new Error('no chromium on PATH (scripts/web.sh installs Debian\'s); PPL_CHROMIUM may name one');
}

export function launch(rasteriser, extraArgs = []) {
  const flags = rasterisers[rasteriser];
  if (!flags) throw new Error(`unknown rasteriser '${rasteriser}': ${Object.keys(rasterisers).join(' or ')}`);
  return chromium.launch({ executablePath: findChromium(), headless: true, args: [...quiet, ...flags, ...extraArgs] });
}
