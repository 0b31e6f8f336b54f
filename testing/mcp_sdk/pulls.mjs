// The pull-request, annotation and GitHub tools through the SDK client,
// against a small stand-in cloud on 127.0.0.1: each family is listed in both
// tool sets with its schemas (a few against hand-written goldens), and each
// tool of a thin table is called with the SDK's output validation on.
import assert from 'node:assert/strict';
import { familyHome, listedToBoth, inputOf, callers, endFamily, testdata, assertListedAsGoldens } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const pullToolNames = [
  'search_pull_requests', 'list_issue_pull_requests', 'link_pull_request', 'unlink_pull_request',
  'start_pull_request_diff', 'list_pull_request_diffs', 'read_diff', 'read_diff_files', 'list_viewed_diff_files',
  'mark_diff_files_viewed', 'read_repository_file', 'read_diff_progress', 'list_pull_request_files',
];
export const annotationToolNames = [
  'list_pull_request_annotations', 'annotate_pull_request', 'edit_annotation', 'resolve_annotation',
  'remove_annotation', 'reply_to_annotation', 'edit_annotation_reply', 'remove_annotation_reply',
];
export const githubToolNames = [
  'list_repositories', 'query_github', 'add_repository', 'update_repository', 'remove_repository',
  'list_repository_layers', 'add_repository_layer', 'update_repository_layer', 'edit_repository_layer',
  'remove_repository_layer', 'set_github_token',
];

const pull = {
  repositoryId: 'r1', owner: 'acme', name: 'app', number: 7, title: 'T', state: 'draft', url: 'u', author: null,
  headRef: 'h', baseRef: 'main', headSha: 's', additions: 1, deletions: 2, changedFiles: 3, createdAt: 1,
  updatedAt: 2,
};
const linked = { repositoryId: 'r1', owner: 'acme', name: 'app', number: 7, linkedBy: 'u1', linkedAt: 1, pull };
const diff = {
  id: 'd1', repositoryId: 'r1', number: 7, headSha: 'h', baseSha: 'b', status: 'built', startedBy: 'u1',
  leasedOn: 'desk', heardAt: 3, leaseUntil: 4, attempts: 1, layers: [{ id: 'l1', name: 'Schema', description: 'd' }],
  groups: [{ layer: 'l1', files: [{ path: 'a.sql', why: 'Adds a table.' }] }, { layer: null, files: [] }],
  files: 1, truncated: false, error: null, supersededBy: null, createdAt: 1, updatedAt: 2,
};
const file = { path: 'a.sql', status: 'added', additions: 3, deletions: 0, patch: '@@ +1,3', previous: null };
const annotation = {
  id: 'n1', repositoryId: 'r1', number: 7, path: 'a.sql', side: 'head', startLine: 1, endLine: 2, commit: 'h',
  body: null, createdBy: 'u1', createdAt: 1, updatedAt: 1, resolvedBy: null, resolvedAt: null,
  replies: [{ id: 'p1', annotationId: 'n1', body: 'b', createdBy: 'u1', createdAt: 1, updatedAt: 1 }],
};
const reply = annotation.replies[0];
const repository = { id: 'r1', owner: 'acme', name: 'app', description: 'd', context: null, createdAt: 1,
  updatedAt: 2 };
const layers = { layers: [{ id: 'l1', name: 'Schema', description: 'SQL under api/' }] };
const saved = { layers: [{ id: 'l2', name: 'UI', description: 'web/' }, ...layers.layers] };

function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    [`GET ${o}/pulls`]: { pulls: [pull], next: 'c2' },
    [`GET ${o}/issues/42/pulls`]: { pulls: [linked], problem: null },
    [`POST ${o}/issues/42/pulls`]: linked,
    [`DELETE ${o}/issues/42/pulls/r1/7`]: {},
    [`POST ${o}/repositories/r1/pulls/7/diffs`]: { ...diff, status: 'waiting', groups: null },
    [`GET ${o}/repositories/r1/pulls/7/diffs`]: { diffs: [diff] },
    [`GET ${o}/diffs/d1`]: diff,
    [`GET ${o}/diffs/d1/files`]: { files: [file], truncated: false },
    [`GET ${o}/diffs/d1/views`]: { paths: ['a.sql'] },
    [`PUT ${o}/diffs/d1/views`]: { paths: [] },
    [`GET ${o}/repositories/r1/contents`]: { text: null },
    [`GET ${o}/repositories/r1/pulls/7/files`]: { headSha: 'h', baseSha: 'b', files: [file], truncated: false },
    [`GET ${o}/repositories/r1/pulls/7/annotations`]: { annotations: [annotation] },
    [`POST ${o}/repositories/r1/pulls/7/annotations`]: annotation,
    [`PUT ${o}/annotations/n1`]: annotation,
    [`PUT ${o}/annotations/n1/resolved`]: { ...annotation, resolvedBy: 'u1', resolvedAt: 5 },
    [`DELETE ${o}/annotations/n1`]: {},
    [`POST ${o}/annotations/n1/replies`]: reply,
    [`PUT ${o}/annotation-replies/p1`]: reply,
    [`DELETE ${o}/annotation-replies/p1`]: {},
    [`GET ${o}/repositories`]: { repositories: [repository] },
    [`POST ${o}/repositories`]: repository,
    [`PUT ${o}/repositories/r1`]: repository,
    [`DELETE ${o}/repositories/r1`]: {},
    [`GET ${o}/repositories/r1/layers`]: layers,
    [`PUT ${o}/repositories/r1/layers`]: saved,
    [`POST ${o}/github/graphql`]: { errors: [{ type: 'NOT_FOUND', path: ['other'], message: 'm' }] },
    [`PUT ${o}/secrets/github-token`]: { hint: 'gi…ef' },
  };
  return routes[`${method} ${path}`];
}

const schema2020 = 'https://json-schema.org/draft/2020-12/schema';
const goldens = {
  search_pull_requests: {
    $schema: schema2020, type: 'object',
    properties: {
      filter: { $ref: '#/$defs/PullFilter', description: 'Which PRs; every PR of every listed repository when left out.',
        default: {} },
      cursor: { type: ['string', 'null'], description: "The previous page's `next`, for the page after it.",
        default: null },
      limit: { type: ['integer', 'null'], format: 'uint32', minimum: 0,
        description: 'How many PRs, 1 to 50; 20 when not given.', default: null },
    },
    additionalProperties: false,
  },
  link_pull_request_required: ['issue', 'pull'],
  building: { type: 'object', required: ['progress'] },
};

export async function pullTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    const names = [...pullToolNames, ...annotationToolNames, ...githubToolNames];
    const { client, byName } = await listedToBoth(exe, home, names, 'the pull request, annotation and GitHub tools');

    // Hand-written goldens.
    assertListedAsGoldens(byName, testdata('pull_tool_schemas'));
    const search = inputOf(byName.get('search_pull_requests'));
    assert.deepEqual(search.properties.filter, goldens.search_pull_requests.properties.filter);
    assert.deepEqual(search.properties.cursor, goldens.search_pull_requests.properties.cursor);
    assert.deepEqual(search.properties.limit, goldens.search_pull_requests.properties.limit);
    assert.equal(search.additionalProperties, false);
    assert.equal(search.required, undefined);
    const link = byName.get('link_pull_request');
    assert.deepEqual(inputOf(link).required, goldens.link_pull_request_required);
    assert.deepEqual(link.inputSchema.properties.pull.description,
      'The PR: its `url` ("acme/app#118", or its address on github.com), or the `repositoryId`\n' +
      'and `number` search_pull_requests gave it.');
    assert.deepEqual(Object.keys(link.inputSchema.$defs.PullNamed.properties), ['url', 'repositoryId', 'number']);
    const building = byName.get('read_diff_progress');
    assert.deepEqual(building.inputSchema, { type: 'object', properties: building.inputSchema.properties });
    assert.ok(building.outputSchema.$defs.Progress, 'the progress record under $defs');
    assert.deepEqual(Object.keys(byName.get('list_pull_request_diffs').outputSchema.properties), ['diffs']);
    const answerSchema = byName.get('query_github').outputSchema;
    assert.deepEqual(Object.keys(answerSchema.properties), ['data', 'errors']);
    assert.equal(answerSchema.required, undefined);
    assert.deepEqual(Object.keys(byName.get('list_repositories').outputSchema.properties), ['repositories']);
    assert.deepEqual(byName.get('list_repositories').inputSchema, byName.get('read_diff_progress').inputSchema,
      'the shared empty schema');
    assert.equal(byName.get('list_repositories').inputSchema.additionalProperties, undefined);
    const addLayer = inputOf(byName.get('add_repository_layer'));
    assert.deepEqual(Object.keys(addLayer.properties), ['repository', 'name', 'description', 'place']);
    assert.deepEqual(addLayer.required, ['repository', 'name', 'description']);
    assert.deepEqual(addLayer.properties.place, { type: ['integer', 'null'], format: 'uint64', minimum: 0,
      description: 'Where it goes in the order, 1 for first; last when left out.', default: null });
    assert.deepEqual(byName.get('remove_repository').inputSchema, byName.get('list_repository_layers').inputSchema);
    assert.deepEqual(byName.get('add_repository').outputSchema, byName.get('update_repository').outputSchema);
    assert.deepEqual(byName.get('remove_repository').outputSchema,
      byName.get('remove_repository_layer').outputSchema);

    // One call of each tool, each answer checked by the SDK against its schema.
    const calls = [
      ['search_pull_requests', {}, (s) => assert.equal(s.next, 'c2')],
      ['list_issue_pull_requests', { issue: '42' }, (s) => assert.equal(s.pulls[0].pull.author, null)],
      ['link_pull_request', { issue: '42', pull: { url: 'acme/app#7' } }, (s) => assert.equal(s.number, 7)],
      ['unlink_pull_request', { issue: '42', repositoryId: 'r1', number: 7 }, (s) => assert.equal(s.removed, true)],
      ['start_pull_request_diff', { repositoryId: 'r1', number: 7 }, (s) => assert.equal(s.groups, null)],
      ['list_pull_request_diffs', { repositoryId: 'r1', number: 7 }, (s) => assert.equal(s.diffs[0].groups[1].layer, null)],
      ['read_diff', { diff: 'd1' }, (s) => assert.equal(s.status, 'built')],
      ['read_diff_files', { diff: 'd1' }, (s) => assert.equal(s.files[0].patch, null)],
      ['list_viewed_diff_files', { diff: 'd1' }, (s) => assert.deepEqual(s.paths, ['a.sql'])],
      ['mark_diff_files_viewed', { diff: 'd1', paths: ['a.sql'], viewed: false }, (s) => assert.deepEqual(s.paths, [])],
      ['read_repository_file', { repositoryId: 'r1', path: 'a', commit: 'b' }, (s) => assert.equal(s.text, null)],
      ['read_diff_progress', {}, (s) => assert.equal(s.progress, null)],
      ['list_pull_request_files', { repositoryId: 'r1', number: 7, paths: ['a.sql'] },
        (s) => assert.equal(s.files[0].patch, '@@ +1,3')],
      ['list_pull_request_annotations', { repositoryId: 'r1', number: 7 }, (s) => assert.equal(s.annotations.length, 1)],
      ['annotate_pull_request', { repositoryId: 'r1', number: 7,
        annotation: { path: 'a.sql', side: 'head', startLine: 1, endLine: 2, commit: 'h' } },
        (s) => assert.equal(s.id, 'n1')],
      ['edit_annotation', { annotation: 'n1' }, (s) => assert.equal(s.body, null)],
      ['resolve_annotation', { annotation: 'n1', resolved: true }, (s) => assert.equal(s.resolvedBy, 'u1')],
      ['remove_annotation', { annotation: 'n1' }, (s) => assert.equal(s.removed, true)],
      ['reply_to_annotation', { annotation: 'n1', body: 'b' }, (s) => assert.equal(s.id, 'p1')],
      ['edit_annotation_reply', { reply: 'p1', body: 'b' }, (s) => assert.equal(s.body, 'b')],
      ['remove_annotation_reply', { reply: 'p1' }, (s) => assert.equal(s.removed, true)],
      ['list_repositories', {}, (s) => assert.equal(s.repositories[0].context, null)],
      ['query_github', { query: '{ x }' }, (s) => assert.equal(s.data, null)],
      ['add_repository', { repository: 'acme/app', description: 'd' }, (s) => assert.equal(s.id, 'r1')],
      ['update_repository', { repository: 'acme/app', description: 'd' }, (s) => assert.equal(s.id, 'r1')],
      ['remove_repository', { repository: 'acme/app' }, (s) => assert.equal(s.removed, true)],
      ['list_repository_layers', { repository: 'acme/app' }, (s) => assert.equal(s.layers.length, 1)],
      ['add_repository_layer', { repository: 'acme/app', name: 'UI', description: 'web/', place: 1 },
        (s) => assert.equal(s.id, 'l2')],
      ['update_repository_layer', { repository: 'acme/app', layer: 'l1', name: 'Schema' },
        (s) => assert.equal(s.id, 'l1')],
      ['edit_repository_layer', { repository: 'acme/app', layer: 'l1', edits: [{ old: 'SQL', new: 'Tables' }] },
        (s) => assert.equal(s.hunks.length, 1)],
      ['remove_repository_layer', { repository: 'acme/app', layer: 'l1' }, (s) => assert.equal(s.removed, true)],
      ['set_github_token', { token: 'github_pat_x' }, (s) => assert.equal(s.message, 'Saved.')],
    ];
    assert.deepEqual(calls.map(([name]) => name).sort(), [...names].sort(), 'one call of each tool');
    const { ok } = callers(client, { sameText: true });
    for (const [name, args, check] of calls) check(await ok(name, args));
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
