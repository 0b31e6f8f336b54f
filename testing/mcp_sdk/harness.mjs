// Reaches `plovern --mcp` through the official SDK's stdio client, as Claude
// Code and Claude Desktop do: the relay starts the application hidden, the
// client lists the tools (compiling every output schema with the SDK's own
// validator) and calls tools with the SDK's output validation on.
//   node harness.mjs <plovern>
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { AjvJsonSchemaValidator } from '@modelcontextprotocol/sdk/validation/ajv';
import { makeHome, connect, endApp, listAllTools, callers, exactly, familyHome, endFamily } from './app.mjs';
import { startCloud } from './cloud.mjs';
import { reviewTools } from './review.mjs';
import { bulkTools } from './bulk.mjs';
import { leadTools } from './leads.mjs';
import { issueTools } from './issues.mjs';
import { pullTools } from './pulls.mjs';
import { strategyTools } from './strategy.mjs';
import { companyTools } from './companies.mjs';
import { stageTools } from './stages.mjs';
import { analyticsTools } from './analytics.mjs';
import { ideaTools } from './ideas.mjs';
import { refTools } from './refs.mjs';
import { visitTools } from './visits.mjs';
import { publicationTools } from './publications.mjs';
import { skillTools } from './skills.mjs';
import { chatTools } from './chats.mjs';
import { addAssetTool } from './asset_add.mjs';
import { researchTools } from './research.mjs';
import { knowledgeTools } from './knowledge.mjs';
import { assetTools } from './assets.mjs';
import { pageTools } from './pages.mjs';

const exe = process.argv[2];

// Chrome's side of the host: 32-bit little-endian lengths and JSON, on the
// real host process's standard input and output.
async function chromeHost(home) {
  const host = spawn(exe, ['chrome-extension://abcdefghijklmnopabcdefghijklmnop/'], { env: home.env });
  let pending = Buffer.alloc(0);
  const waiting = [];
  host.stdout.on('data', (chunk) => {
    pending = Buffer.concat([pending, chunk]);
    while (pending.length >= 4 && pending.length >= 4 + pending.readUInt32LE(0)) {
      const n = pending.readUInt32LE(0);
      waiting.shift()(JSON.parse(pending.subarray(4, 4 + n).toString('utf8')));
      pending = pending.subarray(4 + n);
    }
  });
  const ask = (message) =>
    new Promise((resolve) => {
      waiting.push(resolve);
      const body = Buffer.from(JSON.stringify(message, null, 2));  // line breaks become spaces
      const length = Buffer.alloc(4);
      length.writeUInt32LE(body.length);
      host.stdin.write(Buffer.concat([length, body]));
    });
  const init = await ask({ jsonrpc: '2.0', id: 1, method: 'initialize',
    params: { protocolVersion: '2025-06-18', capabilities: {}, clientInfo: { name: 'plovern-extension', version: '1' } } });
  assert.equal(init.result.serverInfo.name, 'plovern');
  // Every page within Chrome's limit (the host refuses a longer answer), and
  // every tool on one of them.
  let listed = 0;
  let params;
  for (let page = 0; page < 10; page++) {
    const list = await ask({ jsonrpc: '2.0', id: 'list', method: 'tools/list', ...(params ? { params } : {}) });
    assert.equal(list.id, 'list', JSON.stringify(list.error ?? {}));
    listed += list.result.tools.length;
    if (!list.result.nextCursor) break;
    params = { cursor: list.result.nextCursor };
  }
  assert.equal(listed, 302, 'every tool is listed through Chrome\'s frame');
  const ended = new Promise((resolve) => host.on('exit', resolve));
  host.stdin.end();
  assert.equal(await ended, 0);
}
// Against a cloud stand-in that answers: a call of each review-side family,
// each answer checked by the SDK against the tool's output schema.
async function reviewSide() {
  const cloud = await startCloud();
  const side = familyHome(cloud);
  try {
    const client = await connect(exe, side, 'claude-code');
    const names = new Set((await listAllTools(client)).tools.map((t) => t.name));
    for (const name of ['get_activity', 'count_activity', 'get_activity_item', 'view_activity_media',
      'get_proposal_transcript', 'list_proposals', 'get_proposal', 'get_activity_proposal', 'retry_proposal',
      'revise_proposal', 'suggest_proposal', 'get_lead_notes', 'add_lead_note', 'remove_lead_note',
      'update_lead_note', 'get_importance_levels', 'set_importance_levels', 'list_tags', 'add_tag', 'update_tag',
      'set_priority_tags', 'remove_tag', 'set_activity_importance', 'set_activity_tags'])
      assert.ok(names.has(name), name);
    const { ok, refused } = callers(client);
    assert.deepEqual(await ok('count_activity', {}), { high: 1, medium: 2, low: 3 });
    assert.equal((await ok('get_activity_item', { activityId: 'a1' })).item.likes, 3);
    assert.equal((await ok('get_activity_proposal', { activityId: 'a1' })).choices[0].pick, true);
    assert.equal((await ok('get_proposal', { proposalId: 'p1' })).activity.id, 'a1');
    assert.equal((await ok('get_lead_notes', { leadId: 'l1' })).notes.length, 1);
    assert.equal((await ok('list_tags', {})).tags[0].priority, null);

    // Pictures as image blocks after a text block, and no structured content.
    const media = await client.callTool({ name: 'view_activity_media', arguments: { activityId: 'a1' } });
    assert.equal(media.isError, false, JSON.stringify(media));
    assert.equal(media.structuredContent, undefined);
    assert.equal(JSON.parse(media.content[0].text).attached, 2);
    assert.deepEqual(media.content.slice(1).map((b) => [b.type, b.mimeType, b.data]),
      [['image', 'image/png', cloud.png.toString('base64')], ['image', 'image/png', cloud.png.toString('base64')]]);

    // Checked before any request.
    await refused('revise_proposal',
      { proposalId: 'p1', choices: [{ text: 'a', reason: '' }, { text: 'b', reason: '' }], pick: 1 },
      exactly('2 choices instead of 3'));
    await client.close();
  } finally {
    await endFamily(side, cloud);
  }
}

// A stand-in of the extension the executable carries, pointed at through
// the development build's setting: its manifest and a file in a folder.
function standInExtension(home) {
  const folder = join(home.home, 'carried-extension');
  mkdirSync(join(folder, 'panel'), { recursive: true });
  writeFileSync(join(folder, 'manifest.json'), JSON.stringify({ manifest_version: 3, name: 'Plovern', version: '1.4.2' }));
  writeFileSync(join(folder, 'panel', 'panel.js'), 'console.log("panel");\n');
  home.env.PLOVERN_EXTENSION_DIR = folder;
  return join(home.home, 'Downloads', 'Plovern Extension');
}

// The five page tools and the extension's tools listed in both sets, every
// name in byte order; the extension's version check answers with the carried
// version, and the log-in switch and the extension's download answer too.
// The first download saves the copy, a later one replaces it; a folder of
// that name holding something else is left as it is.
async function pageAndExtensionTools(client, tools, saved) {
  const names = tools.map((t) => t.name);
  const pages = ['read_page', 'read_page_text', 'list_page_links', 'grep_page', 'read_page_html'];
  assert.deepEqual(names, [...names].sort((a, b) => Buffer.compare(Buffer.from(a), Buffer.from(b))), 'sorted by name');
  assert.deepEqual(names.filter((n) => pages.includes(n)),
    ['grep_page', 'list_page_links', 'read_page', 'read_page_html', 'read_page_text']);
  for (const name of ['research_profile', 'download_chrome_extension', 'check_extension', 'set_launch_at_login'])
    assert.ok(names.includes(name), name);
  const { ok, refused } = callers(client);
  assert.deepEqual(await ok('check_extension', { version: '0.0.1' }), { bundled: '1.4.2', installed: '0.0.1', current: false });
  assert.deepEqual(await ok('check_extension', { version: '1.4.2' }), { bundled: '1.4.2', installed: '1.4.2', current: true });
  assert.deepEqual(await ok('set_launch_at_login', { enabled: false }), { message: 'Saved.' });

  const earlier = existsSync(saved);
  if (earlier) writeFileSync(join(saved, 'stale.js'), 'left from before');
  assert.deepEqual(await ok('download_chrome_extension', {}), { message: `Saved to ${saved}. In Chrome: open ` +
    'chrome://extensions, turn on Developer mode (top right), click Load unpacked and choose that folder. After a ' +
    'later download, press reload on the extension\'s card instead.' });
  assert.equal(JSON.parse(readFileSync(join(saved, 'manifest.json'), 'utf8')).version, '1.4.2');
  assert.equal(readFileSync(join(saved, 'panel', 'panel.js'), 'utf8'), 'console.log("panel");\n');
  assert.ok(!existsSync(join(saved, 'stale.js')), 'the earlier copy is replaced whole');
  assert.deepEqual(readdirSync(dirname(saved)), ['Plovern Extension'], 'no temporary copy is left');
  if (!earlier) return;
  rmSync(saved, { recursive: true });
  mkdirSync(saved);
  writeFileSync(join(saved, 'manifest.json'), JSON.stringify({ name: 'Other', version: '9' }));
  await refused('download_chrome_extension', {}, exactly(
    `could not save the Chrome extension: ${saved} already holds something else; move it, then try again`));
  assert.deepEqual(JSON.parse(readFileSync(join(saved, 'manifest.json'), 'utf8')), { name: 'Other', version: '9' });
  assert.deepEqual(readdirSync(saved), ['manifest.json']);
}

// The relay, the listings, the tools every client has, Chrome's host and
// the review side, on one application.
async function mainPart() {
  const home = makeHome();
  const savedExtension = standInExtension(home);
  try {
    assert.ok(!existsSync(home.socket), 'no application runs yet');
    const client = await connect(exe, home, 'claude-code');
    assert.ok(existsSync(home.socket), 'the relay started the application');
    assert.equal(client.getServerVersion().name, 'plovern');
    assert.match(client.getInstructions(), /^Plovern monitors LinkedIn leads\./);

    // listTools compiles each output schema; compile them once more by hand so
    // that a refusal names its tool.
    const { tools } = await listAllTools(client);
    assert.equal(tools.length, 293);
    const validator = new AjvJsonSchemaValidator();
    for (const tool of tools) {
      for (const schema of [tool.inputSchema, tool.outputSchema].filter(Boolean)) {
        try {
          validator.getValidator(schema);
        } catch (e) {
          throw new Error(`${tool.name}: the SDK cannot compile its schema: ${e.message}`);
        }
      }
      assert.equal(Object.keys(tool.inputSchema.properties).at(-1), 'fields', tool.name);
    }

    await pageAndExtensionTools(client, tools, savedExtension);

    const logs = await client.callTool({ name: 'get_logs', arguments: { limit: 3 } });
    assert.equal(logs.isError, false, JSON.stringify(logs));
    assert.ok(Array.isArray(logs.structuredContent.entries));
    assert.ok(logs.structuredContent.entries.length >= 1, 'the application logged its start');

    const projected = await client.callTool({ name: 'get_logs', arguments: { limit: 2, fields: ['entries.event'] } });
    assert.equal(projected.isError, false, JSON.stringify(projected));
    for (const entry of projected.structuredContent.entries) assert.deepEqual(Object.keys(entry), ['event']);
    assert.equal(projected.content[0].text, JSON.stringify(projected.structuredContent));

    const update = await client.callTool({ name: 'check_for_update', arguments: {} });
    // A development copy never updates: "off", or the check's own failure.
    if (update.isError) assert.match(update.content[0].text, /development copy/);
    else assert.equal(update.structuredContent.update.state, 'off', JSON.stringify(update));

    const unreadable = await client.callTool({ name: 'get_logs', arguments: { limit: 'many' } });
    assert.equal(unreadable.isError, true);
    assert.match(unreadable.content[0].text, /^failed to deserialize parameters: /);

    // The cloud stand-in address refuses, so the saved session stands as
    // unreachable; the SDK checks the answer against the output schema.
    const account = await client.callTool({ name: 'get_account', arguments: {} });
    assert.equal(account.isError, false, JSON.stringify(account));
    assert.equal(account.structuredContent.account.state, 'unreachable', JSON.stringify(account));

    // get_status needs the server, which refuses here: an error result.
    const status = await client.callTool({ name: 'get_status', arguments: {} });
    assert.equal(status.isError, true);
    await client.close();

    const extension = await connect(exe, home, 'plovern-extension');
    const panelTools = (await listAllTools(extension)).tools;
    assert.equal(panelTools.length, 302);
    await pageAndExtensionTools(extension, panelTools, savedExtension);
    await extension.close();
    await chromeHost(home);
    await reviewSide();
  } finally {
    await endApp(home);
  }
}

// Each family starts an application and a cloud stand-in of its own, so that
// CTest can run groups of them side by side.
const parts = {
  main: () => mainPart(),
  review: reviewTools,
  bulk: bulkTools,
  leads: leadTools,
  issues: issueTools,
  pulls: pullTools,
  strategy: strategyTools,
  companies: companyTools,
  stages: stageTools,
  analytics: analyticsTools,
  ideas: ideaTools,
  refs: refTools,
  visits: visitTools,
  publications: publicationTools,
  skills: skillTools,
  chats: chatTools,
  asset_add: addAssetTool,
  research: researchTools,
  knowledge: knowledgeTools,
  assets: assetTools,
  pages: pageTools,
};

//   node harness.mjs <plovern> [part ...]   (every part when none is named)
//   node harness.mjs <plovern> --covers part ...
// The second form checks that the parts CTest's groups name are every part.
if (process.argv[3] === '--covers') {
  const grouped = process.argv.slice(4);
  const left = Object.keys(parts).filter((name) => !grouped.includes(name));
  const twice = grouped.filter((name, i) => grouped.indexOf(name) !== i);
  if (left.length > 0) console.error(`harness.mjs: in no group: ${left.join(', ')}`);
  if (twice.length > 0) console.error(`harness.mjs: in two groups: ${twice.join(', ')}`);
  process.exit(left.length > 0 || twice.length > 0 ? 1 : 0);
}
const named = process.argv.slice(3);
const unknown = named.filter((name) => !(name in parts));
if (unknown.length > 0) {
  console.error(`harness.mjs: no such part: ${unknown.join(', ')} (the parts: ${Object.keys(parts).join(', ')})`);
  process.exit(2);
}
let failed = false;
for (const name of named.length > 0 ? named : Object.keys(parts)) {
  const began = Date.now();
  try {
    await parts[name](exe);
    console.log(`${name}: passed in ${((Date.now() - began) / 1000).toFixed(1)} s`);
  } catch (e) {
    failed = true;
    console.error(`${name}: failed after ${((Date.now() - began) / 1000).toFixed(1)} s`);
    console.error(e);
  }
}
if (!failed && named.length === 0)
  console.log('the MCP SDK client listed 293 and 302 tools and called them with output validation');
process.exit(failed ? 1 : 0);
