// Every read a newcomer can try against the stand-in cloud program: started
// as the README says, the application answers each read tool through
// `plovern --mcp` in the shape its readers take, and no read falls through to
// the stand-in's "has no route" refusal (nor makes a request the stand-in
// tells it has no route for). Reads of one thing by its id find nothing in an
// empty organisation: they must answer a readable refusal.
//   node read_tools_test.mjs <plovern_cloud_standin> <plovern>
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync, mkdirSync, readdirSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';

const [standinExe, exe] = process.argv.slice(2);

// Every number in a value is zero.
const allZero = (value) =>
  typeof value === 'number' ? value === 0 : value !== null && typeof value === 'object'
    ? Object.values(value).every(allZero) : true;

// Reads an empty signed-in organisation answers, with the arguments they need
// and, for some, what the answer must say.
const answered = [
  ['activities_for_comments', { commentUrns: [] }],
  ['count_activity', {}],
  ['count_leads', {}],
  ['count_to_review', {}],
  ['count_visits', {}],
  ['find_lead', { profile: 'none' }],
  ['get_account', {}],
  ['get_activity', {}],
  ['get_analytics', { days: 1 }],
  ['get_brief', { task: 'org-post' }],
  ['get_content_insights', {}],
  ['get_costs', {}],
  ['get_coverage', { days: 1 }],
  ['get_importance_levels', {}],
  ['get_knowledge', {}],
  ['get_logs', {}],
  ['get_member_strategy', {}],
  ['get_member_strategy_draft', {}],
  ['get_member_strategy_versions', {}],
  ['get_org_strategy', {}],
  ['get_org_strategy_draft', {}],
  ['get_org_strategy_versions', {}],
  ['get_stage_rule', {}],
  ['get_status', {}],
  ['get_usage', { days: 1 }],
  ['list_archived', {}],
  ['list_archived_leads', {}],
  ['list_assets', {}],
  ['list_blocklist', {}],
  ['list_channels', {}],
  ['list_companies', {}],
  ['list_content_tags', {}],
  ['list_idea_groups', {}, ({ groups }) => {
    assert.deepEqual(groups.map((g) => [g.name, g.position, g.ideas]),
      [['New', 0, 0], ['Drafting', 1, 0], ['Ready', 2, 0]]);
  }],
  ['list_ideas', {}],
  ['list_issue_labels', {}],
  ['list_issues', {}],
  ['list_leads', {}],
  ['list_lead_activities', { leadId: 'none' }, (page) => assert.deepEqual(page, { activities: [], next: null })],
  ['list_leads_to_connect', {}],
  ['list_org_members', { orgId: 'o1' }],
  ['list_profile_views', {}],
  ['list_projects', {}],
  ['list_proposals', { status: 'writing' }],
  ['list_publications', {}],
  ['list_publora_accounts', {}],
  ['list_publora_connections', {}],
  ['list_publora_keys', {}],
  ['list_refs', {}],
  ['list_repositories', {}],
  ['list_runs', {}],
  ['list_schedules', { statuses: [] }],
  ['list_skills', {}],
  ['list_snoozed', {}],
  ['list_subject_tags', { subject: 'lead' }],
  ['list_tags', {}],
  ['preview_stage_rule', {
    stageRule: { warm: { windowDays: 1, signals: 1, comments: 1 }, cold: { comments: 1, silenceDays: 1 }, inviteDays: 1 },
  }],
  ['profile_viewers', { profiles: [] }],
  ['read_diff_progress', {}],
  ['search_pull_requests', {}],
  ['find_company', { page: 'https://www.linkedin.com/company/acme/' }],
  ['check_text', { text: 'Hello.', task: 'comment' }],
  // The one member is the account itself, with no visits.
  ['count_member_visits', { memberId: 'u1' }, (visits) => {
    assert.equal(visits.plan, null);
    assert.ok(allZero(visits.profiles) && visits.days.length === 0, JSON.stringify(visits));
  }],
  ['review', {}],
  ['check_publication', { content: 'Hello.', channels: [] }],
];

// Reads of one thing, which an empty organisation does not have; for some,
// the tool's own sentence for it.
const notFound = [
  ['count_member_visits', { memberId: 'none' }],
  ['get_lead_profile', { leadId: 'nope' }, 'no such lead'],
  ['check_publication', { publicationId: 'none' }],
  ['check_publication', { assetIds: ['none'] }],
  ['use_skill', { name: 'none' }],
  ['download_asset', { id: 'none' }],
  ['get_activity_item', { activityId: 'none' }],
  ['get_activity_proposal', { activityId: 'none' }],
  ['get_asset', { id: 'none' }],
  ['get_asset_link', { id: 'none' }],
  ['get_channel_stats', { channel: 'none' }],
  ['get_company', { id: 'none' }],
  ['get_company_item', { id: 'none' }],
  ['get_idea', { id: 'none' }],
  ['get_issue', { issue: 'none' }],
  ['get_lead_notes', { leadId: 'none' }],
  ['get_lead_stage', { leadId: 'none' }],
  ['get_project', { id: 'none' }],
  ['get_proposal', { proposalId: 'none' }],
  ['get_proposal_transcript', { proposalId: 'none' }],
  ['get_publication', { publicationId: 'none' }],
  ['get_publication_metrics', { publicationId: 'none' }],
  ['get_ref', { refId: 'none' }],
  ['get_run', { runId: 'none' }],
  ['list_company_leads', { id: 'none' }],
  ['list_engagements', { activityId: 'none' }],
  ['list_idea_comments', { idea: 'none' }],
  ['list_issue_comments', { issue: 'none' }],
  ['list_issue_pull_requests', { issue: 'none' }],
  ['list_lead_companies', { leadId: 'none' }],
  ['list_pull_request_annotations', { repositoryId: 'none', number: 1 }],
  ['list_pull_request_diffs', { repositoryId: 'none', number: 1 }],
  ['list_pull_request_files', { repositoryId: 'none', number: 1 }],
  ['list_repository_layers', { repository: 'acme/app' }],
  ['list_responses', { activityId: 'none' }],
  ['list_run_checks', { runId: 'none' }],
  ['list_viewed_diff_files', { diff: 'none' }],
  ['look_up_company', { id: 'none' }],
  ['read_diff', { diff: 'none' }],
  ['read_diff_files', { diff: 'none' }],
  ['read_ref', { refId: 'none' }],
  ['read_skill_file', { name: 'none', path: 'none' }],
];

// Reads that never reach the cloud: a page, GitHub, the update manifest, the
// extension's files or a chat's files.
const elsewhere = new Set([
  'read_page', 'read_page_html', 'read_page_text', 'grep_page', 'list_page_links', 'query_github',
  'read_repository_file', 'check_for_update', 'check_extension', 'get_message_image',
]);

// The agent chat's reads, listed to the Chrome extension's client only.
// A chat not there answers null rather than failing.
const chatAnswered = [
  ['list_chats', {}],
  ['get_chat', { chatId: 'none' }],
  ['get_chat_changes', { chatId: 'none' }],
  ['search_references', { query: 'a' }],
  ...['idea', 'publication', 'lead', 'asset', 'channel', 'member', 'setting', 'strategy'].map((kind) => [
    'search_references', { query: 'a', kind }]),
];

// The reads by their names: the read kinds, and those named for what they do.
const reading = new RegExp('^((get|list|count|find|search|read|look_up|check)_|' +
  '(review|use_skill|download_asset|profile_viewers|activities_for_comments|preview_stage_rule)$)');

// What the stand-in says on its standard error: each request it has no
// route for, which no read may make.
const unrouted = [];

function startStandin() {
  const standin = spawn(standinExe, [], { stdio: ['ignore', 'pipe', 'pipe'] });
  createInterface({ input: standin.stderr }).on('line', (line) => {
    process.stderr.write(line + '\n');
    unrouted.push(line);
  });
  return new Promise((resolve, reject) => {
    createInterface({ input: standin.stdout }).once('line', (url) => resolve({ standin, url }));
    standin.once('exit', (code) => reject(new Error(`the stand-in ended (${code}) before printing its address`)));
  });
}

// The README's trial: a home and a runtime folder of its own, a saved session
// of the stand-in's account, and nothing of this computer left to move.
function makeTrial(url) {
  const home = mkdtempSync(join(tmpdir(), 'plovern-try-'));
  const data = join(home, '.local', 'share', 'net.tamrick.plovern');
  mkdirSync(data, { recursive: true, mode: 0o700 });
  writeFileSync(join(data, 'session.json'), '{"token":"standin","org":"o1"}', { mode: 0o600 });
  writeFileSync(join(data, 'cloud.json'), '{"stage":"moved","copy":null}', { mode: 0o600 });
  const runtime = join(home, 'run');
  return {
    home,
    runtime,
    env: { HOME: home, PATH: process.env.PATH ?? '/usr/bin:/bin', PLOVERN_RUNTIME_DIR: runtime,
      PLOVERN_CLOUD_URL: url, ASAN_OPTIONS: 'detect_leaks=0' },
  };
}

// JSON-RPC over the relay's standard input and output, one message a line.
function connect(trial) {
  const relay = spawn(exe, ['--mcp'], { env: trial.env, stdio: ['pipe', 'pipe', 'inherit'] });
  const waiting = new Map();
  createInterface({ input: relay.stdout }).on('line', (line) => {
    const message = JSON.parse(line);
    waiting.get(message.id)?.(message);
    waiting.delete(message.id);
  });
  let next = 1;
  const ask = (method, params) =>
    new Promise((resolve) => {
      const id = next++;
      waiting.set(id, resolve);
      relay.stdin.write(JSON.stringify({ jsonrpc: '2.0', id, method, params }) + '\n');
    });
  return { relay, ask, tell: (method) => relay.stdin.write(JSON.stringify({ jsonrpc: '2.0', method }) + '\n') };
}

// The application holding the trial's single-instance lock.
function appPids(trial) {
  const lock = join(trial.runtime, 'net.tamrick.plovern.lock');
  const pids = [];
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      if (readdirSync(`/proc/${pid}/fd`).some((fd) => readlinkSync(`/proc/${pid}/fd/${fd}`) === lock))
        pids.push(Number(pid));
    } catch {}
  }
  return pids;
}

async function stopApp(trial) {
  const pids = appPids(trial);
  for (const pid of pids) process.kill(pid, 'SIGTERM');
  // Waits for each to be gone: its /proc entry goes when it has ended.
  for (const pid of pids) {
    for (;;) {
      try {
        process.kill(pid, 0);
      } catch {
        break;
      }
      await new Promise((resolve) => setImmediate(resolve));
    }
  }
}

// Calls each read as `client` and notes what is wrong; answers the names listed.
async function walk(trial, client, answers, nothing, failures) {
  const { relay, ask, tell } = connect(trial);
  try {
    const init = await ask('initialize', { protocolVersion: '2025-06-18', capabilities: {},
      clientInfo: { name: client, version: '1' } });
    assert.equal(init.result.serverInfo.name, 'plovern');
    tell('notifications/initialized');
    const listed = new Set();
    for (let cursor; ;) {
      const page = await ask('tools/list', cursor === undefined ? {} : { cursor });
      for (const tool of page.result.tools) listed.add(tool.name);
      if (!(cursor = page.result.nextCursor)) break;
    }
    const call = async (name, args) => {
      assert.ok(listed.has(name), `${name} is listed to ${client}`);
      const answer = await ask('tools/call', { name, arguments: args });
      assert.ok(answer.result, `${name}: ${JSON.stringify(answer.error)}`);
      return { failed: answer.result.isError === true, text: answer.result.content.map((c) => c.text).join('') };
    };
    const unanswerable = /no route|unexpected shape|can't be reached|failed to deserialize|server failed/;
    for (const [name, args, check] of answers) {
      const { failed, text } = await call(name, args);
      if (failed) failures.push(`${name} failed: ${text}`);
      else if (unanswerable.test(text)) failures.push(`${name}: ${text}`);
      else if (name !== 'get_logs') {
        try {
          check?.(JSON.parse(text));
        } catch (e) {
          failures.push(`${name} ${JSON.stringify(args)}: ${e.message}`);
        }
      }
    }
    for (const [name, args, sentence] of nothing) {
      const { failed, text } = await call(name, args);
      if (!failed) failures.push(`${name} found something in an empty org: ${text}`);
      else if (unanswerable.test(text)) failures.push(`${name}: ${text}`);
      else if (sentence !== undefined && text !== sentence)
        failures.push(`${name} answered "${text}", not "${sentence}"`);
    }
    return listed;
  } finally {
    relay.stdin.end();
  }
}

const { standin, url } = await startStandin();
const trial = makeTrial(url);
const failures = [];
try {
  const listed = await walk(trial, 'read-tools', answered, notFound, failures);
  for (const name of await walk(trial, 'plovern-extension', chatAnswered, [], failures)) listed.add(name);
  // Every read the listings offer is tried here, or said to be elsewhere.
  const tried = new Set([...answered, ...notFound, ...chatAnswered].map(([name]) => name));
  for (const name of listed)
    if (reading.test(name) && !tried.has(name) && !elsewhere.has(name)) failures.push(`${name}: a read not tried`);
} finally {
  await stopApp(trial);
  standin.kill('SIGTERM');
  rmSync(trial.home, { recursive: true, force: true });
}
failures.push(...unrouted);
if (failures.length > 0) {
  console.error(`FAILED:\n  ${failures.join('\n  ')}`);
  process.exit(1);
}
console.log(`${answered.length + chatAnswered.length} reads answered, ${notFound.length} ` +
            `found nothing, through ${url}`);
