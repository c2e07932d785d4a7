#!/usr/bin/env python3
"""A loopback sync server for the network tests.

Written from the protocol alone (not from the game's code): it reads every request the
game posts, tells the phases apart, checks and logs what the client sent, and answers as
the chosen scenario says. It listens on 127.0.0.1 at a free port and prints
"PORT <n>" on its first line of output.

Messages are chunk streams: u32 type, u32 body length, body; little-endian. A request
ends with CHUNK_END (type 0xFFFFFFFF); an answer is one ignored u32, then chunks.

In the "merge" scenario the peer keeps the records a client sends in its world charts,
as a real server would, so the charts it answers with hold the client's own records too.

Usage: syncpeer.py --scenario NAME --log DIR [--port N] [--pack FILE --pack-id N]
                   [--replay FILE] [--world-level UID]
"""

import argparse
import http.server
import json
import os
import struct
import sys
import threading
import time

END = 0xFFFFFFFF
HELLO, HELLO_ACK, REGISTERPLAYER, REGISTERPLAYER_ACK = 0, 1, 2, 3
LOCAL_BT_LIST, LOCAL_BT_LIST_ACK = 5, 6
REQUEST_WORLD_BT_LIST, WORLD_BT_LIST = 7, 8
REQUEST_REPLAY_LIST, REPLAY = 9, 10
REQUEST_PLAYERNAMES_LIST, PLAYERNAMES_LIST = 11, 12
REQUEST_PLAYER_STATS, PLAYER_STATS = 13, 14
REQUEST_UPDATES_LIST, UPDATES_LIST, REQUEST_UPDATE, UPDATE = 17, 18, 19, 20
REQUEST_DOWNLOAD, DOWNLOAD = 22, 23
INFO = 29

SYNC_PATH = "/_trial/tiltora.php"


class ProtocolError(Exception):
    pass


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def string(text):
    data = text.encode("latin-1")
    return struct.pack("<H", len(data)) + data


def blob(data):
    return u32(len(data)) + u32(0) + data


def chunk(kind, body=b""):
    return u32(kind) + u32(len(body)) + body


def answer(*chunks):
    return u32(0) + b"".join(chunks) + chunk(END)


class Body:
    """A bounded reader of one chunk body."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def u32(self):
        if self.at + 4 > len(self.data):
            raise ProtocolError("u32 past the chunk")
        (value,) = struct.unpack_from("<I", self.data, self.at)
        self.at += 4
        return value

    def string(self):
        if self.at + 2 > len(self.data):
            raise ProtocolError("string length past the chunk")
        (n,) = struct.unpack_from("<H", self.data, self.at)
        self.at += 2
        if self.at + n > len(self.data):
            raise ProtocolError("string past the chunk")
        text = self.data[self.at:self.at + n].decode("latin-1")
        self.at += n
        return text

    def blob(self):
        n, zero = self.u32(), self.u32()
        if zero != 0:
            raise ProtocolError("blob's second word is not 0")
        if self.at + n > len(self.data):
            raise ProtocolError("blob past the chunk")
        data = self.data[self.at:self.at + n]
        self.at += n
        return data

    def done(self):
        if self.at != len(self.data):
            raise ProtocolError("%d bytes left in the chunk" % (len(self.data) - self.at))


def split_chunks(data):
    """The request's chunks as (type, body); the stream must end with one CHUNK_END."""
    chunks, at = [], 0
    while at < len(data):
        if at + 8 > len(data):
            raise ProtocolError("chunk header past the message")
        kind, length = struct.unpack_from("<II", data, at)
        at += 8
        if at + length > len(data):
            raise ProtocolError("chunk body past the message")
        chunks.append((kind, data[at:at + length]))
        at += length
        if kind == END:
            if length or at != len(data):
                raise ProtocolError("bytes after CHUNK_END")
            return chunks
    raise ProtocolError("no CHUNK_END")


def read_key(body):
    return [body.u32() for _ in range(5)]


def parse(chunks):
    """What the request says, chunk by chunk, checked against each body's layout."""
    request = {"types": [kind for kind, _ in chunks[:-1]], "registrations": [], "local": [],
               "world": [], "uploads": [], "wanted_replays": [], "names": [], "updates": [],
               "downloads": [], "stats": []}
    for kind, data in chunks[:-1]:
        body = Body(data)
        if kind == HELLO:
            request["hello"] = [body.u32(), body.u32(), body.u32()]
            if request["hello"][0] != 256:
                raise ProtocolError("protocol version %d" % request["hello"][0])
        elif kind == REGISTERPLAYER:
            request["registrations"].append([body.u32(), body.u32(), body.string()])
        elif kind == LOCAL_BT_LIST:
            request["local"] = [read_key(body) for _ in range(body.u32())]
        elif kind == REQUEST_WORLD_BT_LIST:
            count, down = body.u32(), body.u32()
            request["chart_length"] = down
            request["world"] += [[body.u32(), body.u32(), body.u32()] for _ in range(count)]
        elif kind == REQUEST_PLAYER_STATS:
            request["stats"] = [body.u32() for _ in range(body.u32())]
        elif kind == REQUEST_UPDATES_LIST:
            request["wants_updates"] = True
        elif kind == REQUEST_UPDATE:
            request["updates"].append(body.u32())
        elif kind == INFO:
            request["info"] = [body.u32() for _ in range(17)]
        elif kind == REPLAY:
            key, data = read_key(body), body.blob()
            request["uploads"].append({"key": key, "size": len(data), "blob": data})
        elif kind == REQUEST_REPLAY_LIST:
            request["wanted_replays"] += [read_key(body) for _ in range(body.u32())]
        elif kind == REQUEST_PLAYERNAMES_LIST:
            request["names"] += [[body.u32(), body.u32()] for _ in range(body.u32())]
        elif kind == REQUEST_DOWNLOAD:
            request["downloads"].append([body.u32(), body.u32(), body.u32()])
        else:
            raise ProtocolError("type %d is not a client chunk" % kind)
        body.done()
    return request


def phase_of(request):
    types = request["types"]
    if HELLO not in types:
        return "subphase"
    if REGISTERPLAYER in types:
        return "1_REG"
    if LOCAL_BT_LIST in types:
        return "1"
    if REQUEST_DOWNLOAD in types:
        return "pack"
    if REQUEST_REPLAY_LIST in types:
        return "replay"
    if REQUEST_WORLD_BT_LIST in types or REQUEST_UPDATE in types:
        return "1_B"
    return "pack"  # a pack request for a pack the client does not know


def chart_crc(records):
    x = 0
    for g, p, d, t in records:
        x ^= (g - t + p + d) & 0xFFFFFFFF
    return x


def world_list(levels, server_date=20240301):
    body = u32(len(levels)) + u32(server_date)
    for uid, records, crc in levels:
        body += u32(uid) + u32(len(records)) + u32(0)
        for g, p, d, t in records:
            body += u32(g) + u32(p) + u32(d) + u32(t) + u32(1)
        body += u32(crc)
    return chunk(WORLD_BT_LIST, body)


def update_entry(update_id, pack_name, size=1000):
    """One entry in the entry form of the update list."""
    texts = b"".join(string(t) for t in ("Pack", "Levels", "A pack", "", ""))
    return (u32(update_id) + u32(1) + texts + blob(b"") + u32(size) + string(pack_name) +
            u32(20240301))


class Peer:
    """The scenario's state across the requests of one test."""

    def __init__(self, options):
        self.options = options
        self.scenario = options.scenario
        self.count = 0
        self.game_id = 5
        self.lock = threading.Lock()
        self.pack = open(options.pack, "rb").read() if options.pack else b""
        self.replay = open(options.replay, "rb").read() if options.replay else b""
        self.pack_jobs = 0
        # Other players' records of the world chart: (g, p, d, t).
        self.world = [(77, 2001, 26000000, 20000), (78, 2002, 26000001, 21000)]
        # "merge": the records clients sent, by level UID.
        self.sent = {}

    def chart(self, uid):
        """The world chart of one level, fastest first."""
        if self.scenario != "merge":
            return self.world
        return sorted(self.world + self.sent.get(uid, []), key=lambda record: record[3])

    def keep_sent(self, request):
        if self.scenario != "merge":
            return
        for l, g, p, d, t in request["local"]:
            kept = [r for r in self.sent.get(l, []) if (r[0], r[1]) != (g, p)]
            self.sent[l] = kept + [(g, p, d, t)]

    def log(self, entry):
        with open(os.path.join(self.options.log, "requests.jsonl"), "a") as out:
            out.write(json.dumps(entry) + "\n")

    def respond(self, body):
        """(status, answer bytes or None for a silent peer)."""
        with self.lock:
            self.count += 1
            number = self.count
        try:
            request = parse(split_chunks(body))
        except ProtocolError as error:
            self.log({"n": number, "error": str(error)})
            return 400, b""
        phase = phase_of(request)
        for i, upload in enumerate(request["uploads"]):
            name = "upload-%d-%d.bin" % (number, i)
            with open(os.path.join(self.options.log, name), "wb") as out:
                out.write(upload.pop("blob"))
            upload["file"] = name
        self.log({"n": number, "phase": phase, "request": request})
        return self.answer(phase, request)

    def hello_ack(self, request):
        return chunk(HELLO_ACK, u32(self.game_id))

    def answer(self, phase, request):
        s = self.scenario
        if s == "404":
            return 404, b"not here"
        if s == "silent":
            return 200, None
        if s == "early-close":
            return "close", b""
        if s == "truncated" and phase == "1":
            return 200, answer(self.hello_ack(request))[:-12]
        if s == "type-10001" and phase == "1":
            return 200, answer(self.hello_ack(request), chunk(0x10001))
        if s == "count-past-end" and phase == "1":
            return 200, answer(chunk(REQUEST_REPLAY_LIST, u32(0x10000000) + u32(1)))
        if s == "length-mismatch" and phase == "1":
            return 200, u32(0) + u32(LOCAL_BT_LIST_ACK) + u32(400) + chunk(END)
        if s == "oversized" and phase == "1":
            return 200, answer(chunk(LOCAL_BT_LIST_ACK, bytes(17 * 1024 * 1024)))
        if s == "id-change-twice" and phase == "1":
            self.game_id += 1
            return 200, answer(self.hello_ack(request))
        if s == "id-change-once" and phase == "1" and request["hello"][1] != 9:
            self.game_id = 9
            return 200, answer(self.hello_ack(request))
        if phase == "1_REG":
            acks = [chunk(REGISTERPLAYER_ACK, u32(pid) + string(name) + string("net-" + name))
                    for pid, _flags, name in request["registrations"]]
            return 200, answer(self.hello_ack(request), *acks)
        if phase == "1":
            return 200, self.phase_one(request)
        if phase == "1_B" and s == "bad-pack-name":
            names = {50: "..\\..\\evil.dat", 51: "Good.dat"}
            return 200, answer(*[chunk(UPDATE, update_entry(uid, names.get(uid, "x.dat")))
                                 for uid in request["updates"]])
        if phase == "1_B":
            levels = [(uid, self.chart(uid), chart_crc(self.chart(uid)))
                      for uid, _d, _t in request["world"]]
            return 200, answer(world_list(levels))
        if phase == "subphase":
            names = [chunk(PLAYERNAMES_LIST, u32(len(request["names"])) +
                           b"".join(u32(g) + u32(p) + string("name-%d-%d" % (g, p))
                                    for g, p in request["names"]))] if request["names"] else []
            return 200, answer(*names)
        if phase == "pack":
            return 200, self.pack_answer(request)
        if phase == "replay":
            key = request["wanted_replays"][0]
            data = self.replay if s == "replay" else b""
            return 200, answer(chunk(REPLAY, b"".join(u32(v) for v in key) + blob(data)))
        return 200, answer()

    def phase_one(self, request):
        self.keep_sent(request)
        levels = []
        for uid, _date, _topnum in request["world"]:
            chart = self.chart(uid)
            crc = chart_crc(chart)
            if self.scenario == "crc-mismatch":
                crc ^= 1  # phase 1_B must then ask for the whole chart
            levels.append((uid, chart, crc))
        wanted = request["local"]  # every record sent is wanted with its replay
        return answer(self.hello_ack(request), chunk(LOCAL_BT_LIST_ACK), world_list(levels),
                      chunk(REQUEST_REPLAY_LIST, u32(len(wanted)) +
                            b"".join(u32(v) for key in wanted for v in key)),
                      self.updates_list())

    def updates_list(self):
        if self.scenario != "bad-pack-name":
            return chunk(UPDATES_LIST, u32(0))
        return chunk(UPDATES_LIST, u32(2) + u32(50) + u32(20240301) + u32(51) + u32(20240301))

    def pack_answer(self, request):
        self.pack_jobs += 1
        if not request["downloads"]:
            return answer()
        pack_id, _zero, size = request["downloads"][0]
        if size != len(self.pack):
            self.log({"error": "pack size %d, expected %d" % (size, len(self.pack))})
        # Pieces out of order; in "pack-resume" the first job gets the first half only.
        step = max(1, len(self.pack) // 4)
        pieces = [(offset, self.pack[offset:offset + step])
                  for offset in range(0, len(self.pack), step)]
        pieces.reverse()
        if self.scenario == "pack-resume" and self.pack_jobs == 1:
            pieces = pieces[len(pieces) // 2:]
        return answer(*[chunk(DOWNLOAD, u32(pack_id) + u32(offset) + u32(len(data)) + blob(data))
                        for offset, data in pieces])


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.send_error(405)

    def do_POST(self):
        peer = self.server.peer
        if self.path != SYNC_PATH:
            peer.log({"error": "path " + self.path})
            self.send_error(404)
            return
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        status, data = peer.respond(body)
        if data is None:  # silent: hold the connection until the client gives up
            time.sleep(60)
            return
        if status == "close":
            self.wfile.write(b"HTTP/1.0 200 OK\r\n")
            self.wfile.flush()
            return
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", default="first")
    parser.add_argument("--log", required=True)
    parser.add_argument("--pack")
    parser.add_argument("--replay")
    parser.add_argument("--port", type=int, default=0, help="0: a free port")
    options = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), Handler)
    server.daemon_threads = True
    server.peer = Peer(options)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
