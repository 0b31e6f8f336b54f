// The fifteen publication tools through the SDK client, against a small
// stand-in cloud on 127.0.0.1: listed in both tool sets, their schemas
// matching hand-written goldens, and each called once with the SDK's output
// validation on (a structured answer that does not match the tool's output
// schema fails the call in the client).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { familyHome, listedToBoth, inputOf, callers, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const publicationToolNames = [
  'list_publications', 'get_publication', 'draft_publication', 'update_publication', 'edit_publication',
  'add_publication_medium', 'remove_publication_medium', 'check_publication', 'schedule_publication', 'publish_now',
  'unschedule_publication', 'get_publication_metrics', 'get_content_insights', 'get_channel_stats',
  'delete_publication',
];

const golden = (name) => JSON.parse(readFileSync(new URL(`goldens/${name}.json`, import.meta.url), 'utf8'));

const tag = { id: 't1', name: 'Hiring', createdAt: 1792000000000 };
const publication = {
  id: 'p1', status: 'scheduled', content: 'Hiring is a team sport.', channels: ['linkedin-a', 'twitter-1'],
  scheduledAt: 1793080800000, firstComment: 'The guide: https://x.io', media: [
    { id: 'm1', assetId: 'a1', name: 'team.png', kind: 'image', mime: 'image/png', ready: true },
    { id: 'm2', assetId: null, name: null, kind: null, mime: null, ready: false }],
  posts: [{ platformId: 'linkedin-a', status: 'failed', postedId: null, error: 'Token expired' },
    { platformId: 'twitter-1', status: 'published', postedId: '1', error: null }],
  ideaId: null, refIds: ['r1'], tags: [tag], createdBy: null,
};
const listed = { id: 'p1', status: 'partially-published', content: 'Hiring', channels: ['linkedin-a'],
  scheduledAt: null, media: 2, createdAt: 1, updatedAt: 2, ideaId: 'i1', tags: [tag] };
const metrics = { impressions: 5, reach: null, reactions: 1, comments: 0, reposts: 0, quotes: null, saves: null };
const insights = {
  after: 1790000000000, before: 1792600000000, publications: 12, posts: 18,
  weeks: [{ start: '2026-10-26', posts: 3, impressions: 100, interactions: 4, rate: 0.04 },
    { start: '2026-11-02', posts: 1, impressions: 0, interactions: 1, rate: null }],
  bestTimes: [{ channel: 'linkedin-a', counted: 12, best: { weekday: 'tuesday', hour: 9, rate: 0.05, posts: 3 } },
    { channel: 'mastodon-b', counted: 2, best: null }],
  whatWorks: { formats: [{ key: 'image', posts: 4, rate: 0.03 }], tags: [], lengths: [{ key: 'short', posts: 1, rate: 0 }],
    sources: [{ key: 'own', posts: 5, rate: 0.02 }] },
  top: { byInteractions: [{ id: 'p1', title: 'Hiring', at: 1792000000000, interactions: 78, impressions: null, rate: null }],
    byRate: [{ id: 'p1', title: 'Hiring', at: 1792000000000, interactions: 78, impressions: 1200, rate: 0.065 }] },
};

// The answers the tools rely on, by "METHOD path".
function answer(method, path) {
  const o = '/v1/orgs/o1';
  const p = `${o}/publications/p1`;
  const routes = {
    [`GET ${o}/publications`]: { publications: [listed], next: 'p0' },
    [`GET ${p}`]: publication,
    [`POST ${o}/publications`]: publication,
    [`PUT ${p}`]: publication,
    [`POST ${p}/media`]: publication,
    [`DELETE ${p}/media/m2`]: publication,
    [`POST ${p}/schedule`]: publication,
    [`POST ${p}/publish`]: publication,
    [`POST ${p}/unschedule`]: publication,
    [`GET ${p}/metrics`]: { id: 'p1', posts: [
      { channel: 'linkedin-a', platform: 'linkedin', link: 'https://www.linkedin.com/feed/update/urn:li:share:7/', metrics },
      { channel: 'twitter-1', platform: 'twitter', unmeasured: 'unreported' }] },
    [`GET ${o}/insights`]: insights,
    [`GET ${o}/channels/mastodon-b/stats`]: { channel: 'mastodon-b', platform: 'mastodon', followers: 12 },
    [`DELETE ${p}`]: {},
    [`GET ${o}/assets/a1`]: { id: 'a1', kind: 'image', name: 'team.png', mime: 'image/png', bytes: 5,
      purpose: 'content', source: 'upload', tags: [], createdBy: 'u1', createdAt: 1, updatedAt: 2 },
  };
  return routes[`${method} ${path}`];
}

export async function publicationTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    const { client, byName } = await listedToBoth(exe, home, publicationToolNames, 'the publication tools');
    const input = (name) => inputOf(byName.get(name));
    for (const name of ['get_publication', 'publish_now', 'unschedule_publication', 'get_publication_metrics',
      'delete_publication'])
      assert.deepEqual(input(name), golden('publication_args_input'), name);
    for (const name of ['get_publication', 'draft_publication', 'update_publication', 'add_publication_medium',
      'remove_publication_medium', 'schedule_publication', 'publish_now', 'unschedule_publication'])
      assert.deepEqual(byName.get(name).outputSchema, golden('publication_output'), name);
    assert.deepEqual(input('list_publications'), golden('publications_args_input'));
    assert.deepEqual(input('draft_publication'), golden('new_publication_input'));
    assert.deepEqual(input('update_publication'), golden('update_publication_input'));
    assert.deepEqual(input('edit_publication'), golden('edit_publication_input'));
    assert.deepEqual(input('check_publication'), golden('to_check_input'));
    assert.deepEqual(byName.get('check_publication').outputSchema, golden('checked_output'));
    assert.deepEqual(byName.get('get_content_insights').outputSchema, golden('insights_output'));
    assert.deepEqual(byName.get('get_channel_stats').outputSchema, golden('channel_stats_output'));
    assert.deepEqual(byName.get('get_publication_metrics').outputSchema, golden('publication_metrics_output'));
    assert.deepEqual(byName.get('edit_publication').outputSchema, byName.get('edit_issue').outputSchema);
    assert.deepEqual(byName.get('delete_publication').outputSchema, byName.get('remove_issue').outputSchema);

    const { ok, refused } = callers(client);
    assert.deepEqual(await ok('list_publications', { status: 'pending', after: '2026-10-26T00:00:00+03:00',
      before: '2026-11-02T00:00:00+03:00', cursor: 'p2' }), { publications: [listed], next: 'p0' });
    assert.deepEqual(await ok('get_publication', { publicationId: 'p1' }), publication);
    assert.deepEqual(await ok('draft_publication', { content: 'Hiring', channels: ['linkedin-a'] }), publication);
    assert.deepEqual(await ok('update_publication', { publicationId: 'p1', change: { tagIds: [] } }), publication);
    assert.equal((await ok('edit_publication', { publicationId: 'p1', part: 'first-comment',
      edits: [{ old: 'guide', new: 'whole guide' }] })).hunks.length, 1);
    assert.deepEqual(await ok('add_publication_medium', { publicationId: 'p1', assetId: 'a1' }), publication);
    assert.deepEqual(await ok('remove_publication_medium', { publicationId: 'p1', mediaId: 'm2' }), publication);
    assert.deepEqual(await ok('check_publication', { publicationId: 'p1', assetIds: ['a1'] }), {
      problems: [],
      room: [{ platform: 'linkedin', takes: 3000, left: 2977 }, { platform: 'twitter', takes: 280, left: 257 }],
    });
    const nextWeek = new Date(Date.now() + 7 * 86400000).toISOString();
    assert.deepEqual(await ok('schedule_publication', { publicationId: 'p1', at: nextWeek }), publication);
    assert.deepEqual(await ok('publish_now', { publicationId: 'p1' }), publication);
    assert.deepEqual(await ok('unschedule_publication', { publicationId: 'p1' }), publication);
    const figures = await ok('get_publication_metrics', { publicationId: 'p1' });
    assert.deepEqual(figures.posts[1], { channel: 'twitter-1', platform: 'twitter', link: null, metrics: null,
      unmeasured: 'unreported' });
    assert.deepEqual(await ok('get_content_insights', {}), insights);
    assert.deepEqual(await ok('get_channel_stats', { channel: 'mastodon-b' }),
      { channel: 'mastodon-b', platform: 'mastodon', followers: 12, totals: null, unmeasured: null });
    assert.deepEqual(await ok('delete_publication', { publicationId: 'p1' }), { removed: true });
    assert.deepEqual(await ok('delete_publication', { publicationId: 'p9' }), { removed: false });

    await refused('update_publication', { publicationId: 'p1', change: { content: null, firstComment: '' } },
      "A post's text and first comment are changed with edit_publication: give only the pieces that change.");
    await refused('get_publication', { id: 'p1' }, 'failed to deserialize parameters: ');
    await refused('list_publications', { status: 'sent' }, 'failed to deserialize parameters: ');
    await refused('get_content_insights', { after: '2026-09-01' }, 'give `after` and `before` together');
    await refused('schedule_publication', { publicationId: 'p1', at: '2026-10-27' },
      "2026-10-27 isn't a time: write it in ISO 8601 with its offset, like 2026-10-27T09:00:00+03:00");
    await refused('get_channel_stats', {}, 'failed to deserialize parameters: ');
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
