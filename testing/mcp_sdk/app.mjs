// A headless Plovern for the SDK tests: a home, a runtime folder and a data
// folder of its own, signed in (a saved session) with its data already moved,
// reached only through `plovern --mcp` as Claude Code starts it.
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, readdirSync, readlinkSync, existsSync, rmSync } from 'node:fs';
import { tmpdir, userInfo } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';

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
  await client.connect(transport);
  return client;
}

// Every page of the tool listing: the extension's is paged to fit Chrome's
// frame. The SDK keeps the output schemas of the page it listed last only.
export async function listAllTools(client) {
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
// is there, takes an object and publishes an object output schema.
export async function listedWithSchemas(client, names) {
  const byName = new Map((await listAllTools(client)).tools.map((t) => [t.name, t]));
  for (const name of names) {
    const tool = byName.get(name);
    assert.ok(tool, `${name} is listed`);
    assert.equal(tool.inputSchema.type, 'object', name);
    assert.equal(tool.outputSchema?.type, 'object', `${name} publishes its output schema`);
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

// The application a relay started: the process holding its instance lock.
export function stopApp(home) {
  const lock = join(home.runtime, 'net.tamrick.plovern.lock');
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    let fds = [];
    try {
      fds = readdirSync(`/proc/${pid}/fd`);
    } catch {
      continue;
    }
    for (const fd of fds) {
      try {
        if (readlinkSync(`/proc/${pid}/fd/${fd}`) === lock) {
          process.kill(Number(pid), 'SIGTERM');
          break;
        }
      } catch {}
    }
  }
}

export async function waitGone(path, ms = 10000) {
  const end = Date.now() + ms;
  while (existsSync(path) && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
}

export function removeHome(home) {
  rmSync(home.home, { recursive: true, force: true });
}

// A tool call that must succeed, answering its structured result, and one
// that must fail with a text matching `text`.
export function callers(client) {
  const ok = async (name, args) => {
    const got = await client.callTool({ name, arguments: args });
    assert.equal(got.isError, false, `${name}: ${JSON.stringify(got)}`);
    return got.structuredContent;
  };
  const refused = async (name, args, text) => {
    const got = await client.callTool({ name, arguments: args });
    assert.equal(got.isError, true, `${name}: ${JSON.stringify(got)}`);
    assert.match(got.content[0].text, text);
  };
  return { ok, refused };
}

// Stops the application a family started and removes its home, then its stand-in.
export async function endFamily(home, standIn) {
  stopApp(home);
  await waitGone(home.socket);
  removeHome(home);
  await standIn.close();
}
