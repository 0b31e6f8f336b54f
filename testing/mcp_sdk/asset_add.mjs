// The add_asset tool through the SDK client with output validation on: the
// application fetches a file from a small stand-in web host on 127.0.0.1 and
// stores it on the stand-in cloud with its note; an answer announcing one
// byte past 100 MiB and an address of another scheme come back as failed
// results, unread and unstored.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { connect, endApp, familyHome, callers } from './app.mjs';
import { startStandIn } from './cloud.mjs';

const asset = {
  id: 'a1', kind: 'image', name: 'logo.png', mime: 'image/png', bytes: 4, purpose: 'design-system',
  shippedAt: null, note: null, alt: null, source: 'url', sourceUrl: null, tags: [], inUse: null,
  createdBy: 'u1', createdAt: 1, updatedAt: 2,
};

async function startWebHost() {
  const server = createServer((req, res) => {
    if (req.url === '/logo.png') {
      res.writeHead(200, { 'content-type': 'image/png', 'content-length': 4 });
      res.end('\x89PNG');
    } else if (req.url === '/over.bin') {
      res.writeHead(200, { 'content-type': 'application/octet-stream', 'content-length': 104857601 });
      res.write('x');
      setTimeout(() => res.destroy(), 2000);
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) };
}

export async function addAssetTool(exe) {
  const stored = [];
  const cloud = await startStandIn((method, path) => {
    const routes = {
      'GET /v1/me': { id: 'u1', email: 'ann@x.io', name: 'Ann', pictureAt: null },
      'POST /v1/orgs/o1/assets': { ...asset },
      'PUT /v1/orgs/o1/assets/a1': { ...asset, note: 'Primary logo' },
    };
    if (routes[`${method} ${path}`] && method !== 'GET') stored.push(`${method} ${path}`);
    return routes[`${method} ${path}`];
  });
  const web = await startWebHost();
  const home = familyHome(cloud);
  try {
    const client = await connect(exe, home, 'claude-code');
    const { ok } = callers(client);
    const added = await ok('add_asset', { url: `${web.url}/logo.png`, purpose: 'design-system', note: 'Primary logo' });
    assert.equal(added.note, 'Primary logo');
    assert.deepEqual(stored, ['POST /v1/orgs/o1/assets', 'PUT /v1/orgs/o1/assets/a1']);

    const over = await client.callTool({ name: 'add_asset', arguments: { url: `${web.url}/over.bin`, purpose: 'content' } });
    assert.equal(over.isError, true);
    assert.equal(over.content[0].text, 'over.bin is 101 MB: a file is at most 100 MB');
    const local = await client.callTool({ name: 'add_asset', arguments: { url: 'file:///etc/passwd', purpose: 'content' } });
    assert.equal(local.isError, true);
    assert.equal(local.content[0].text, "file:///etc/passwd isn't a web address");
    const unread = await client.callTool({ name: 'add_asset', arguments: { url: `${web.url}/logo.png` } });
    assert.equal(unread.isError, true);
    assert.match(unread.content[0].text, /^failed to deserialize parameters: missing field `purpose`/);
    assert.equal(stored.length, 2);
    await client.close();
  } finally {
    await endApp(home);
    await web.close();
    await cloud.close();
  }
}
