// The nine knowledge tools through the SDK client, against a small stand-in
// cloud on 127.0.0.1 that also serves the page a link keeps: listed in both
// tool sets against hand-written schemas (`View` with its `$defs`, the shared
// `FolderArgs` and `IdArgs`), and each called with the SDK's output
// validation on.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, connect, listAllTools, withoutRequired, callers, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const knowledgeToolNames = [
  'get_knowledge', 'set_instructions', 'add_knowledge_folder', 'remove_knowledge_folder', 'add_knowledge_file',
  'remove_knowledge_file', 'add_link', 'refresh_link', 'remove_link',
];

const args = (properties) => ({
  type: 'object', properties, required: Object.keys(properties), additionalProperties: false, $defs: {},
});
const text = (description) => ({ description, type: 'string' });
const folderArgs = args({ path: text('The folder\'s full path, "/Users/kestel/Notes/About me".') });
const idArgs = args({ id: text('Its id, from get_knowledge.') });
const inputs = {
  set_instructions: args({
    text: text("All of the user's instructions, replacing the saved ones; an empty string removes them."),
  }),
  add_knowledge_folder: folderArgs,
  remove_knowledge_folder: folderArgs,
  add_knowledge_file: args({
    name: text('The file\'s name, with a text extension: "bio.md", "talks.txt".'),
    text: text('What the file holds.'),
  }),
  remove_knowledge_file: args({ name: text("The uploaded file's name, from get_knowledge.") }),
  add_link: args({ url: text("The page's web address.") }),
  refresh_link: idArgs,
  remove_link: idArgs,
};

const folder = {
  description: "One of the user's own folders, known by its path: the API keeps their list of paths, each a\npath on one of their devices.",
  type: 'object',
  properties: {
    path: text('Where it is, "/Users/kestel/Notes/About me"; what removing it names it by.'),
    found: {
      description: 'Whether it is on this device: false once it was moved or deleted, until the user chooses\nit again, and for one chosen on another of their devices.',
      type: 'boolean',
    },
    files: {
      description: 'How many files in it the AI engine reads well (see [`READABLE`]), counting at most the\nfirst 10,000 entries.',
      type: 'integer', format: 'uint', minimum: 0,
    },
  },
};
const file = {
  description: 'A file the user uploaded.',
  type: 'object',
  properties: {
    name: text('Its name in the uploads, "cv.pdf".'),
    size: { description: 'Its size in bytes.', type: 'integer', format: 'uint64', minimum: 0 },
  },
};
const link = {
  type: 'object',
  properties: {
    id: { type: 'string' },
    url: { type: 'string' },
    title: { description: 'The page\'s own title, "About | Mira Kestel"; `None` when it has none.', type: ['string', 'null'] },
    file: text('The saved page\'s file name in the links folder: "<id>.md", or "<id>.pdf" for a PDF.'),
    fetchedAt: { type: 'integer', format: 'int64' },
    createdAt: { type: 'integer', format: 'int64' },
  },
};
const view = {
  type: 'object',
  properties: {
    instructions: {
      description: 'Their instructions, followed in everything written for them; `None` when they wrote none.',
      type: ['string', 'null'],
    },
    folders: { description: 'Their own folders, read where they are, in the order they were added.', type: 'array', items: { $ref: '#/$defs/Folder' } },
    files: { description: 'The files they uploaded, by name.', type: 'array', items: { $ref: '#/$defs/File' } },
    links: { description: 'The links they gave, oldest first.', type: 'array', items: { $ref: '#/$defs/Link' } },
  },
  $defs: { Folder: folder, File: file, Link: link },
};

const settings = (extra) => ({
  model: 'claude-sonnet-5-5', effort: 'high', autoReact: false, autoRepost: false, scheduling: true, advanced: false,
  timeZone: 'Europe/Berlin', folders: [], pace: { pausedUntil: null, minGapMinutes: 10, maxGapMinutes: 20, mostADay: null, strikes: 0 },
  ...extra,
});
const page = `<html><head><title>About Mira</title></head><body><p>${'Mira Kestel writes about bridges. '.repeat(8)}</p></body></html>`;

export async function knowledgeTools(exe) {
  const home = makeHome();
  const notes = join(home.home, 'Notes');
  mkdirSync(notes);
  writeFileSync(join(notes, 'bio.md'), '# Bio');
  const o = '/v1/orgs/o1';
  const kept = (base) => ({ id: 'k1', url: `${base}/about.html`, title: null, file: 'k1.md', fetchedAt: 1, createdAt: 1 });
  const answer = (method, path, base) => ({
    [`GET ${o}/me/settings`]: settings({ instructions: 'Write plainly.', folders: [notes] }),
    [`PUT ${o}/me/settings`]: settings({ folders: [notes] }),
    [`GET ${o}/knowledge`]: { files: [{ name: 'cv.md', bytes: 4, updatedAt: 1 }], links: [kept(base)] },
    [`GET ${o}/files`]: { data: Buffer.from('# CV').toString('base64') },
    [`GET ${o}/links/k1/body`]: { data: Buffer.from('# About').toString('base64') },
    [`PUT ${o}/files`]: { name: 'talks.md', bytes: 6, updatedAt: 2 },
    [`DELETE ${o}/files`]: {},
    [`POST ${o}/links`]: { ...kept(base), title: 'About Mira', fetchedAt: 3 },
    [`DELETE ${o}/links/k1`]: {},
  })[`${method} ${path}`];
  const cloud = await startStandIn(answer, { '/about.html': { type: 'text/html', body: page } });
  home.env.PLOVERN_CLOUD_URL = cloud.url;
  try {
    for (const clientName of ['claude-code', 'plovern-extension']) {
      const client = await connect(exe, home, clientName);
      const byName = new Map((await listAllTools(client)).tools.map((t) => [t.name, t]));
      for (const name of knowledgeToolNames) {
        const tool = byName.get(name);
        assert.ok(tool, `${name} is listed to ${clientName}`);
        assert.equal(tool.outputSchema?.type, 'object', `${name} publishes its output schema`);
        const input = structuredClone(tool.inputSchema);
        delete input.properties.fields;
        delete input.$schema;
        if (inputs[name]) assert.deepEqual(input, inputs[name], `${name} input`);
        else assert.deepEqual(Object.keys(input.properties), [], `${name} takes nothing`);
      }
      const output = structuredClone(byName.get('get_knowledge').outputSchema);
      delete output.$schema;
      assert.deepEqual(output, withoutRequired(view));
      const folderOut = structuredClone(byName.get('add_knowledge_folder').outputSchema);
      delete folderOut.$schema;
      // A published answer keeps no root description.
      const { description: _folderText, ...folderRoot } = folder;
      assert.deepEqual(folderOut, { ...folderRoot, $defs: {} });
      await client.close();
    }

    const client = await connect(exe, home, 'claude-code');
    const { ok, refused } = callers(client);
    const shown = await ok('get_knowledge', {});
    assert.equal(shown.instructions, 'Write plainly.');
    assert.deepEqual(shown.folders, [{ path: notes, found: true, files: 1 }]);
    assert.deepEqual(shown.files, [{ name: 'cv.md', size: 4 }]);
    assert.equal(shown.links[0].id, 'k1');
    assert.deepEqual(await ok('set_instructions', { text: '  Short, please.\n' }), { message: 'Saved.' });
    assert.deepEqual(await ok('add_knowledge_folder', { path: notes }), { path: notes, found: true, files: 1 });
    assert.deepEqual(await ok('remove_knowledge_folder', { path: notes }), { changed: true });
    assert.deepEqual(await ok('add_knowledge_file', { name: 'talks.md', text: '# Talk' }), { name: 'talks.md', size: 6 });
    assert.deepEqual(await ok('remove_knowledge_file', { name: 'cv.md' }), { changed: true });
    assert.equal((await ok('add_link', { url: `${cloud.url}/about.html` })).title, 'About Mira');
    assert.equal((await ok('refresh_link', { id: 'k1' })).id, 'k1');
    assert.deepEqual(await ok('remove_link', { id: 'k1' }), { changed: true });
    await refused('remove_link', { id: 'k1', extra: 1 }, /^failed to deserialize parameters: /);
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
