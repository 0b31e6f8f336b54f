// The yardstick of the benchmark: a minimal stdio MCP server written with the
// same SDK, answering one tool that does nothing.
import { McpServer } from '@modelcontextprotocol/sdk/server/mcp.js';
import { StdioServerTransport } from '@modelcontextprotocol/sdk/server/stdio.js';
import { z } from 'zod';

const server = new McpServer({ name: 'noop', version: '1.0.0' });
server.registerTool(
  'noop',
  { description: 'Does nothing.', inputSchema: {}, outputSchema: { ok: z.boolean() } },
  async () => ({ content: [{ type: 'text', text: '{"ok":true}' }], structuredContent: { ok: true } }),
);
await server.connect(new StdioServerTransport());
