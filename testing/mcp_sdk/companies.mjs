// The twelve company tools through the SDK client, against a small stand-in
// cloud on 127.0.0.1: listed in both tool sets with their schemas, and each
// called with the SDK's output validation on.
import assert from 'node:assert/strict';
import { connect, listedWithSchemas, callers, familyHome, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const companyToolNames = [
  'list_companies', 'get_company', 'find_company', 'follow_company', 'look_up_company', 'get_company_item',
  'assign_company', 'remove_company', 'list_company_leads', 'link_leads_to_company', 'unlink_leads_from_company',
  'list_lead_companies',
];

const company = {
  id: 'c1', linkedinUrl: 'https://www.linkedin.com/company/tamrick', industries: [], specialities: [],
  createdBy: 'u1', lookedUpAt: 5, leadCount: 1, tagIds: [], createdAt: 1, updatedAt: 2,
};
const lead = { id: 'a', ownerId: 'u1', linkedinUrl: 'https://www.linkedin.com/in/a', createdAt: 1 };

function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    [`GET ${o}/companies`]: { companies: [company], total: 1, next: null },
    [`GET ${o}/companies/c1`]: company,
    [`GET ${o}/companies/find`]: { company: null },
    [`POST ${o}/companies`]: { company, added: true },
    [`GET ${o}/companies/c1/raw`]: { locations: [{ city: 'Cairo' }] },
    [`PUT ${o}/companies/c1/assignee`]: company,
    [`DELETE ${o}/companies/c1`]: {},
    [`GET ${o}/companies/c1/leads`]: { leads: [lead], total: 1 },
    [`POST ${o}/companies/c1/leads`]: { linked: 1 },
    [`POST ${o}/companies/c1/leads/remove`]: { unlinked: 1 },
    [`GET ${o}/leads/a/companies`]: { companies: [company] },
    [`GET ${o}/secrets/apify-token`]: { token: null },
  };
  return routes[`${method} ${path}`];
}

export async function companyTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  try {
    for (const name of ['claude-code', 'plovern-extension']) {
      const client = await connect(exe, home, name);
      await listedWithSchemas(client, companyToolNames, { label: `to ${name}` });
      await client.close();
    }
    const client = await connect(exe, home, 'claude-code');
    const { ok, refused } = callers(client);

    for (const limit of [0, 1000, undefined]) {
      const page = await ok('list_companies', limit === undefined ? {} : { limit });
      assert.equal(page.companies[0].id, 'c1');
      assert.equal(page.next, null);
    }
    assert.equal((await ok('get_company', { id: 'c1' })).phone, null);
    assert.equal((await ok('find_company', { page: 'linkedin.com/company/other/people' })).company, null);
    assert.equal((await ok('follow_company', { page: 'https://www.linkedin.com/company/tamrick/' })).added, true);
    assert.deepEqual((await ok('get_company_item', { id: 'c1' })).item, { locations: [{ city: 'Cairo' }] });
    assert.equal((await ok('assign_company', { id: 'c1', assigneeId: null })).id, 'c1');
    assert.equal((await ok('remove_company', { id: 'c1' })).removed, true);
    assert.equal((await ok('remove_company', { id: 'gone' })).removed, false);
    const leads = await ok('list_company_leads', { id: 'c1', limit: 0 });
    assert.equal(leads.leads[0].stage, null);
    assert.equal((await ok('link_leads_to_company', { companyId: 'c1', leads: Array(500).fill('a') })).linked, 1);
    assert.equal((await ok('unlink_leads_from_company', { companyId: 'c1', leads: ['a'] })).unlinked, 1);
    assert.equal((await ok('list_lead_companies', { leadId: 'a' })).companies.length, 1);

    await refused('list_companies', { offset: 1 }, /unknown field `offset`/);
    await refused('link_leads_to_company', { companyId: 'c1', leads: Array(501).fill('a') },
      /^at most 500 leads at a time: send the rest after$/);
    await refused('get_company', { id: 'gone' }, /^no such company$/);
    await refused('find_company', { page: 'https://www.linkedin.com/in/a' },
      /^not a LinkedIn company page: https:\/\/www\.linkedin\.com\/in\/a$/);
    await refused('look_up_company', { id: 'c1' }, /^add your Apify API token in Settings first$/);
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
