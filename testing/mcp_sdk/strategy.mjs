// The twenty strategy tools through the SDK client, against a stand-in cloud
// on 127.0.0.1 that keeps both strategies with their drafts and versions:
// the listing against a golden one written by hand (descriptions, input
// schemas, no title, no annotations), then every tool called once with the
// SDK's output validation on.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync } from 'node:fs';
import { connect, listAllTools, callers, exactly, familyHome, endFamily } from './app.mjs';

const golden = JSON.parse(readFileSync(new URL('./strategy_listing.json', import.meta.url), 'utf8'));

// One side's published versions (latest first) and draft; a draft equal to
// what is published is none.
function side() {
  return { versions: [], draft: null, numbered: 0 };
}

async function startStrategyCloud() {
  const sides = { '/v1/orgs/o1/strategy': side(), '/v1/orgs/o1/me/strategy': side() };
  const published = (s) => s.versions[0] ?? { strategy: {}, version: null };
  const answer = (method, path, query, body) => {
    if (method === 'GET' && path === '/v1/orgs/o1/members/m2/strategy') return { strategy: { role: 'CTO' }, version: null };
    for (const [base, s] of Object.entries(sides)) {
      if (path === base && method === 'GET') return published(s);
      if (path === base && method === 'PUT') {
        s.numbered += 1;
        const versioned = { strategy: body, version: { id: `v${s.numbered}`, number: s.numbered, savedBy: 'u1', savedAt: 1000 + s.numbered } };
        s.versions.unshift(versioned);
        s.draft = null;
        return versioned;
      }
      if (path === `${base}/draft` && method === 'GET') return s.draft;
      if (path === `${base}/draft` && method === 'PUT') {
        s.draft = { strategy: body, basedOn: published(s).version?.id ?? null, updatedBy: 'u1', updatedAt: 7 };
        return s.draft;
      }
      if (path === `${base}/draft` && method === 'DELETE') {
        s.draft = null;
        return {};
      }
      if (path === `${base}/versions` && method === 'GET') {
        const limit = Number(query.get('limit'));
        return { versions: s.versions.slice(0, limit), next: s.versions.length > limit ? String(limit) : null };
      }
      if (path.startsWith(`${base}/versions/`) && method === 'DELETE') {
        const id = path.slice(`${base}/versions/`.length);
        const at = s.versions.findIndex((v) => v.version.id === id);
        if (at < 0) return undefined;
        if (at === 0) return { refused: 'The current version can\'t be deleted: publish another first.' };
        s.versions.splice(at, 1);
        return {};
      }
    }
    return undefined;
  };
  const server = createServer((req, res) => {
    let text = '';
    req.setEncoding('utf8');
    req.on('data', (chunk) => { text += chunk; });
    req.on('end', () => {
      const url = new URL(req.url, 'http://127.0.0.1');
      const body = answer(req.method, url.pathname, url.searchParams, text ? JSON.parse(text) : undefined);
      const refused = body?.refused;
      res.writeHead(body === undefined ? 404 : refused ? 409 : 200, { 'content-type': 'application/json' });
      res.end(JSON.stringify(body === undefined ? { error: 'not here' } : refused ? { error: refused } : body));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { url: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((r) => server.close(r)) };
}

export async function strategyTools(exe) {
  const cloud = await startStrategyCloud();
  const home = familyHome(cloud);
  try {
    const client = await connect(exe, home, 'claude-code');
    const { tools } = await listAllTools(client);
    const byName = new Map(tools.map((t) => [t.name, t]));
    assert.equal(golden.length, 20);
    for (const want of golden) {
      const tool = byName.get(want.name);
      assert.ok(tool, `${want.name} is listed`);
      assert.equal(tool.description, want.description, want.name);
      assert.equal(tool.title, undefined, want.name);
      assert.equal(tool.annotations, undefined, want.name);
      const { fields, ...properties } = tool.inputSchema.properties;
      assert.ok(fields, `${want.name} takes fields`);
      assert.deepEqual(Object.keys(properties), want.arguments, want.name);
      assert.deepEqual(tool.inputSchema.required ?? [], want.required, want.name);
      if (want.arguments.length === 0) assert.deepEqual(Object.keys(tool.inputSchema), ['type', 'properties'], want.name);
      else assert.equal(tool.inputSchema.additionalProperties, false, want.name);
      assert.equal(tool.inputSchema.title, undefined, want.name);
      assert.equal(tool.outputSchema.type, 'object', want.name);
      assert.equal(tool.outputSchema.title, undefined, want.name);
      assert.equal(tool.outputSchema.description, undefined, want.name);
      assert.deepEqual(Object.keys(tool.outputSchema.properties), want.answers, want.name);
    }

    const { ok, refused: refusedLike } = callers(client);
    const refused = (name, args, text) => refusedLike(name, args, exactly(text));
    assert.equal((await ok('get_org_strategy', {})).version, null);
    assert.equal((await ok('get_org_strategy_draft', { ignored: 1 })).draft, null);
    assert.equal((await ok('update_org_strategy_draft', { designSystem: ['a1'] })).draft.strategy.designSystem[0], 'a1');
    assert.equal((await ok('set_org_strategy_item', { item: { kind: 'goal', value: { what: 'demos', measure: '40' } } }))
      .draft.strategy.goals.length, 1);
    assert.equal((await ok('remove_org_strategy_item', { list: 'goals', at: 0 })).draft.strategy.goals.length, 0);
    assert.equal((await ok('publish_org_strategy', {})).version.number, 1);
    await refused('publish_org_strategy', {}, 'Nothing is drafted to publish: draft the strategy first.');
    await ok('update_org_strategy_draft', { goals: [] });
    assert.deepEqual(await ok('discard_org_strategy_draft', {}), { draft: null });
    assert.equal((await ok('get_org_strategy_versions', { limit: 0 })).versions.length, 1);
    await refused('delete_org_strategy_version', { versionId: 'v1' }, 'The current version can\'t be deleted: publish another first.');
    assert.equal((await ok('get_member_strategy', { memberId: 'm2' })).strategy.role, 'CTO');
    assert.equal((await ok('get_member_strategy_draft', {})).draft, null);
    assert.equal((await ok('update_member_strategy_draft', { role: '  CFO ' })).draft.strategy.role, 'CFO');
    assert.deepEqual((await ok('set_member_strategy_item', { item: { kind: 'goal', value: 'sales' } })).draft.strategy.goals, ['sales']);
    assert.deepEqual((await ok('remove_member_strategy_item', { list: 'goals', at: 0 })).draft.strategy.goals, []);
    assert.equal((await ok('publish_member_strategy', {})).strategy.role, 'CFO');
    await ok('set_member_strategy_item', { item: { kind: 'role', value: 'CEO' } });
    assert.equal((await ok('publish_member_strategy', {})).version.number, 2);
    assert.deepEqual(await ok('discard_member_strategy_draft', {}), { draft: null });
    assert.equal((await ok('get_member_strategy_versions', {})).versions.length, 2);
    assert.deepEqual(await ok('delete_member_strategy_version', { versionId: 'v1' }), { deleted: 'v1' });
    await refused('delete_member_strategy_version', { versionId: 'v1' }, 'No version of this strategy has that id.');
    const brief = await ok('get_brief', { task: 'org-post' });
    assert.equal(brief.author, null);
    assert.equal(brief.task, 'org-post');
    assert.deepEqual(await ok('check_text', { text: 'Fine.', task: 'reply' }), { findings: [] });
    const unread = await client.callTool({ name: 'get_brief', arguments: { task: 'post' } });
    assert.equal(unread.isError, true);
    assert.match(unread.content[0].text, /^failed to deserialize parameters: unknown variant `post`/);
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
