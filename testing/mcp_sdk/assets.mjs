// The asset library's tools through the SDK client, against a small stand-in
// cloud on 127.0.0.1: the eight are listed in name order in both tool sets,
// their schemas match hand-written goldens (view_asset has no output schema),
// and the seven built here are called with the SDK's output validation on.
import assert from 'node:assert/strict';
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { familyHome, listedToBoth, inputOf, callers, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const assetToolNames = [
  'list_assets', 'get_asset', 'get_asset_link', 'view_asset', 'add_asset', 'update_asset', 'remove_asset',
  'download_asset',
];

const golden = (name) => JSON.parse(readFileSync(new URL(`goldens/${name}.json`, import.meta.url), 'utf8'));

// A PNG's signature and header: what view_asset shows.
const png = Buffer.from('89504e470d0a1a0a0000000d49484452000000010000000108020000', 'hex');
const tag = { id: 't1', name: 'Hiring', createdAt: 1792000000000 };
const asset = (id, kind, mime, bytes) => ({
  id, kind, name: kind === 'image' ? 'team.png' : 'deck.pdf', mime, bytes, purpose: 'content',
  shippedAt: 1792000000000, note: 'The 2026 offsite, for hiring posts', source: 'upload', tags: [tag],
  inUse: 'shipped', createdBy: 'u1', createdAt: 1792000000000, updatedAt: 1792000000000,
});
const image = asset('a1', 'image', 'image/PNG; charset=binary', png.length);
const deck = asset('d1', 'file', 'application/pdf', 4);

function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    [`GET ${o}/assets`]: { assets: [image, deck], next: null },
    [`GET ${o}/assets/a1`]: image,
    [`GET ${o}/assets/d1`]: deck,
    [`GET ${o}/assets/a1/link`]: { path: '/v1/orgs/o-1/assets/a-1/file?expires=1767229200000', expires: 1767229200000 },
    [`PUT ${o}/assets/a1`]: { ...image, alt: 'The team at the offsite', note: null },
    [`DELETE ${o}/assets/a1`]: {},
  };
  return routes[`${method} ${path}`];
}

export async function assetTools(exe) {
  const files = {
    '/v1/orgs/o1/assets/a1/file': { type: 'image/png', body: png },
    '/v1/orgs/o1/assets/d1/file': { type: 'application/pdf', body: Buffer.from('%PDF') },
    // A file without a record: its download fails on the record alone.
    '/v1/orgs/o1/assets/a9/file': { type: 'application/pdf', body: Buffer.from('%PDF') },
  };
  const cloud = await startStandIn(answer, files);
  const home = familyHome(cloud);
  try {
    const withOutput = assetToolNames.filter((n) => n !== 'view_asset' && n !== 'add_asset');
    const { client, byName } = await listedToBoth(exe, home, assetToolNames, 'the eight', withOutput);
    assert.equal(byName.get('view_asset').outputSchema, undefined);
    const input = (name) => inputOf(byName.get(name));
    assert.deepEqual(input('list_assets'), golden('assets_args_input'));
    assert.deepEqual(input('update_asset'), golden('update_asset_args_input'));
    for (const name of ['get_asset', 'get_asset_link', 'view_asset', 'remove_asset', 'download_asset'])
      assert.deepEqual(input(name), golden('asset_args_input'), name);
    for (const name of ['get_asset', 'update_asset'])
      assert.deepEqual(byName.get(name).outputSchema, golden('asset_output'), name);
    assert.deepEqual(byName.get('get_asset_link').outputSchema, golden('asset_link_output'));
    assert.deepEqual(byName.get('download_asset').outputSchema, golden('downloaded_output'));
    assert.deepEqual(byName.get('remove_asset').outputSchema, golden('removed_output'));

    const { ok, refused } = callers(client);
    const page = await ok('list_assets', { kind: 'image', shipped: true, limit: 500 });
    assert.deepEqual(page.assets.map((a) => a.id), ['a1', 'd1']);
    assert.equal(page.next, null);
    assert.equal(page.assets[0].alt, null);
    assert.equal(page.assets[0].sourceUrl, null);
    assert.equal((await ok('get_asset', { id: 'a1' })).inUse, 'shipped');
    assert.deepEqual(await ok('get_asset_link', { id: 'a1' }),
      { url: `${cloud.url}/v1/orgs/o-1/assets/a-1/file?expires=1767229200000`, expires: 1767229200000 });
    assert.equal((await ok('update_asset', { id: 'a1', change: { note: null, alt: 'The team at the offsite' } })).note,
      null);
    assert.deepEqual(await ok('remove_asset', { id: 'a1' }), { removed: true });
    assert.deepEqual(await ok('remove_asset', { id: 'a9' }), { removed: false });
    const saved = await ok('download_asset', { id: 'd1' });
    assert.equal(saved.path, join(home.home, 'Downloads', 'deck.pdf'));
    assert.equal(readFileSync(saved.path, 'utf8'), '%PDF');
    assert.equal((await ok('download_asset', { id: 'd1' })).path, join(home.home, 'Downloads', 'deck (1).pdf'));

    const viewed = await client.callTool({ name: 'view_asset', arguments: { id: 'a1' } });
    assert.equal(viewed.isError, false, JSON.stringify(viewed));
    assert.equal(viewed.structuredContent, undefined);
    assert.equal(JSON.parse(viewed.content[0].text).id, 'a1');
    assert.deepEqual(viewed.content[1], { type: 'image', data: png.toString('base64'), mimeType: 'image/png' });

    await refused('view_asset', { id: 'd1' },
      'deck.pdf is a file: only an image can be looked at; its name, note and alt text say what it is');
    await refused('get_asset', { id: 'a9' }, "there is no such asset: list_assets gives the library's");
    await refused('download_asset', { id: 'a9' }, "there is no such asset: list_assets gives the library's");
    assert.ok(!existsSync(join(home.home, 'Downloads', 'team.png')));
    await refused('get_asset', { id: 'a1', kind: 'image' }, 'failed to deserialize parameters: ');
    await refused('update_asset', { id: 'a1', change: { tags: [] } }, 'failed to deserialize parameters: ');
    await refused('list_assets', { limits: 5 }, 'failed to deserialize parameters: ');
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
