// The fourteen stage and tag tools through the SDK client, against a small
// stand-in cloud on 127.0.0.1: listed in both tool sets with their
// descriptions and schemas against the goldens the C++ tests read, and each
// called once with the SDK's output validation on.
import assert from 'node:assert/strict';
import { connect, listedWithSchemas, testdata, assertListedAsGoldens, callers, familyHome, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const stageToolNames = [
  'get_lead_stage', 'record_connections', 'set_lead_marks', 'clear_lead_marks', 'list_leads_to_connect',
  'get_stage_rule', 'preview_stage_rule', 'set_stage_rule', 'list_subject_tags', 'add_subject_tag',
  'update_subject_tag', 'remove_subject_tag', 'tag_leads', 'tag_companies',
];

const golden = testdata('stage_tool_schemas');
const descriptions = testdata('stage_tool_descriptions');

const settings = { runBudgetCents: 0, postsPerLead: 2, collectComments: false, importance: {}, mockPublora: false, secrets: {} };
const tag = { id: 't1', name: 'Decision maker', description: 'd', createdBy: 'u1', createdAt: 1, updatedAt: 2 };

function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    'GET /v1/me': { id: 'u1', email: 'ann@x.io', name: 'Ann', pictureAt: null },
    [`GET ${o}/leads/all`]: {
      leads: [{ id: 'a', ownerId: 'u1', linkedinUrl: 'https://www.linkedin.com/in/a', createdAt: 1, stage: 'warm' }],
    },
    [`GET ${o}/runs/candidates`]: { leads: [] },
    [`GET ${o}/tags`]: { tags: [] },
    [`GET ${o}/settings`]: settings,
    [`PUT ${o}/settings`]: settings,
    [`POST ${o}/stages/preview`]: { counts: [{ stage: 'new', saved: 1, proposed: 2 }] },
    [`PUT ${o}/leads/a/marks/messaged`]: {},
    [`DELETE ${o}/leads/a/marks/messaged`]: {},
    [`GET ${o}/leads/a/stage`]: {
      stage: 'warm',
      reason: { rule: 'noticed-effort', lead: { replies: 0, reactions: 1, views: 0 }, owner: { comments: 3, reactions: 0 }, since: 5 },
      line: 'Reacted once after 3 comments in 30 days', since: 6, computedAt: 7,
      connections: [{ memberId: 'u1', state: 'invited', source: 'page', since: 1, seenAt: 2 }],
      marks: [{ mark: 'messaged', memberId: 'u1', createdAt: 3 }],
      history: [{ toStage: 'warm', changedAt: 6 }],
    },
    [`POST ${o}/leads/connections`]: { recorded: 1 },
    [`GET ${o}/lead-tags`]: { tags: [tag] },
    [`POST ${o}/lead-tags`]: tag,
    [`PUT ${o}/lead-tags/t1`]: tag,
    [`DELETE ${o}/lead-tags/t1`]: {},
    [`GET ${o}/company-tags`]: { tags: [] },
    [`POST ${o}/leads/tags`]: { tagged: 1, missing: [] },
    [`POST ${o}/companies/tags`]: { tagged: 0, missing: ['c9'] },
  };
  return routes[`${method} ${path}`];
}

export async function stageTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    for (const clientName of ['claude-code', 'plovern-extension']) {
      const client = await connect(exe, home, clientName);
      const byName = await listedWithSchemas(client, stageToolNames, { label: `to ${clientName}` });
      for (const name of stageToolNames)
        assert.equal(byName.get(name).description, descriptions[name], `${name} is described`);
      assertListedAsGoldens(byName, golden, `to ${clientName}`);
      assert.match(byName.get('record_connections').description, /"I connected with Wenna"/);
      await client.close();
    }

    const client = await connect(exe, home, 'claude-code');
    const { ok } = callers(client);
    const rule = await ok('get_stage_rule', {});
    assert.deepEqual(rule, { warm: { windowDays: 30, signals: 2, comments: 3 }, cold: { comments: 5, silenceDays: 45 }, inviteDays: 30 });
    assert.equal((await ok('preview_stage_rule', { stageRule: rule })).counts[0].proposed, 2);
    assert.equal((await ok('set_stage_rule', { stageRule: rule })).message, 'Saved.');
    assert.equal((await ok('set_lead_marks', { leadIds: ['a'], mark: 'messaged' })).message, 'Marked.');
    assert.equal((await ok('clear_lead_marks', { leadIds: ['a'], mark: 'messaged' })).message, 'Taken back.');
    const stage = await ok('get_lead_stage', { leadId: 'a' });
    assert.equal(stage.reason.rule, 'noticed-effort');
    assert.equal(stage.history[0].fromStage, null);
    const reading = { leadUrl: 'linkedin.com/in/a', state: 'connected', source: 'claude', seenAt: 5 };
    assert.equal((await ok('record_connections', { readings: [reading] })).recorded, 1);
    const page = await ok('list_leads_to_connect', {});
    assert.deepEqual([page.leads.map((l) => l.id), page.total, page.next], [['a'], 1, null]);
    assert.equal((await ok('list_subject_tags', { subject: 'lead' })).tags[0].id, 't1');
    assert.equal((await ok('add_subject_tag', { subject: 'lead', name: 'Decision maker', description: 'd' })).id, 't1');
    assert.equal((await ok('update_subject_tag', { subject: 'lead', id: 't1', name: 'n', description: 'd' })).id, 't1');
    assert.equal((await ok('remove_subject_tag', { subject: 'lead', id: 't1' })).removed, true);
    assert.equal((await ok('tag_leads', { leadIds: ['a'], add: [' decision MAKER'] })).tagged, 1);
    assert.deepEqual((await ok('tag_companies', { companyIds: ['c9'], set: [] })).missing, ['c9']);

    // The answers projected by `fields`, through the session.
    const projections = [
      ['get_lead_stage', { leadId: 'a', fields: ['stage', 'reason.rule', 'history.toStage'] }],
      ['list_leads_to_connect', { fields: ['leads.id', 'leads.stage'] }],
      ['list_leads_to_connect', { cursor: null, fields: ['id', 'stage'] }],
      ['list_subject_tags', { subject: 'lead', fields: ['tags.name'] }],
      ['get_stage_rule', { fields: ['warm.signals', 'inviteDays'] }],
      ['preview_stage_rule', { stageRule: rule, fields: ['counts.proposed'] }],
      ['tag_companies', { companyIds: ['c9'], set: [], fields: ['missing'] }],
      ['set_lead_marks', { leadIds: ['a'], mark: 'messaged', fields: ['message'] }],
    ];
    const projected = [];
    for (const [name, args] of projections) {
      const got = await client.callTool({ name, arguments: args });
      assert.equal(got.isError, false, `${name}: ${JSON.stringify(got)}`);
      assert.deepEqual(JSON.parse(got.content[0].text), got.structuredContent, name);
      projected.push(got.structuredContent);
    }
    assert.deepEqual(projected, [
      { stage: 'warm', reason: { rule: 'noticed-effort' }, history: [{ toStage: 'warm' }] },
      { leads: [{ id: 'a', stage: 'warm' }] },
      { leads: [{ id: 'a', stage: 'warm' }], total: 1, next: null },
      { tags: [{ name: 'Decision maker' }] },
      { warm: { signals: 2 }, inviteDays: 30 },
      { counts: [{ proposed: 2 }] },
      { missing: ['c9'] },
      { message: 'Marked.' },
    ]);

    // Checked before anything is sent.
    const bad = await client.callTool({ name: 'set_lead_marks', arguments: { leadIds: [''], mark: 'messaged' } });
    assert.equal(bad.isError, true);
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
