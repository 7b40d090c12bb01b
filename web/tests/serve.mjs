// A static server for the built page on 127.0.0.1, for the tests (each starts its own) and
// scripts/web.sh. With isolation it sends the cross-origin isolation headers that a page with
// threads needs. Run as a program it prints its address on a line of its own and serves
// until stopped: node serve.mjs PAGE_DIR [--port N] [--isolation]
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.t3d': 'text/plain; charset=utf-8',
};

// Serves root's files; resolves to { url, bytesSent(), close() }. Every response counts its
// body bytes, so that a test can tell what the page downloaded.
export function startServer(root, { port = 0, isolation = false } = {}) {
  const base = resolve(root);
  let sent = 0;
  const server = createServer(async (request, response) => {
    const headers = { 'Cache-Control': 'no-store' };
    if (isolation) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    let path;
    try {
      path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    } catch {
      response.writeHead(400, headers).end();
      return;
    }
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(base, path));
    if (file !== base && !file.startsWith(base + sep)) {
      response.writeHead(403, headers).end();
      return;
    }
    try {
      if (!(await stat(file)).isFile()) throw new Error('not a file');
      const body = await readFile(file);
      headers['Content-Type'] = types[extname(file)] || 'application/octet-stream';
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      sent += body.length;
      response.end(body);
    } catch {
      response.writeHead(404, headers).end();
    }
  });
  return new Promise((resolvePromise, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolvePromise({
        url: `http://127.0.0.1:${server.address().port}/`,
        bytesSent: () => sent,
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const args = process.argv.slice(2);
  const root = args.find((a, i) => !a.startsWith('--') && args[i - 1] !== '--port');
  const portAt = args.indexOf('--port');
  if (!root) {
    console.error('usage: node serve.mjs PAGE_DIR [--port N] [--isolation]');
    process.exit(2);
  }
  const { url } = await startServer(root, {
    port: portAt >= 0 ? Number(args[portAt + 1]) : 0,
    isolation: args.includes('--isolation'),
  });
  console.log(url);
}
