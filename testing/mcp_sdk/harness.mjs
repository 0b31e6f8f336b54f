// Reaches `plovern --mcp` through the official SDK's stdio client, as Claude
// Code and Claude Desktop do: the relay starts the application hidden, the
// client lists the tools (compiling every output schema with the SDK's own
// validator) and calls tools with the SDK's output validation on.
//   node harness.mjs <plovern>
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { AjvJsonSchemaValidator } from '@modelcontextprotocol/sdk/validation/ajv';
import { makeHome, connect, stopApp, waitGone, removeHome, listAllTools } from './app.mjs';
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

const exe = process.argv[2];

// Chrome's side of the host: 32-bit little-endian lengths and JSON, on the
// real host process's standard input and output.
async function chromeHost() {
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
  const side = makeHome();
  side.env.PLOVERN_CLOUD_URL = cloud.url;
  try {
    const client = await connect(exe, side, 'claude-code');
    const names = new Set((await listAllTools(client)).tools.map((t) => t.name));
    for (const name of ['get_activity', 'count_activity', 'get_activity_item', 'view_activity_media',
      'get_proposal_transcript', 'list_proposals', 'get_proposal', 'get_activity_proposal', 'retry_proposal',
      'revise_proposal', 'suggest_proposal', 'get_lead_notes', 'add_lead_note', 'remove_lead_note',
      'update_lead_note', 'get_importance_levels', 'set_importance_levels', 'list_tags', 'add_tag', 'update_tag',
      'set_priority_tags', 'remove_tag', 'set_activity_importance', 'set_activity_tags'])
      assert.ok(names.has(name), name);
    const ok = async (name, args) => {
      const answer = await client.callTool({ name, arguments: args });
      assert.equal(answer.isError, false, `${name}: ${JSON.stringify(answer)}`);
      return answer;
    };
    assert.deepEqual((await ok('count_activity', {})).structuredContent, { high: 1, medium: 2, low: 3 });
    assert.equal((await ok('get_activity_item', { activityId: 'a1' })).structuredContent.item.likes, 3);
    const proposal = await ok('get_activity_proposal', { activityId: 'a1' });
    assert.equal(proposal.structuredContent.choices[0].pick, true);
    const card = await ok('get_proposal', { proposalId: 'p1' });
    assert.equal(card.structuredContent.activity.id, 'a1');
    assert.equal((await ok('get_lead_notes', { leadId: 'l1' })).structuredContent.notes.length, 1);
    assert.equal((await ok('list_tags', {})).structuredContent.tags[0].priority, null);

    // Pictures as image blocks after a text block, and no structured content.
    const media = await ok('view_activity_media', { activityId: 'a1' });
    assert.equal(media.structuredContent, undefined);
    assert.equal(JSON.parse(media.content[0].text).attached, 2);
    assert.deepEqual(media.content.slice(1).map((b) => [b.type, b.mimeType, b.data]),
      [['image', 'image/png', cloud.png.toString('base64')], ['image', 'image/png', cloud.png.toString('base64')]]);

    // Checked before any request.
    const revised = await client.callTool({ name: 'revise_proposal', arguments:
      { proposalId: 'p1', choices: [{ text: 'a', reason: '' }, { text: 'b', reason: '' }], pick: 1 } });
    assert.equal(revised.isError, true);
    assert.equal(revised.content[0].text, '2 choices instead of 3');
    await client.close();
  } finally {
    stopApp(side);
    await waitGone(side.socket);
    removeHome(side);
    await cloud.close();
  }
}

// The five page tools and the extension's tools listed in both sets;
// the extension's version check answers with no one signed in, and the
// log-in switch and the extension's download answer too.
async function pageAndExtensionTools(client, tools) {
  const names = tools.map((t) => t.name);
  const pages = ['read_page', 'read_page_text', 'list_page_links', 'grep_page', 'read_page_html'];
  // The list comes sorted by name; the router's own order is the table's.
  for (const name of [...pages, 'research_profile', 'download_chrome_extension', 'check_extension', 'set_launch_at_login'])
    assert.ok(names.includes(name), name);
  const versions = await client.callTool({ name: 'check_extension', arguments: { version: '0.0.1' } });
  assert.equal(versions.isError, false, JSON.stringify(versions));
  assert.equal(versions.structuredContent.installed, '0.0.1');
  assert.equal(versions.structuredContent.current, false);
  const login = await client.callTool({ name: 'set_launch_at_login', arguments: { enabled: false } });
  assert.deepEqual(login.structuredContent, { message: 'Saved.' }, JSON.stringify(login));
  // A development build carries no extension beside its executable.
  const saved = await client.callTool({ name: 'download_chrome_extension', arguments: {} });
  if (saved.isError) assert.match(saved.content[0].text, /^could not save the Chrome extension: /);
  else assert.match(saved.structuredContent.message, /^Saved to /);
}

const home = makeHome();
let failed = false;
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

  await pageAndExtensionTools(client, tools);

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
  await pageAndExtensionTools(extension, panelTools);
  await extension.close();
  await chromeHost();
  await reviewSide();
  await reviewTools(exe);
  await bulkTools(exe);
  await leadTools(exe);
  await issueTools(exe);
  await pullTools(exe);
  await strategyTools(exe);
  await companyTools(exe);
  await stageTools(exe);
  await analyticsTools(exe);
  await ideaTools(exe);
  await refTools(exe);
  await visitTools(exe);
  await publicationTools(exe);
  await skillTools(exe);
  await chatTools(exe);
  await addAssetTool(exe);
  await researchTools(exe);
  await knowledgeTools(exe);
  await assetTools(exe);
  console.log('the MCP SDK client listed 293 and 302 tools and called them with output validation');
} catch (e) {
  failed = true;
  console.error(e);
} finally {
  stopApp(home);
  await waitGone(home.socket);
  removeHome(home);
}
process.exit(failed ? 1 : 0);
