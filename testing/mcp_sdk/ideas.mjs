// The Ideas board's tools through the SDK client, against a small stand-in
// cloud on 127.0.0.1: all twenty are listed, in name order, in both tool
// sets, a few schemas match hand-written goldens, and each tool is called
// with the SDK's output validation on (a structured answer that does not
// match the tool's output schema fails the call in the client).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { familyHome, listedToBoth, inputOf, callers, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const ideaToolNames = [
  'list_ideas', 'get_idea', 'add_idea', 'update_idea', 'edit_idea', 'move_idea', 'remove_idea',
  'list_idea_comments', 'comment_on_idea', 'update_idea_comment', 'remove_idea_comment',
  'list_idea_groups', 'add_idea_group', 'rename_idea_group', 'reorder_idea_groups', 'remove_idea_group',
  'list_content_tags', 'add_content_tag', 'rename_content_tag', 'remove_content_tag',
];

const golden = (name) => JSON.parse(readFileSync(new URL(`goldens/${name}.json`, import.meta.url), 'utf8'));

const tag = { id: 't1', name: 'Hiring', createdAt: 1792000000000 };
const idea = {
  id: 'i1', groupId: 'g1', position: 0, body: 'Why we hire slowly', createdBy: 'u1', tags: [tag], refIds: ['r1'],
  issues: [{ id: 's1', number: 42, title: 'Draft the post', status: 'in-progress', assigneeId: 'u2' },
    { id: 's2', number: 43, title: 'Edit it', status: 'todo' }],
  createdAt: 1792000000000, updatedAt: 1792000000000,
};
const reply = { id: 'c2', ideaId: 'i1', parentId: 'c1', body: 'Done.', createdBy: 'u2', createdAt: 2, updatedAt: 3 };
const thread = { id: 'c1', ideaId: 'i1', body: 'Lead with the number.', createdBy: 'u1', createdAt: 1, updatedAt: 1,
  replies: [reply] };
const group = (id, name, position) => ({ id, name, position, ideas: 0, createdAt: 1 });
const groups = [group('g1', 'New', 0), group('g2', 'Drafting', 1), group('g3', 'Ready', 2)];

// The answers the tools rely on, by "METHOD path".
function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    [`GET ${o}/ideas`]: { ideas: [idea], next: 'i2' },
    [`GET ${o}/ideas/i1`]: idea,
    [`POST ${o}/ideas`]: { ...idea, issues: [] },
    [`PUT ${o}/ideas/i1`]: idea,
    [`PUT ${o}/ideas/i1/place`]: { ...idea, groupId: 'g2' },
    [`DELETE ${o}/ideas/i1`]: {},
    [`GET ${o}/ideas/i1/comments`]: { comments: [thread] },
    [`POST ${o}/ideas/i1/comments`]: reply,
    [`PUT ${o}/idea-comments/c1`]: thread,
    [`DELETE ${o}/idea-comments/c1`]: {},
    [`GET ${o}/idea-groups`]: { groups },
    [`POST ${o}/idea-groups`]: group('g4', 'Later', 3),
    [`PUT ${o}/idea-groups/g1`]: group('g1', 'Fresh', 0),
    [`PUT ${o}/idea-groups/order`]: { groups: [...groups].reverse() },
    [`DELETE ${o}/idea-groups/g3`]: {},
    [`GET ${o}/content-tags`]: { tags: [tag] },
    [`POST ${o}/content-tags`]: tag,
    [`PUT ${o}/content-tags/t1`]: tag,
  };
  return routes[`${method} ${path}`];
}

export async function ideaTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    const { client, byName } = await listedToBoth(exe, home, ideaToolNames, 'the twenty');
    const input = (name) => inputOf(byName.get(name));
    assert.deepEqual(input('list_ideas'), golden('list_ideas_input'));
    assert.deepEqual(input('add_idea'), golden('new_idea_input'));
    assert.deepEqual(input('list_idea_groups'), golden('no_arguments_input'));
    assert.deepEqual(input('list_content_tags'), golden('no_arguments_input'));
    assert.deepEqual(byName.get('remove_idea').outputSchema, golden('removed_output'));
    assert.deepEqual(byName.get('remove_content_tag').outputSchema, golden('removed_output'));
    assert.deepEqual(byName.get('comment_on_idea').outputSchema, golden('idea_comment_output'));
    assert.deepEqual(byName.get('list_idea_comments').outputSchema, golden('idea_comment_page_output'));
    // Tools that share a record show one schema.
    for (const [a, b] of [['get_idea', 'remove_idea'], ['add_idea_group', 'add_content_tag'],
      ['rename_idea_group', 'rename_content_tag'], ['remove_idea_group', 'remove_content_tag']])
      assert.deepEqual(byName.get(a).inputSchema, byName.get(b).inputSchema, `${a} and ${b}`);
    assert.deepEqual(byName.get('get_idea').outputSchema, byName.get('move_idea').outputSchema);
    assert.deepEqual(byName.get('list_idea_groups').outputSchema, byName.get('reorder_idea_groups').outputSchema);

    const { ok, refused } = callers(client);
    const page = await ok('list_ideas', { tag: 't1', limit: 500 });
    assert.equal(page.next, 'i2');
    assert.equal(page.ideas[0].issues[1].assigneeId, null);
    assert.equal((await ok('get_idea', { id: 'i1' })).tags[0].name, 'Hiring');
    assert.deepEqual((await ok('add_idea', { body: 'Why we hire slowly' })).issues, []);
    assert.equal((await ok('update_idea', { id: 'i1', tagIds: [] })).id, 'i1');
    assert.equal((await ok('edit_idea', { id: 'i1', edits: [{ old: 'slowly', new: 'with care' }] }))
      .hunks[0].lines[1].text, 'Why we hire with care');
    assert.equal((await ok('move_idea', { id: 'i1', groupId: 'g2', index: 0 })).groupId, 'g2');
    assert.deepEqual(await ok('remove_idea', { id: 'i1' }), { removed: true });
    assert.deepEqual(await ok('remove_idea', { id: 'i9' }), { removed: false });
    const threads = await ok('list_idea_comments', { idea: 'i1' });
    assert.equal(threads.comments[0].parentId, null);
    assert.deepEqual(threads.comments[0].replies[0].replies, []);
    assert.equal((await ok('comment_on_idea', { idea: 'i1', body: 'Done.', replyTo: 'c1' })).parentId, 'c1');
    assert.equal((await ok('update_idea_comment', { id: 'c1', body: 'Lead with it.' })).id, 'c1');
    assert.deepEqual(await ok('remove_idea_comment', { id: 'c1' }), { removed: true });
    assert.deepEqual((await ok('list_idea_groups', { anything: 1 })).groups.map((g) => g.name),
      ['New', 'Drafting', 'Ready']);
    assert.equal((await ok('add_idea_group', { name: 'Later' })).position, 3);
    assert.equal((await ok('rename_idea_group', { id: 'g1', name: 'Fresh' })).name, 'Fresh');
    assert.equal((await ok('reorder_idea_groups', { ids: ['g3', 'g2', 'g1'] })).groups[0].id, 'g3');
    assert.deepEqual(await ok('remove_idea_group', { id: 'g3' }), { removed: true });
    assert.deepEqual(await ok('list_content_tags', {}), { tags: [tag] });
    assert.deepEqual(await ok('add_content_tag', { name: 'Hiring' }), tag);
    assert.deepEqual(await ok('rename_content_tag', { id: 't1', name: 'Hiring' }), tag);
    assert.deepEqual(await ok('remove_content_tag', { id: 't9' }), { removed: false });

    await refused('get_idea', { id: 'i9' }, 'no such idea');
    await refused('rename_idea_group', { id: 'g9', name: 'x' }, 'no such group');
    await refused('add_idea', { body: 'b', tagIds: null }, 'failed to deserialize parameters: ');
    await refused('move_idea', { id: 'i1', groupId: 'g1', index: -1 }, 'failed to deserialize parameters: ');
    await refused('edit_idea', { id: 'i1', edits: [{ old: 'absent', new: 'x' }] },
      "Edit 1's old text isn't in it: read it again, and give the piece exactly as it stands.");
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
