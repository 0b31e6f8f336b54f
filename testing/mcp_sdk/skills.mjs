// The eight skills tools through the SDK client, against a small stand-in
// cloud on 127.0.0.1: listed in both tool sets with their descriptions and
// the hand-written schemas of `SkillArgs`, `Opened` and `SkillText`, and each
// called once with the SDK's output validation on.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { connect, listedWithSchemas, callers, familyHome, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const skillToolNames = [
  'list_skills', 'use_skill', 'read_skill_file', 'create_skill', 'update_skill', 'import_skill',
  'set_skill_enabled', 'remove_skill',
];

const here = dirname(fileURLToPath(import.meta.url));
const archive = readFileSync(join(here, '../../desktop/mcp/testdata/skill_pdf.zip'));

const skillArgs = {
  type: 'object',
  properties: { name: { type: 'string', description: "The skill's name, from list_skills: \"brand-carousel\"." } },
  required: ['name'],
  additionalProperties: false,
  $defs: {},
};
const skillFile = {
  type: 'object',
  description: "One of a skill's files, without its bytes.",
  properties: {
    path: { type: 'string', description: 'Its path inside the skill: "scripts/layout.py".' },
    bytes: { type: 'integer', format: 'uint64', minimum: 0 },
    executable: { type: 'boolean', description: 'Whether it may run as a program (a script).' },
  },
};
const skillText = { type: 'object', properties: { text: { type: 'string' } } };

const pdf = {
  id: 's1', name: 'pdf', description: 'Reads PDFs.', license: null, compatibility: null, source: 'upload',
  sourceUrl: null, enabled: true, scripts: false, version: 'v1', bytes: 10, createdBy: 'u1', updatedBy: 'u1',
  createdAt: 1, updatedAt: 2,
};

function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    'GET /v1/me': { id: 'u1', email: 'ann@x.io', name: 'Ann', pictureAt: null },
    [`GET ${o}/skills`]: { skills: [pdf] },
    [`POST ${o}/skills`]: { ...pdf, id: 's2', name: 'fresh', source: 'written' },
    [`POST ${o}/skills/s1/versions`]: { ...pdf, version: 'v2' },
    [`PUT ${o}/skills/s1`]: { ...pdf, enabled: false },
    [`DELETE ${o}/skills/s1`]: {},
  };
  return routes[`${method} ${path}`];
}

export async function skillTools(exe) {
  const cloud = await startStandIn(answer, {
    '/v1/orgs/o1/skills/s1/versions/v1': { type: 'application/zip', body: archive },
  });
  const home = familyHome(cloud);
  try {
    for (const clientName of ['claude-code', 'plovern-extension']) {
      const client = await connect(exe, home, clientName);
      const byName = await listedWithSchemas(client, skillToolNames, { label: `to ${clientName}` });
      const input = (name) => {
        const schema = structuredClone(byName.get(name).inputSchema);
        delete schema.properties?.fields;
        delete schema.$schema;
        return schema;
      };
      assert.deepEqual(input('use_skill'), skillArgs);
      assert.deepEqual(input('remove_skill'), skillArgs);
      assert.deepEqual(Object.keys(byName.get('list_skills').inputSchema.properties ?? {}).filter((k) => k !== 'fields'), []);
      const opened = byName.get('use_skill').outputSchema;
      assert.deepEqual(Object.keys(opened.properties), ['skill', 'text', 'files', 'folder']);
      assert.deepEqual(opened.properties.files, { type: 'array', items: { $ref: '#/$defs/SkillFile' } });
      assert.equal(opened.properties.text.description, 'Its SKILL.md, whole: its frontmatter, then its instructions.');
      assert.deepEqual(opened.$defs.SkillFile, skillFile);
      assert.ok(opened.$defs.Skill, 'the Skill definition');
      const text = structuredClone(byName.get('read_skill_file').outputSchema);
      delete text.$schema;
      delete text.$defs;
      assert.deepEqual(text, skillText);
      const skillOutput = JSON.stringify(byName.get('create_skill').outputSchema);
      for (const name of ['update_skill', 'import_skill', 'set_skill_enabled'])
        assert.equal(JSON.stringify(byName.get(name).outputSchema), skillOutput, name);
      assert.match(byName.get('import_skill').description, /"https:\/\/[^"]+\/anthropics\/skills\/tree\/main\/skills\/pptx"/);
      await client.close();
    }

    const client = await connect(exe, home, 'claude-code');
    const { ok } = callers(client);
    assert.equal((await ok('list_skills', {})).skills[0].name, 'pdf');
    const used = await ok('use_skill', { name: 'pdf' });
    assert.deepEqual([used.files.map((f) => f.path), used.folder], [['SKILL.md', 'ref/notes.md'], null]);
    assert.equal((await ok('read_skill_file', { name: 'pdf', path: 'ref/notes.md' })).text, 'notes');
    assert.equal((await ok('create_skill', { name: 'fresh', description: 'New.', instructions: 'Do.' })).id, 's2');
    assert.equal((await ok('update_skill', { name: 'pdf', text: used.text + 'More.\n' })).version, 'v2');
    assert.equal((await ok('set_skill_enabled', { name: 'pdf', enabled: false })).enabled, false);
    assert.deepEqual(await ok('remove_skill', { name: 'pdf' }), { removed: true });
    const imported = await client.callTool({ name: 'import_skill', arguments: { address: 'example.com/a/b' } });
    assert.equal(imported.isError, true);
    assert.match(imported.content[0].text, /makes no skill: example\.com\/a\/b is no GitHub repository's address/);
    const bad = await client.callTool({ name: 'set_skill_enabled', arguments: { name: 'pdf', enabled: 'yes' } });
    assert.equal(bad.isError, true);
    assert.match(bad.content[0].text, /^failed to deserialize parameters: /);
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
