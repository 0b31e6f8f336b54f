// The nine chat tools through the SDK client, against a small stand-in cloud
// on 127.0.0.1: listed only to "plovern-extension" (302 tools; none of them
// to another client), with their descriptions and hand-written argument
// schemas, and each called once with the SDK's output validation on. Opening
// a file goes to a recording stand-in of xdg-open.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { connect, listAllTools, callers, familyHome, endFamily } from './app.mjs';
import { startStandIn } from './cloud.mjs';

export const chatToolNames = [
  'list_chats', 'start_chat', 'get_chat', 'get_chat_changes', 'get_message_image', 'open_message_file',
  'send_message', 'search_references', 'delete_chat',
];

const descriptions = {
  list_chats: 'The chats with the Plovern agent, the latest written in first.',
  start_chat: 'Starts a new, empty chat with the Plovern agent.',
  get_chat: 'A chat with its messages, oldest first, and whether the agent is answering in it now; null for an unknown id.',
  get_message_image: 'One image the user sent with a chat message, for the chat to show: its type and its bytes in base64.',
  delete_chat: 'Deletes a chat and its messages.',
};

const chatId = { type: 'string', description: "The chat's id, from list_chats or start_chat." };
const inputs = {
  get_chat: { type: 'object', properties: { chatId }, required: ['chatId'], additionalProperties: false, $defs: {} },
  delete_chat: { type: 'object', properties: { chatId }, required: ['chatId'], additionalProperties: false, $defs: {} },
  get_message_image: {
    type: 'object',
    properties: { imageId: { type: 'string', description: "The image's id, from its message's `images`." } },
    required: ['imageId'], additionalProperties: false, $defs: {},
  },
  open_message_file: {
    type: 'object',
    properties: {
      chatId: { type: 'string', description: 'The chat the message is in.' },
      fileId: { type: 'string', description: "The file's id, from its message's `files`." },
    },
    required: ['chatId', 'fileId'], additionalProperties: false, $defs: {},
  },
};

// The send's arguments and the records inside them, and the reader's
// position of get_chat_changes, each as its record's table gives it.
const example = '"https://www.linkedin.com/in/dana-whitlock/"';
const strings = (...names) => Object.fromEntries(names.map(([name, description]) =>
  [name, description === undefined ? { type: 'string' } : { description, type: 'string' }]));
const closedRecord = (description, properties) => ({
  ...(description ? { description } : {}), type: 'object', properties,
  additionalProperties: false, required: Object.keys(properties),
});
const listOf = (description, name) => ({ description, type: 'array', items: { $ref: `#/$defs/${name}` }, default: [] });
inputs.send_message = {
  type: 'object',
  properties: {
    chatId: { type: 'string' },
    text: { description: 'What the user wrote.', type: 'string' },
    proposalId: {
      description: 'The proposal the message carries, when the user asked to revise it; the agent is given\nall of it.',
      type: ['string', 'null'],
    },
    attachments: listOf('The ideas and publications the message references (`@[Why we hire slowly](idea:i1)` in\n' +
      'its text), at most 10, each kept with it as it stands now; the agent is given all of\nthem. None when left out.',
    'AttachmentRef'),
    page: {
      description: 'The page open in Chrome as the user wrote, for the agent to read with the page tools.',
      anyOf: [{ $ref: '#/$defs/Page' }, { type: 'null' }],
    },
    images: listOf('The images the user sent with it, at most 10, each at most 700 KB; none when left out.', 'Sent'),
    files: listOf('The files the user sent with it, in the order its text names them (`@[Q3 deck.pdf]\n(file:0)`), at ' +
      'most 10, each at most 10 MB; none when left out.', 'FileToSend'),
  },
  required: ['chatId', 'text'],
  additionalProperties: false,
  $defs: {
    AttachmentRef: closedRecord('What the window asks to attach, before it is sent: which idea or publication, by its ' +
      'id.\nThe desktop reads it then and keeps its snapshot ([`Attachment`]) with the message. In JSON:\n' +
      '`{ "kind": "idea", "id": "530e9c90-…" }`.',
    { kind: { $ref: '#/$defs/plovern_core::messages::AttachmentKind' }, id: { type: 'string' } }),
    'plovern_core::messages::AttachmentKind': {
      type: 'string', enum: ['idea', 'publication', 'lead', 'asset', 'channel', 'member', 'setting', 'strategy'],
    },
    Page: closedRecord('A page as the panel sends it (extension/src/page).', {
      ...strings(['url', example], ['title', '"Dana Whitlock | LinkedIn"'],
        ['html', 'All of it, as rendered: `document.documentElement.outerHTML`.'],
        ['text', 'What it shows, as Chrome lays it out, one line per block: `document.body.innerText`.']),
      links: { description: 'Every link on it, its address made absolute by Chrome.', type: 'array',
        items: { $ref: '#/$defs/Link' } },
    }),
    Link: closedRecord(undefined,
      strings(['text', 'What it shows: "Dana Whitlock"; empty for an icon.'], ['href', example])),
    Sent: closedRecord('An image as the window and the extension\'s panel send it with a chat message.',
      strings(['mediaType', '"image/jpeg", "image/png", "image/gif" or "image/webp".'],
        ['data', 'Its bytes, in base64 (no "data:" prefix).'])),
    FileToSend: closedRecord('A file to send with a message, its bytes in base64. In JSON:\n' +
      '`{ "name": "Q3 deck.pdf", "mediaType": "application/pdf", "data": "JVBERi0…" }`.', strings(
      ['name', 'Its name as the user\'s system gives it, with no folder: "Q3 deck.pdf".'],
      ['mediaType', 'Its type, "application/pdf"; "application/octet-stream" when the system gives none.'],
      ['data', 'Its bytes, in base64.'])),
  },
};
// `since` may be left out: the whole chat is read, as from the default.
inputs.get_chat_changes = {
  type: 'object',
  properties: {
    chatId,
    since: {
      description: 'What was read of it already: the last message\'s id, and the tool calls still running.',
      $ref: '#/$defs/ChatSince',
      default: { after: null, refresh: [] },
    },
  },
  required: ['chatId'],
  additionalProperties: false,
  $defs: {
    ChatSince: {
      description: 'What a reader of a chat already has, to read only what changed since: the window\'s and the\n' +
        'extension\'s chat as each answer and tool call comes.',
      type: 'object',
      properties: {
        after: { description: 'The id of the last message it has; none for none, which reads them all.', type: ['string', 'null'] },
        refresh: {
          description: 'The ids of the messages it has that may have changed since: its tool calls still\nrunning. At most 100.',
          type: 'array', items: { type: 'string' }, default: [],
        },
      },
      additionalProperties: false,
    },
  },
};

const chat = { id: 'c1', title: null, createdAt: 1, updatedAt: 2 };
const message = {
  id: 'm1', chatId: 'c1', role: 'user', text: 'Hi', images: [{ id: 'i1', mediaType: 'image/png' }],
  files: [{ id: 'f1', name: 'notes.txt', mediaType: 'text/plain', bytes: 5 }], createdAt: 5,
};

function answer(method, path) {
  const o = '/v1/orgs/o1';
  const routes = {
    'GET /v1/me': { id: 'u1', email: 'ann@x.io', name: 'Ann', pictureAt: null },
    [`GET ${o}/chats`]: { chats: [chat] },
    [`POST ${o}/chats`]: chat,
    [`GET ${o}/chats/c1`]: { chat, messages: [message], session: null },
    [`GET ${o}/chats/c1/messages`]: { chat, messages: [message] },
    [`POST ${o}/chats/c1/messages`]: { ...message, id: 'm2', images: [], files: [] },
    [`GET ${o}/images/i1`]: { mediaType: 'image/png', data: 'iVBORw0KGgo=' },
    [`GET ${o}/message-files/f1`]: { name: 'notes.txt', mediaType: 'text/plain', data: 'aGVsbG8=' },
    [`GET ${o}/ideas`]: { ideas: [], next: null },
    [`DELETE ${o}/chats/c1`]: {},
  };
  return routes[`${method} ${path}`];
}

export async function chatTools(exe) {
  const cloud = await startStandIn(answer);
  const home = familyHome(cloud);
  // The opener the application finds first: it notes what it was asked to open.
  const bin = join(home.home, 'bin');
  mkdirSync(bin);
  const opened = join(home.home, 'opened');
  writeFileSync(join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(join(bin, 'xdg-open'), 0o755);
  home.env.PATH = `${bin}:${home.env.PATH}`;
  try {
    const other = await connect(exe, home, 'claude-code');
    const otherNames = new Set((await listAllTools(other)).tools.map((t) => t.name));
    for (const name of chatToolNames) assert.ok(!otherNames.has(name), `${name} is not listed to claude-code`);
    await other.close();

    const client = await connect(exe, home, 'plovern-extension');
    const { tools } = await listAllTools(client);
    assert.equal(tools.length, 302);
    const byName = new Map(tools.map((t) => [t.name, t]));
    for (const name of chatToolNames) {
      const tool = byName.get(name);
      assert.ok(tool, `${name} is listed to the extension`);
      assert.equal(tool.title, undefined, name);
      assert.equal(tool.annotations, undefined, name);
      assert.equal(tool.outputSchema?.type, 'object', `${name} publishes its output schema`);
      if (descriptions[name]) assert.equal(tool.description, descriptions[name], name);
      if (inputs[name]) {
        const schema = structuredClone(tool.inputSchema);
        delete schema.properties?.fields;
        delete schema.$schema;
        assert.deepEqual(schema, inputs[name], name);
      }
    }
    assert.match(byName.get('send_message').description, /^Writes in a chat, with the images the user sent/);
    // Properties in declaration order (the goldens compare values, not order).
    assert.deepEqual(Object.keys(byName.get('send_message').inputSchema.properties),
      ['chatId', 'text', 'proposalId', 'attachments', 'page', 'images', 'files', 'fields']);
    assert.deepEqual(Object.keys(byName.get('send_message').inputSchema.$defs.Page.properties),
      ['url', 'title', 'html', 'text', 'links']);
    assert.deepEqual(Object.keys(byName.get('get_chat_changes').inputSchema.properties), ['chatId', 'since', 'fields']);
    assert.deepEqual(Object.keys(byName.get('get_chat').outputSchema.properties), ['chat']);
    assert.deepEqual(Object.keys(byName.get('get_chat_changes').outputSchema.properties), ['changes']);

    const { ok } = callers(client);
    assert.deepEqual((await ok('list_chats', {})).chats, [chat]);
    assert.deepEqual(await ok('start_chat', {}), chat);
    assert.equal((await ok('get_chat', { chatId: 'c1' })).chat.answering, false);
    assert.deepEqual(await ok('get_chat', { chatId: 'c9' }), { chat: null });
    assert.equal((await ok('get_chat_changes', { chatId: 'c1' })).changes.messages[0].id, 'm1');
    assert.deepEqual(await ok('get_message_image', { imageId: 'i1' }), { mediaType: 'image/png', data: 'iVBORw0KGgo=' });
    assert.deepEqual(await ok('open_message_file', { chatId: 'c1', fileId: 'f1' }), { message: 'Opened.' });
    const kept = join(home.home, '.local', 'share', 'net.tamrick.plovern', 'knowledge', 'chats', 'c1', 'm1', 'notes.txt');
    assert.equal(readFileSync(kept, 'utf8'), 'hello');
    assert.ok(existsSync(opened) && readFileSync(opened, 'utf8').includes('notes.txt'), 'the opener was asked');
    assert.deepEqual(await ok('search_references', { query: '', kind: 'idea' }), { found: [], next: null });
    assert.equal((await ok('send_message', { chatId: 'c1', text: 'Hello' })).id, 'm2');
    assert.deepEqual(await ok('delete_chat', { chatId: 'c1' }), { deleted: true });
    const refused = await client.callTool({ name: 'send_message', arguments: { chatId: 'c1', text: '  ' } });
    assert.equal(refused.isError, true);
    assert.equal(refused.content[0].text, 'write something to send');
    await client.close();
  } finally {
    await endFamily(home, cloud);
  }
}
