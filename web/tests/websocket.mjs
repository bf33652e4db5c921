// A minimal WebSocket client (RFC 6455) for the browser tests: text messages only, masked
// frames out, fragmented frames in, pings answered. Node's own WebSocket is not there in
// every node these tests run on.
import { request } from 'node:http';
import { randomBytes } from 'node:crypto';

export class WebSocketClient {
  // Resolves once the connection to `url` (ws://host:port/path) is open; `onMessage(text)`
  // hears every message, `onClose()` the end of the connection.
  static connect(url, onMessage, onClose = () => {}) {
    const { hostname, port, pathname } = new URL(url);
    return new Promise((resolve, reject) => {
      const req = request({ host: hostname, port, path: pathname, headers: {
        Connection: 'Upgrade', Upgrade: 'websocket', 'Sec-WebSocket-Version': '13',
        'Sec-WebSocket-Key': randomBytes(16).toString('base64') } });
      req.on('upgrade', (response, socket, head) =>
        resolve(new WebSocketClient(socket, head, onMessage, onClose)));
      req.on('response', r => reject(new Error(`${url}: HTTP ${r.statusCode}, no upgrade`)));
      req.on('error', reject);
      req.end();
    });
  }

  constructor(socket, head, onMessage, onClose) {
    this.socket = socket;
    this.onMessage = onMessage;
    this.buffer = head;
    this.fragments = [];
    socket.setNoDelay(true);
    socket.on('data', chunk => { this.buffer = Buffer.concat([this.buffer, chunk]); this.parse(); });
    socket.on('close', onClose);
    socket.on('error', () => {});  // a close follows
    this.parse();
  }

  parse() {
    for (;;) {
      const b = this.buffer;
      if (b.length < 2) return;
      let length = b[1] & 0x7F, offset = 2;
      if (length === 126) {
        if (b.length < 4) return;
        length = b.readUInt16BE(2);
        offset = 4;
      } else if (length === 127) {
        if (b.length < 10) return;
        length = Number(b.readBigUInt64BE(2));
        offset = 10;
      }
      if (b[1] & 0x80) offset += 4;  // servers do not mask; skip a key all the same
      if (b.length < offset + length) return;
      const payload = b.subarray(offset, offset + length);
      this.buffer = b.subarray(offset + length);
      const fin = (b[0] & 0x80) !== 0, opcode = b[0] & 0x0F;
      if (opcode === 0x9) {
        this.frame(0xA, payload);
      } else if (opcode === 0x8) {
        this.socket.end();
      } else if (opcode <= 0x2) {  // continuation, text, binary
        this.fragments.push(Buffer.from(payload));
        if (fin) {
          const text = Buffer.concat(this.fragments).toString('utf8');
          this.fragments = [];
          this.onMessage(text);
        }
      }
    }
  }

  // One masked frame, as a client must send.
  frame(opcode, payload) {
    const mask = randomBytes(4);
    const n = payload.length;
    const header = n < 126 ? Buffer.from([0x80 | opcode, 0x80 | n])
                 : n < 0x10000 ? Buffer.from([0x80 | opcode, 0x80 | 126, n >> 8, n & 0xFF])
                 : Buffer.concat([Buffer.from([0x80 | opcode, 0x80 | 127]), Buffer.alloc(8)]);
    if (n >= 0x10000) header.writeBigUInt64BE(BigInt(n), 2);
    const masked = Buffer.alloc(n);
    for (let i = 0; i < n; ++i) masked[i] = payload[i] ^ mask[i & 3];
    this.socket.write(Buffer.concat([header, mask, masked]));
  }

  send(text) { this.frame(0x1, Buffer.from(text, 'utf8')); }

  close() {
    if (!this.socket.destroyed) this.frame(0x8, Buffer.alloc(0));
    this.socket.end();
  }
}
