#!/usr/bin/env python3
"""A game server that speaks the runtime's TCP protocol, in the standard library alone.

It certifies each connection, answers heartbeats and sends every other message back to its
sender, as docs/network.md describes the wire:

    python3 docs/game_server.py [--port 7000] [--plain] [--mask 0x12345678] [--addends 1,2,...,8]

With --port 0 it takes a free port. Its first line gives the port as GAME_SERVER_PORT=<port>.
--plain speaks the plain bodies of NormalErlTcpConnectFactory; otherwise the flagged bodies of
ErlTcpConnectFactory. The mask and the addends have to be those of the game's NetConfigration.
"""

import argparse
import os
import socketserver
import struct
import zlib

FLAG_COMPRESSED = 2
FLAG_CHECKSUM = 4
FLAG_SCRAMBLED = 8
PING_COMMAND = "myping"
MIN_COMPRESSED = 32  # the client compresses no shorter payload; a server may do as it likes


def int32(value):
    """The 32-bit two's complement value of the low 32 bits."""
    value &= 0xFFFFFFFF
    return value - (1 << 32) if value & 0x80000000 else value


class KeyStream:
    """The scrambler of one direction: eight words, stepped before each scrambled message."""

    def __init__(self, seed, mask, addends):
        self.mask = mask
        self.words = []
        for addend in addends:
            seed = self.step(int32(seed + addend))
            self.words.append(seed)

    def step(self, word):
        # The minimal standard generator over the word XORed with the mask: 0 to 2147483646.
        return (16807 * int32(word ^ self.mask)) % 2147483647

    def apply(self, data):
        """Advances the key, then XORs the bytes with it; the same call scrambles and unscrambles."""
        self.words = [self.step(word) for word in self.words]
        key = b"".join(struct.pack(">i", word) for word in self.words)
        return bytes(byte ^ key[i % 32] for i, byte in enumerate(data))


class Connection(socketserver.BaseRequestHandler):
    def setup(self):
        options = self.server.options
        self.plain = options.plain
        # The first seed is the client's send key, so this server's receive key; the second the other.
        self.seeds = struct.unpack(">ii", os.urandom(8))
        self.receive_keys = KeyStream(self.seeds[0], options.mask, options.addends)
        self.send_keys = KeyStream(self.seeds[1], options.mask, options.addends)

    def handle(self):
        self.send_frame(struct.pack(">ii", *self.seeds))
        while True:
            head = self.read(2)
            if head is None:
                return
            body = self.read(struct.unpack(">H", head)[0])
            if body is None:
                return
            command, number, payload = self.unpack(body)
            print(f"{self.client_address[1]}: {command} {number} ({len(payload)} bytes)", flush=True)
            # A heartbeat's answer carries its number; the client takes any message with it for the
            # answer. Everything else goes back as it came.
            self.send(command, number, b"" if command == PING_COMMAND else payload)

    def read(self, count):
        data = b""
        while len(data) < count:
            part = self.request.recv(count - len(data))
            if not part:
                return None
            data += part
        return data

    def unpack(self, body):
        length = body[0]
        command = body[1 : 1 + length].decode("utf-8")
        at = 1 + length
        if self.plain:
            (number,) = struct.unpack(">H", body[at : at + 2])
            return command, number, body[at + 2 :]
        (number,) = struct.unpack(">h", body[at : at + 2])
        flags = body[at + 2]
        rest = body[at + 3 :]
        if flags & FLAG_SCRAMBLED:
            rest = self.receive_keys.apply(rest)
        if flags & FLAG_CHECKSUM:
            (checksum,) = struct.unpack(">I", rest[:4])
            rest = rest[4:]
            if checksum != zlib.adler32(rest):
                print(f"{self.client_address[1]}: a wrong checksum on {command}", flush=True)
        if flags & FLAG_COMPRESSED:
            rest = zlib.decompress(rest)
        return command, number, rest

    def send(self, command, number, payload, scramble=True, checksum=True):
        name = command.encode("utf-8")
        head = bytes([len(name)]) + name + struct.pack(">H", number & 0xFFFF)
        if self.plain:
            return self.send_frame(head + payload)
        flags = 0
        if len(payload) >= MIN_COMPRESSED:
            payload = zlib.compress(payload)
            flags |= FLAG_COMPRESSED
        rest = payload
        if checksum:
            rest = struct.pack(">I", zlib.adler32(payload)) + rest
            flags |= FLAG_CHECKSUM
        if scramble:
            rest = self.send_keys.apply(rest)
            flags |= FLAG_SCRAMBLED
        self.send_frame(head + bytes([flags]) + rest)

    def send_frame(self, body):
        if len(body) > 65535:
            raise ValueError("a body takes at most 65535 bytes")
        self.request.sendall(struct.pack(">H", len(body)) + body)


class Server(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=7000)
    parser.add_argument("--plain", action="store_true", help="plain bodies, no flags")
    parser.add_argument("--mask", type=lambda text: int(text, 0), default=0x12345678)
    parser.add_argument("--addends", type=lambda text: [int(a, 0) for a in text.split(",")],
                        default=[1, 2, 3, 4, 5, 6, 7, 8])
    options = parser.parse_args()
    if len(options.addends) != 8:
        parser.error("--addends takes eight numbers")
    with Server((options.host, options.port), Connection) as server:
        server.options = options
        print(f"listening on {options.host} GAME_SERVER_PORT={server.server_address[1]}", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
