// research_profile through the SDK client, against one stand-in on 127.0.0.1
// that answers both the cloud (the Apify token, the research record) and
// Apify (the three actors' runs and datasets): listed in both tool sets,
// called with the SDK's output validation on, and refused before any run.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { connect, listAllTools, callers, endFamily, familyHome } from './app.mjs';
import { startStandIn } from './cloud.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const fixture = (name) => JSON.parse(readFileSync(join(here, `../apify/${name}.json`), 'utf8'));

const actors = {
  'harvestapi~linkedin-profile-scraper': ['r1', 'd1'],
  'harvestapi~linkedin-profile-posts': ['r2', 'd2'],
  'harvestapi~linkedin-profile-comments': ['r3', 'd3'],
};
const datasets = {
  d1: [{ id: 'ACoAA1', firstName: 'Mira', headline: ' Head of Payments ', photo: 'p.jpg', about: '' }],
  d2: fixture('posts'),
  d3: fixture('comments'),
};

export async function researchTools(exe) {
  const seen = [];
  const answer = (method, path) => {
    seen.push(`${method} ${path}`);
    const o = '/v1/orgs/o1';
    if (method === 'GET' && path === `${o}/secrets/apify-token`) return { token: 'apify-sdk' };
    if (method === 'POST' && path === `${o}/researches`) return { id: 'x1' };
    const start = path.match(/^\/v2\/acts\/([^/]+)\/runs$/);
    if (method === 'POST' && start && actors[start[1]]) {
      const [id, dataset] = actors[start[1]];
      return { data: { id, status: 'SUCCEEDED', defaultDatasetId: dataset, usageTotalUsd: 0.01 } };
    }
    const items = path.match(/^\/v2\/datasets\/([^/]+)\/items$/);
    if (method === 'GET' && items) return datasets[items[1]];
    return undefined;
  };
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  home.env.PLOVERN_APIFY_URL = `${cloud.url}/v2`;
  try {
    for (const name of ['claude-code', 'plovern-extension']) {
      const client = await connect(exe, home, name);
      const byName = new Map((await listAllTools(client)).tools.map((t) => [t.name, t]));
      const tool = byName.get('research_profile');
      assert.ok(tool, `research_profile is listed to ${name}`);
      assert.deepEqual(Object.keys(tool.inputSchema.properties),
        ['profile', 'details', 'posts', 'comments', 'within', 'fields']);
      assert.deepEqual(tool.inputSchema.required, ['profile']);
      assert.deepEqual(Object.keys(tool.outputSchema.properties),
        ['profileUrl', 'details', 'posts', 'comments', 'failed', 'returned', 'costUsd']);
      for (const def of ['Written', 'OnPost', 'Engagement']) assert.ok(tool.outputSchema.$defs[def], def);
      await client.close();
    }

    const client = await connect(exe, home, 'claude-code');
    const { ok, refused: refusedTool } = callers(client);
    const found = await ok('research_profile',
      { profile: 'linkedin.com/in/Mira-Kestel', posts: 5, comments: 5, within: 'any' });
    assert.equal(found.profileUrl, 'https://www.linkedin.com/in/mira-kestel');
    assert.deepEqual(found.details, { firstName: 'Mira', headline: 'Head of Payments' });
    assert.equal(found.posts.length, 2);
    assert.equal(found.comments.length, 1);
    assert.deepEqual(found.failed, []);
    assert.equal(found.returned, 5);
    assert.equal(typeof found.costUsd, 'number');
    assert.equal(seen.filter((s) => s.startsWith('POST /v2/acts/')).length, 3);
    assert.equal(seen.filter((s) => s === 'POST /v1/orgs/o1/researches').length, 1);

    const before = seen.length;
    const refused = (args, text) => refusedTool('research_profile', args, text);
    await refused({ profile: 'linkedin.com/company/tovik' }, /^not a LinkedIn profile: linkedin\.com\/company\/tovik$/);
    await refused({ profile: 'linkedin.com/in/a', details: false }, /^ask for the profile's details, its posts or its comments$/);
    await refused({ profile: 'linkedin.com/in/a', within: 'year' }, /^failed to deserialize parameters: /);
    assert.equal(seen.slice(before).filter((s) => !s.endsWith('/secrets/apify-token')).length, 0);
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
