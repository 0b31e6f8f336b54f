// The issue and project tools through the SDK client, against a small
// stand-in cloud on 127.0.0.1: all twenty are listed, in name order, in both
// tool sets, a few schemas match hand-written goldens, and each tool is called
// with the SDK's output validation on (a structured answer that does not match the tool's
// output schema fails the call in the client).
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { familyHome, listedToBoth, inputOf, callers, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const issueToolNames = [
  'list_issues', 'get_issue', 'add_issue', 'update_issue', 'edit_issue', 'remove_issue', 'list_issue_comments',
  'comment_on_issue', 'update_issue_comment', 'remove_issue_comment', 'list_issue_labels', 'add_issue_label',
  'rename_issue_label', 'remove_issue_label',
  'list_projects', 'get_project', 'add_project', 'update_project', 'edit_project', 'remove_project',
];

const golden = (name) => JSON.parse(readFileSync(new URL(`goldens/${name}.json`, import.meta.url), 'utf8'));

const label = { id: 'l1', name: 'Bug', createdAt: 1792000000000 };
const issue = {
  id: 'i1', number: 42, title: 'Draft the hiring post', description: 'Why we hire slowly.\n\nAnd how.',
  status: 'in-progress', priority: 'high', assigneeId: 'u1', dueOn: '2026-11-02', labels: [label],
  parent: { id: 'i0', number: 12, title: 'Launch the hiring series', status: 'in-progress' },
  project: { id: 'j1', name: 'Hiring series', status: 'in-progress' },
  ideas: [{ id: 'd1', title: 'Why we hire slowly' }], subIssues: { done: 1, total: 3 }, createdBy: 'u1',
  startedAt: 1792000000000, completedAt: null, createdAt: 1792000000000, updatedAt: 1792000000000,
};
const bare = { id: 'i2', number: 43, title: 'T', status: 'backlog', priority: 'none', labels: [], ideas: [],
  subIssues: { done: 0, total: 0 }, createdBy: 'u1', createdAt: 1, updatedAt: 1 };
const comment = { id: 'c1', issueId: 'i1', parentId: null, body: 'Looks good.', createdBy: 'u1', createdAt: 1,
  updatedAt: 1, replies: [{ id: 'c2', issueId: 'i1', parentId: 'c1', body: 'Fixed.', createdBy: 'u1',
    createdAt: 2, updatedAt: 2, replies: [] }] };
const project = { id: 'j1', name: 'Hiring series', summary: 'Five posts', description: 'The brief.',
  status: 'in-progress', priority: 'none', leadId: 'u1', startOn: '2026-11-02', targetOn: null,
  issues: { done: 1, total: 4 }, createdBy: 'u1', createdAt: 1, updatedAt: 2 };

// The answers the tools rely on, by "METHOD path".
function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    [`GET ${o}/issues`]: { issues: [issue, bare], next: 'i3' },
    [`GET ${o}/issues/42`]: issue,
    [`POST ${o}/issues`]: bare,
    [`PUT ${o}/issues/42`]: issue,
    [`DELETE ${o}/issues/42`]: {},
    [`GET ${o}/issues/42/comments`]: { comments: [comment] },
    [`POST ${o}/issues/42/comments`]: comment.replies[0],
    [`PUT ${o}/issue-comments/c1`]: comment,
    [`DELETE ${o}/issue-comments/c1`]: {},
    [`GET ${o}/issue-labels`]: { labels: [label] },
    [`POST ${o}/issue-labels`]: label,
    [`PUT ${o}/issue-labels/l1`]: label,
    [`GET ${o}/projects`]: { projects: [project] },
    [`GET ${o}/projects/j1`]: project,
    [`POST ${o}/projects`]: project,
    [`PUT ${o}/projects/j1`]: project,
    [`DELETE ${o}/projects/j1`]: {},
  };
  return routes[`${method} ${path}`];
}

export async function issueTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    const { client, byName } = await listedToBoth(exe, home, issueToolNames, 'the twenty');
    const input = (name) => inputOf(byName.get(name));
    assert.deepEqual(input('list_issues'), golden('list_issues_input'));
    assert.deepEqual(input('update_issue'), golden('update_issue_input'));
    assert.deepEqual(byName.get('get_issue').outputSchema, golden('issue_output'));
    assert.deepEqual(byName.get('list_projects').outputSchema, golden('project_page_output'));
    assert.deepEqual(byName.get('list_issue_labels').outputSchema, golden('issue_labels_output'));

    const { ok, refused } = callers(client);
    assert.equal((await ok('list_issues', { filter: { statuses: ['todo'] }, limit: 500 })).next, 'i3');
    assert.equal((await ok('get_issue', { issue: '42' })).parent.number, 12);
    assert.equal((await ok('add_issue', { title: 'T' })).description, null);
    assert.equal((await ok('update_issue', { issue: '42', change: { assigneeId: null } })).number, 42);
    assert.equal((await ok('edit_issue', { issue: '42', edits: [{ old: 'slowly', new: 'with care' }] }))
      .hunks[0].lines[0].kind, 'removed');
    assert.deepEqual(await ok('remove_issue', { issue: '42' }), { removed: true });
    assert.equal((await ok('list_issue_comments', { issue: '42' })).comments[0].replies.length, 1);
    assert.equal((await ok('comment_on_issue', { issue: '42', body: 'Fixed.', replyTo: 'c1' })).parentId, 'c1');
    assert.equal((await ok('update_issue_comment', { id: 'c1', body: 'Looks good.' })).id, 'c1');
    assert.deepEqual(await ok('remove_issue_comment', { id: 'c1' }), { removed: true });
    assert.deepEqual(await ok('list_issue_labels', {}), { labels: [label] });
    assert.deepEqual(await ok('add_issue_label', { name: 'Bug' }), label);
    assert.deepEqual(await ok('rename_issue_label', { id: 'l1', name: 'Bug' }), label);
    assert.deepEqual(await ok('remove_issue_label', { id: 'l9' }), { removed: false });
    assert.equal((await ok('list_projects', { statuses: ['in-progress'] })).next, null);
    assert.deepEqual(await ok('get_project', { id: 'j1' }), project);
    assert.equal((await ok('add_project', { name: 'Hiring series' })).id, 'j1');
    assert.equal((await ok('update_project', { id: 'j1', change: { summary: null } })).id, 'j1');
    assert.equal((await ok('edit_project', { id: 'j1', edits: [] })).hunks.length, 0);
    assert.deepEqual(await ok('remove_project', { id: 'j1' }), { removed: true });

    await refused('update_issue', { issue: '42', change: { description: null } },
      "An issue's description is changed with edit_issue: give only the pieces that change.");
    await refused('update_project', { id: 'j1', change: { description: 'D' } },
      "A project's description is changed with edit_project: give only the pieces that change.");
    await refused('get_issue', { issue: 42 }, 'failed to deserialize parameters: ');
    await refused('add_issue', { name: 'T' }, 'failed to deserialize parameters: ');
    await refused('list_projects', { statuses: ['Planned'] }, 'failed to deserialize parameters: ');
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
