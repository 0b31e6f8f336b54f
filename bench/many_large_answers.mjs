// By hand: clients that each ask for several large answers at once over the
// application's socket, reading them or never reading, to see what the
// application holds for them and whether it stays up.
//
//   node bench/many_large_answers.mjs SOCKET [CLIENTS=24] [CALLS=6] [read|never|slow] [small|small-list]
//
// `slow` reads 4 KiB a second and goes on until NEVER_READ_SECONDS; `small`
// first asks for `get_status` (an answer of some 0.5 KB) and reads it, then
// sends the calls; `small-list` first asks for `list_tags` with only a field
// no tag has, the same tool's answer made small by its arguments.
//
// With the stand-in cloud started with PLOVERN_STANDIN_TAGS=110000 each
// `list_tags` answers some 21 MB. Prints, per client, the lines and bytes it
// received and when its connection ended; the application logs what it let
// go as "mcp-dropped" with the bytes that waited unsent.
import net from 'node:net';

const [socket, clientsArg = '24', callsArg = '6', mode = 'never', first = ''] = process.argv.slice(2);
if (!socket) {
  console.error('usage: node many_large_answers.mjs SOCKET [CLIENTS] [CALLS] [read|never|slow] [small|small-list]');
  process.exit(2);
}
const clients = Number(clientsArg), calls = Number(callsArg), reads = mode === 'read', slow = mode === 'slow';
const smallFirst = first === 'small' || first === 'small-list';
const firstCall = first === 'small-list' ? { name: 'list_tags', arguments: { fields: ['zzz'] } }
                                          : { name: 'get_status', arguments: {} };
const started = Date.now();

function line(message) {
  return JSON.stringify({ jsonrpc: '2.0', ...message }) + '\n';
}

const seen = [];

function report() {
  for (const r of seen)
    console.log(`client ${r.n}: ${r.lines} lines (${r.errors} error results), ${r.bytes} bytes, ` +
                (r.seconds === undefined ? 'still connected' : `ended at ${r.seconds.toFixed(1)} s`));
}

function client(n) {
  return new Promise((resolve) => {
    const s = net.createConnection(socket);
    const r = (seen[n] = { n, lines: 0, errors: 0, bytes: 0 });
    let sent = false;
    const send = () => {
      sent = true;
      let out = '';
      for (let i = 1; i <= calls; ++i) out += line({ id: i, method: 'tools/call', params: { name: 'list_tags', arguments: {} } });
      s.write(out);
      if (slow) {
        s.pause();
        const tick = setInterval(() => {
          if (s.destroyed) return clearInterval(tick);
          const chunk = s.read(4096);
          if (chunk) take(chunk);
        }, 1000);
      } else if (!reads) {
        s.pause();
      }
    };
    s.on('connect', () => {
      s.write(line({ id: 0, method: 'initialize', params: { protocolVersion: '2025-06-18', capabilities: {},
                                                             clientInfo: { name: `bench-${n}`, version: '1' } } }));
      if (smallFirst) s.write(line({ id: 100000, method: 'tools/call', params: firstCall }));
      else send();
    });
    let pending = '';
    const take = (chunk) => {
      r.bytes += chunk.length;
      pending += chunk.toString('latin1');
      let at;
      while ((at = pending.indexOf('\n')) >= 0) {
        const text = pending.slice(0, at);
        pending = pending.slice(at + 1);
        ++r.lines;
        if (text.includes('"isError":true')) ++r.errors;
      }
      if (!sent && r.lines === 2) send();
      if (reads && r.lines === calls + (smallFirst ? 2 : 1)) s.end();
    };
    s.on('readable', () => {
      if (sent && !reads) return;
      let chunk;
      while ((chunk = s.read()) !== null) take(chunk);
    });
    s.on('error', () => {});
    s.on('close', () => {
      r.seconds = (Date.now() - started) / 1000;
      resolve();
    });
  });
}

// A client that never reads is let go by the application once it has taken
// nothing for 30 s; one whose answers all fit the socket's buffers is not,
// and ends here after NEVER_READ_SECONDS (120 by default).
if (!reads)
  setTimeout(() => {
    report();
    process.exit(0);
  }, Number(process.env.NEVER_READ_SECONDS ?? 120) * 1000);
await Promise.all(Array.from({ length: clients }, (_, n) => client(n)));
report();
