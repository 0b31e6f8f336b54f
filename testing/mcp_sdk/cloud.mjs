// Small stand-ins of the cloud server for the SDK tests. startCloud: the answers of one
// signed-in org ("o1") that the review-side tools read, and the pictures of
// one post, all on 127.0.0.1. Anything else is a readable 404.
import { createServer } from 'node:http';

// A 1x1 PNG's signature and header: enough for a picture's type.
const png = Buffer.from('89504e470d0a1a0a0000000d49484452000000010000000108020000', 'hex');

// One small stand-in server on 127.0.0.1: `answer(method, path, base, body)` gives
// the JSON body of a request or undefined for a readable 404; `files` maps a path
// to a body served as it is, with its type. Each request body is read whole
// before the answer, as a real server would, and handed on as text.
export async function startStandIn(answer, files = {}) {
  let base = '';
  const server = createServer((req, res) => {
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      const path = req.url.split('?')[0];
      const file = files[path];
      if (file) {
        res.writeHead(200, { 'content-type': file.type });
        res.end(file.body);
        return;
      }
      const body = answer(req.method, path, base, Buffer.concat(chunks).toString('utf8'));
      res.writeHead(body ? 200 : 404, { 'content-type': 'application/json' });
      res.end(JSON.stringify(body ?? { error: `No ${req.method} ${path} here.` }));
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}`;
  return { url: base, close: () => new Promise((resolve) => server.close(resolve)) };
}

export async function startCloud() {
  const activity = (base, id, proposalId) => ({
    id, leadId: 'l1', leadUrl: 'https://www.linkedin.com/in/l1', kind: 'post', url: 'https://p/1',
    media: {
      images: [{ kind: 'photo', url: `${base}/pic.png`, width: 1, height: 1 },
               { kind: 'photo', url: `${base}/missing.png`, width: null, height: null }],
      card: { kind: 'article', title: 'T', subtitle: null, url: 'https://a/b', image: `${base}/pic.png` },
    },
    tags: [], createdAt: 5, ...(proposalId ? { proposalId } : {}),
  });
  const proposal = {
    id: 'p1', activityId: 'a1', kind: 'comment', status: 'written',
    choices: [{ id: 'c1', position: 1, text: 'Well said!', reason: 'Short.', pick: true }],
    suggestion: { reaction: 'like', action: 'comment', reason: 'It fits.' }, error: null,
    createdAt: 1, updatedAt: 2,
  };
  const routes = (base) => ({
    'GET /v1/orgs/o1/activities/a1': activity(base, 'a1', 'p1'),
    'GET /v1/orgs/o1/activities/a1/raw': { likes: 3, author: { headline: 'SR HR' } },
    'GET /v1/orgs/o1/proposals/p1': proposal,
    'GET /v1/orgs/o1/feed/counts': { high: 1, medium: 2, low: 3 },
    'GET /v1/orgs/o1/leads/l1/notes': { notes: [{ id: 'n1', leadId: 'l1', text: 'Keep it short', createdAt: 7 }] },
    'GET /v1/orgs/o1/tags': { tags: [{ id: 't1', name: 'Job post', description: 'd', priority: null, createdAt: 1 }] },
  });
  const cloud = await startStandIn((method, path, base) => routes(base)[`${method} ${path}`],
    { '/pic.png': { type: 'image/png', body: png } });
  return { ...cloud, png };
}
