// The ref tools through the SDK client, against a small stand-in cloud on
// 127.0.0.1 that also serves a page to save: all eight are listed, in name
// order, in both tool sets, their schemas match hand-written goldens where
// small and the shared records' definitions by name where large, and each
// tool is called with the SDK's output validation on.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { familyHome, listedToBoth, inputOf, callers, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const refToolNames = [
  'list_refs', 'get_ref', 'read_ref', 'add_refs', 'update_ref', 'set_ref_note', 'tag_ref', 'remove_ref',
];

const golden = (name) => JSON.parse(readFileSync(new URL(`goldens/${name}.json`, import.meta.url), 'utf8'));

const tag = { id: 't1', name: 'Hiring', createdAt: 1792000000000 };
const postRef = {
  id: 'r1', kind: 'linkedin-post', urn: 'urn:li:activity:7390000000000000000', url: 'https://www.linkedin.com/feed/',
  author: { name: 'Dana' }, text: 'Hire slowly.',
  media: [{ kind: 'image', url: 'https://media.example/p.png', alt: null, assetId: 'a1' }, { kind: 'video' },
    { kind: 'document', title: 'Swipe' }],
  counts: { reactions: 6 }, posted: { at: 1, precision: 86400000 }, tags: [tag], savedBy: 'u1', createdAt: 1,
  updatedAt: 2,
};
const fileRef = {
  id: 'r2', kind: 'file', assetId: 'a2', file: { name: 'pricing.png', kind: 'image', mime: 'image/png', bytes: 48213 },
  title: 'Pricing', author: {}, media: [], counts: {}, tags: [], savedBy: 'u1', createdAt: 1, updatedAt: 2,
};
const linkRef = { ...fileRef, id: 'r3', kind: 'link', assetId: null, file: null, pageLength: 5 };
const pageHtml = `<html><head><meta property="og:title" content="Careers"></head><body><p>${'Words to keep. '.repeat(20)}</p></body></html>`;

// The answers the tools rely on, by "METHOD path".
function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    [`GET ${o}/refs`]: { refs: [postRef, fileRef], next: 'r0' },
    [`GET ${o}/refs/r1`]: postRef,
    [`GET ${o}/refs/r3/page`]: { text: 'Caf\u00e9 \u{1F600} page' },
    [`POST ${o}/refs`]: postRef,
    [`POST ${o}/refs/add`]: { refs: [linkRef, fileRef] },
    [`PUT ${o}/refs/r2`]: { ...fileRef, title: null },
    [`PUT ${o}/refs/r1/note`]: { ...postRef, note: 'why' },
    [`PUT ${o}/refs/r1/tags`]: { ...postRef, tags: [] },
    [`DELETE ${o}/refs/r1`]: {},
  };
  return routes[`${method} ${path}`];
}

export async function refTools(exe) {
  const cloud = await startStandIn(answer, { '/careers.html': { type: 'text/html', body: pageHtml } });
  const home = familyHome(cloud);
  try {
    const { client, byName } = await listedToBoth(exe, home, refToolNames, 'the eight');
    const input = (name) => inputOf(byName.get(name));
    assert.deepEqual(input('get_ref'), golden('ref_args_input'));
    assert.deepEqual(input('remove_ref'), golden('ref_args_input'));
    assert.deepEqual(input('update_ref'), golden('update_ref_input'));
    assert.deepEqual(byName.get('read_ref').outputSchema, golden('page_part_output'));
    assert.deepEqual(byName.get('remove_ref').outputSchema, golden('removed_output'));
    for (const name of ['update_ref', 'set_ref_note', 'tag_ref'])
      assert.deepEqual(byName.get(name).outputSchema, byName.get('get_ref').outputSchema, name);

    // The large records by their definitions: the kinds by their full names,
    // the rest by their short ones.
    const ref = byName.get('get_ref').outputSchema;
    assert.deepEqual(Object.keys(ref.$defs).sort(),
      ['Author', 'ContentTag', 'Counts', 'Media', 'Posted', 'RefFile', 'plovern_core::assets::Kind',
        'plovern_core::refs::Kind'].sort());
    assert.deepEqual(Object.keys(ref.properties), ['id', 'kind', 'urn', 'url', 'assetId', 'file', 'source', 'author',
      'context', 'text', 'media', 'counts', 'posted', 'title', 'site', 'imageUrl', 'pageLength', 'pageUrl',
      'activityId', 'note', 'tags', 'savedBy', 'createdAt', 'updatedAt']);
    assert.deepEqual(ref.properties.kind, { $ref: '#/$defs/plovern_core::refs::Kind' });
    assert.deepEqual(ref.$defs['plovern_core::refs::Kind'].enum, ['linkedin-post', 'link', 'text', 'file']);
    assert.equal(ref.$defs.RefFile.additionalProperties, false);
    assert.deepEqual(ref.$defs.Media.oneOf.map((v) => v.properties.kind.const), ['image', 'video', 'document']);
    const refs = byName.get('add_refs').outputSchema;
    assert.deepEqual(refs.properties.refs.items, { $ref: '#/$defs/Ref' });
    assert.equal(refs.additionalProperties, undefined);
    const toAdd = input('add_refs');
    assert.deepEqual(Object.keys(toAdd.properties), ['posts', 'activities', 'links', 'texts', 'files', 'tagIds']);
    for (const list of Object.values(toAdd.properties)) assert.deepEqual(list.default, []);
    assert.equal(toAdd.required, undefined);
    assert.equal(toAdd.additionalProperties, false);
    assert.deepEqual(Object.keys(toAdd.$defs).sort(),
      ['Author', 'Counts', 'FileToAdd', 'LinkToAdd', 'Media', 'NewActivityRef', 'NewText', 'Post', 'PostToAdd',
        'Posted'].sort());
    assert.deepEqual(toAdd.$defs.Post.required, ['urn', 'url', 'author', 'media', 'counts', 'pageUrl']);
    for (const name of ['Post', 'Author', 'Counts', 'Posted', 'PostToAdd', 'LinkToAdd', 'FileToAdd', 'NewText',
      'NewActivityRef'])
      assert.equal(toAdd.$defs[name].additionalProperties, false, name);

    const { ok, refused } = callers(client);
    const page = await ok('list_refs', { kind: 'linkedin-post', limit: 500 });
    assert.equal(page.next, 'r0');
    assert.deepEqual(page.refs[0].media[1], { kind: 'video', coverUrl: null, assetId: null });
    assert.equal(page.refs[1].file.bytes, 48213);
    assert.equal((await ok('get_ref', { refId: 'r1' })).counts.comments, null);
    assert.deepEqual(await ok('read_ref', { refId: 'r3', from: 5 }), { text: '\u{1F600} page', from: 5, total: 11, next: null });
    const saved = await ok('add_refs', {
      links: [{ url: `${cloud.url}/careers.html`, note: 'why' }], texts: [['Hire slowly.']], tagIds: ['t1'],
    });
    assert.deepEqual(saved.refs.map((r) => r.id), ['r3', 'r2']);
    assert.equal((await ok('update_ref', { refId: 'r2', title: '' })).title, null);
    assert.equal((await ok('set_ref_note', { refId: 'r1', note: ' why ' })).note, 'why');
    assert.deepEqual((await ok('tag_ref', { refId: 'r1', tagIds: [] })).tags, []);
    assert.deepEqual(await ok('remove_ref', { refId: 'r1' }), { removed: true });
    assert.deepEqual(await ok('remove_ref', { refId: 'r9' }), { removed: false });

    await refused('get_ref', { refId: 'r9' }, "there is no such ref: list_refs gives the org's");
    await refused('read_ref', { refId: 'r1' }, 'that ref has no page kept');
    await refused('add_refs', {}, 'give the posts, activities, links, texts or files to save');
    await refused('add_refs', { links: [{ url: `${cloud.url}/gone.html` }] }, `${cloud.url}/gone.html answered 404`);
    await refused('list_refs', { kind: 'post' }, 'failed to deserialize parameters: unknown variant `post`');
    await refused('remove_ref', { refId: 'r1', id: 'r1' }, 'failed to deserialize parameters: unknown field `id`');
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
