// The sixteen visit, profile view, channel and Publora tools through the SDK
// client, against a small stand-in cloud on 127.0.0.1: listed in both tool
// sets with no annotations, a few schemas against hand-written goldens, and
// each called with the SDK's output validation on.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { connect, listedWithSchemas, callers, familyHome, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const visitToolNames = [
  'record_visits', 'count_visits', 'count_member_visits', 'set_linkedin_plan',
  'record_profile_views', 'profile_viewers', 'list_profile_views', 'list_channels', 'set_channel_owner',
  'list_publora_keys', 'add_publora_key', 'update_publora_key', 'remove_publora_key', 'sync_publora_key',
  'list_publora_accounts', 'set_publora_account_owner',
];

const golden = (name) => JSON.parse(readFileSync(new URL(`goldens/${name}.json`, import.meta.url), 'utf8'));

const counts = {
  plan: 'premium',
  profiles: { day: { plovern: 90, own: 44 }, week: { plovern: 1, own: 2 }, month: { plovern: 3, own: 4 } },
  limits: { day: 200, week: 1000, month: null },
  levels: { day: 'near', week: 'calm', month: 'calm', worst: 'near' },
  byKind: [{ source: 'own', kind: 'search', day: 1, week: 2, month: 3 }],
  days: [{ date: '2026-11-22', plovern: 1, own: 2 }],
};
const memberSettings = { model: 'claude-sonnet-5-5', effort: 'high', autoReact: false, autoRepost: false,
  scheduling: true, advanced: false, timeZone: 'Europe/Berlin', folders: [],
  pace: { pausedUntil: null, minGapMinutes: 10, maxGapMinutes: 20, mostADay: null, strikes: 0 } };
const lead = { id: 'l1', ownerId: 'u1', linkedinUrl: 'https://www.linkedin.com/in/a', createdAt: 1 };
const views = { leads: [{ lead, views: [{ id: 'v1', leadId: 'l1', viewedAt: 5, precision: 60000, createdAt: 6 }] }] };
const key = { id: 'k1', name: 'Agency', hint: 'pub_7Hq2Lk9Z…a4Rt', publishes: true, status: 'working',
  createdBy: 'u1', createdAt: 1, updatedAt: 2 };
const account = { id: 'a1', platformId: 'linkedin-Tz9W5i6ZYG', platform: 'linkedin', keyIds: ['k1'], seenAt: 1,
  createdAt: 1, updatedAt: 2, owner: { kind: 'org' } };
const channel = { platform: 'linkedin', platformId: 'linkedin-Tz9W5i6ZYG', owner: { kind: 'member', memberId: 'u2' } };

function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    [`POST ${o}/visits`]: { recorded: 1 },
    [`GET ${o}/me/visits`]: counts,
    [`GET ${o}/members/u2/visits`]: counts,
    [`PUT ${o}/me/settings`]: memberSettings,
    [`POST ${o}/profile-views`]: views,
    [`POST ${o}/profile-views/viewers`]: views,
    [`GET ${o}/profile-views`]: views,
    [`GET ${o}/channels`]: { channels: [channel] },
    [`PUT ${o}/channels/linkedin-Tz9W5i6ZYG/owner`]: channel,
    [`GET ${o}/publora/keys`]: { keys: [key] },
    [`POST ${o}/publora/keys`]: { key, sameAs: [] },
    [`PUT ${o}/publora/keys/k1`]: key,
    [`DELETE ${o}/publora/keys/k1`]: {},
    [`POST ${o}/publora/keys/k1/sync`]: { ...key, status: 'refused', syncedAt: 9 },
    [`GET ${o}/publora/accounts`]: { accounts: [account] },
    [`PUT ${o}/publora/accounts/a1/owner`]: account,
  };
  return routes[`${method} ${path}`];
}

// The input schema without the `fields` the server adds last to every tool.
function input(tool) {
  const { fields, ...properties } = tool.inputSchema.properties;
  assert.ok(fields, tool.name);
  return { ...tool.inputSchema, properties };
}

export async function visitTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    for (const name of ['claude-code', 'plovern-extension']) {
      const client = await connect(exe, home, name);
      const byName = await listedWithSchemas(client, visitToolNames, { label: `to ${name}` });
      const tool = (n) => byName.get(n);
      assert.deepEqual(tool('count_visits').outputSchema, golden('member_visits_output'));
      assert.deepEqual(tool('count_member_visits').outputSchema, golden('member_visits_output'));
      assert.deepEqual(tool('set_channel_owner').outputSchema, golden('channel_output'));
      for (const n of ['record_profile_views', 'profile_viewers', 'list_profile_views'])
        assert.deepEqual(tool(n).outputSchema, golden('viewers_output'), n);
      assert.deepEqual(input(tool('update_publora_key')), golden('key_change_args_input'));
      assert.deepEqual(input(tool('list_publora_accounts')), golden('account_filter_input'));
      for (const n of ['remove_publora_key', 'sync_publora_key'])
        assert.deepEqual(input(tool(n)), golden('key_args_input'), n);
      for (const n of ['count_visits', 'list_channels', 'list_publora_keys'])
        assert.deepEqual(input(tool(n)), { type: 'object', properties: {} }, n);
      await client.close();
    }

    const client = await connect(exe, home, 'claude-code');
    const { ok } = callers(client, { sameText: true });
    const visit = { id: '6f1c3a2e-8b4d-4f0a-9c1e-2d7b5a9e3f60', url: 'https://www.linkedin.com/in/a',
      source: 'plovern', origin: 'window', visitedAt: 1795348800000 };
    assert.deepEqual(await ok('record_visits', { visits: [visit] }), { recorded: 1 });
    assert.equal((await ok('count_visits', {})).engagements.day.comments, 0);
    assert.equal((await ok('count_member_visits', { memberId: 'u2' })).plan, 'premium');
    assert.deepEqual(await ok('set_linkedin_plan', { plan: 'sales-navigator' }), { message: 'Saved.' });
    const viewer = { profile: 'https://www.linkedin.com/in/a', viewedAt: 1, precision: 86400000 };
    for (const [name, args] of [['record_profile_views', { viewers: [viewer] }],
      ['profile_viewers', { profiles: ['a'] }], ['list_profile_views', { days: 7 }]])
      assert.equal((await ok(name, args)).leads[0].views[0].headline, null, name);
    assert.equal((await ok('list_channels', {})).channels[0].displayName, null);
    assert.equal((await ok('set_channel_owner', { channel: 'linkedin-Tz9W5i6ZYG' })).owner.memberId, 'u2');
    assert.equal((await ok('list_publora_keys', {})).keys[0].syncedAt, null);
    assert.deepEqual((await ok('add_publora_key', { name: 'Agency', key: ' pub_7Hq2Lk9Z ' })).sameAs, []);
    assert.equal((await ok('update_publora_key', { id: 'k1', change: { publishes: true } })).id, 'k1');
    assert.deepEqual(await ok('remove_publora_key', { id: 'k1' }), { removed: true });
    assert.equal((await ok('sync_publora_key', { id: 'k1' })).status, 'refused');
    assert.equal((await ok('list_publora_accounts', { platform: 'linkedin' })).accounts[0].name, null);
    assert.equal((await ok('set_publora_account_owner', { id: 'a1', owner: { kind: 'org' } })).owner.kind, 'org');

    const refused = await client.callTool({ name: 'update_publora_key', arguments: { id: 'k1', change: 'pub_SECRET' } });
    assert.equal(refused.isError, true);
    assert.ok(!refused.content[0].text.includes('pub_SECRET'), refused.content[0].text);
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
