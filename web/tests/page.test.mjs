// The page in a real browser, headless, on the rasteriser PPL_WEB_RASTERISER names
// (swiftshader or llvmpipe): what the smoke program draws is on the canvas pixel for pixel,
// keys reach it and do not scroll the page, the canvas follows the page's size and pixel
// ratio within its limit, music starts on the first click, a hidden page's clock stands
// still, a lost context is said and the page comes back, and a browser without WebGL 2 is
// told so. Each test has a server of its own on 127.0.0.1 and polls for what it waits on.
// Run: PPL_WEB_PAGE=build-web/page PPL_WEB_NODE_MODULES=build-web/npm/node_modules
//      PPL_WEB_RASTERISER=llvmpipe node web/tests/page.test.mjs
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { launch } from './browser.mjs';
import { decodePng } from './png.mjs';
import { startServer } from './serve.mjs';

const pageDir = process.env.PPL_WEB_PAGE;
const rasteriser = process.env.PPL_WEB_RASTERISER || 'swiftshader';
const Deadline = 60000;  // for anything the page does; a busy machine is slow, not broken
const Background = [32, 64, 96], OtherBackground = [96, 32, 64];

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

async function withServer(body) {
  const server = await startServer(pageDir);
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

function pixelAt(picture, x, y) {
  const i = 4 * (y * picture.width + x);
  return [picture.rgba[i], picture.rgba[i + 1], picture.rgba[i + 2]];
}

// The smoke program's hash of a picture it drew (FNV-1a over red, green, blue, top row first).
function regionHash(picture, left, top, width, height) {
  let hash = 2166136261;
  for (let y = top; y < top + height; ++y) {
    for (let x = left; x < left + width; ++x) {
      for (const value of pixelAt(picture, x, y)) hash = Math.imul(hash ^ value, 16777619) >>> 0;
    }
  }
  return hash.toString(16).padStart(8, '0');
}

// The pictures the program loaded and where it drew them first: [{ name, width, height, hash, left, top }].
async function drawnPictures(lines) {
  await waitForLine(lines, /^smoke: drew Corona2\.png at/);
  return ['pearl.jpg', 'Corona2.png'].map((name) => {
    const loaded = lines.map((l) => /^smoke: picture (\S+) (\d+)x(\d+) hash ([0-9a-f]{8})$/.exec(l))
      .find((m) => m && m[1] === name);
    const drawn = lines.map((l) => /^smoke: drew (\S+) at (-?\d+),(-?\d+) in (\d+)x(\d+)$/.exec(l))
      .find((m) => m && m[1] === name);
    assert.ok(loaded && drawn, `${name} loaded and drawn: ${lines.join(' | ')}`);
    return { name, width: +loaded[2], height: +loaded[3], hash: loaded[4], left: +drawn[2], top: +drawn[3] };
  });
}

test(`${rasteriser}: the first frame shows both pictures pixel for pixel on the background`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server);
    await waitForState(page, 'drawn');
    const downloaded = server.bytesSent();
    const pictures = await drawnPictures(lines);
    const canvas = await canvasPixels(page);
    assert.deepEqual([canvas.width, canvas.height], [640, 480]);
    for (const p of pictures) {
      assert.ok(p.width >= 64 && p.height >= 64, `${p.name} is a real picture`);
      assert.equal(regionHash(canvas, p.left, p.top, p.width, p.height), p.hash, `${p.name} on the canvas`);
      // A copy of a uniform picture would match its own hash: the picture is not flat.
      assert.notDeepEqual(pixelAt(canvas, p.left, p.top), pixelAt(canvas, p.left + p.width / 2, p.top + p.height / 2));
    }
    for (const [x, y] of [[0, 0], [639, 479], [639, 0], [0, 479], [8, 200]])
      assert.deepEqual(pixelAt(canvas, x, y), Background, `background at ${x},${y}`);
    // What the program read before its first frame.
    assert.match(lines.join('\n'), /smoke: demo\.ini: \d+ bytes, Width \d+, Height \d+/);
    // S3TC, which the colour maps need, under the name WebGL gives it.
    assert.match(lines.join('\n'), /^smoke: extensions: .*\bGL_WEBGL_compressed_texture_s3tc\b/m);
    const level = await waitForLine(lines, /^smoke: level: was read, (\d+) polygons, (\d+) nodes/);
    assert.ok(+level[1] > 1000 && +level[2] >= +level[1], `the level and its tree: ${level[0]}`);
    assert.equal(await page.locator('#status').isVisible(), false, 'the loading line is gone');
    assert.ok(!lines.some((l) => l.startsWith('page error')), lines.join(' | '));
    console.log(`# ${rasteriser}: ${downloaded} bytes downloaded before the first frame`);
    await context.close();
  });
});

test(`${rasteriser}: the page says what it loads, one step a frame, until the first frame`, async () => {
  await withServer(async (server) => {
    const { context, page } = await openPage(server, {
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
    const seen = await page.evaluate(() => window.statusesSeen);
    for (const step of ['Reading the settings', 'Loading the textures', 'Reading the level and building its tree'])
      assert.ok(seen.includes(step), `'${step}' among ${JSON.stringify(seen)}`);
    await context.close();
  });
});

test(`${rasteriser}: keys reach the program, and those it uses do not scroll the page`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server);
    await waitForState(page, 'drawn');
    const [pearl] = await drawnPictures(lines);
    await page.evaluate(() => {
      window.keptKeys = [];
      window.addEventListener('keydown', (e) => window.keptKeys.push([e.code, e.defaultPrevented]));
    });

    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    await waitForLine(lines, /^smoke: key 40 down$/);
    assert.ok(lines.includes('smoke: key 39 down'), lines.join(' | '));
    await pollFor('the pearl moved by 8 pixels right and down', async () => {
      const canvas = await canvasPixels(page);
      return regionHash(canvas, pearl.left + 8, pearl.top + 8, pearl.width, pearl.height) === pearl.hash
        ? true : undefined;
    });

    await page.keyboard.press('Space');
    await pollFor('the other background', async () => {
      const canvas = await canvasPixels(page);
      return pixelAt(canvas, 639, 479).join() === OtherBackground.join() ? true : undefined;
    });

    // The browser keeps F12 for its tools; F9 is the program's F12. Alt+Enter is a system key.
    await page.keyboard.press('F9');
    await waitForLine(lines, /^smoke: key 123 down$/);
    await page.keyboard.press('Alt+Enter');
    await waitForLine(lines, /^smoke: system key 13 down with Alt$/);

    await page.keyboard.press('Minus');
    await page.keyboard.press('Equal');
    await page.keyboard.press('Control+KeyR').catch(() => {});  // may reload: checked below only if it stayed
    const kept = Object.fromEntries(await page.evaluate(() => window.keptKeys || []).catch(() => []));
    for (const code of ['ArrowRight', 'ArrowDown', 'Space', 'Minus', 'Equal', 'F9'])
      assert.equal(kept[code], true, `${code} kept from the browser: ${JSON.stringify(kept)}`);
    assert.equal(kept.KeyR, false, 'Control+R stays the browser\'s');
    await context.close();
  });
});

test(`${rasteriser}: a click is mouse look under pointer lock; Escape leaves it and never closes the page`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server);
    await waitForState(page, 'drawn');
    const locked = () => page.evaluate(() => document.pointerLockElement === document.getElementById('canvas'));
    // A click on the page's own notes is not the program's; one on the canvas is.
    await page.locator('#keys').click();
    await page.keyboard.press('KeyT');
    await waitForLine(lines, /^smoke: clock /);
    assert.ok(!lines.includes('smoke: mouse look on'), lines.join(' | '));
    await page.locator('#canvas').click();
    await waitForLine(lines, /^smoke: mouse look on$/);
    await pollFor('pointer lock', async () => ((await locked()) ? true : undefined));
    await page.keyboard.press('Escape');
    await waitForLine(lines, /^smoke: mouse look off$/);
    await pollFor('the pointer let go', async () => ((await locked()) ? undefined : true));
    // A second Escape would close the program on the desktop; a page cannot quit.
    await page.keyboard.press('Escape');
    await page.keyboard.press('KeyT');
    await pollFor('a second clock line', () =>
      lines.filter((l) => l.startsWith('smoke: clock ')).length === 2 ? true : undefined);
    assert.equal(lines.filter((l) => l === 'smoke: key 27 down').length, 1, lines.join(' | '));
    assert.equal(await page.evaluate(() => document.documentElement.dataset.state), 'drawn');

    // The browser taking the pointer back by itself is the Escape that leaves mouse look.
    await page.locator('#canvas').click();
    await pollFor('pointer lock again', async () => ((await locked()) ? true : undefined));
    await page.evaluate(() => document.exitPointerLock());
    await pollFor('mouse look left a second time', () =>
      lines.filter((l) => l === 'smoke: mouse look off').length === 2 ? true : undefined);
    await context.close();
  });
});

test(`${rasteriser}: Alt+Enter is the page's full screen, and the browser leaving it is a lost focus`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server);
    await waitForState(page, 'drawn');
    const fullscreen = () => page.evaluate(() => document.fullscreenElement === document.getElementById('canvas'));
    await page.keyboard.press('Alt+Enter');
    await waitForLine(lines, /^smoke: full screen on$/);
    await pollFor('the canvas in full screen', async () => ((await fullscreen()) ? true : undefined));
    await page.evaluate(() => document.exitFullscreen());
    await waitForLine(lines, /^smoke: full screen off$/);
    assert.ok(lines.includes('smoke: focus lost'), lines.join(' | '));
    assert.equal(await fullscreen(), false);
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

test(`${rasteriser}: music starts on the first click, and the page's hint goes`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server, { initScript: soundWaitsForAGesture });
    await waitForState(page, 'drawn');
    await waitForLine(lines, /^smoke: music: output open, module loaded, playing$/);
    const audio = () => page.evaluate(() => (window.pplPlatform && window.pplPlatform.audio) || {});
    // The browser holds the sound back until a gesture: nothing played, the page says why.
    const waiting = await audio();
    assert.equal(waiting.frames || 0, 0, JSON.stringify(waiting));
    assert.equal(await page.locator('#music').isVisible(), true, JSON.stringify(await audio()));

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

test(`${rasteriser}: while the page is hidden its clock stands still`, async () => {
  await withServer(async (server) => {
    const { context, page, lines } = await openPage(server);
    await waitForState(page, 'drawn');
    const clockAfter = async (count) => {
      await page.keyboard.press('KeyT');
      const clocks = await pollFor(`clock line ${count}`, () => {
        const found = lines.filter((l) => l.startsWith('smoke: clock '));
        return found.length >= count ? found : undefined;
      });
      return Number(clocks[count - 1].split(' ')[2]);
    };
    const setHidden = (hidden) => page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    const before = await clockAfter(1);
    const wallBefore = Date.now();
    await setHidden(true);
    // The time the page stays hidden is what the test is about, not something it waits for.
    await new Promise((resolve) => setTimeout(resolve, 2000));
    await setHidden(false);
    const afterReturn = await clockAfter(2);
    const wall = (Date.now() - wallBefore) / 1000;
    assert.ok(wall >= 2, 'two seconds went by');
    assert.ok(afterReturn - before < wall - 1.5, `clock ${before} -> ${afterReturn} over ${wall} s of wall time`);
    assert.ok(afterReturn >= before);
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
    assert.match(await page.locator('#overlay').innerText(), /WebGL 2 is not available/);
    await waitForLine(lines, /cannot create the window: the browser gives the page no WebGL 2 context/);
    await context.close();
  });
});
