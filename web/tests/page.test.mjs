// The demo's page in a real browser, headless, on the rasteriser PPL_WEB_RASTERISER names
// (swiftshader or llvmpipe): the still frame of an address is the one ppltool capture writes
// (PPL_WEB_TOOL, the desktop build of the same checkout, from the content the page preloads,
// PPL_WEB_CONTENT) within the rasteriser's tolerance; the page says what it loads until the
// first frame; the tour moves and D stops it; P cycles the paths that run and the combiner
// paths say they cannot; - and = change the brightness, Space the counter; S keeps the camera
// path in the browser's storage; F9 downloads the frame; a map named in the address or
// dropped on the page is flown through; keys do not scroll the page; Escape only leaves mouse look; the canvas follows the page's size and
// pixel ratio; music starts on the first click; a lost context is said and the page comes
// back; while the page is hidden the tour's clock stands still; a browser without WebGL 2
// is told so. Each test has a server of its own on 127.0.0.1
// and polls for what it waits on.
// Run: PPL_WEB_PAGE=build-web/page PPL_WEB_NODE_MODULES=build-web/npm/node_modules
//      PPL_WEB_TOOL=build-test/tools/ppltool PPL_WEB_CONTENT=build-test/out
//      PPL_WEB_RASTERISER=llvmpipe node web/tests/page.test.mjs
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { after, before, test } from 'node:test';

import { launch } from './browser.mjs';
import { decodePng } from './png.mjs';
import { startServer } from './serve.mjs';

const pageDir = process.env.PPL_WEB_PAGE;
const tool = process.env.PPL_WEB_TOOL;
const content = process.env.PPL_WEB_CONTENT;
const rasteriser = process.env.PPL_WEB_RASTERISER || 'swiftshader';
const Deadline = 60000;  // for anything the page does; a busy machine is slow, not broken

// How far the page's still may be from the desktop's capture, per rasteriser. ANGLE over
// llvmpipe is the desktop's own rasteriser: the pictures differ only by the two languages'
// rounding (a few levels at edges and highlights). SwiftShader samples, interpolates and
// rounds its own way: most pixels agree, edges and specular spots may not.
const tolerances = {
  llvmpipe: { meanLevels: 1.5, shareBeyond16: 0.0005 },
  swiftshader: { meanLevels: 3, shareBeyond16: 0.05 },
};

let browser;
before(async () => {
  assert.ok(pageDir, 'PPL_WEB_PAGE must name the built page (build-web/page)');
  browser = await launch(rasteriser);
});
after(async () => browser && browser.close());

// A page of a context of its own, with the program's standard output gathered.
async function openPage(server, { query = '?size=640x480', viewport = { width: 800, height: 600 },
  deviceScaleFactor = 1, initScript } = {}) {
  const context = await browser.newContext({ viewport, deviceScaleFactor });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  const lines = [];
  page.on('console', (message) => lines.push(message.text()));
  page.on('pageerror', (error) => lines.push(`page error: ${error.message}`));
  await page.goto(server.url + query);
  return { context, page, lines };
}

async function withServer(body, root = pageDir) {
  const server = await startServer(root);
  try {
    await body(server);
  } finally {
    await server.close();
  }
}

function waitForState(page, state) {
  return page.waitForFunction((s) => document.documentElement.dataset.state === s, state, { timeout: Deadline })
    .catch(async (error) => {
      const now = await page.evaluate(() => document.documentElement.dataset.state).catch(() => '?');
      throw new Error(`the page's state stayed '${now}', not '${state}': ${error.message}`);
    });
}

// Polls until probe() gives something other than undefined; says what it last saw.
async function pollFor(what, probe, seen = () => '') {
  const end = Date.now() + Deadline;
  for (;;) {
    const value = await probe();
    if (value !== undefined) return value;
    if (Date.now() > end) throw new Error(`no ${what} within ${Deadline / 1000} s; last seen: ${await seen()}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

function waitForLine(lines, pattern) {
  return pollFor(`output line matching ${pattern}`, () => {
    for (const line of lines) {
      const match = pattern.exec(line);
      if (match) return match;
    }
    return undefined;
  }, () => lines.slice(-5).join(' | '));
}

async function canvasPixels(page) {
  return decodePng(await page.locator('#canvas').screenshot());
}

// Mean of red, green and blue over a rectangle (the whole picture by default).
function meanLevel(picture, left = 0, top = 0, width = picture.width, height = picture.height) {
  let sum = 0;
  for (let y = top; y < top + height; ++y)
    for (let x = left; x < left + width; ++x)
      for (let c = 0; c < 3; ++c) sum += picture.rgba[4 * (y * picture.width + x) + c];
  return sum / (3 * width * height);
}

// How two pictures of one size differ: the mean level difference and the share of channels
// more than 16 levels apart.
function difference(a, b) {
  assert.deepEqual([a.width, a.height], [b.width, b.height]);
  let sum = 0, beyond = 0;
  const count = a.width * a.height;
  for (let i = 0; i < count; ++i) {
    for (let c = 0; c < 3; ++c) {
      const d = Math.abs(a.rgba[4 * i + c] - b.rgba[4 * i + c]);
      sum += d;
      beyond += d > 16;
    }
  }
  return { meanLevels: sum / (3 * count), shareBeyond16: beyond / (3 * count) };
}

// The mean level difference of two pictures over a rectangle.
function regionDifference(a, b, left, top, width, height) {
  let sum = 0;
  for (let y = top; y < top + height; ++y)
    for (let x = left; x < left + width; ++x)
      for (let c = 0; c < 3; ++c) {
        const i = 4 * (y * a.width + x) + c;
        sum += Math.abs(a.rgba[i] - b.rgba[i]);
      }
  return sum / (3 * width * height);
}

const stills = [
  { key: 3, time: 5, size: '320x240', lighting: 'glsl' },
  { key: 7, time: 12.5, size: '640x480', lighting: 'glsl_full' },
  { key: 0, time: 0, size: '400x300', lighting: 'glsl' },
];

test(`${rasteriser}: a still frame's address shows the frame ppltool capture writes`, async () => {
  assert.ok(tool && content, 'PPL_WEB_TOOL and PPL_WEB_CONTENT must name the desktop ppltool and the content');
  const folder = mkdtempSync(join(tmpdir(), 'ppl-web-still-'));
  try {
    await withServer(async (server) => {
      for (const s of stills) {
        const file = join(folder, `key${s.key}.png`);
        execFileSync(tool, ['capture', '--run-dir', join(content, 'run'), '--key', String(s.key), '--time',
          String(s.time), '--size', s.size, '--lighting', s.lighting, file], { stdio: ['ignore', 'ignore', 'pipe'] });
        const captured = decodePng(readFileSync(file));
        const { context, page, lines } = await openPage(server, {
          query: `?key=${s.key}&time=${s.time}&size=${s.size}&lighting=${s.lighting}&still=1`,
        });
        await waitForState(page, 'drawn');
        const shown = await canvasPixels(page);
        assert.deepEqual([shown.width, shown.height], s.size.split('x').map(Number));
        // A black or flat frame would match nothing worth comparing.
        assert.ok(meanLevel(captured) > 10, `the capture of key ${s.key} shows the scene`);
        const d = difference(shown, captured);
        const limit = tolerances[rasteriser];
        console.log(`# ${rasteriser}: key ${s.key} ${s.lighting} ${s.size}: mean ${d.meanLevels.toFixed(3)} levels, ` +
                    `${(100 * d.shareBeyond16).toFixed(3)} % of channels beyond 16`);
        assert.ok(d.meanLevels <= limit.meanLevels && d.shareBeyond16 <= limit.shareBeyond16,
          `key ${s.key}: ${JSON.stringify(d)} beyond ${JSON.stringify(limit)}`);
        assert.ok(lines.some((l) => new RegExp(`lighting path ${s.lighting} \\(requested`).test(l)), lines.join(' | '));
        await context.close();
      }
    });
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test(`${rasteriser}: the page says what it loads, a step a frame, until the demo's first frame`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server, {
      initScript: () => {
        window.statusesSeen = [];
        new MutationObserver(() => {
          const status = document.getElementById('status');
          if (status && status.textContent && window.statusesSeen.at(-1) !== status.textContent)
            window.statusesSeen.push(status.textContent);
        }).observe(document, { subtree: true, childList: true, characterData: true });
      },
    });
    await waitForState(page, 'drawn');
    const downloaded = server.bytesSent();
    const seen = await page.evaluate(() => window.statusesSeen);
    for (const step of ['Reading the textures', 'Building the level\'s tree', 'Uploading the textures'])
      assert.ok(seen.includes(step), `'${step}' among ${JSON.stringify(seen)}`);
    assert.equal(await page.locator('#status').isVisible(), false, 'the loading line is gone');
    // The GLSL path on WebGL 2, whose S3TC goes by its WebGL name.
    await waitForLine(lines, /^ppldemo: lighting path glsl \(.*\), OpenGL ES 3\.0 context$/);
    const canvas = await canvasPixels(page);
    assert.deepEqual([canvas.width, canvas.height], [640, 480]);
    assert.ok(meanLevel(canvas) > 10, 'the first frame shows the scene');
    assert.ok(!lines.some((l) => l.startsWith('page error')), lines.join(' | '));
    console.log(`# ${rasteriser}: ${downloaded} bytes downloaded before the first frame`);
    await context.close();
  });
});

test(`${rasteriser}: the tour moves, D stops it, - and = change the brightness, Space the counter`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server);
    await waitForState(page, 'drawn');
    // Frames a little apart: the tour's moving camera changes most of the picture.
    const change = async () => {
      const first = await canvasPixels(page);
      await page.waitForTimeout(700);
      return difference(first, await canvasPixels(page)).meanLevels;
    };
    const touring = await pollFor('the tour moving', async () => {
      const d = await change();
      return d > 3 ? d : undefined;
    });
    await page.keyboard.press('KeyD');
    // Standing still, only the lights' flicker and motion change it.
    let still = [];
    await pollFor(`the camera standing still (the tour changed ${touring.toFixed(1)} levels)`, async () => {
      const d = await change();
      still = [...still.slice(-4), d.toFixed(1)];
      return d < touring / 2 ? d : undefined;
    }, () => `the last changes ${still.join(', ')}; ${lines.slice(-3).join(' | ')}`);

    // The counter, white text in the top-left corner, goes with Space and comes back: the
    // band it is drawn in changes much more than a band below it, where only the lights do.
    // That band lies below the message lines under the counter (from y 43 at this size, two
    // lines here): the start's message goes after five seconds, on a slow machine while the
    // counter is watched, and would change a band it covered more than the counter does.
    const counterToggled = async () => {
      const before = await canvasPixels(page);
      await page.keyboard.press('Space');
      let seen = '';
      return pollFor('the counter toggled', async () => {
        const now = await canvasPixels(page);
        const counter = regionDifference(before, now, 0, 0, 200, 32), under = regionDifference(before, now, 0, 80, 200, 32);
        seen = `the counter's band changed ${counter.toFixed(1)} levels, the band below ${under.toFixed(1)}`;
        return counter > 3 + 3 * under ? true : undefined;
      }, () => seen);
    };
    await counterToggled();
    await counterToggled();
    await page.keyboard.press('Space');  // the counter's text is not the picture's brightness
    const level = async () => meanLevel(await canvasPixels(page), 0, 60, 640, 360);
    const normal = await level();
    for (let i = 0; i < 5; ++i) await page.keyboard.press('Minus');
    await pollFor('a darker picture', async () => ((await level()) < normal * 0.75 ? true : undefined),
      async () => `${await level()} against ${normal}`);
    for (let i = 0; i < 10; ++i) await page.keyboard.press('Equal');
    await pollFor('a brighter picture', async () => ((await level()) > normal * 1.2 ? true : undefined),
      async () => `${await level()} against ${normal}`);
    await context.close();
  });
});

test(`${rasteriser}: P cycles the paths that run; a combiner path asked for says it cannot run`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server);
    await waitForState(page, 'drawn');
    await page.keyboard.press('KeyP');
    await waitForLine(lines, /^ppldemo: lighting path glsl_full \(chosen with P\)$/);
    await page.keyboard.press('KeyP');
    await waitForLine(lines, /^ppldemo: lighting path glsl \(chosen with P\)$/);
    await context.close();

    for (const path of ['texture_env', 'register_combiners', 'fragment_shader']) {
      const asked = await openPage(server, { query: `?size=320x240&lighting=${path}` });
      await waitForState(asked.page, 'drawn');
      await waitForLine(asked.lines, new RegExp(`^ppldemo: ${path} cannot run: .*; taking auto's choice$`));
      await waitForLine(asked.lines, /^ppldemo: lighting path glsl /);
      await asked.context.close();
    }
  });
});

test(`${rasteriser}: S keeps the camera path in the browser's storage for the next visit, O reads it`, async () => {
  await withServer(async (server) => {
    const context = await browser.newContext({ viewport: { width: 800, height: 600 } });
    const visit = async () => {
      const page = await context.newPage();
      const lines = [];
      page.on('console', (message) => lines.push(message.text()));
      await page.goto(server.url + '?size=320x240');
      await waitForState(page, 'drawn');
      return { page, lines };
    };
    const first = await visit();
    await first.page.keyboard.press('KeyO');
    const shipped = +(await waitForLine(first.lines, /^ppldemo: camera path loaded: (\d+) keys from \.\/path\.pth$/))[1];
    await first.page.keyboard.press('Insert');
    await first.page.keyboard.press('KeyS');
    await waitForLine(first.lines, new RegExp(`^ppldemo: camera path saved: ${shipped + 1} keys to \\./path\\.pth$`));
    assert.ok(await first.page.evaluate(() => localStorage.getItem('ppl-file:/run/path.pth')), 'kept in localStorage');
    await first.page.close();

    // The next visit finds the saved path in place of the one the page ships with.
    const second = await visit();
    await second.page.keyboard.press('KeyO');
    await waitForLine(second.lines, new RegExp(`^ppldemo: camera path loaded: ${shipped + 1} keys from \\./path\\.pth$`));
    await context.close();
  });
});

test(`${rasteriser}: F9 downloads the frame as a PNG, numbered as on the desktop`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server);
    await waitForState(page, 'drawn');
    for (const n of [1, 2]) {
      const download = page.waitForEvent('download', { timeout: Deadline });
      await page.keyboard.press('F9');
      const file = await download;
      assert.equal(file.suggestedFilename(), `screenshot-000${n}.png`);
      const picture = decodePng(readFileSync(await file.path()));
      assert.deepEqual([picture.width, picture.height], [640, 480]);
      assert.ok(meanLevel(picture) > 10, 'the frame, not a black picture');
      await waitForLine(lines, new RegExp(`^ppldemo: screenshot saved: screenshot-000${n}\\.png$`));
    }
    await context.close();
  });
});

// The page's files and a map beside them, served from one folder.
function siteWithMap() {
  const site = mkdtempSync(join(tmpdir(), 'ppl-web-site-'));
  for (const name of readdirSync(pageDir)) symlinkSync(resolve(pageDir, name), join(site, name));
  mkdirSync(join(site, 'maps'));
  copyFileSync(join(content, 'run', 'testbana2.t3d'), join(site, 'maps', 'room.t3d'));
  return site;
}

test(`${rasteriser}: a map named in the address or dropped on the page is flown through as --level does`, async () => {
  assert.ok(content, 'PPL_WEB_CONTENT must name the content the page preloads');
  const site = siteWithMap();
  try {
    await withServer(async (server) => {
      const named = await openPage(server, { query: '?size=320x240&level=maps/room.t3d' });
      await waitForState(named.page, 'drawn');
      await waitForLine(named.lines, /^ppldemo: no room\.t3d\.pth: a tour of \d+ keys made/);
      await named.context.close();

      // Another site's map is not fetched: the page says so, and the demo flies its own level.
      const foreign = await openPage(server, { query: '?size=320x240&level=http://192.0.2.1/room.t3d' });
      await waitForState(foreign.page, 'drawn');
      assert.match(await foreign.page.locator('#overlay').innerText(), /must come from this page's own site/);
      assert.ok(!foreign.lines.some((l) => /room\.t3d/.test(l) && l.startsWith('ppldemo:')), foreign.lines.join(' | '));
      await foreign.context.close();

      const dropping = await openPage(server, { query: '?size=320x240' });
      await waitForState(dropping.page, 'drawn');
      const text = readFileSync(join(content, 'run', 'testbana2.t3d'), 'latin1');
      await dropping.page.evaluate((map) => {
        const transfer = new DataTransfer();
        transfer.items.add(new File([map], 'dropped room.t3d'));
        document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, text);
      await dropping.page.waitForURL(/dropped=/, { timeout: Deadline });
      await waitForState(dropping.page, 'drawn');
      await waitForLine(dropping.lines, /^ppldemo: no dropped_room\.t3d\.pth: a tour of \d+ keys made/);
      await dropping.context.close();
    }, site);
  } finally {
    rmSync(site, { recursive: true, force: true });
  }
});

test(`${rasteriser}: the keys the demo uses do not scroll the page; the browser keeps its own`, async () => {
  await withServer(async (server) => {
    const { context, page } = await openPage(server);
    await waitForState(page, 'drawn');
    await page.evaluate(() => {
      window.keptKeys = [];
      window.addEventListener('keydown', (e) => window.keptKeys.push([e.code, e.defaultPrevented]));
    });
    for (const key of ['ArrowRight', 'ArrowDown', 'Space', 'Minus', 'Equal', 'F9']) await page.keyboard.press(key);
    await page.keyboard.press('Control+KeyR').catch(() => {});  // may reload: checked below only if it stayed
    const kept = Object.fromEntries(await page.evaluate(() => window.keptKeys || []).catch(() => []));
    for (const code of ['ArrowRight', 'ArrowDown', 'Space', 'Minus', 'Equal', 'F9'])
      assert.equal(kept[code], true, `${code} kept from the browser: ${JSON.stringify(kept)}`);
    assert.equal(kept.KeyR, false, 'Control+R stays the browser\'s');
    await context.close();
  });
});

test(`${rasteriser}: a click is mouse look under pointer lock; Escape leaves it and never ends the page`, async () => {
  await withServer(async (server) => {
    const { context, page } = await openPage(server);
    await waitForState(page, 'drawn');
    const locked = () => page.evaluate(() => document.pointerLockElement === document.getElementById('canvas'));
    await page.keyboard.press('Escape');  // the demo starts in mouse look: this leaves it
    await page.locator('#canvas').click();
    await pollFor('pointer lock', async () => ((await locked()) ? true : undefined));
    await page.keyboard.press('Escape');
    await pollFor('the pointer let go', async () => ((await locked()) ? undefined : true));
    // A second Escape would close the demo on the desktop; a page cannot quit.
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    const before = await canvasPixels(page);
    await pollFor('frames still coming', async () =>
      difference(before, await canvasPixels(page)).meanLevels > 0.5 ? true : undefined);
    assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'drawn');
    await context.close();
  });
});

test(`${rasteriser}: Alt+Enter is the page's full screen, and Alt+Enter again leaves it`, async () => {
  await withServer(async (server) => {
    const { context, page } = await openPage(server);
    await waitForState(page, 'drawn');
    const fullscreen = () => page.evaluate(() => document.fullscreenElement === document.getElementById('canvas'));
    await page.keyboard.press('Alt+Enter');
    await pollFor('the canvas in full screen', async () => ((await fullscreen()) ? true : undefined));
    await page.keyboard.press('Alt+Enter');
    await pollFor('the canvas back in the page', async () => ((await fullscreen()) ? undefined : true));
    assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'drawn');
    await context.close();
  });
});

test(`${rasteriser}: the canvas takes the page's size times the pixel ratio, within its limit`, async () => {
  await withServer(async (server) => {
    const canvasSize = (page) => page.evaluate(() => {
      const c = document.getElementById('canvas');
      return `${c.width}x${c.height}`;
    });
    const dense = await openPage(server, { query: '', viewport: { width: 500, height: 300 }, deviceScaleFactor: 2 });
    await waitForState(dense.page, 'drawn');
    assert.equal(await canvasSize(dense.page), '1000x600');
    await dense.page.setViewportSize({ width: 400, height: 320 });
    await pollFor('the canvas following the page', async () =>
      (await canvasSize(dense.page)) === '800x640' ? true : undefined, () => canvasSize(dense.page));
    await dense.context.close();

    const huge = await openPage(server, { query: '', viewport: { width: 2000, height: 1000 }, deviceScaleFactor: 3 });
    await waitForState(huge.page, 'drawn');
    assert.equal(await canvasSize(huge.page), '4096x2048');
    await huge.context.close();
  });
});

// Headless Chromium lets every page play sound at once (and counts a page it drives as used
// already), whatever --autoplay-policy says; the music test puts back the rule of desktop
// browsers: a new context stays suspended, and resume() works only after a click or a key.
function soundWaitsForAGesture() {
  let gesture = false;
  for (const type of ['pointerdown', 'mousedown', 'keydown'])
    document.addEventListener(type, (event) => { gesture = gesture || event.isTrusted; }, true);
  const Real = window.AudioContext;
  window.AudioContext = class extends Real {
    constructor(...args) {
      super(...args);
      if (!gesture) super.suspend();
    }
    resume() {
      return gesture ? super.resume() : Promise.reject(new DOMException('no gesture yet', 'NotAllowedError'));
    }
  };
}

test(`${rasteriser}: music starts on the first click, its position moves on, and the page's hint goes`, async () => {
  await withServer(async (server) => {
    const { context, page } = await openPage(server, { initScript: soundWaitsForAGesture });
    await waitForState(page, 'drawn');
    const audio = () => page.evaluate(() => (window.pplPlatform && window.pplPlatform.audio) || {});
    // The browser holds the sound back until a gesture: nothing played, the page says why.
    await pollFor('the music waiting', async () => ((await page.locator('#music').isVisible()) ? true : undefined),
      async () => JSON.stringify(await audio()));
    assert.equal((await audio()).frames || 0, 0, JSON.stringify(await audio()));

    await page.locator('#canvas').click();
    const first = await pollFor('music playing', async () => {
      const a = await audio();
      return a.state === 'running' && a.frames > 0 ? a : undefined;
    }, async () => JSON.stringify(await audio()));
    const later = await pollFor('the music moving on', async () => {
      const a = await audio();
      return a.frames > first.frames + 8192 ? a : undefined;
    }, async () => JSON.stringify(await audio()));
    assert.ok(later.peak > 1000, `the module is heard, not silence: ${JSON.stringify(later)}`);
    assert.equal(await page.locator('#music').isVisible(), false);
    await context.close();
  });
});

// While the page is hidden the scene's clock stands still: on its return the tour goes on from
// where it was, not from where the time away would have taken it. Where the camera stands is
// read through the path: Insert adds a key at the camera's pose, S saves the path into the
// browser's storage (a count, then x, y, z, pitch, yaw and roll a key, as floats).
test(`${rasteriser}: while the page is hidden the tour's clock stands still`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server);
    await waitForState(page, 'drawn');
    const wallSeconds = (seconds) => new Promise((resolve) => setTimeout(resolve, seconds * 1000));
    let saves = 0;
    const cameraPosition = async () => {
      await page.keyboard.press('Insert');
      await page.keyboard.press('KeyS');
      ++saves;
      await pollFor(`save ${saves}`, () =>
        lines.filter((l) => /^ppldemo: camera path saved: /.test(l)).length >= saves ? true : undefined,
        () => lines.slice(-3).join(' | '));
      const bytes = Buffer.from(await page.evaluate(() => localStorage.getItem('ppl-file:/run/path.pth')), 'base64');
      const count = bytes.readInt32LE(0);
      const at = 4 + 24 * (count - 1);
      return [0, 1, 2].map((i) => bytes.readFloatLE(at + 4 * i));
    };
    const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    // The time that goes by is what the test is about, not something it waits for. First past
    // the tour's first keys, whose curve the keys added at its end would bend.
    await wallSeconds(5);
    const beforeHiding = await cameraPosition();
    await setHidden(true);
    await wallSeconds(3);
    await setHidden(false);
    // The first pose the tour takes once frames are drawn again.
    const onReturn = await pollFor('the tour going on', async () => {
      const now = await cameraPosition();
      return distance(now, beforeHiding) > 0 ? now : undefined;
    });
    await wallSeconds(3);
    const shownAsLong = await cameraPosition();
    const away = distance(beforeHiding, onReturn), shown = distance(onReturn, shownAsLong);
    assert.ok(shown > 50, `the tour moves while shown (${shown.toFixed(0)} units in 3 s)`);
    assert.ok(away < shown / 2, `${away.toFixed(0)} units over 3 s hidden, ${shown.toFixed(0)} over 3 s shown`);
    await context.close();
  });
});

test(`${rasteriser}: a lost WebGL context is said, and the page starts again when it is back`, async () => {
  await withServer(async (server) => {
    const { context, page } = await openPage(server);
    await waitForState(page, 'drawn');
    await page.evaluate(() => {
      window.lostContext = document.getElementById('canvas').getContext('webgl2').getExtension('WEBGL_lose_context');
      window.lostContext.loseContext();
    });
    await waitForState(page, 'context-lost');
    assert.match(await page.locator('#overlay').innerText(), /WebGL context lost/);
    await page.evaluate(() => window.lostContext.restoreContext());
    // The page loads again and draws a first frame again.
    await page.waitForFunction(() => !window.lostContext, null, { timeout: Deadline });
    await waitForState(page, 'drawn');
    await context.close();
  });
});

test(`${rasteriser}: a browser that gives no WebGL 2 context is told so on the page`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server, {
      initScript: () => {
        const original = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : original.call(this, kind, ...rest);
        };
      },
    });
    await waitForState(page, 'no-webgl2');
    assert.equal(await page.locator('#overlay').isVisible(), true);
    assert.match(await page.locator('#overlay').innerText(), /The demo cannot start\s+the browser gives the page no WebGL 2 context/);
    await waitForLine(lines, /^ppldemo: the browser gives the page no WebGL 2 context/);
    await context.close();
  });
});
