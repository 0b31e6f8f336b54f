// How a test ends the application a relay started in a home of its own
// (`home.home`, with its runtime folder `home.runtime`) and removes that
// home: the SDK tests and the read tools' trial alike. Needs nothing but
// Node's own modules.
import { readFileSync, readdirSync, readlinkSync, rmSync } from 'node:fs';
import { join } from 'node:path';

// The applications a relay started: the processes holding its instance lock.
function appsOf(home) {
  const lock = join(home.runtime, 'net.tamrick.plovern.lock');
  const pids = [];
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    let fds = [];
    try {
      fds = readdirSync(`/proc/${pid}/fd`);
    } catch {
      continue;
    }
    if (fds.some((fd) => {
      try {
        return readlinkSync(`/proc/${pid}/fd/${fd}`) === lock;
      } catch {
        return false;
      }
    }))
      pids.push(Number(pid));
  }
  return pids;
}

// Whether a process has ended (a zombie has: its parent is yet to reap it).
function ended(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
    // The program's name, in parentheses, may hold anything.
    return stat[stat.lastIndexOf(')') + 2] === 'Z';
  } catch {
    return true;
  }
}

// Ends the application a relay started, with SIGTERM, and removes its home
// once it has ended: its socket goes early in its end, and what it writes
// after (the log) would land in a folder being removed. A sanitized build on
// a loaded machine may take a while; past two minutes it is killed.
export async function endApp(home) {
  const pids = appsOf(home);
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGTERM');
    } catch {}
  }
  const end = Date.now() + 120000;
  while (pids.some((pid) => !ended(pid)) && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
  for (const pid of pids.filter((pid) => !ended(pid))) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {}
  }
  rmSync(home.home, { recursive: true, force: true, maxRetries: 5 });
}
