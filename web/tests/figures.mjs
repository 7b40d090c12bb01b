// Figures of the page, not tests: bytes downloaded before the first frame and the time from
// navigation to it, on each rasteriser (best of three loads).
//   PPL_WEB_PAGE=build-web/page PPL_WEB_NODE_MODULES=build-web/npm/node_modules node web/tests/figures.mjs
import { launch, rasterisers } from './browser.mjs';
import { startServer } from './serve.mjs';

const pageDir = process.env.PPL_WEB_PAGE || 'build-web/page';
for (const rasteriser of Object.keys(rasterisers)) {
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
  console.log(`${rasteriser}: ${best.bytes} bytes (${(best.bytes / 1048576).toFixed(2)} MiB) before the first frame, ` +
              `${best.ms.toFixed(0)} ms from navigation to it`);
  await browser.close();
}
