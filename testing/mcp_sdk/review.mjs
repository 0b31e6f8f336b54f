// The review tools through the SDK client, against a small stand-in cloud on
// 127.0.0.1: each is listed with its schemas, and one tool of each family is
// called with the SDK's output validation on (a structured answer that does
// not match the tool's output schema fails the call in the client).
import assert from 'node:assert/strict';
import { connect, listedWithSchemas, familyHome, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const reviewToolNames = [
  'record_engagement', 'list_engagements', 'complete_replies', 'list_responses', 'delete_engagement',
  'review', 'list_snoozed', 'snooze_activity', 'wake_activity', 'count_to_review', 'activities_for_comments',
  'settle_activity', 'list_archived', 'archive_activity', 'unarchive_activity', 'delete_activity',
  'schedule_engagement', 'record_by_hand_on_activity', 'record_response',
];

const activity = {
  id: 'a1', leadId: 'l1', leadName: 'Mira Kestel', leadUrl: 'https://www.linkedin.com/in/mira', kind: 'post',
  url: 'https://www.linkedin.com/feed/update/urn:li:activity:1', text: 'Shipped it.', media: { images: [] },
  tags: [], createdAt: 5,
};
const response = {
  id: 'r1', engagementId: 'e1', part: 'reply', text: 'Thanks!', urn: 'urn:li:comment:(activity:1,3)',
  by: { name: 'Mira Kestel', url: null }, byLead: true, madeAt: 6, createdAt: 7,
};
const engagement = { id: 'e1', activityId: 'a1', part: 'comment', text: 'Well said!', linkedinUrn: null,
  source: 'claude', madeAt: 5, createdAt: 5 };
const card = { activity, proposal: null, schedules: [], engagements: [engagement], responses: [response] };
const counts = { high: 1, medium: 2, low: 3 };

// The answers the tools rely on, by "METHOD path".
function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    [`GET ${o}/review/cards`]: { cards: [card], next: null },
    [`GET ${o}/review/counts`]: counts,
    [`POST ${o}/activities/a1/settle`]: { ...activity, proposal: null, schedules: [], engagements: [],
      responses: [] },
    [`POST ${o}/activities/a1/schedules`]: {},
    [`POST ${o}/activities/a1/engagements`]: {},
    [`GET ${o}/activities/a1/engagements`]: { engagements: [engagement] },
    [`GET ${o}/activities/a1/responses`]: { responses: [response] },
    [`POST ${o}/activities/cards`]: { cards: [card] },
    [`POST ${o}/engaged/comments`]: { activities: [activity] },
    [`POST ${o}/engaged`]: { activities: [activity] },
    [`POST ${o}/responses`]: { activities: [activity] },
    [`POST ${o}/responses/shown`]: { activities: [] },
    [`DELETE ${o}/engagements/e1`]: {},
  };
  return routes[`${method} ${path}`];
}

export async function reviewTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    const client = await connect(exe, home, 'claude-code');
    const byName = await listedWithSchemas(client, reviewToolNames);
    assert.equal(byName.get('settle_activity').inputSchema.additionalProperties, false);
    assert.ok(byName.get('schedule_engagement').inputSchema.$defs.Engage);
    assert.deepEqual(byName.get('record_response').outputSchema, byName.get('complete_replies').outputSchema);

    const calls = [
      ['review', { importance: 'high', limit: 0 }, (s) => assert.equal(s.activities[0].activity.id, 'a1')],
      ['count_to_review', {}, (s) => assert.equal(s.total, 6)],
      ['settle_activity', { activityId: 'a1' }, (s) => assert.equal(s.activity.id, 'a1')],
      ['schedule_engagement', { activityId: 'a1', engage: { reaction: 'like', repost: false }, now: false },
        (s) => assert.equal(s.responses.length, 1)],
      ['activities_for_comments', { commentUrns: ['urn:li:comment:(activity:1,2)'] },
        (s) => assert.equal(s.activities.length, 1)],
      ['delete_engagement', { engagementId: 'e1' }, (s) => assert.equal(s.message, 'Deleted.')],
      ['list_responses', { activityId: 'a1' }, (s) => assert.equal(s.responses[0].part, 'reply')],
      ['record_engagement', { activityId: 'a1', made: { part: 'reaction', reaction: 'celebrate' } },
        (s) => assert.equal(s.activity.id, 'a1')],
      ['list_engagements', { activityId: 'a1' }, (s) => assert.equal(s.engagements.length, 1)],
      ['complete_replies', { replies: [{ urn: 'urn:li:comment:(activity:1,3)', text: 'Mira\nThanks!' }] },
        (s) => assert.deepEqual(s.activities, [])],
      ['record_by_hand_on_activity', { kind: 'post', linkedinId: '1', made: { part: 'unreaction' } },
        (s) => assert.equal(s.activities.length, 1)],
      ['record_response', { commentUrn: 'urn:li:comment:(activity:1,2)', response: { part: 'reaction' },
        by: { name: 'Mira Kestel' }, madeAt: 6 }, (s) => assert.equal(s.activities.length, 1)],
    ];
    for (const [name, args, check] of calls) {
      const got = await client.callTool({ name, arguments: args });
      assert.equal(got.isError, false, `${name}: ${JSON.stringify(got)}`);
      check(got.structuredContent);
    }
    const projected = await client.callTool({ name: 'review', arguments: { fields: ['activities.activity.id'] } });
    assert.deepEqual(projected.structuredContent, { activities: [{ activity: { id: 'a1' } }] });
    const refused = await client.callTool({ name: 'record_by_hand_on_activity',
      arguments: { kind: 'reaction', linkedinId: '1', made: { part: 'unreaction' } } });
    assert.equal(refused.isError, true);
    assert.equal(refused.content[0].text, "only a lead's post or comment can be engaged with");
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
