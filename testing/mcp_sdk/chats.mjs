// The nine chat tools through the SDK client, against a small stand-in cloud
// on 127.0.0.1: listed only to "plovern-extension" (302 tools; none of them
// to another client), with their descriptions and hand-written argument
// schemas, and each called once with the SDK's output validation on. Opening
// a file goes to a recording stand-in of xdg-open.
import assert from 'node:assert/strict';
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { makeHome, connect, stopApp, waitGone, removeHome, listAllTools } from './app.mjs';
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
  const home = makeHome();
  home.env.PLOVERN_CLOUD_URL = cloud.url;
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
    assert.deepEqual(byName.get('send_message').inputSchema.required, ['chatId', 'text']);
    assert.deepEqual(Object.keys(byName.get('send_message').inputSchema.properties).filter((k) => k !== 'fields'),
      ['chatId', 'text', 'proposalId', 'attachments', 'page', 'images', 'files']);
    assert.deepEqual(byName.get('get_chat_changes').inputSchema.required, ['chatId']);
    assert.deepEqual(Object.keys(byName.get('get_chat').outputSchema.properties), ['chat']);
    assert.deepEqual(Object.keys(byName.get('get_chat_changes').outputSchema.properties), ['changes']);

    const ok = async (name, args) => {
      const got = await client.callTool({ name, arguments: args });
      assert.equal(got.isError, false, `${name}: ${JSON.stringify(got)}`);
      return got.structuredContent;
    };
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
    stopApp(home);
    await waitGone(home.socket);
    removeHome(home);
    await cloud.close();
  }
}
