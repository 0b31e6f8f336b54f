// The five page tools through the SDK client, on a page sent as the
// extension's panel sends it: with a chat message (`send_message`, only in the
// panel's set). The page's id reaches only the agent, so a stand-in `claude`
// first on PATH keeps the message line it is given; the page is then read
// through both tool sets, each answer checked by the SDK against the tool's
// output schema. This application carries no extension: its check and its
// download say so.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, connect, callers, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

const chat = { id: 'c1', title: null, createdAt: 1, updatedAt: 2 };
const stored = (id, role, text) => ({ id, chatId: 'c1', role, text, images: [], files: [], createdAt: 5 });

// The page as the panel reads it: blank and repeated lines, a link twice, one
// without an address worth keeping, and HTML with two-byte characters.
const profileUrl = 'https://www.linkedin.com/in/dana-whitlock/';
const page = {
  url: profileUrl,
  title: 'Dana Whitlock | LinkedIn',
  html: '<html><body><h1>Dana Whitlock</h1><p>Café  owner, Zürich</p>\n<a href="https://acme.test/jobs">Acme</a></body></html>',
  text: 'Dana Whitlock\n\nFounder at Acme\n  Founder   at Acme \nExperience\nBuilt bridges · Acme\nEducation',
  links: [
    { text: 'Dana Whitlock', href: profileUrl },
    { text: ' Acme  jobs ', href: ' https://acme.test/jobs ' },
    { text: 'Menu', href: 'javascript:void(0)' },
    { text: 'Dana Whitlock', href: profileUrl },
  ],
};

function cloudAnswers(posted) {
  const o = '/v1/orgs/o1';
  return (method, path, base, body) => {
    if (method === 'POST' && path === `${o}/chats/c1/messages`) {
      const message = JSON.parse(body);
      posted.push(message);
      return { ...stored(`m${posted.length}`, message.role, message.text), page: message.page ?? null };
    }
    return {
      [`GET ${o}/chats/c1`]: { chat, messages: [], session: null },
      [`GET ${o}/me/settings`]: {
        model: 'claude-sonnet-5-5', effort: 'high', autoReact: false, autoRepost: false, scheduling: false,
        advanced: false, timeZone: 'Europe/Berlin', folders: [],
        pace: { pausedUntil: null, minGapMinutes: 10, maxGapMinutes: 20, mostADay: null, strikes: 0 },
      },
      [`GET ${o}/knowledge`]: { files: [], links: [] },
      [`GET ${o}/repositories`]: { repositories: [] },
      [`GET ${o}/skills`]: { skills: [] },
      [`PUT ${o}/chats/c1/session`]: {},
    }[`${method} ${path}`];
  };
}

// A stand-in Claude Code: it keeps the first line it reads (the user's
// message), then answers in one result line.
function standInClaude(home) {
  const bin = join(home.home, 'bin');
  mkdirSync(bin);
  const line = join(home.home, 'claude-input');
  writeFileSync(join(bin, 'claude'), [
    '#!/bin/sh',
    'IFS= read -r line',
    `printf '%s\\n' "$line" > '${line}.partial' && mv '${line}.partial' '${line}'`,
    `printf '%s\\n' '{"type":"result","is_error":false,"result":"Read it."}'`,
    '',
  ].join('\n'));
  chmodSync(join(bin, 'claude'), 0o755);
  home.env.PATH = `${bin}:${home.env.PATH}`;
  return line;
}

async function waitForFile(path, posted, ms = 120000) {
  const end = Date.now() + ms;
  while (!existsSync(path)) {
    assert.ok(Date.now() < end, `the stand-in claude was never started; the chat got ${JSON.stringify(posted)}`);
    await new Promise((r) => setTimeout(r, 50));
  }
  return readFileSync(path, 'utf8');
}

// The five tools on the kept page, in one tool set.
async function readPage(client, pageId, label) {
  const { ok, refused } = callers(client);
  const bytes = Buffer.from(page.html);
  assert.deepEqual(await ok('read_page', { pageId }), {
    url: profileUrl, title: page.title, lines: 5, links: 2, htmlLength: bytes.length,
    start: '1: Dana Whitlock\n2: Founder at Acme\n3: Experience\n4: Built bridges · Acme\n5: Education',
  }, label);
  assert.deepEqual(await ok('read_page_text', { pageId, from: 3, limit: 2 }),
    { from: 3, to: 4, total: 5, text: '3: Experience\n4: Built bridges · Acme' }, label);
  await refused('read_page_text', { pageId, from: 6 }, /^the page's text has 5 lines$/);
  assert.deepEqual(await ok('list_page_links', { pageId }), {
    from: 1, to: 2, total: 2, links: `1. Dana Whitlock → ${profileUrl}\n2. Acme jobs → https://acme.test/jobs`,
  }, label);

  // A hit in the text with its context; in the links; in the HTML after its position.
  assert.deepEqual(await ok('grep_page', { pageId, pattern: 'founder', context: 1 }),
    { matches: 1, shown: 1, found: '1- Dana Whitlock\n2: Founder at Acme\n3- Experience' }, label);
  assert.deepEqual(await ok('grep_page', { pageId, pattern: 'Acme', caseSensitive: true, context: 0 }),
    { matches: 2, shown: 2, found: '2: Founder at Acme\n--\n4: Built bridges · Acme' }, label);
  assert.deepEqual(await ok('grep_page', { pageId, pattern: 'ACME', caseSensitive: true }),
    { matches: 0, shown: 0, found: '' }, label);
  assert.deepEqual(await ok('grep_page', { pageId, pattern: 'linkedin\\.com/in/', within: 'links' }),
    { matches: 1, shown: 1, found: `1. Dana Whitlock → ${profileUrl}` }, label);
  const at = bytes.indexOf('jobs"');
  const found = await ok('grep_page', { pageId, pattern: 'jobs"', within: 'html', context: 12 });
  assert.deepEqual(found, { matches: 1, shown: 1,
    found: `@${at - 12}: ${bytes.subarray(at - 12, at + 5 + 12).toString()}` }, label);

  // The HTML from the position grep gave, and from inside "é": the cut moves
  // back to the character's start, and both ends stay on whole characters.
  assert.deepEqual(await ok('read_page_html', { pageId, from: at - 12, length: 29 }),
    { from: at - 12, to: at + 17, total: bytes.length, html: bytes.subarray(at - 12, at + 17).toString() }, label);
  const e = bytes.indexOf('é');
  assert.deepEqual(await ok('read_page_html', { pageId, from: e + 1, length: 1 }),
    { from: e, to: e + 2, total: bytes.length, html: 'é' }, label);
  await refused('read_page_html', { pageId, from: bytes.length }, new RegExp(`^the page's HTML is ${bytes.length} bytes long$`));
  await refused('grep_page', { pageId, pattern: '(' }, /^not a valid regular expression: /);
  await refused('read_page', { pageId: pageId.toUpperCase() },
    /^no page with id [0-9A-F-]{36}: only the pages of the latest messages are kept; ask the user/);
}

export async function pageTools(exe) {
  const posted = [];
  const cloud = await startStandIn(cloudAnswers(posted));
  const home = makeHome();
  home.env.PLOVERN_CLOUD_URL = cloud.url;
  const input = standInClaude(home);
  try {
    const panel = await connect(exe, home, 'plovern-extension');
    const { ok, refused } = callers(panel);
    const sent = await ok('send_message', { chatId: 'c1', text: 'Who is this?', page });
    assert.deepEqual([sent.id, sent.role, sent.page], ['m1', 'user', { title: page.title, url: profileUrl }]);
    assert.deepEqual(posted[0].page, { title: page.title, url: profileUrl }, 'the chat keeps the page by title and address');

    const line = await waitForFile(input, posted);
    const pageId = line.match(/read it with the page tools, page id ([0-9a-f-]{36})\./)?.[1];
    assert.ok(pageId, `the agent's message names the page: ${line}`);
    await readPage(panel, pageId, 'extension set');
    const agent = await connect(exe, home, 'claude-code');
    await readPage(agent, pageId, 'full set');
    await agent.close();

    // No extension beside a development build's executable and none pointed at.
    assert.deepEqual(await ok('check_extension', { version: '1.0.0' }),
      { bundled: null, installed: '1.0.0', current: false });
    await refused('download_chrome_extension', {},
      /^could not save the Chrome extension: this build of Plovern has no Chrome extension in it$/);
    assert.ok(!existsSync(join(home.home, 'Downloads', 'Plovern Extension')));
    await panel.close();
  } finally {
    await endFamily(home, cloud);
  }
}
