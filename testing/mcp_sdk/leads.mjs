// The fifteen lead tools through the SDK client, against a small stand-in
// cloud on 127.0.0.1: listed with their schemas, `list_leads` walked by its
// cursor, and one call of each family with the SDK's output validation on.
import assert from 'node:assert/strict';
import { connect, listedWithSchemas, testdata, assertListedAsGoldens, callers, familyHome, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const leadToolNames = [
  'list_leads', 'get_lead_profile', 'list_lead_activities', 'count_leads', 'find_lead', 'add_leads',
  'list_blocklist', 'block_profiles', 'unblock_profile', 'remove_lead', 'remove_leads', 'archive_leads',
  'unarchive_leads', 'list_archived_leads', 'assign_leads',
];

const lead = (id, createdAt) => ({ id, ownerId: 'u1', linkedinUrl: `https://www.linkedin.com/in/${id}`, createdAt });
const activity = {
  id: 'a.1', leadId: 'a', leadUrl: 'https://www.linkedin.com/in/a', kind: 'post', url: 'https://p/1',
  media: { images: [] }, tags: [], createdAt: 5,
};

function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    [`GET ${o}/leads/all`]: { leads: [lead('a', 1), lead('b', 2), lead('c', 3)] },
    [`GET ${o}/runs/candidates`]: { leads: [] },
    [`GET ${o}/tags`]: { tags: [] },
    [`GET ${o}/leads`]: { leads: [], total: 0, next: null },
    [`GET ${o}/leads/find`]: { lead: lead('a', 1) },
    [`GET ${o}/leads/a`]: lead('a', 1),
    [`GET ${o}/leads/a/cost`]: { usd: 0.42, checks: 7, per: [] },
    [`GET ${o}/leads/a/activities`]: { activities: [activity], next: null },
    [`POST ${o}/activities/cards`]: {
      cards: [{ activity, schedules: [], engagements: [], responses: [] }],
    },
    [`GET ${o}/blacklist`]: { blacklisted: [{ id: 'k', linkedinUrl: 'https://www.linkedin.com/in/k', createdAt: 4 }] },
    [`POST ${o}/blacklist`]: { blacklisted: [], rejected: ['x'], removedLeads: 2 },
    [`PUT ${o}/leads/owner`]: { assigned: 2 },
    [`POST ${o}/leads/archive`]: { n: 1 },
    [`POST ${o}/leads/unarchive`]: { n: 1 },
    [`POST ${o}/leads/remove`]: { n: 1 },
    [`POST ${o}/leads`]: { leads: [lead('d', 4)], rejected: [], blacklisted: [] },
  };
  return routes[`${method} ${path}`];
}

export async function leadTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    const client = await connect(exe, home, 'claude-code');
    const byName = await listedWithSchemas(client, leadToolNames);
    assertListedAsGoldens(byName, testdata('lead_tool_schemas'));
    // The query's page size and the counts' shape, as an agent reads them.
    const query = byName.get('list_leads').inputSchema;
    assert.match(query.properties.limit.description, /1 to 100; 50 when left out/);
    assert.ok(query.properties.cursor, 'list_leads takes a cursor');
    const counts = byName.get('count_leads').outputSchema;
    for (const key of ['all', 'fresh', 'active', 'quiet', 'dormant']) assert.ok(counts.properties[key], key);

    const { ok } = callers(client);

    // Every lead once, in order, a page at a time.
    const seen = [];
    let cursor;
    for (let pages = 0; pages < 10; ++pages) {
      const page = await ok('list_leads', cursor ? { limit: 1, cursor } : { limit: 1 });
      assert.equal(page.total, 3);
      seen.push(...page.leads.map((l) => l.id));
      if (!page.next) break;
      cursor = page.next;
    }
    assert.deepEqual([...seen].sort(), ['a', 'b', 'c']);
    assert.equal(new Set(seen).size, 3, 'no lead twice');

    assert.equal((await ok('count_leads', {})).all, 3);
    assert.equal((await ok('find_lead', { profile: 'https://www.linkedin.com/in/a' })).lead.id, 'a');
    assert.equal((await ok('list_lead_activities', { leadId: 'a' })).activities[0].activity.id, 'a.1');
    assert.equal((await ok('list_archived_leads', {})).total, 0);
    const profile = await ok('get_lead_profile', { leadId: 'a' });
    assert.equal(profile.lead.id, 'a');
    assert.equal(profile.cost.checks, 7);
    assert.equal((await ok('list_blocklist', {})).blocked[0].id, 'k');
    assert.equal((await ok('block_profiles', { profiles: ['https://www.linkedin.com/in/x'] })).removedLeads, 2);
    assert.equal((await ok('archive_leads', { leads: ['a'] })).archived, 1);
    assert.equal((await ok('unarchive_leads', { leads: ['a'] })).unarchived, 1);
    assert.equal((await ok('remove_lead', { lead: 'a' })).removed, true);
    assert.equal((await ok('remove_leads', { leads: ['a'] })).removed, 1);
    assert.equal((await ok('assign_leads', { leads: ['a', 'b'], owner: 'u2' })).assigned, 2);
    assert.equal((await ok('add_leads', { profiles: ['https://www.linkedin.com/in/d'] })).leads[0].id, 'd');

    // Checked before anything is sent.
    const bad = await client.callTool({ name: 'list_leads', arguments: { limit: 'many' } });
    assert.equal(bad.isError, true);
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
