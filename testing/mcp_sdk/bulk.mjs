// The bulk, schedule, run, settings, token, Publora identity and update tools
// through the SDK client, against a small stand-in cloud on 127.0.0.1: each
// is listed with its schemas, and one tool of each family is called with the
// SDK's output validation on.
import assert from 'node:assert/strict';
import { connect, listAllTools, familyHome, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const bulkToolNames = [
  'settle_activities', 'snooze_activities', 'archive_activities', 'cancel_schedules', 'retry_schedules',
  'cancel_proposals', 'schedule_activities', 'list_schedules', 'cancel_schedule', 'retry_schedule',
  'set_daily_limit', 'set_posts_per_lead', 'set_run_budget', 'set_model', 'set_effort', 'set_scheduling',
  'set_auto_react', 'set_auto_repost', 'set_advanced', 'set_auto_run', 'set_collect_comments',
  'set_default_owner', 'set_mock_publora', 'set_apify_token', 'install_update', 'check_for_update', 'get_logs',
  'list_runs', 'get_run', 'list_run_checks', 'run_now', 'end_run', 'set_publora_key',
  'list_publora_connections', 'set_publora_platform',
];

const activity = {
  id: 'a1', leadId: 'l1', leadUrl: 'https://www.linkedin.com/in/l1', kind: 'post', url: 'https://p/1',
  media: { images: [] }, tags: [], createdAt: 5, proposalId: 'p1',
};
const schedule = {
  id: 's1', proposalId: 'p1', part: 'comment', text: 'Well said!', dueAt: 9, status: 'scheduled',
  engagementId: null, error: null, createdAt: 1, updatedAt: 1,
};
const run = { id: 'r1', trigger: 'manual', status: 'partial', planned: 2, startedAt: 5, finishedAt: 9 };
const scrape = { id: 'c1', runId: 'r1', leadId: 'l1', source: 'posts', status: 'succeeded', startedAt: 6,
  found: 2, added: 1, costUsd: 0.01 };
const memberSettings = {
  model: 'claude-sonnet-5-5', effort: 'high', autoReact: false, autoRepost: false, scheduling: true,
  advanced: false, timeZone: 'Europe/Berlin', folders: [],
  pace: { pausedUntil: null, minGapMinutes: 10, maxGapMinutes: 20, mostADay: null, strikes: 0 },
};

// The answers the tools rely on, by "METHOD path".
function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    [`POST ${o}/activities/settle`]: { ids: ['a1'] },
    [`GET ${o}/schedules`]: { schedules: [schedule], activities: [activity], next: null },
    [`GET ${o}/runs`]: { runs: [run], next: null },
    [`GET ${o}/runs/r1`]: run,
    [`GET ${o}/runs/r1/scrapes`]: { scrapes: [scrape], next: null },
    [`PUT ${o}/me/settings`]: memberSettings,
    [`GET ${o}/publora/connections`]: { connections: [{ platformId: 'linkedin-1', username: 'maya' }] },
  };
  return routes[`${method} ${path}`];
}

export async function bulkTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    const client = await connect(exe, home, 'claude-code');
    const { tools } = await listAllTools(client);
    const byName = new Map(tools.map((t) => [t.name, t]));
    assert.equal(bulkToolNames.length, 35);
    for (const name of bulkToolNames) {
      const tool = byName.get(name);
      assert.ok(tool, `${name} is listed`);
      assert.equal(tool.inputSchema.type, 'object', name);
      assert.equal(tool.outputSchema?.type, 'object', `${name} publishes its output schema`);
    }
    assert.ok(byName.get('settle_activities').inputSchema.$defs.Activities.oneOf);
    assert.equal(byName.get('set_apify_token').inputSchema.additionalProperties, false);

    const calls = [
      ['settle_activities', { activities: { from: 'ids', activityIds: ['a1', 'a2', 'a1'] } }, (s) => {
        assert.equal(s.done, 1);
        assert.deepEqual(s.skipped.map((k) => k.id), ['a2']);
      }],
      ['list_schedules', { statuses: ['scheduled', 'sending'], limit: 0 },
        (s) => assert.equal(s.schedules[0].activity.id, 'a1')],
      ['list_runs', {}, (s) => assert.equal(s.runs[0].id, 'r1')],
      ['get_run', { runId: 'r1' }, (s) => assert.equal(s.checks, 1)],
      ['list_run_checks', { runId: 'r1', limit: 500 }, (s) => assert.equal(s.scrapes[0].id, 'c1')],
      ['set_daily_limit', { limit: 3 }, (s) => assert.equal(s.message, 'Saved.')],
      ['list_publora_connections', {}, (s) => assert.equal(s.connections[0].connectionStatus, null)],
    ];
    for (const [name, args, check] of calls) {
      const got = await client.callTool({ name, arguments: args });
      assert.equal(got.isError, false, `${name}: ${JSON.stringify(got)}`);
      check(got.structuredContent);
    }
    const refusals = [
      ['install_update', {}, 'this development copy does not update itself'],
      ['set_mock_publora', { enabled: true }, 'A mocked Publora is for the dev build only.'],
      ['set_apify_token', { token: 'https://console.apify.com' }, 'that looks like a link, not an Apify API token'],
    ];
    for (const [name, args, text] of refusals) {
      const got = await client.callTool({ name, arguments: args });
      assert.equal(got.isError, true, name);
      assert.equal(got.content[0].text, text);
    }
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
