// Figures of the page, not tests (bench/web-figures.sh runs it): on each rasteriser the bytes
// downloaded before the first frame and the time from navigation to it (best of three loads);
// then the page's frame rate on the tour against ppltool timedemo's in the same run, on
// llvmpipe (ANGLE over Mesa's in the browser, Mesa's own on the desktop) with the same raster
// threads (LP_NUM_THREADS), for glsl and glsl_full at 640 x 480 and 1024 x 768. Both play the
// tour at 80 ms of scene time a frame and present each frame as soon as it is drawn.
//   PPL_WEB_PAGE=build-web/page PPL_WEB_NODE_MODULES=build-web/npm/node_modules
//   PPL_WEB_TOOL=build-test/tools/ppltool PPL_WEB_CONTENT=build-test/out node web/tests/figures.mjs
import { execFileSync } from 'node:child_process';
import { join } from 'node:path';

import { launch, rasterisers } from './browser.mjs';
import { startServer } from './serve.mjs';

const pageDir = process.env.PPL_WEB_PAGE || 'build-web/page';
const tool = process.env.PPL_WEB_TOOL;
const content = process.env.PPL_WEB_CONTENT;
const seconds = Number(process.env.PPL_WEB_FIGURE_SECONDS || 10);
// No wait for a display's refresh: frames as fast as the page can make them.
const unpaced = ['--disable-gpu-vsync', '--disable-frame-rate-limit'];

async function firstFrame(rasteriser) {
  const browser = await launch(rasteriser);
  let best;
  for (let round = 0; round < 3; ++round) {
    const server = await startServer(pageDir);
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    await context.addInitScript(() => {
      new MutationObserver(() => {
        if (document.documentElement.dataset.state === 'drawn' && !window.drawnAt) window.drawnAt = performance.now();
      }).observe(document, { subtree: true, attributes: true, attributeFilter: ['data-state'] });
    });
    const page = await context.newPage();
    await page.goto(server.url + '?size=640x480');
    await page.waitForFunction(() => document.documentElement.dataset.state === 'drawn', null, { timeout: 120000 });
    const bytes = server.bytesSent();
    const ms = await page.evaluate(() => window.drawnAt);
    if (!best || ms < best.ms) best = { bytes, ms };
    await context.close();
    await server.close();
  }
  await browser.close();
  console.log(`${rasteriser}: ${best.bytes} bytes (${(best.bytes / 1048576).toFixed(2)} MiB) before the first frame, ` +
              `${best.ms.toFixed(0)} ms from navigation to it`);
}

// Frames a second the page shows on the tour, over `seconds` after a second of warm-up.
async function pageRate(browser, server, lighting, size) {
  const [width, height] = size.split('x').map(Number);
  const context = await browser.newContext({ viewport: { width: width + 40, height: height + 40 } });
  const page = await context.newPage();
  await page.goto(server.url + `?size=${size}&lighting=${lighting}&step=80`);
  await page.waitForFunction(() => document.documentElement.dataset.state === 'drawn', null, { timeout: 120000 });
  const rate = await page.evaluate(async (span) => {
    const count = (ms) => new Promise((resolve) => {
      let frames = 0;
      const start = performance.now();
      const tick = (now) => {
        ++frames;
        if (now - start < ms) requestAnimationFrame(tick);
        else resolve(frames / ((now - start) / 1000));
      };
      requestAnimationFrame(tick);
    });
    await count(1000);
    return count(span * 1000);
  }, seconds);
  await context.close();
  return rate;
}

function nativeRate(lighting, size, frames) {
  const out = execFileSync(tool, ['timedemo', '--run-dir', join(content, 'run'), '--frames', String(frames),
    '--size', size, '--lighting', lighting], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  const match = /^average fps:\s+([\d.]+)$/m.exec(out);
  if (!match) throw new Error(`no frame rate in timedemo's report:\n${out}`);
  return Number(match[1]);
}

for (const rasteriser of Object.keys(rasterisers)) await firstFrame(rasteriser);

if (tool && content) {
  const browser = await launch('llvmpipe', unpaced);
  const server = await startServer(pageDir);
  console.log(`frame rates on llvmpipe, LP_NUM_THREADS=${process.env.LP_NUM_THREADS || '(Mesa\'s default)'}:`);
  for (const lighting of ['glsl', 'glsl_full']) {
    for (const size of ['640x480', '1024x768']) {
      const web = await pageRate(browser, server, lighting, size);
      const native = nativeRate(lighting, size, Math.max(100, Math.round(web * seconds)));
      console.log(`  ${lighting.padEnd(9)} ${size.padEnd(9)} page ${web.toFixed(1)} fps, timedemo ${native.toFixed(1)} fps, ` +
                  `${(web / native).toFixed(2)} x`);
    }
  }
  await server.close();
  await browser.close();
} else {
  console.log('frame rates: PPL_WEB_TOOL and PPL_WEB_CONTENT must name the desktop ppltool and its content');
}
