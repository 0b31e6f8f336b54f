// The four analytics tools through the SDK client, against a small stand-in
// cloud on 127.0.0.1: listed with their schemas and called once each with the
// SDK's output validation on, every record of each answer filled.
import assert from 'node:assert/strict';
import { connect, testdata, assertListedAsGoldens, callers, familyHome, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const analyticsToolNames = ['get_usage', 'get_coverage', 'get_analytics', 'get_costs'];

const today = new Date();
const dayKey = (d) => d.toISOString().slice(0, 10);

function answer(method, path) {
  const o = '/v1/orgs/o1';
  const now = Date.now();
  const routes = {
    [`GET ${o}/analytics/costs`]: {
      charges: [{ leadId: 'l1', day: dayKey(today), usd: 0.25, checks: 1 }],
      posted: [{ leadId: 'l1', day: dayKey(today), count: 1 }], responded: [],
    },
    [`GET ${o}/analytics/engagement`]: {
      collected: [{ at: now, proposal: 'written', commented: false, engaged: true, scheduled: false, settled: false }],
      standings: [{ addedAt: now, active: true, engaged: true, commented: true, responded: false }],
      stageMoves: [{ toStage: 'warm', leads: 4 }, { fromStage: 'new', toStage: 'warming', leads: 1 }],
    },
    [`GET ${o}/analytics/coverage`]: {
      runBudgetCents: 105,
      runs: [{ id: 'r1', trigger: 'manual', status: 'succeeded', startedAt: now,
        plannedTiers: { fresh: 0, active: 1000, quiet: 2, dormant: 0 } }],
      checks: [{ runId: 'r1', tier: 'active', source: 'posts', scrapes: 1, leads: 10, charged: 10, costUsd: 0.01 }],
      stages: [{ stage: 'warm', leads: 40, checked: 31 }],
    },
    [`GET ${o}/analytics/usage`]: {
      runBudgetCents: 250, runs: [{ runId: 'r1', startedAt: now, spentUsd: 0.5 }],
      researches: [{ profileUrl: 'p', details: true, posts: 1, comments: 0, returned: 3, costUsd: null, createdAt: now }],
      lookups: [{ linkedinUrl: 'c', costUsd: 0.25, createdAt: now }],
    },
    [`GET ${o}/leads/all`]: { leads: [] },
    [`GET ${o}/runs/candidates`]: { leads: [{ leadId: 'a', lookedUp: false, high: 0, medium: 0, tags: [] }] },
    [`GET ${o}/tags`]: { tags: [] },
  };
  return routes[`${method} ${path}`];
}

export async function analyticsTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    const client = await connect(exe, home, 'claude-code');
    const { tools } = await client.listTools();
    const byName = new Map(tools.map((t) => [t.name, t]));
    for (const name of analyticsToolNames) {
      const tool = byName.get(name);
      assert.ok(tool, `${name} is listed`);
      assert.equal(tool.outputSchema?.type, 'object', `${name} publishes its output schema`);
    }
    assertListedAsGoldens(byName, testdata('analytics_tool_schemas'));
    assert.ok(byName.get('get_analytics').outputSchema.properties.stage_moves, 'stage_moves keeps its underscore');
    assert.deepEqual(byName.get('get_usage').inputSchema.required, ['days']);

    const { ok } = callers(client);
    const usage = await ok('get_usage', { days: 7 });
    assert.equal(usage.research.length, 7);
    assert.equal(usage.budgetUsd, 2.5);
    const coverage = await ok('get_coverage', { days: 30 });
    assert.equal(coverage.costs.length, 4);
    assert.equal(coverage.costs[0].coveredPercent, null);
    assert.equal(coverage.stages[0].stage, 'warm');
    const analytics = await ok('get_analytics', { days: 0 });
    assert.equal(analytics.days.length, 1);
    assert.equal(analytics.stage_moves[0].fromStage, null);
    const costs = await ok('get_costs', {});
    assert.equal(costs.days.length, 1);

    const bad = await client.callTool({ name: 'get_usage', arguments: { days: 1.5 } });
    assert.equal(bad.isError, true);
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
