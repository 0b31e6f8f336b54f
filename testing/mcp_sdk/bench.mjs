// Side by side in one run, with the official SDK client: connecting through
// `plovern --mcp` (to a running application), listing its 302 tools, 1,000
// calls of a tool that needs no network, one after another (p50, p99) and
// 1,000 at once on one session; and the same against a minimal stdio server
// written with the same SDK (noop_server.mjs), the two in turn for a number of
// rounds, then the min and median of each figure and of each ratio.
//   node bench.mjs <plovern> [rounds]
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Client } from '@modelcontextprotocol/sdk/client/index.js';
import { StdioClientTransport } from '@modelcontextprotocol/sdk/client/stdio.js';
import { makeHome, endApp } from './app.mjs';

const exe = process.argv[2];
const rounds = Number(process.argv[3] ?? 5);
const here = dirname(fileURLToPath(import.meta.url));
const ms = (t) => Number(t) / 1e6;
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor((xs.length * p) / 100))];

async function measure(label, spawn, tool, args) {
  const connects = [];
  let client;
  for (let i = 0; i < 10; ++i) {
    const t0 = process.hrtime.bigint();
    const c = new Client({ name: 'plovern-extension', version: '1' });
    await c.connect(new StdioClientTransport(spawn()));
    connects.push(ms(process.hrtime.bigint() - t0));
    if (i < 9) await c.close();
    else client = c;
  }
  let t0 = process.hrtime.bigint();
  const { tools } = await client.listTools();
  const list = ms(process.hrtime.bigint() - t0);
  const calls = [];
  for (let i = 0; i < 1000; ++i) {
    t0 = process.hrtime.bigint();
    await client.callTool({ name: tool, arguments: args });
    calls.push(ms(process.hrtime.bigint() - t0));
  }
  t0 = process.hrtime.bigint();
  await Promise.all(Array.from({ length: 1000 }, () => client.callTool({ name: tool, arguments: args })));
  const burst = ms(process.hrtime.bigint() - t0);
  await client.close();
  const f = (x) => x.toFixed(2);
  console.log(
    `${label.padEnd(14)} connect p50 ${f(pct(connects, 50))} ms | tools/list (${tools.length}) ${f(list)} ms | ` +
      `call p50 ${f(pct(calls, 50))} ms p99 ${f(pct(calls, 99))} ms | 1000 at once ${f(burst)} ms`,
  );
  return { connect: pct(connects, 50), p50: pct(calls, 50), p99: pct(calls, 99), burst };
}

const home = makeHome();
try {
  // The first connection starts the application; measured runs find it running.
  const warm = new Client({ name: 'warm-up', version: '1' });
  await warm.connect(new StdioClientTransport({ command: exe, args: ['--mcp'], env: home.env, stderr: 'pipe' }));
  await warm.close();
  const figures = { ours: [], sdk: [], ratio: [] };
  for (let round = 0; round < rounds; ++round) {
    const ours = await measure('plovern --mcp', () => ({ command: exe, args: ['--mcp'], env: home.env, stderr: 'pipe' }),
      'check_for_update', {});
    const sdk = await measure('SDK server', () => ({ command: process.execPath, args: [join(here, 'noop_server.mjs')], stderr: 'pipe' }),
      'noop', {});
    figures.ours.push(ours);
    figures.sdk.push(sdk);
    figures.ratio.push(Object.fromEntries(Object.keys(ours).map((k) => [k, ours[k] / sdk[k]])));
  }
  const sorted = (xs) => [...xs].sort((a, b) => a - b);
  for (const [label, rows] of Object.entries(figures)) {
    const line = Object.keys(rows[0]).map((k) => {
      const xs = sorted(rows.map((r) => r[k]));
      return `${k} min ${xs[0].toFixed(2)} median ${xs[Math.floor(xs.length / 2)].toFixed(2)}`;
    });
    console.log(`${label.padEnd(6)} ${line.join(' | ')}`);
  }
  console.log('ratio: ours over the SDK server\'s (goal: p50, p99 and 1000 at once at most 1; connect under 0.1)');
} finally {
  await endApp(home);
}
