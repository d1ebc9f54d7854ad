// A small HTTP server on 127.0.0.1 with routes a test sets up, recording every request.
import { createServer } from 'node:http';

export async function startServer() {
  const routes = new Map();
  const requests = [];
  const server = createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    requests.push({ method: request.method, path: url.pathname, url: request.url, headers: request.headers });
    const handler = routes.get(url.pathname);
    if (!handler) {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found');
      return;
    }
    handler(request, response, url);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const origin = `http://127.0.0.1:${server.address().port}`;

  return {
    origin,
    requests,
    // handler(request, response, url), or an object {status, headers, body}.
    route(path, handler) {
      if (typeof handler === 'function') {
        routes.set(path, handler);
        return;
      }
      const { status = 200, headers = {}, body = '' } = handler;
      routes.set(path, (request, response) => {
        response.writeHead(status, headers);
        response.end(body);
      });
    },
    page(path, html) {
      this.route(path, { headers: { 'content-type': 'text/html; charset=utf-8' }, body: html });
      return origin + path;
    },
    requestsFor(path) {
      return requests.filter((request) => request.path === path);
    },
    close() {
      server.closeAllConnections();
      return new Promise((resolve) => server.close(resolve));
    },
  };
}
