// A headless Plovern for the SDK tests: a home, a runtime folder and a data
// folder of its own, signed in (a saved session) with its data already moved,
// reached only through `plovern --mcp` as Claude Code starts it.
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync } from 'node:fs';
import { tmpdir, userInfo } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { endApp } from '../ending_app.mjs';

export { endApp };

export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), 'plovern-sdk-'));
  const data = join(home, '.local', 'share', 'net.tamrick.plovern');
  mkdirSync(data, { recursive: true, mode: 0o700 });
  writeFileSync(join(data, 'session.json'), JSON.stringify({ org: 'o1', token: 't1' }), { mode: 0o600 });
  writeFileSync(join(data, 'cloud.json'), JSON.stringify({ stage: 'moved' }), { mode: 0o600 });
  const runtime = join(home, 'run');
  return {
    home,
    runtime,
    socket: join(runtime, `net.tamrick.plovern.mcp.${userInfo().username}`),
    // What an MCP client hands the child: a stripped environment, no display.
    env: {
      HOME: home,
      PATH: process.env.PATH ?? '/usr/bin:/bin',
      PLOVERN_RUNTIME_DIR: runtime,
      PLOVERN_CLOUD_URL: 'http://127.0.0.1:9',
      ASAN_OPTIONS: 'detect_leaks=0',
    },
  };
}

export async function connect(exe, home, name) {
  const transport = new StdioClientTransport({ command: exe, args: ['--mcp'], env: home.env, stderr: 'pipe' });
  const client = new Client({ name, version: '1.0.0' });
  // The SDK gives up on an answer after 60 s, which a sanitized build on a
  // loaded machine can pass; CTest's limit still ends a test that hangs.
  const request = client.request.bind(client);
  client.request = (message, schema, options) => request(message, schema, { timeout: 240000, ...options });
  await client.connect(transport);
  return client;
}

// The clients whose tools were listed, so that the SDK holds their output schemas.
const listedClients = new WeakSet();

// Every page of the tool listing: the extension's is paged to fit Chrome's
// frame. The SDK keeps the output schemas of the page it listed last only.
export async function listAllTools(client) {
  listedClients.add(client);
  const tools = [];
  let cursor;
  for (let page = 0; page < 10; page++) {
    const result = await client.listTools(cursor === undefined ? undefined : { cursor });
    tools.push(...result.tools);
    if (!result.nextCursor) break;
    cursor = result.nextCursor;
  }
  return { tools };
}

// The tools listed to `client`, by name, after checking that each of `names`
// is there, takes an object, and has no title, no annotations and no root
// title or description on its schemas; those of `output` (all when left out)
// publish an object output schema.
export async function listedWithSchemas(client, names, { label = '', output = names } = {}) {
  const byName = new Map((await listAllTools(client)).tools.map((t) => [t.name, t]));
  for (const name of names) {
    const tool = byName.get(name);
    assert.ok(tool, `${name} is listed ${label}`);
    assert.equal(tool.title, undefined, name);
    assert.equal(tool.annotations, undefined, name);
    assert.equal(tool.inputSchema.type, 'object', name);
    if (output.includes(name)) assert.equal(tool.outputSchema?.type, 'object', `${name} publishes its output schema`);
    for (const schema of [tool.inputSchema, tool.outputSchema].filter(Boolean)) {
      assert.equal(schema.title, undefined, `${name} has no root title`);
      assert.equal(schema.description, undefined, `${name} has no root description`);
    }
  }
  return byName;
}

// A golden file of the C++ tool tests (desktop/mcp/testdata), which this
// harness checks against what a real client lists.
export function testdata(name) {
  const here = dirname(fileURLToPath(import.meta.url));
  return JSON.parse(readFileSync(join(here, `../../desktop/mcp/testdata/${name}.json`), 'utf8'));
}

// A published output schema carries no `required`, anywhere.
export function withoutRequired(schema) {
  if (Array.isArray(schema)) return schema.map(withoutRequired);
  if (schema === null || typeof schema !== 'object') return schema;
  const out = {};
  for (const [key, value] of Object.entries(schema)) {
    if (key !== 'required' || !Array.isArray(value)) out[key] = withoutRequired(value);
  }
  return out;
}

// Each golden ("tool input" or "tool output") against the listed tool: the
// input without the `fields` the server adds, the output as published.
export function assertListedAsGoldens(byName, goldens, label = '') {
  for (const [key, expected] of Object.entries(goldens)) {
    const [name, kind] = key.split(' ');
    const tool = byName.get(name);
    assert.ok(tool, `${name} is listed ${label}`);
    if (kind === 'input') {
      const input = structuredClone(tool.inputSchema);
      assert.ok(input.properties.fields, `${name} takes fields`);
      delete input.properties.fields;
      assert.deepEqual(input, expected, `${key} ${label}`);
    } else {
      assert.deepEqual(tool.outputSchema, withoutRequired(expected), `${key} ${label}`);
    }
  }
}

// A tool call that must succeed, answering its structured result (its text
// reading as the same record; with `sameText`, written exactly as JSON.stringify
// writes it, which holds where no number has a fraction), and one that must
// fail with a text matching `text`: a pattern, or the text's start. The SDK
// checks an answer against the output schema of a tool it has listed only, so
// the first call lists them unless they were.
export function callers(client, { sameText = false } = {}) {
  let listing;
  const call = async (name, args) => {
    if (!listedClients.has(client)) listing ??= listAllTools(client);
    await listing;
    return client.callTool({ name, arguments: args });
  };
  const ok = async (name, args) => {
    const got = await call(name, args);
    assert.equal(got.isError, false, `${name}: ${JSON.stringify(got)}`);
    if (sameText) assert.equal(got.content[0].text, JSON.stringify(got.structuredContent), name);
    else assert.deepEqual(JSON.parse(got.content[0].text), got.structuredContent, `${name} answers its record as text`);
    return got.structuredContent;
  };
  const refused = async (name, args, text) => {
    const got = await call(name, args);
    assert.equal(got.isError, true, `${name}: ${JSON.stringify(got)}`);
    if (text instanceof RegExp) assert.match(got.content[0].text, text, name);
    else assert.ok(got.content[0].text.startsWith(text), `${name}: ${got.content[0].text}`);
  };
  return { ok, refused };
}

// A pattern of exactly `text`.
export function exactly(text) {
  return new RegExp(`^${text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
}

// A home for a family's application, pointed at its stand-in cloud; endFamily
// ends both.
export function familyHome(standIn) {
  const home = makeHome();
  home.env.PLOVERN_CLOUD_URL = standIn.url;
  return home;
}

// A family's tools as the extension's panel and the agent list them: each of
// `names` alike in both sets and in name order among themselves, checked as
// listedWithSchemas checks them. Answers the agent's client, left open, and
// its listing by name.
export async function listedToBoth(exe, home, names, label, output = names) {
  const extension = await connect(exe, home, 'plovern-extension');
  const inPanel = new Map((await listAllTools(extension)).tools.map((t) => [t.name, t]));
  await extension.close();
  const client = await connect(exe, home, 'claude-code');
  const byName = await listedWithSchemas(client, names, { output });
  const sorted = [...names].sort();
  for (const listed of [[...byName.keys()], [...inPanel.keys()]])
    assert.deepEqual(listed.filter((n) => names.includes(n)), sorted, `${label}, in name order`);
  for (const name of names) assert.deepEqual(inPanel.get(name), byName.get(name), `${name} in both sets`);
  return { client, byName };
}

// A listed tool's input schema without the `fields` the server adds last to each.
export function inputOf(tool) {
  const { fields, ...properties } = tool.inputSchema.properties;
  assert.ok(fields, `${tool.name} takes fields`);
  return { ...tool.inputSchema, properties };
}

// Stops the application a family started and removes its home, then its stand-in.
export async function endFamily(home, standIn) {
  await endApp(home);
  await standIn.close();
}
